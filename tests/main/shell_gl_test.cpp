// The whole game in this process, in a hidden window with a silent audio
// device: the frame loop runs a script of frames (keys, frame time) through
// the raylib stand-in, and the call log shows what start-up, each pass and
// the shutdown did, in order.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <raylib.h>

#include "main/shell.hpp"
#include "support/raylib_double.hpp"
#include "support/x_server_hold.hpp"

namespace {

using raylib_double::call;
using raylib_double::calls_to;
using Lines = std::vector<std::string>;

// One tick of the title's fades per frame: the fade-in ends on the 16th
// frame and a fade-out started on frame k of it ends k frames later.
constexpr float tick = 1.0f / 15.0f;
constexpr Color music_paused_gold{218, 165, 32, 255};

Frame pressing(std::set<int> keys)
{
    return {.pressed = std::move(keys), .frame_time = tick};
}

Frame repeating(std::set<int> keys)
{
    return {.repeated = std::move(keys), .frame_time = tick};
}

Frame idle()
{
    return {.frame_time = tick};
}

class Game : public testing::Test {
protected:
    void SetUp() override
    {
        raylib_double::run_hidden_and_unpaced(true);
        raylib_double::clear_log();
    }

    void TearDown() override { raylib_double::stop_script(); }

    // Runs the game through these frames; the window is asked to close
    // after the last one. Gives the exit status.
    int play(std::vector<Frame> frames)
    {
        raylib_double::run_script(std::move(frames));
        return run_game();
    }

    // The calls of each pass of the frame loop, up to and including its
    // EndDrawing; the first pass also holds the start-up, and the lines
    // after the last pass are the shutdown.
    static std::vector<Lines> passes()
    {
        std::vector<Lines> out(1);
        for (const std::string& line : raylib_double::log()) {
            out.back().push_back(line);
            if (line == "EndDrawing()") {
                out.emplace_back();
            }
        }
        return out;
    }

    // The lines that start with one of these.
    static Lines only(const Lines& lines, std::initializer_list<std::string_view> starts)
    {
        Lines out;
        for (const std::string& line : lines) {
            for (const std::string_view start : starts) {
                if (line.starts_with(start)) {
                    out.push_back(line);
                    break;
                }
            }
        }
        return out;
    }

