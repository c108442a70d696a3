// The real game, played through its window on a virtual display of its own
// with a silent sound device.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <raylib.h>

#include "e2e_harness.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* window_title = "Pelmora Riduz 15";
constexpr Rgb title_sky{135, 206, 250};
constexpr Rgb play_sky{135, 206, 235};
constexpr Rgb white{255, 255, 255};
constexpr Rgb music_paused_gold{218, 165, 32};
constexpr Rgb outline_red{255, 0, 0};
// A pixel near the top-left corner, which the tests read as sky on both the title and the play
// screen.
constexpr int sky_x = 5;
constexpr int sky_y = 5;

// The play camera at rest over the untouched start position with the widest
// field of view: the player stands at (0, 13, 0) and the view aims one unit
// above its feet from the +x +z corner.
constexpr Camera3D widest_play_view{{45.0f, 28.0f, 45.0f}, {0.0f, 14.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 30.0f,
                                    CAMERA_PERSPECTIVE};

// Each test gets its own Xvfb server, its own temporary working directory and its own game
// process, so tests share no display, files or state.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
        // The game window is found by this exact title; the play and title skies differ only in
        // blue (235 against 250), which is what lets sky_is tell the two screens apart from a
        // single pixel.
        std::string pattern = (fs::temp_directory_path() / "pelmora-e2e-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside the buffer itself, so the created name is read back
        // from pattern; a null result means no directory was made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        // Drops the game's Child before its output is read and its directory removed; by Child's
        // contract a process still running is killed and reaped when dropped.
        game_ = Child();
        // The game's output is printed only for failed tests, so passing runs stay quiet.
        if (HasFailure()) {
            std::cerr << "game output:\n" << output() << '\n';
        }
        fs::remove_all(dir_);
    }

    // Starts the game in a fresh working directory whose res/ links to the
    // game's files, leaving out `missing` (a path inside res/).
    void start(const fs::path& missing = {}) { start_on(display_.name(), missing); }

    void start_on(const std::string& display, const fs::path& missing = {})
    {
        // Every regular file under the resource tree is mirrored as a symlink, keeping its
        // relative path; missing is compared as a path relative to res/, so
        // "music/summer-night-feast.mp3" matches in its subfolder and the default empty path
        // matches no file.
        const fs::path source = PELMORA_RES_DIR;
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const fs::path inside = fs::relative(entry.path(), source);
            if (entry.is_regular_file() && inside != missing) {
                fs::create_directories(dir_ / "res" / inside.parent_path());
                fs::create_symlink(entry.path(), dir_ / "res" / inside);
            }
        }
        Child::Options options;
        options.working_directory = dir_;
        // These entries are added to the inherited environment: the game's display, and an ALSA
        // configuration for a silent sound device.
        options.environment = {"DISPLAY=" + display, std::string("ALSA_CONFIG_PATH=") + PELMORA_NULL_ASOUND};
        options.output = dir_ / "output.txt";
        game_ = Child({PELMORA_GAME}, options);
    }

    void start_and_find_window()
    {
        start();
        // The lambda stores each lookup in window_, so the id found is kept for later captures and
        // input.
        ASSERT_TRUE(wait_until([&] { return (window_ = display_.find_window(window_title)) != 0; }, 20s))
            << "no game window";
        xdotool({"windowfocus", std::to_string(window_)});
        // Parks the pointer at a fixed point near the window's corner, so every test starts from
        // the same pointer position.
        xdotool({"mousemove", "--window", std::to_string(window_), "2", "2"});
    }

    std::string output() const
    {
        std::ifstream in(dir_ / "output.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Capture shot() const { return display_.capture(window_); }

    bool sky_is(Rgb colour) const
    {
        const Capture picture = shot();
        // The empty check comes first because at() on an empty capture would index an empty
        // vector.
        return !picture.empty() && picture.at(sky_x, sky_y) == colour;
    }

    // The same picture twice, a quarter second apart: the view has come to rest.
    Capture settled() const
    {
        Capture last = shot();
        Capture now;
        const bool still = wait_until(
            [&] {
                std::this_thread::sleep_for(250ms);
                now = shot();
                // std::exchange stores the new shot in last and returns the previous one, so this
                // compares each shot with the one a quarter second before it.
                return std::exchange(last, now) == now;
            },
            20s);
        EXPECT_TRUE(still) << "the picture never came to rest";
        // On timeout the last shot is still returned, with a non-fatal failure recorded.
        return now;
    }

    void xdotool(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "xdotool");
        // An ASSERT inside a helper returns only from the helper; the calling test goes on.
        ASSERT_EQ(run_command(args, {"DISPLAY=" + display_.name()}), 0);
    }

    // Held, then released, for several frames each: raylib polls input once
    // per frame and sees a press only after a frame with the key up.
    void tap(const std::string& key) const
    {
        // One xdotool run: key down, 0.15 s, key up, 0.1 s.
        xdotool({"keydown", key, "sleep", "0.15", "keyup", key, "sleep", "0.1"});
    }

    void point_at(Vector2 at) const
    {
        // Coordinates are relative to the window and truncated to whole pixels.
        xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(static_cast<int>(at.x)),
                 std::to_string(static_cast<int>(at.y))});
    }

    void press_left() const { xdotool({"mousedown", "1", "sleep", "0.15", "mouseup", "1", "sleep", "0.1"}); }

    void wait_for_title() const
    {
        ASSERT_TRUE(wait_until([&] { return sky_is(title_sky); }, 20s)) << "the title never showed";
    }

    void enter_play() const
    {
        wait_for_title();
        tap("space");
        ASSERT_TRUE(wait_until([&] { return sky_is(play_sky); }, 20s)) << "play never showed";
    }

    // A timeout yields -1, which no expected status equals, so the status check fails as well.
    int exit_status(std::chrono::milliseconds timeout = 20s)
    {
        const std::optional<int> status = game_.wait(timeout);
        EXPECT_TRUE(status.has_value()) << "the game did not end";
        return status.value_or(-1);
    }

    VirtualDisplay display_;
    fs::path dir_;
    Child game_;
    unsigned long window_ = 0;
};

