/*
 * Tests the title screen's logic without drawing. step_title takes a frame time and the keys; from
 * these it advances the fade or the prompt's blink, and it smooths the camera, in ticks of 1/15 s.
 * It returns a fade target once a fade-out reaches full cover. The tests read the fade, blink,
 * accumulator and camera fields it leaves behind. prompt_alpha maps the blink counter through a
 * table, and wave_pitch maps 32 random bits onto 0.7 to 1.3.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "screens/title.hpp"

namespace {

// One tick is 1/15 s; a full fade takes about fifteen of them.
constexpr float tick = 1.0f / 15.0f;

// A title screen as create_title_state makes it, without the world.
TitleState fresh_title()
{
    TitleState title;
    title.camera_rig = make_camera_rig({.position = {0, 13.8f, 0}, .target = {0, 11.2f, -14}, .fovy = 90});
    return title;
}

// Updates of exactly one tick each until the fade-out completes; gives the
// number of ticks it took and the target, or nothing after `limit` ticks.
struct FadeEnd {
    // Counts the tick that ended the fade too.
    int ticks = 0;
    std::optional<FadeTarget> target;
};

FadeEnd run_until_fade_ends(TitleState& title, int limit = 100)
{
    FadeEnd end;
    // Each call passes exactly one tick and no keys. If the limit is reached, target stays empty
    // and ticks equals the limit.
    while (end.ticks < limit) {
        ++end.ticks;
        end.target = step_title(title, tick, {});
        if (end.target) {
            break;
        }
    }
    return end;
}

TEST(CreateTitleState, StartsFadingInUnderAFullCover)
{
    const TitleState title = create_title_state();
    EXPECT_FALSE(title.solid_model);
    EXPECT_FALSE(title.water_model);
    EXPECT_GT(title.world.size(), 0u);
    EXPECT_EQ(title.fade_alpha, 1.0f);
    EXPECT_EQ(title.fade_dir, -1.0f);
    EXPECT_EQ(title.tick_accum, 0.0f);
    EXPECT_TRUE(title.needs_mesh);
    EXPECT_FALSE(title.fade_target);
    EXPECT_EQ(title.blink_counter, 0);
    const Camera3D& camera = title.camera_rig.camera;
    EXPECT_EQ(camera.position.y, 13.8f);
    EXPECT_EQ(camera.target.y, 11.2f);
    EXPECT_EQ(camera.target.z, -14.0f);
    EXPECT_EQ(camera.fovy, 90.0f);
    EXPECT_EQ(title.camera_rig.goal.target.y, 11.2f);
}

TEST(StepTitle, FadeInTakesSixteenTicks)
{
    TitleState title = fresh_title();
    for (int i = 1; i <= 15; ++i) {
        step_title(title, tick, {});
        EXPECT_EQ(title.fade_dir, -1.0f) << "tick " << i;
    }
    EXPECT_GT(title.fade_alpha, 0.0f);
    // Fifteen subtractions of the float tick leave a rounding residue above zero instead of
    // exactly 0.
    EXPECT_LT(title.fade_alpha, 1e-7f);
    EXPECT_EQ(ColorAlpha(BLACK, title.fade_alpha).a, 0);  // already invisible

    step_title(title, tick, {});
    // The sixteenth tick snaps the residue to 0 and stops the fade.
    EXPECT_EQ(title.fade_alpha, 0.0f);
    EXPECT_EQ(title.fade_dir, 0.0f);
    EXPECT_EQ(title.blink_counter, 0);  // blinking starts with the next update
}

TEST(StepTitle, FirstTickShowsTheSceneUnderMostOfTheCover)
{
    TitleState title = fresh_title();
    step_title(title, tick, {});
    // 1 - 1/15 rounded to float.
    EXPECT_EQ(title.fade_alpha, 0.93333334f);
}

TEST(StepTitle, FadeOutFromIdleReachesExactlyOneOnItsFifteenthTick)
{
    TitleState title = fresh_title();
    title.fade_alpha = 0.0f;
    title.fade_dir = 0.0f;
    // The zero-length update only starts the fade; the fifteen ticks follow.
    EXPECT_FALSE(step_title(title, 0.0f, {.space = true}));
    const FadeEnd end = run_until_fade_ends(title);
    EXPECT_EQ(end.ticks, 15);
    EXPECT_EQ(end.target, FadeTarget::Play);
    EXPECT_EQ(title.fade_alpha, 1.0f);
}

TEST(StepTitle, KeyDuringFadeInReversesItAndTakesAsManyTicks)
{
    for (int k = 0; k <= 15; ++k) {
        SCOPED_TRACE(k);
        TitleState title = fresh_title();
        for (int i = 0; i < k; ++i) {
            step_title(title, tick, {});
        }
        // The key arrives in an update too short for a tick.
        EXPECT_FALSE(step_title(title, 0.0f, {.q = true}));
        EXPECT_EQ(title.fade_dir, 1.0f);
        const FadeEnd end = run_until_fade_ends(title);
        // After k ticks of fade-in the alpha is about 1 - k/15, so climbing back takes k ticks. At
        // k = 0 the cover is already full, but one tick is still needed to finish.
        EXPECT_EQ(end.ticks, k == 0 ? 1 : k);
        EXPECT_EQ(end.target, FadeTarget::Quit);
    }
}

TEST(StepTitle, SpaceWinsOverQInTheSameFrame)
{
    TitleState title = fresh_title();
    step_title(title, 0.0f, {.space = true, .q = true});
    EXPECT_EQ(title.fade_target, FadeTarget::Play);
}

TEST(StepTitle, ALaterKeyReplacesTheTargetWithoutRestartingTheFade)
{
    struct Case {
        TitleKeys first;
        TitleKeys second;
        FadeTarget expected;
    };
    const Case cases[] = {
        {{.space = true}, {.q = true}, FadeTarget::Quit},
        {{.q = true}, {.space = true}, FadeTarget::Play},
    };
    for (const Case& c : cases) {
        TitleState title = fresh_title();
        title.fade_alpha = 0.0f;
        title.fade_dir = 0.0f;
        step_title(title, 0.0f, c.first);
        for (int i = 0; i < 5; ++i) {
            step_title(title, tick, {});
        }
        const float alpha = title.fade_alpha;
        step_title(title, 0.0f, c.second);
        EXPECT_EQ(title.fade_alpha, alpha);
        EXPECT_EQ(title.fade_dir, 1.0f);
        const FadeEnd end = run_until_fade_ends(title);
        // Five ticks before the second key plus ten after make the usual fifteen.
        EXPECT_EQ(end.ticks, 10);
        EXPECT_EQ(end.target, c.expected);
    }
}

TEST(StepTitle, TheUpdateThatCompletesTheFadeReadsNoKeys)
{
    TitleState title = fresh_title();
    step_title(title, 0.0f, {.q = true});
    // The completing update returns the earlier target and ignores the Space pressed in it.
    EXPECT_EQ(step_title(title, tick, {.space = true}), FadeTarget::Quit);
    EXPECT_EQ(title.fade_target, FadeTarget::Quit);
}

TEST(StepTitle, OneTickPerUpdateAndTheSurplusCarriesOver)
{
    TitleState title = fresh_title();
    // A long first frame, as when the models are built: worth 4.75 ticks.
    step_title(title, 4.75f * tick, {});
    // The 4.75 ticks are banked, but each update spends only one.
    EXPECT_NEAR(title.fade_alpha, 1.0f - tick, 1e-6f);
    for (int i = 2; i <= 4; ++i) {
        step_title(title, 0.0f, {});
        EXPECT_NEAR(title.fade_alpha, 1.0f - static_cast<float>(i) * tick, 1e-6f) << "update " << i;
    }
    // Three quarters of a tick are left: not enough on their own.
    step_title(title, 0.0f, {});
    EXPECT_NEAR(title.fade_alpha, 1.0f - 4.0f * tick, 1e-6f);
    EXPECT_NEAR(title.tick_accum, 0.75f * tick, 1e-6f);
    step_title(title, 0.5f * tick, {});
    // 0.75 + 0.5 = 1.25 ticks: one is spent and 0.25 stays banked.
    EXPECT_NEAR(title.fade_alpha, 1.0f - 5.0f * tick, 1e-6f);
    EXPECT_NEAR(title.tick_accum, 0.25f * tick, 1e-6f);
}

TEST(StepTitle, IdleTicksAdvanceTheBlinkAndWrapAtSixteen)
{
    TitleState title = fresh_title();
    title.fade_alpha = 0.0f;
    title.fade_dir = 0.0f;
    for (int i = 1; i <= 20; ++i) {
        step_title(title, tick, {});
        EXPECT_EQ(title.blink_counter, i % 16);
    }
    step_title(title, 0.5f * tick, {});
    // Twenty ticks give 20 % 16 = 4, and half a tick adds none.
    EXPECT_EQ(title.blink_counter, 4);
    EXPECT_EQ(title.fade_alpha, 0.0f);
}

TEST(StepTitle, BlinkHoldsDuringFades)
{
    TitleState title = fresh_title();
    title.fade_alpha = 0.0f;
    title.fade_dir = 0.0f;
    title.blink_counter = 6;
    step_title(title, 0.0f, {.space = true});
    for (int i = 0; i < 5; ++i) {
        step_title(title, tick, {});
    }
    EXPECT_EQ(title.blink_counter, 6);
}

// The title never moves its camera's goal, so the view stays put; but the
// smoothing step runs in every idle update (and only then), so a goal
// moved from outside is followed while idle and ignored during fades.
TEST(StepTitle, SmoothsTheCameraOnlyWhileIdle)
{
    for (const float fade_dir : {0.0f, -1.0f, 1.0f}) {
        SCOPED_TRACE(fade_dir);
        TitleState title = fresh_title();
        title.fade_alpha = 0.5f;
        title.fade_dir = fade_dir;
        title.fade_target = FadeTarget::Play;
        title.camera_rig.goal.position = {0.0f, 13.8f, 4.0f};
        step_title(title, 0.25f, {});
        // While idle, 0.25 s closes 1 - 1/e of the 4-unit gap, about 2.53. During fades, the
        // camera stays at 0.
        const float expected_z = fade_dir == 0.0f ? 4.0f * (1.0f - std::exp(-1.0f)) : 0.0f;
        EXPECT_NEAR(title.camera_rig.camera.position.z, expected_z, 1e-5f);
        EXPECT_EQ(title.camera_rig.camera.target.z, -14.0f);
        EXPECT_EQ(title.camera_rig.camera.fovy, 90.0f);
    }
}

TEST(PromptAlpha, PulsesThroughItsTable)
{
    const float expected[16] = {1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1};
    for (std::uint8_t counter = 0; counter < 16; ++counter) {
        EXPECT_EQ(prompt_alpha(counter), expected[counter]) << int{counter};
    }
}

TEST(WavePitch, SpansSevenTenthsToThirteenTenths)
{
    EXPECT_EQ(wave_pitch(0), 0.7f);
    // Only bits 9 to 31 are used: the top 23 bits are scaled by 2^-23 into [0, 1). 0x1FF holds
    // only low bits, so it gives 0.7.
    EXPECT_EQ(wave_pitch(0x1FFu), 0.7f);  // only the top 23 bits count
    EXPECT_EQ(wave_pitch(0xFFFFFFFFu), 1.3f);
    EXPECT_EQ(wave_pitch(0xFFFFFE00u), 1.3f);
    // 0xFFFFFE00 has all 23 top bits set and reaches 1.3. One step lower in those bits stays below
    // 1.3.
    EXPECT_LT(wave_pitch(0xFFFFFDFFu), 1.3f);
    EXPECT_NEAR(wave_pitch(0x80000000u), 1.0f, 1e-6f);
}

TEST(WavePitch, MultipliesAndAddsWithTwoRoundings)
{
    // A value whose product is not a float: one fused rounding would differ.
    int differs = 0;
    // Samples 842 values of the top bits, stepping by 9973, and shifts each into the top 23 bits.
    for (std::uint32_t top = 1; top < (1u << 23); top += 9973) {
        const std::uint32_t r = top << 9;
        const float u = static_cast<float>(top) * 0x1p-23f;
        // volatile rounds the product to float on its own, so it cannot be contracted into a fused
        // multiply-add.
        volatile float product = u * 0.59999996f;
        const float expected = product + 0.7f;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(wave_pitch(r)), std::bit_cast<std::uint32_t>(expected)) << r;
        // The double product of two floats is exact, so this result rounds only once, at the end.
        const double fused = static_cast<double>(u) * 0.59999996f + 0.7f;
        differs += static_cast<float>(fused) != expected;
    }
    EXPECT_GT(differs, 0);  // the sample does tell the two apart
}

} // namespace
