#pragma once

#include <cstdint>

#include <raylib.h>

struct Player {
    Vector3 position{};     // the feet, on the character's vertical axis
    Vector3 velocity{};
    std::int32_t frame = 0; // walk frame 0..9
    float anim_timer = 0.0f;
};

// The movement keys held this frame.
struct MoveKeys {
    bool forward = false;   // W
    bool back = false;      // S
    bool left = false;      // A
    bool right = false;     // D
    bool up = false;        // SPACE
    bool down = false;      // left Shift
};

// The movement keys raylib reports held.
MoveKeys held_move_keys();

// One movement and walk-animation step of dt seconds.
void step_player(Player& player, float dt, MoveKeys keys);
// step_player with raylib's frame time and keyboard.
void move_player(Player& player);