TEST_F(GameTest, OpensBlackAndFadesInToTheTitle)
{
    start_and_find_window();
    std::vector<Capture> seen;
    ASSERT_TRUE(wait_until(
        [&] {
            // Every shot until the title sky appears is kept, so the fade-in can be examined
            // afterwards.
            seen.push_back(shot());
            return !seen.back().empty() && seen.back().at(sky_x, sky_y) == title_sky;
        },
        20s));

    ASSERT_FALSE(seen.front().empty());
    EXPECT_TRUE(seen.front().all_black());
    const auto first_lit = std::find_if(seen.begin(), seen.end(), [](const Capture& c) { return !c.all_black(); });
    ASSERT_NE(first_lit, seen.end());
    const Rgb dimmed = first_lit->at(sky_x, sky_y);
    // A first lit picture whose sky blue is already 250 means the title appeared at full
    // brightness.
    EXPECT_LT(dimmed.b, title_sky.b) << "the title appeared without fading in";
}

TEST_F(GameTest, SpaceLeadsFromTheTitleIntoPlay)
{
    start_and_find_window();
    enter_play();
    EXPECT_EQ(settled().at(sky_x, sky_y), play_sky);
}

TEST_F(GameTest, LeftClickRemovesGroundButNeverBedrock)
{
    start_and_find_window();
    enter_play();
    // Three presses of [ are taken to bring the camera to widest_play_view, which the screen
    // points below are projected from.
    for (int i = 0; i < 3; ++i) {
        tap("bracketleft");
    }

    // The top of a grass block between the player and the camera.
    point_at(GetWorldToScreenEx({2.0f, 13.0f, 2.0f}, widest_play_view, 640, 480));
    const Capture before_ground = settled();
    press_left();
    // Any change to the picture counts as the block being removed.
    EXPECT_TRUE(wait_until([&] { return shot() != before_ground; }, 5s)) << "removing a block showed nothing";

    // The middle of the bedrock layer's side facing the camera, where
    // nothing stands in front of it: its red outline shows it hovered.
    const Vector2 bedrock = GetWorldToScreenEx({7.5f, 0.5f, -4.0f}, widest_play_view, 640, 480);
    const auto outline_near_bedrock = [&](const Capture& picture) {
        const int x = static_cast<int>(bedrock.x);
        const int y = static_cast<int>(bedrock.y);
        // Counts red pixels in a 24 by 24 box centred on the bedrock point.
        return picture.count(outline_red, x - 12, y - 12, x + 12, y + 12);
    };
    // Before the pointer moves there, no outline may show, so the later outline comes from
    // hovering.
    EXPECT_EQ(outline_near_bedrock(shot()), 0);
    point_at(bedrock);
    const Capture before_bedrock = settled();
    EXPECT_GT(outline_near_bedrock(before_bedrock), 0) << "the bedrock was not hovered";
    press_left();
    std::this_thread::sleep_for(500ms);
    // After half a second the picture must match the hovered one exactly: neither the block nor
    // its outline changed.
    EXPECT_EQ(shot(), before_bedrock) << "a click on bedrock changed the picture";
}

