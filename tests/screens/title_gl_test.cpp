// The title screen as the game runs it: its drawing call by call, and its
// ambient wave sound, with raylib's frame time, keys and sound state
// scripted through the raylib stand-in.
#include <cstddef>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "screens/gl_fixtures.hpp"
#include "screens/screen.hpp"
#include "screens/title.hpp"

namespace {

using raylib_double::call;
using raylib_double::calls_to;

constexpr Color white{255, 255, 255, 255};
constexpr float tick = 1.0f / 15.0f;
constexpr const char* prompt = "Press SPACE to start";

// Calls of the operating system's secure random source.
int getentropy_calls = 0;

}  // namespace

// Counts the calls that reach the operating system's random source, then
// asks the kernel as the C library would.
extern "C" int getentropy(void* buffer, std::size_t length)
{
    ++getentropy_calls;
    return syscall(SYS_getrandom, buffer, length, 0) == static_cast<long>(length) ? 0 : -1;
}

namespace {

class TitleScreen : public testing::Test {
protected:
    TitleScreen()
    {
        title.solid_model = named_cube("solid");
        title.water_model = named_cube("water");
        title.needs_mesh = false;
    }

    ~TitleScreen() override
    {
        raylib_double::stop_script();
        raylib_double::answer_sound_playing(nullptr);
        Screen screen = std::move(title);
        release_screen(screen);
    }

    std::vector<std::string> drawn()
    {
        return calls_in_a_frame([&] { draw_title(title, test_assets.assets); });
    }

    // The scene, the picture and the prompt at this window width.
    std::vector<std::string> scene(int width, Color prompt_colour) const
    {
        const Texture2D& picture = test_assets.assets.title_texture;
        return {call("ClearBackground", Color{135, 206, 250, 255}),
                call("BeginMode3D", title.camera_rig.camera),
                call("DrawModel", *title.solid_model, Vector3{0, 0, 0}, 1.0f, white),
                call("rlDisableDepthMask"),
                "BeginBlendMode(BLEND_ALPHA)",
                call("DrawModel", *title.water_model, Vector3{0, 0, 0}, 1.0f, Color{255, 255, 255, 127}),
                call("EndBlendMode"),
                call("rlEnableDepthMask"),
                call("EndMode3D"),
                call("DrawTextureRec", picture, Rectangle{0, 0, 201, 80},
                     Vector2{static_cast<float>(width) * 0.5f - 100.5f, 24}, white),
                call("DrawText", prompt, (width - MeasureText(prompt, 20)) / 2, 360, 20, prompt_colour)};
    }

    Transition update(Frame frame)
    {
        raylib_double::hold(std::move(frame));
        return update_title(title, test_assets.assets);
    }

    // The wave's restarts so far: the pitch of each, in order, after
    // checking that each restart sets the volume, then the pitch, then plays.
    std::vector<float> wave_restarts() const
    {
        const Sound& wave = test_assets.assets.wave_sound;
        const std::vector<std::string> lines = calls_to({"SetSoundVolume", "SetSoundPitch", "PlaySound"});
        std::vector<float> pitches;
        EXPECT_EQ(lines.size() % 3, 0u);
        for (std::size_t i = 0; i + 2 < lines.size(); i += 3) {
            EXPECT_EQ(lines[i], call("SetSoundVolume", wave, 0.6f));
            const std::string pitch_call = call("SetSoundPitch", wave, 0.0f);
            const std::string prefix = pitch_call.substr(0, pitch_call.size() - 2);
            EXPECT_TRUE(lines[i + 1].starts_with(prefix)) << lines[i + 1];
            pitches.push_back(std::stof(lines[i + 1].substr(prefix.size())));
            EXPECT_EQ(lines[i + 2], call("PlaySound", wave));
        }
        return pitches;
    }