    // The vertex arrays of the models uploaded so far, in order.
    static Lines uploaded_models()
    {
        Lines out;
        for (const std::string& line : calls_to({"UploadMesh"})) {
            out.push_back("UnloadModel(model vao " + line.substr(line.rfind(' ') + 1) + ")");
        }
        return out;
    }
};

TEST_F(Game, StartsUpInOrder)
{
    EXPECT_EQ(play({idle()}), 0);
    const Lines start_up = calls_to({"SetConfigFlags", "SetTraceLogLevel", "InitWindow", "SetTargetFPS", "SetExitKey",
                                     "InitAudioDevice", "SetMasterVolume", "LoadTexture", "LoadMusicStream",
                                     "LoadSound"});
    EXPECT_EQ(start_up, (Lines{
                            "SetConfigFlags(FLAG_WINDOW_RESIZABLE)",
                            "SetTraceLogLevel(LOG_INFO)",
                            call("InitWindow", 640, 480, "Pelmora Riduz 15"),
                            call("SetTargetFPS", 60),
                            call("SetExitKey", KEY_NULL),
                            call("InitAudioDevice"),
                            call("SetMasterVolume", 1.0f),
                            call("LoadTexture", "res/title.png"),
                            call("LoadTexture", "res/bob.png"),
                            call("LoadTexture", "res/cursor.png"),
                            call("LoadTexture", "res/atlas.png"),
                            call("LoadMusicStream", "res/music/lamentable.mp3"),
                            call("LoadMusicStream", "res/music/summer-night-feast.mp3"),
                            call("LoadSound", "res/sfx/shutter.mp3"),
                            call("LoadSound", "res/sfx/click.mp3"),
                            call("LoadSound", "res/sfx/wave.wav"),
                        }));
}

// The screen goes first (solid model, then water), then the assets in the
// order they were loaded, then the audio device, then the window.
TEST_F(Game, ShutsDownTheScreenThenTheAssetsThenTheAudioDeviceThenTheWindow)
{
    EXPECT_EQ(play({idle(), idle()}), 0);
    const Lines shutdown = passes().back();
    Lines expected = uploaded_models();
    ASSERT_EQ(expected.size(), 2u) << "the title builds two models";
    const Lines rest{
        "UnloadTexture(title.png)",   "UnloadTexture(bob.png)",   "UnloadTexture(cursor.png)",
        "UnloadTexture(atlas.png)",   "UnloadMusicStream(lamentable.mp3)",
        "UnloadMusicStream(summer-night-feast.mp3)",
        "UnloadSound(shutter.mp3)",   "UnloadSound(click.mp3)",   "UnloadSound(wave.wav)",
        "CloseAudioDevice()",         "CloseWindow()",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(shutdown, expected);
}

// SPACE in the second frame turns the fade-in into a fade-out that ends two
// ticks later. In that pass the title is released, then the new play screen
// is drawn, before its first update builds its models in the next pass.
TEST_F(Game, SwitchReleasesTheOldScreenThenDrawsTheNewOneBeforeItsFirstUpdate)
{
    EXPECT_EQ(play({idle(), pressing({KEY_SPACE}), idle(), idle(), idle()}), 0);
    const std::vector<Lines> all = passes();
    ASSERT_GE(all.size(), 5u);
    const Lines title_models = uploaded_models();
    ASSERT_GE(title_models.size(), 2u);

    const Lines switch_pass = only(all[3], {"UnloadModel(", "UploadMesh(", "ClearBackground(", "EndDrawing("});
    EXPECT_EQ(switch_pass, (Lines{title_models[0], title_models[1],
                                  call("ClearBackground", Color{135, 206, 235, 255}), "EndDrawing()"}));
    const Lines next_pass = only(all[4], {"UnloadModel(", "UploadMesh("});
    ASSERT_EQ(next_pass.size(), 2u);
    EXPECT_TRUE(next_pass[0].starts_with("UploadMesh(8016 vertices")) << next_pass[0];
    EXPECT_TRUE(next_pass[1].starts_with("UploadMesh(744 vertices")) << next_pass[1];
}

// Q on the title fades out and quits: the pass that quits ends its frame
// without drawing anything or touching the music, and the shutdown follows.
TEST_F(Game, QuitPassEndsItsFrameWithoutDrawingOrMusic)
{
    EXPECT_EQ(play({idle(), pressing({KEY_Q}), idle(), idle(), idle(), idle()}), 0);
    const std::vector<Lines> all = passes();
    ASSERT_EQ(all.size(), 5u) << "the game should quit in its fourth pass";
    const Lines& quitting = all[3];
    EXPECT_EQ(quitting.front(), "BeginDrawing()");
    EXPECT_EQ(quitting.back(), "EndDrawing()");
    EXPECT_EQ(only(quitting, {"ClearBackground(", "DrawText(", "DrawRectangle(", "UpdateMusicStream(",
                              "PlayMusicStream("}),
              Lines{});
    EXPECT_EQ(all[4].back(), "CloseWindow()");
}

// The first pass starts the first track. M (pressed or auto-repeated)
// pauses it in the same pass and shows "Music Paused"; N (pressed or
// auto-repeated) stops the current track and starts the other, which the
// pause holds at once.
TEST_F(Game, MusicKeysActOnTheirPressAndOnTheirAutoRepeat)
{
    const std::string paused_notice = call("DrawText", "Music Paused", 10, 460, 18, music_paused_gold);
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "auto-repeat" : "press");
        raylib_double::clear_log();
        const auto key = [&](int k) { return repeat ? repeating({k}) : pressing({k}); };
        EXPECT_EQ(play({idle(), key(KEY_M), idle(), key(KEY_N)}), 0);
        const std::vector<Lines> all = passes();
        ASSERT_EQ(all.size(), 5u);
        const std::initializer_list<std::string_view> music{"PlayMusicStream(", "PauseMusicStream(",
                                                            "StopMusicStream(", "DrawText(\"Music Paused\""};
        EXPECT_EQ(only(all[0], music), Lines{"PlayMusicStream(lamentable.mp3)"});
        EXPECT_EQ(only(all[1], music), (Lines{paused_notice, "PauseMusicStream(lamentable.mp3)"}));
        EXPECT_EQ(only(all[2], music), Lines{paused_notice});
        EXPECT_EQ(only(all[3], music), (Lines{"StopMusicStream(lamentable.mp3)",
                                             "PlayMusicStream(summer-night-feast.mp3)", paused_notice,
                                             "PauseMusicStream(summer-night-feast.mp3)"}));
    }
}

// "Music Paused" sits at x 10, 20 pixels above the bottom of the window as
// it is in that frame, over whatever the screen drew.
TEST_F(Game, MusicPausedFollowsTheWindowsHeight)
{
    Frame resized = idle();
    resized.before = [] { SetWindowSize(700, 333); };
    EXPECT_EQ(play({pressing({KEY_M}), resized, idle()}), 0);
    const std::vector<Lines> all = passes();
    ASSERT_EQ(all.size(), 4u);
    const int heights[] = {480, 333, 333};
    for (const int pass : {0, 1, 2}) {
        SCOPED_TRACE(pass);
        const Lines drawing = only(all[pass], {"Draw", "ClearBackground(", "BeginMode3D(", "EndMode3D("});
        ASSERT_FALSE(drawing.empty());
        EXPECT_EQ(drawing.back(), call("DrawText", "Music Paused", 10, heights[pass] - 20, 18, music_paused_gold));
        EXPECT_EQ(only(drawing, {"DrawText(\"Music Paused\""}).size(), 1u);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The game reads res/ from its working directory.
    std::filesystem::current_path(PELMORA_SOURCE_DIR);
    const XServerHold hold;  // each test opens and closes the game's window
    return RUN_ALL_TESTS();
}