TEST_F(GameTest, EscapeShowsAndHidesTheKeyList)
{
    start_and_find_window();
    enter_play();
    // White pixels in the upper-left area where the key list is drawn; more than 200 counts as
    // shown.
    const auto key_list_ink = [&] { return shot().count(white, 10, 24, 220, 150); };
    EXPECT_EQ(key_list_ink(), 0);
    tap("Escape");
    EXPECT_TRUE(wait_until([&] { return key_list_ink() > 200; }, 5s)) << "no key list";
    tap("Escape");
    EXPECT_TRUE(wait_until([&] { return key_list_ink() == 0; }, 5s)) << "the key list stayed";
    EXPECT_TRUE(game_.running());
}

TEST_F(GameTest, ZShowsTheHud)
{
    start_and_find_window();
    enter_play();
    const auto hud_ink = [&] { return shot().count(white, 128, 4, 420, 72); };
    EXPECT_EQ(hud_ink(), 0);
    tap("z");
    EXPECT_TRUE(wait_until([&] { return hud_ink() > 200; }, 5s)) << "no HUD";
}

TEST_F(GameTest, MShowsMusicPausedOverEveryScreen)
{
    start_and_find_window();
    wait_for_title();
    const auto notice_ink = [&] {
        const Capture picture = shot();
        // Gold pixels in the bottom 20 rows near the left edge, measured from the capture's own
        // height.
        return picture.count(music_paused_gold, 10, picture.height - 20, 160, picture.height);
    };
    EXPECT_EQ(notice_ink(), 0);
    tap("m");
    EXPECT_TRUE(wait_until([&] { return notice_ink() > 50; }, 5s)) << "no \"Music Paused\"";
    tap("space");
    ASSERT_TRUE(wait_until([&] { return sky_is(play_sky); }, 20s));
    // The notice stays on after the switch from the title to play.
    EXPECT_GT(notice_ink(), 50);
    tap("m");
    EXPECT_TRUE(wait_until([&] { return notice_ink() == 0; }, 5s)) << "\"Music Paused\" stayed";
}

TEST_F(GameTest, QInPlayReturnsToTheTitle)
{
    start_and_find_window();
    enter_play();
    tap("q");
    EXPECT_TRUE(wait_until([&] { return sky_is(title_sky); }, 20s)) << "the title never came back";
    // Q in play only leaves play: the process is still running.
    EXPECT_TRUE(game_.running());
}

TEST_F(GameTest, QOnTheTitleEndsTheGameWithStatusZero)
{
    start_and_find_window();
    wait_for_title();
    tap("q");
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(GameTest, ClosingTheWindowEndsTheGameWithStatusZero)
{
    start_and_find_window();
    enter_play();
    settled();
    // The close request is sent only after the play view has come to rest.
    display_.send_close_request(window_);
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(GameTest, WithoutAWindowStopsWithStatus101)
{
    // Display 1 << 20 is one no server in this test listens on, so creating the window fails
    // before any title shows.
    start_on(":" + std::to_string(1 << 20));
    EXPECT_EQ(exit_status(), 101);
    EXPECT_NE(output().find("fatal error: Attempting to create window failed!"), std::string::npos);
}

struct MissingAsset {
    const char* file;     // inside res/
    const char* message;  // the report that names it
};

// gtest prints a parameter through PrintTo, so failure messages name the asset's file.
void PrintTo(const MissingAsset& asset, std::ostream* out)
{
    *out << asset.file;
}

// Parameterised test names may hold only letters, digits and underscores:
// "music/summer-night-feast.mp3" becomes "summer_night_feast_mp3".
std::string test_name(const ::testing::TestParamInfo<MissingAsset>& info)
{
    std::string name = fs::path(info.param.file).filename().string();
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

// Joins the game fixture with a MissingAsset parameter, so each case runs the game with that one
// file left out.
class MissingAssetTest : public GameTest, public ::testing::WithParamInterface<MissingAsset> {};

TEST_P(MissingAssetTest, StopsWithStatus101AndNamesTheAsset)
{
    start(GetParam().file);
    EXPECT_EQ(exit_status(), 101);
    // The output is attached to the failure message so the report the game did give can be seen.
    EXPECT_NE(output().find(std::string("fatal error: ") + GetParam().message), std::string::npos) << output();
}

// One case for each of the four assets, each expecting its own report line.
INSTANTIATE_TEST_SUITE_P(Files, MissingAssetTest,
                         ::testing::Values(MissingAsset{"title.png", "Failed to load title sprite"},
                                           MissingAsset{"atlas.png", "Failed to load texture atlas"},
                                           MissingAsset{"music/summer-night-feast.mp3",
                                                        "Failed to load music summer-night-feast.mp3"},
                                           MissingAsset{"sfx/wave.wav", "Failed to load sound wave.wav"}),
                         test_name);

}  // namespace
