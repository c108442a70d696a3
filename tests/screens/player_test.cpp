/*
 * Checks step_player, which eases velocity toward 8 units per second along the direction of the
 * held keys and then moves the position by the new velocity. Ground and vertical components ease
 * with time constants of 0.1 s and 0.15 s. A walk cycle of ten frames advances one frame per tick
 * while movement keys are held.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "screens/player.hpp"

namespace {

// One walk-animation tick: a frame time of exactly this long advances the frame once.
constexpr float tick = 1.0f / 15.0f;

// With dt large enough that expf(dt / -0.1) underflows to 0 the velocity
// equals the target after one call; dt = 0 is avoided so position moves.
Vector3 settled_velocity(MoveKeys keys)
{
    Player player;
    step_player(player, 100.0f, keys);
    return player.velocity;
}

struct DirectionCase {
    const char* name;
    MoveKeys keys;
    Vector3 expected;
};

// Opposing keys cancel and the summed key vector is normalised before scaling; W alone gives -8/√2
// ≈ -5.657 on x and z, while W+A sums to (-2, 0, 0) and gives -8 on x.
TEST(StepPlayer, TargetVelocityIsEightUnitsPerSecondInTheKeyDirection)
{
    const float diag2 = 8.0f / std::sqrt(2.0f);
    const float diag3 = 8.0f / std::sqrt(3.0f);
    const DirectionCase cases[] = {
        {"none", {}, {0, 0, 0}},
        {"W", {.forward = true}, {-diag2, 0, -diag2}},
        {"S", {.back = true}, {diag2, 0, diag2}},
        {"A", {.left = true}, {-diag2, 0, diag2}},
        {"D", {.right = true}, {diag2, 0, -diag2}},
        {"W+A", {.forward = true, .left = true}, {-8, 0, 0}},
        {"W+SPACE", {.forward = true, .up = true}, {-diag3, diag3, -diag3}},
        {"SPACE", {.up = true}, {0, 8, 0}},
        {"Shift", {.down = true}, {0, -8, 0}},
        {"W+S cancel", {.forward = true, .back = true}, {0, 0, 0}},
        {"SPACE+Shift cancel", {.up = true, .down = true}, {0, 0, 0}},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 v = settled_velocity(c.keys);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
    // The decimals a player reads in the HUD.
    EXPECT_NEAR(settled_velocity({.forward = true}).x, -5.657f, 5e-4f);
    EXPECT_NEAR(settled_velocity({.forward = true, .up = true}).y, 4.619f, 5e-4f);
}

TEST(StepPlayer, GroundAndVerticalVelocitiesDecayWithTheirOwnTimeConstants)
{
    Player player;
    player.velocity = {8, 8, 8};
    player.position = {1, 2, 3};
    step_player(player, 0.1f, {});

    // 1 - e^-1 ≈ 0.632, so x goes from 8 to about 2.943; 1 - e^(-0.1/0.15) ≈ 0.487, so y goes from
    // 8 to about 4.107.
    const float kh = 1.0f - std::exp(0.1f / -0.1f);
    const float kv = 1.0f - std::exp(0.1f / -0.15f);
    const float ground = 8.0f + (0.0f - 8.0f) * kh;
    const float vertical = 8.0f + (0.0f - 8.0f) * kv;
    EXPECT_FLOAT_EQ(player.velocity.x, ground);
    EXPECT_FLOAT_EQ(player.velocity.y, vertical);
    EXPECT_FLOAT_EQ(player.velocity.z, ground);
    EXPECT_NEAR(player.velocity.x, 2.943f, 5e-4f);
    EXPECT_NEAR(player.velocity.y, 4.107f, 5e-4f);

    // The position moves with the new velocity, not the old one.
    EXPECT_FLOAT_EQ(player.position.x, 1.0f + ground * 0.1f);
    EXPECT_FLOAT_EQ(player.position.y, 2.0f + vertical * 0.1f);
    EXPECT_FLOAT_EQ(player.position.z, 3.0f + ground * 0.1f);
}

// With dt = 0 the smoothing factor is 1 - e^0 = 0 and no time is added to the timer, so even held
// keys leave the frame at 4.
TEST(StepPlayer, ZeroFrameTimeChangesNothing)
{
    Player player;
    player.position = {1, 13, -2};
    player.velocity = {3, -1, 2};
    player.anim_timer = 0.03f;
    player.frame = 4;
    step_player(player, 0.0f, {.forward = true, .up = true});
    EXPECT_EQ(player.position.x, 1.0f);
    EXPECT_EQ(player.position.y, 13.0f);
    EXPECT_EQ(player.position.z, -2.0f);
    EXPECT_EQ(player.velocity.x, 3.0f);
    EXPECT_EQ(player.velocity.y, -1.0f);
    EXPECT_EQ(player.velocity.z, 2.0f);
    EXPECT_EQ(player.anim_timer, 0.03f);
    EXPECT_EQ(player.frame, 4);
}

TEST(StepPlayer, NothingHoldsTheCharacterBack)
{
    // No ground, no bounds: holding Shift sinks through the world's floor.
    Player player;
    player.position = {0, 13, 0};
    // Ten seconds of holding down, at a speed that approaches 8 units per second, carries the
    // player more than 70 units below the start.
    for (int i = 0; i < 600; ++i) {
        step_player(player, 1.0f / 60.0f, {.down = true});
    }
    EXPECT_LT(player.position.y, 13.0f - 70.0f);
}

struct WalkCase {
    const char* name;
    float anim_timer;
    std::int32_t frame;
    MoveKeys keys;
    float dt;
    std::int32_t expected_frame;
    float expected_timer;
};

// A tick fires once the timer plus dt reaches 1/15 s, and the timer then resets to 0 with the
// excess dropped; e.g. 0.06 + 0.01 ticks, while 0.03 + 0.01 only accumulates to 0.04.
TEST(StepPlayer, WalkTickDropsTheExcessAndFollowsTheKeys)
{
    const WalkCase cases[] = {
        {"tick while walking", 0.06f, 4, {.forward = true}, 0.01f, 5, 0.0f},
        {"tick without keys", 0.06f, 4, {}, 0.01f, 0, 0.0f},
        {"tick with cancelling keys", 0.06f, 4, {.forward = true, .back = true}, 0.01f, 0, 0.0f},
        {"last frame wraps", 0.06f, 9, {.forward = true}, 0.01f, 0, 0.0f},
        {"no tick yet", 0.03f, 4, {.forward = true}, 0.01f, 4, 0.04f},
        {"climbing counts as walking", 0.06f, 2, {.up = true}, 0.01f, 3, 0.0f},
        {"exactly one tick", 0.0f, 0, {.forward = true}, tick, 1, 0.0f},
        {"a long frame makes one tick", 0.0f, 0, {.forward = true}, 1.0f, 1, 0.0f},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        player.anim_timer = c.anim_timer;
        player.frame = c.frame;
        step_player(player, c.dt, c.keys);
        EXPECT_EQ(player.frame, c.expected_frame);
        EXPECT_FLOAT_EQ(player.anim_timer, c.expected_timer);
    }
}

// The frame follows the keys, not the velocity, so drifting with no keys held resets it to 0.
TEST(StepPlayer, DriftDoesNotAnimate)
{
    Player player;
    player.velocity = {8, 0, 8};
    player.frame = 6;
    step_player(player, tick, {});
    EXPECT_EQ(player.frame, 0);
    EXPECT_GT(player.velocity.x, 0.0f);
}

TEST(StepPlayer, WalkCycleRunsThroughAllTenFramesOnePerTick)
{
    Player player;
    // Each 0.1 s update exceeds one tick, giving exactly one frame per update; 25 updates wrap
    // through frame 0 twice.
    for (int i = 1; i <= 25; ++i) {
        step_player(player, 0.1f, {.right = true});
        EXPECT_EQ(player.frame, i % 10) << "after update " << i;
        EXPECT_EQ(player.anim_timer, 0.0f);
    }
}

} // namespace
