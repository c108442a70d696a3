#pragma once

// What the screen tests that need a window share: stand-ins for the asset
// files, and the environment of the test program (a hidden window and a
// silent audio device).

#include <cstdlib>
#include <string>
#include <vector>

#include <raylib.h>

#include "assets/assets.hpp"
#include "support/hidden_window.hpp"
#include "support/raylib_double.hpp"

inline Texture2D texture_of(Image image)
{
    const Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    return texture;
}

// A unit cube, named in the call log.
inline Model named_cube(const char* name)
{
    const Model model = LoadModelFromMesh(GenMeshCube(1.0f, 1.0f, 1.0f));
    raylib_double::name(model, name);
    return model;
}

// The raylib calls that draw() makes inside a frame of its own.
template <class Draw>
std::vector<std::string> calls_in_a_frame(Draw draw)
{
    BeginDrawing();
    raylib_double::clear_log();
    draw();
    std::vector<std::string> calls = raylib_double::log();
    EndDrawing();
    return calls;
}

// A tenth of a second of silence, as a real sound of the audio device.
inline Sound silent_sound()
{
    Wave wave{};
    wave.frameCount = 4410;
    wave.sampleRate = 44100;
    wave.sampleSize = 16;
    wave.channels = 1;
    wave.data = std::calloc(wave.frameCount, sizeof(short));
    const Sound sound = LoadSoundFromWave(wave);
    UnloadWave(wave);
    return sound;
}

// Assets standing in for the files, named in the call log after their role.
// The cursor is 32 by 32, its left half transparent and its right half
// opaque white; the player's sheet is fully transparent so it never covers
// what a test reads.
struct TestAssets {
    Assets assets;

    TestAssets()
    {
        assets.title_texture = texture_of(GenImageColor(201, 80, RED));
        assets.player_texture = texture_of(GenImageColor(640, 64, BLANK));
        Image cursor = GenImageColor(32, 32, BLANK);
        ImageDrawRectangle(&cursor, 16, 0, 16, 32, WHITE);
        assets.cursor_texture = texture_of(cursor);
        assets.atlas_texture = texture_of(GenImageColor(64, 64, WHITE));
        assets.shutter_sound = silent_sound();
        assets.click_sound = silent_sound();
        assets.wave_sound = silent_sound();
        raylib_double::name(assets.title_texture, "title");
        raylib_double::name(assets.player_texture, "player");
        raylib_double::name(assets.cursor_texture, "cursor");
        raylib_double::name(assets.atlas_texture, "atlas");
        raylib_double::name(assets.shutter_sound, "shutter");
        raylib_double::name(assets.click_sound, "click");
        raylib_double::name(assets.wave_sound, "wave");
    }
    ~TestAssets()
    {
        UnloadSound(assets.wave_sound);
        UnloadSound(assets.click_sound);
        UnloadSound(assets.shutter_sound);
        UnloadTexture(assets.atlas_texture);
        UnloadTexture(assets.cursor_texture);
        UnloadTexture(assets.player_texture);
        UnloadTexture(assets.title_texture);
    }
    TestAssets(const TestAssets&) = delete;
    TestAssets& operator=(const TestAssets&) = delete;
};

// The window the screens draw into, 640 by 480 like the game's, and the
// audio device their sounds play on.
class ScreensEnvironment : public HiddenWindow {
public:
    ScreensEnvironment() : HiddenWindow(640, 480, "screens gl tests") {}

    void SetUp() override
    {
        HiddenWindow::SetUp();
        InitAudioDevice();
        ASSERT_TRUE(IsAudioDeviceReady()) << "no audio device: point ALSA_CONFIG_PATH at a null one";
    }

    void TearDown() override
    {
        CloseAudioDevice();
        HiddenWindow::TearDown();
    }
};
