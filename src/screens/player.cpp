/*
 * Moves the player and advances its walk animation. step_player turns the held keys into a
 * direction, eases the velocity toward 8 units per second along it, moves the position by velocity
 * times dt, and steps the walk frame on a 1/15 s tick. move_player supplies raylib's frame time
 * and the keys from held_move_keys. Each product is rounded before its add through
 * rounded_product.
 */
#include "screens/player.hpp"

#include <cmath>

#include "screens/float_ops.hpp"

namespace {

constexpr float walk_speed = 8.0f;      // world units per second, any direction
constexpr float walk_tick = 1.0f / 15.0f;
constexpr std::int32_t last_walk_frame = 9;

Vector3 key_direction(MoveKeys keys)
{
    Vector3 d{};
    // Each horizontal key moves diagonally in x and z. Forward alone gives length √2; forward with
    // left gives (-2, 0, 0).
    if (keys.forward) { d.x -= 1.0f; d.z -= 1.0f; }
    if (keys.back) { d.x += 1.0f; d.z += 1.0f; }
    if (keys.left) { d.x -= 1.0f; d.z += 1.0f; }
    if (keys.right) { d.x += 1.0f; d.z -= 1.0f; }
    if (keys.up) { d.y += 1.0f; }
    if (keys.down) { d.y -= 1.0f; }
    return d;
}

float squared_length(Vector3 v)
{
    return rounded_product(v.x, v.x) + rounded_product(v.y, v.y) + rounded_product(v.z, v.z);
}

} // namespace

void step_player(Player& player, float dt, MoveKeys keys)
{
    Vector3 d = key_direction(keys);
    const float squared = squared_length(d);
    if (squared > 0.0f) {
        // Forward alone: squared is 2, so d is about (-0.707, 0, -0.707). Opposite keys cancel to
        // zero and skip this.
        const float inverse = 1.0f / std::sqrt(squared);
        d = {d.x * inverse, d.y * inverse, d.z * inverse};
    }
    const Vector3 target{walk_speed * d.x, walk_speed * d.y, walk_speed * d.z};

    // Time constants: 0.1 s along the ground, 0.15 s vertically.
    const float kh = 1.0f - std::exp(dt / -0.1f);
    const float kv = 1.0f - std::exp(dt / -0.15f);
    Vector3& v = player.velocity;
    v.x = v.x + rounded_product(target.x - v.x, kh);
    v.z = v.z + rounded_product(target.z - v.z, kh);
    v.y = v.y + rounded_product(target.y - v.y, kv);

    Vector3& p = player.position;
    p.x = p.x + rounded_product(v.x, dt);
    p.y = p.y + rounded_product(v.y, dt);
    p.z = p.z + rounded_product(v.z, dt);

    // At most one walk step per call; time beyond the tick is dropped. The
    // frame follows the keys, not the drift that outlasts them.
    player.anim_timer += dt;
    if (player.anim_timer >= walk_tick) {
        player.anim_timer = 0.0f;
        const bool walking = std::sqrt(squared_length(d)) > 0.01f;
        // The frame counts 1 to 9, then wraps to 0; without keys it drops to 0.
        player.frame = walking && player.frame < last_walk_frame ? player.frame + 1 : 0;
    }
}

MoveKeys held_move_keys()
{
    return {
        .forward = IsKeyDown(KEY_W),
        .back = IsKeyDown(KEY_S),
        .left = IsKeyDown(KEY_A),
        .right = IsKeyDown(KEY_D),
        .up = IsKeyDown(KEY_SPACE),
        .down = IsKeyDown(KEY_LEFT_SHIFT),
    };
}

void move_player(Player& player)
{
    step_player(player, GetFrameTime(), held_move_keys());
}