    TestAssets test_assets;
    TitleState title = create_title_state();

};

TEST_F(TitleScreen, UnderAFullCoverOnlyTheCoverIsDrawn)
{
    EXPECT_EQ(drawn(), (std::vector<std::string>{call("ClearBackground", Color{135, 206, 250, 255}),
                                                 call("DrawRectangle", 0, 0, 640, 480, Color{0, 0, 0, 255})}));
}

// The picture and the prompt are centred on the window's width at fixed
// heights; the prompt pulses with the blink counter; the cover spans the
// window with the fade's opacity.
TEST_F(TitleScreen, LaysOutThePictureThePromptAndTheCover)
{
    struct Case {
        float fade_alpha;
        std::uint8_t blink_counter;
        int width;
        int height;
        Color prompt_colour;
    };
    const Case cases[] = {
        {0.5f, 6, 640, 480, {255, 255, 255, 127}},
        {0.0f, 5, 640, 480, {255, 255, 255, 191}},
        {0.0f, 8, 641, 481, {255, 255, 255, 0}},
        {0.93333334f, 0, 200, 150, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade_alpha << ", blink " << int{c.blink_counter} << ", "
                                        << c.width << " x " << c.height);
        SetWindowSize(c.width, c.height);
        title.fade_alpha = c.fade_alpha;
        title.blink_counter = c.blink_counter;
        std::vector<std::string> expected = scene(c.width, c.prompt_colour);
        if (c.fade_alpha > 0.0f) {
            expected.push_back(call("DrawRectangle", 0, 0, c.width, c.height, ColorAlpha(BLACK, c.fade_alpha)));
        }
        EXPECT_EQ(drawn(), expected);
    }
    SetWindowSize(640, 480);
}

// Each time the wave has played to its end it starts again at volume 0.6
// and a newly drawn pitch between 0.7 and 1.3; while it plays, it is left alone.
TEST_F(TitleScreen, WaveRestartsAtVolumeSixTenthsWithAFreshPitchEachTime)
{
    bool playing = false;
    raylib_double::answer_sound_playing([&](const Sound&) { return playing; });
    raylib_double::clear_log();
    for (int i = 0; i < 4; ++i) {
        update({});
    }
    playing = true;
    update({});
    const std::vector<float> pitches = wave_restarts();
    ASSERT_EQ(pitches.size(), 4u);
    for (const float pitch : pitches) {
        EXPECT_GE(pitch, 0.7f);
        EXPECT_LE(pitch, 1.3f);
    }
    EXPECT_EQ(std::set<float>(pitches.begin(), pitches.end()).size(), 4u) << "a pitch was drawn twice";
}

// The update that completes the fade-out leaves the screen: it restarts
// nothing, while every update before it still does.
TEST_F(TitleScreen, TheUpdateThatCompletesAFadeOutRestartsNoWave)
{
    raylib_double::answer_sound_playing([](const Sound&) { return false; });
    for (const FadeTarget target : {FadeTarget::Play, FadeTarget::Quit}) {
        SCOPED_TRACE(target == FadeTarget::Play ? "into play" : "out of the game");
        title.fade_dir = 1.0f;
        title.fade_target = target;
        title.fade_alpha = 0.0f;
        title.tick_accum = 0.0f;
        int updates = 0;
        while (true) {
            raylib_double::clear_log();
            const Transition transition = update({.frame_time = tick});
            ++updates;
            if (!std::holds_alternative<Stay>(transition)) {
                EXPECT_EQ(wave_restarts().size(), 0u);
                break;
            }
            EXPECT_EQ(wave_restarts().size(), 1u) << "update " << updates;
            ASSERT_LT(updates, 15) << "the fade-out never completed";
        }
        EXPECT_EQ(updates, 15);
    }
}

// The wave's pitch comes from a generator seeded by the operating system's
// secure source: a thread's first pitch asks it for the seed.
TEST_F(TitleScreen, PitchGeneratorIsSeededFromTheOperatingSystem)
{
    raylib_double::answer_sound_playing([](const Sound&) { return false; });
    raylib_double::hold({});
    getentropy_calls = 0;
    std::thread first_pitch([&] { update_title(title, test_assets.assets); });
    first_pitch.join();
    EXPECT_GT(getentropy_calls, 0);
}

}  // namespace
