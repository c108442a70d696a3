#pragma once

#include <cstdint>
#include <optional>

#include <raylib.h>

#include "assets/assets.hpp"
#include "screens/camera.hpp"
#include "world/world.hpp"

enum class FadeTarget : std::uint8_t { Play = 0, Quit = 1 };

struct TitleState {
    std::optional<Model> solid_model;
    std::optional<Model> water_model;
    World world;
    CameraRig camera_rig;
    float fade_alpha = 1.0f;
    float tick_accum = 0.0f;
    float fade_dir = -1.0f;          // -1 fading in, 0 idle, +1 fading out
    bool needs_mesh = true;
    std::optional<FadeTarget> fade_target;
    std::uint8_t blink_counter = 0;  // 0..15, phase of the prompt's pulse
};

TitleState create_title_state();
void draw_title(const TitleState& title, const Assets& assets);

// The title keys pressed this frame.
struct TitleKeys {
    bool space = false;
    bool q = false;
};

// The fade, blink and camera part of one update of dt seconds, then the keys.
// Gives the fade's target when this update completed the fade-out; the keys
// are then not read.
std::optional<FadeTarget> step_title(TitleState& title, float dt, TitleKeys keys);

// The prompt's opacity for a phase of its pulse.
float prompt_alpha(std::uint8_t blink_counter);

// The ambient sound's pitch, 0.7 to 1.3, from one 32-bit random value.
float wave_pitch(std::uint32_t random);
