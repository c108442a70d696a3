/*
 * Exercises the play screen's block picking, placing and breaking, zoom stepping and per-frame
 * update against one small fixture world. fixture_world lays out the blocks, fixture_play wraps
 * them in a PlayState with the initial camera and player pose, and idle_input supplies one 60 Hz
 * frame with no keys held. Most tests feed step_play a PlayInput and check the returned PlayStep's
 * cues and back_to_title flag along with the mutated PlayState. Hover is picked from the input ray
 * before any edit, so the state after a step still names the block that was clicked.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/play.hpp"
#include "screens/screen.hpp"

namespace {

// Both signs of NaN are fed to placement_target to show that each NaN component counts as zero.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Plain-payload block; EXPECT_EQ against it checks the payload as well as the kind.
Block plain(BlockKind kind)
{
    return {Plain{}, kind};
}

// A column at the origin under an explicit air cell, a row of blocks along
// +x at floor level, and a marked block with a text.
World fixture_world()
{
    World world;
    world.insert({0, 0, 0}, plain(BlockKind::Bedrock));
    world.insert({0, 1, 0}, plain(BlockKind::Stone));
    world.insert({0, 2, 0}, Block{Text{"a sign"}, BlockKind::Dirt});
    // An explicit Air entry, which the pick tests expect rays to pass straight through.
    world.insert({0, 3, 0}, plain(BlockKind::Air));
    // Water is included so the pick test can aim just under the top of its cell.
    world.insert({3, 0, 0}, Block{Level{1.0f}, BlockKind::Water});
    // Grass sits two cells past the water, so a ray travelling along -x at floor height hits it
    // first.
    world.insert({5, 0, 0}, plain(BlockKind::Grass));
    return world;
}

// Straight down from y = 10; with x and z near 0 it meets the air entry, then the top of the sign
// block at (0, 2, 0).
Ray down_at(float x, float z)
{
    return {{x, 10.0f, z}, {0.0f, -1.0f, 0.0f}};
}

// A ray that misses the whole fixture.
constexpr Ray miss_ray{{0.0f, 50.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};

// The camera, target, fovy and player height match what CreatePlayState expects, so tests start
// from the initial pose.
PlayState fixture_play()
{
    PlayState play;
    play.world = fixture_world();
    play.camera_rig = make_camera_rig({.position = {45, 28, 45}, .target = {0, 13, 0}, .fovy = 15});
    play.player.position = {0, 13, 0};
    return play;
}

// No keys are set; the default ray misses the fixture, so nothing is hovered unless a ray is
// passed.
PlayInput idle_input(Ray ray = miss_ray)
{
    PlayInput input;
    input.pick_ray = ray;
    input.dt = 1.0f / 60.0f;
    input.fps = 60;
    return input;
}

// Compares each coordinate on its own, so a failure names the axis that differs.
void expect_cell(BlockPos actual, BlockPos expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// A missing entry reads as Air, so this cannot tell an absent cell from an Air entry; BreakBlock
// inspects the entry directly for that.
BlockKind kind_at(const World& world, BlockPos cell)
{
    const Block* block = world.get(cell);
    return block ? block->kind : BlockKind::Air;
}

// Each normal component is rounded half away from zero and added to the cell; e.g. {1.5, -2.5, 0}
// rounds to {2, -3, 0}, giving {6, 9, -3}.
TEST(PlacementTarget, RoundsHalfAwayFromZeroAndTreatsNanAsZero)
{
    struct Case {
        Vector3 normal;
        BlockPos expected;
    };
    const BlockPos cell{4, 12, -3};
    const Case cases[] = {
        {{0, 1, 0}, {4, 13, -3}},
        {{-1, 0, 0}, {3, 12, -3}},
        {{0, 0, 1}, {4, 12, -2}},
        {{0.5f, -0.5f, 0.49999997f}, {5, 11, -3}},
        {{0.70710677f, 0.70710677f, 0}, {5, 13, -3}},         // edge: the diagonal neighbour
        {{-0.57735026f, 0.57735026f, -0.57735026f}, {3, 13, -4}},  // corner
        {{nan, 1, -nan}, {4, 13, -3}},
        {{1.5f, -2.5f, 0}, {6, 9, -3}},
    };
    // The int32 extremes drive the wrap and saturation checks below.
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
        expect_cell(placement_target(cell, c.normal), c.expected);
    }

    // At the ends of the range the cells wrap round, and a normal too large
    // for a cell coordinate saturates, rather than overflowing.
    expect_cell(placement_target({hi, lo, 5}, {1, -1, 0}), {lo, hi, 5});
    // 1e10 saturates to hi and -1e10 to lo, so x becomes 0 + hi and y becomes 1 + lo.
    expect_cell(placement_target({0, 1, 2}, {1e10f, -1e10f, 0}), {hi, 1 + lo, 2});
}

// Widen adds 5 and narrow subtracts 5, with the result held within [5, 30]; when both are pressed,
// widen is applied first.
TEST(ZoomFovy, StepsByFiveWithinFiveToThirtyWidenFirst)
{
    struct Case {
        float fovy;
        bool widen;
        bool narrow;
        float expected;
    };
    // Both keys: 15 goes to 20, then back to 15; 30 is held at 30, then narrowed to 25; 5 goes to
    // 10, then back to 5.
    const Case cases[] = {
        {15, true, false, 20}, {15, false, true, 10}, {30, true, false, 30}, {5, false, true, 5},
        {25, true, false, 30}, {10, false, true, 5},  {15, true, true, 15},  {30, true, true, 25},
        {5, true, true, 5},    {15, false, false, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoom_fovy(c.fovy, c.widen, c.narrow), c.expected)
            << c.fovy << (c.widen ? " widen" : "") << (c.narrow ? " narrow" : "");
    }
}

// pick_block returns the nearest non-air cell the ray hits and the normal of the face it enters.
TEST(PickBlock, NearestNonAirBlockWins)
{
    const World world = fixture_world();
    struct Case {
        const char* name;
        Ray ray;
        BlockPos cell;
        Vector3 normal;
    };
    const Case cases[] = {
        // The air cell above the column is passed through.
        {"top of the column", down_at(0.1f, 0.2f), {0, 2, 0}, {0, 1, 0}},
        {"from below", {{0.1f, -5.0f, 0.2f}, {0, 1, 0}}, {0, 0, 0}, {0, -1, 0}},
        {"from -x along the floor", {{-5.0f, 0.5f, 0.1f}, {1, 0, 0}}, {0, 0, 0}, {-1, 0, 0}},
        {"from +x along the floor", {{10.0f, 0.5f, 0.1f}, {-1, 0, 0}}, {5, 0, 0}, {1, 0, 0}},
        // Water is picked over its full unit height, above its 0.9 surface.
        {"water near its top", {{4.0f, 0.95f, 0.1f}, {-1, 0, 0}}, {3, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Hover> hover = pick_block(world, c.ray);
        ASSERT_TRUE(hover);
        expect_cell(hover->cell, c.cell);
        EXPECT_FLOAT_EQ(hover->normal.x, c.normal.x);
        EXPECT_FLOAT_EQ(hover->normal.y, c.normal.y);
        EXPECT_FLOAT_EQ(hover->normal.z, c.normal.z);
    }
    // miss_ray starts above everything and points up.
    EXPECT_FALSE(pick_block(world, miss_ray));
    // An empty world gives no hover.
    EXPECT_FALSE(pick_block(World{}, down_at(0.1f, 0.2f)));
}

// When two hits are equally near, the one met first in the world's iteration order is kept.
TEST(PickBlock, OfEquallyNearHitsTheFirstVisitedStays)
{
    World world;
    world.insert({10, 0, 0}, plain(BlockKind::Stone));
    world.insert({11, 0, 0}, plain(BlockKind::Dirt));
    // Enters both boxes through their shared top edge at (10.5, 1, 0): the
    // same distance, 4, for both.
    const Ray ray{{10.0f, 5.0f, 0.0f}, {0.125f, -1.0f, 0.0f}};
    // The expected cell is whichever entry the world yields first, so the test does not depend on
    // how the world orders cells.
    const BlockPos first = world.begin()->first;

    const std::optional<Hover> hover = pick_block(world, ray);
    ASSERT_TRUE(hover);
    expect_cell(hover->cell, first);
}

// The ray meets the block exactly on the edge between its top and +x faces, so both axes
// contribute to the normal.
TEST(PickBlock, AnEdgeHitGivesADiagonalNormal)
{
    World world;
    world.insert({10, 0, 0}, plain(BlockKind::Stone));
    const Ray ray{{10.0f, 5.0f, 0.0f}, {0.125f, -1.0f, 0.0f}};
    const std::optional<Hover> hover = pick_block(world, ray);
    ASSERT_TRUE(hover);
    EXPECT_NEAR(hover->normal.x, 0.7071f, 1e-4f);
    EXPECT_NEAR(hover->normal.y, 0.7071f, 1e-4f);
    // Each 0.7071 component rounds to 1, so placement lands on the diagonal neighbour (11, 1, 0).
    expect_cell(placement_target(hover->cell, hover->normal), {11, 1, 0});
}

// update_hover sets hovered and copies a Text payload; a block without text clears hover_text.
TEST(UpdateHover, CopiesTheTextOfTheHoveredBlockOnly)
{
    PlayState play = fixture_play();
    update_hover(play, down_at(0.1f, 0.2f));
    ASSERT_TRUE(play.hovered);
    EXPECT_EQ(play.hover_text, "a sign");

    update_hover(play, {{-5.0f, 0.5f, 0.1f}, {1, 0, 0}});
    ASSERT_TRUE(play.hovered);
    EXPECT_FALSE(play.hover_text);

    // A miss clears both fields, including text left over from an earlier hover.
    play.hover_text = "stale";
    update_hover(play, miss_ray);
    EXPECT_FALSE(play.hovered);
    EXPECT_FALSE(play.hover_text);
}

TEST(BreakBlock, LeavesAnAirEntryButNeverBreaksBedrock)
{
    PlayState play = fixture_play();
    // mesh_dirty is cleared first so the asserts show whether break_block set it.
    play.mesh_dirty = false;
    const std::size_t entries = play.world.size();

    // Bedrock is refused: break_block returns false and leaves mesh_dirty alone.
    EXPECT_FALSE(break_block(play, {0, 0, 0}));
    EXPECT_EQ(kind_at(play.world, {0, 0, 0}), BlockKind::Bedrock);
    EXPECT_FALSE(play.mesh_dirty);

    EXPECT_TRUE(break_block(play, {3, 0, 0}));  // water breaks like any block
    ASSERT_NE(play.world.get({3, 0, 0}), nullptr);
    EXPECT_EQ(*play.world.get({3, 0, 0}), plain(BlockKind::Air));
    // Breaking replaces the entry with a plain Air block rather than erasing it, so the entry
    // count is unchanged.
    EXPECT_EQ(play.world.size(), entries);
    EXPECT_TRUE(play.mesh_dirty);
}

TEST(PlaceBlock, PutsStoneOverWhateverIsThere)
{
    // The targets are an Air entry, bedrock, water and a cell with no entry, so placing both
    // overwrites existing entries and creates new ones.
    for (const BlockPos target : {BlockPos{0, 3, 0}, BlockPos{0, 0, 0}, BlockPos{3, 0, 0}, BlockPos{100, -7, 2}}) {
        PlayState play = fixture_play();
        play.mesh_dirty = false;
        place_block(play, target);
        EXPECT_EQ(*play.world.get(target), plain(BlockKind::Stone));
        EXPECT_TRUE(play.mesh_dirty);
    }
    // Stone put where bedrock was can be broken.
    PlayState play = fixture_play();
    place_block(play, {0, 0, 0});
    EXPECT_TRUE(break_block(play, {0, 0, 0}));
}

TEST(StepPlay, LeftPressBreaksTheHoveredBlockWithItsCue)
{
    PlayState play = fixture_play();
    play.mesh_dirty = false;
    PlayInput input = idle_input(down_at(0.1f, 0.2f));
    input.break_block = true;
    // With both buttons held only the break happens: one Break cue, and the cell above stays Air.
    input.place_block = true;  // the left button wins

    const PlayStep step = step_play(play, input);
    EXPECT_FALSE(step.back_to_title);
    EXPECT_EQ(step.cues, std::vector<Cue>{Cue::Break});
    EXPECT_EQ(kind_at(play.world, {0, 2, 0}), BlockKind::Air);
    EXPECT_EQ(kind_at(play.world, {0, 3, 0}), BlockKind::Air);
    EXPECT_TRUE(play.mesh_dirty);
    // Still names the cell picked before the edit.
    ASSERT_TRUE(play.hovered);
    expect_cell(play.hovered->cell, {0, 2, 0});
    EXPECT_EQ(play.hover_text, "a sign");

    // The next step picks again; the ray now passes through (0, 2, 0) and lands on the stone at
    // (0, 1, 0).
    step_play(play, idle_input(down_at(0.1f, 0.2f)));
    expect_cell(play.hovered->cell, {0, 1, 0});
}

// A left press that fails on bedrock still uses up the click: no Place cue, and no stone at the
// bottom-face neighbour (0, -1, 0).
TEST(StepPlay, LeftPressOnBedrockDoesNothingAtAll)
{
    PlayState play = fixture_play();
    play.mesh_dirty = false;
    PlayInput input = idle_input({{0.1f, -5.0f, 0.2f}, {0, 1, 0}});
    input.break_block = true;
    input.place_block = true;

    const PlayStep step = step_play(play, input);
    EXPECT_TRUE(step.cues.empty());
    EXPECT_EQ(kind_at(play.world, {0, 0, 0}), BlockKind::Bedrock);
    EXPECT_EQ(kind_at(play.world, {0, -1, 0}), BlockKind::Air);
    EXPECT_EQ(play.world.size(), fixture_world().size());
    EXPECT_FALSE(play.mesh_dirty);
}

TEST(StepPlay, RightPressPlacesStoneAgainstTheHitFace)
{
    PlayState play = fixture_play();
    play.mesh_dirty = false;
    // The ray enters (0, 0, 0) through its -x face, so the stone goes to (-1, 0, 0).
    PlayInput input = idle_input({{-5.0f, 0.5f, 0.1f}, {1, 0, 0}});
    input.place_block = true;

    const PlayStep step = step_play(play, input);
    EXPECT_EQ(step.cues, std::vector<Cue>{Cue::Place});
    EXPECT_EQ(kind_at(play.world, {-1, 0, 0}), BlockKind::Stone);
    EXPECT_TRUE(play.mesh_dirty);
}

TEST(StepPlay, ButtonsAreIgnoredWithNothingHovered)
{
    PlayState play = fixture_play();
    play.mesh_dirty = false;
    // The stale text must be cleared by the miss even though both buttons are held.
    play.hover_text = "old";
    PlayInput input = idle_input();
    input.break_block = true;
    input.place_block = true;

    const PlayStep step = step_play(play, input);
    EXPECT_TRUE(step.cues.empty());
    EXPECT_FALSE(play.hovered);
    EXPECT_FALSE(play.hover_text);
    EXPECT_EQ(play.world.size(), fixture_world().size());
    EXPECT_FALSE(play.mesh_dirty);
}

TEST(StepPlay, PauseFreezesEverythingButEscapeAndQ)
{
    PlayState play = fixture_play();
    step_play(play, idle_input(down_at(0.1f, 0.2f)));
    ASSERT_TRUE(play.hovered);
    play.player.velocity = {4, 0, 0};
    // The state is copied so every field can be compared after the paused step.
    const PlayState before = play;

    PlayInput input = idle_input();
    input.pause = true;
    input.break_block = true;
    input.toggle_hud = true;
    input.widen = true;
    input.turn_left = true;
    input.move.forward = true;
    // The fps sample of 12 must be ignored while paused; play.fps keeps its earlier value.
    input.fps = 12;
    const PlayStep step = step_play(play, input);
    EXPECT_TRUE(play.paused);
    EXPECT_FALSE(step.back_to_title);
    EXPECT_TRUE(step.cues.empty());
    // The hover picked before the pause is kept, although the paused step's ray misses everything.
    EXPECT_TRUE(play.hovered);
    EXPECT_EQ(play.hover_text, "a sign");
    EXPECT_EQ(play.fps, before.fps);
    EXPECT_EQ(play.hud_visible, before.hud_visible);
    EXPECT_EQ(play.facing, before.facing);
    EXPECT_EQ(play.player.position.x, before.player.position.x);
    EXPECT_EQ(play.player.velocity.x, 4.0f);
    EXPECT_EQ(play.player.anim_timer, before.player.anim_timer);
    EXPECT_EQ(play.camera_rig.camera.position.x, before.camera_rig.camera.position.x);
    EXPECT_EQ(play.camera_rig.goal.fovy, before.camera_rig.goal.fovy);
    EXPECT_EQ(play.world.size(), before.world.size());

    // The next Escape (a press or an auto-repeat) resumes, with the velocity held.
    PlayInput resume = idle_input();
    resume.pause = true;
    step_play(play, resume);
    EXPECT_FALSE(play.paused);
    EXPECT_GT(play.player.position.x, before.player.position.x);
}

TEST(StepPlay, QReturnsToTheTitleEvenWhilePaused)
{
    struct Case {
        bool paused;
        bool pause_key;
    };
    // All four combinations of the paused state and the pause key still return to the title, with
    // no break and no cue.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        PlayState play = fixture_play();
        play.paused = c.paused;
        PlayInput input = idle_input(down_at(0.1f, 0.2f));
        input.back_to_title = true;
        input.pause = c.pause_key;
        input.break_block = true;
        const PlayStep step = step_play(play, input);
        EXPECT_TRUE(step.back_to_title);
        EXPECT_TRUE(step.cues.empty());
        EXPECT_EQ(kind_at(play.world, {0, 2, 0}), BlockKind::Dirt);
    }
}

// Opposite turns cancel and widen-then-narrow returns fovy to 15, yet every pressed key emits its
// cue, in the order Widen, Narrow, Turn, Turn.
TEST(StepPlay, FlagsZoomAndTurnsWithTheirCues)
{
    PlayState play = fixture_play();
    PlayInput input = idle_input();
    input.toggle_hud = true;
    input.toggle_wireframe = true;
    input.widen = true;
    input.narrow = true;
    input.turn_left = true;
    input.turn_right = true;

    PlayStep step = step_play(play, input);
    // hud_visible and wireframe both start false, so one toggle turns each on.
    EXPECT_TRUE(play.hud_visible);
    EXPECT_TRUE(play.wireframe);
    EXPECT_EQ(play.camera_rig.goal.fovy, 15.0f);
    EXPECT_EQ(play.facing, Facing::PosXPosZ);
    EXPECT_EQ(step.cues, (std::vector<Cue>{Cue::Widen, Cue::Narrow, Cue::Turn, Cue::Turn}));

    input = idle_input();
    input.turn_left = true;
    input.widen = true;
    step = step_play(play, input);
    // A single left turn from PosXPosZ faces NegXPosZ.
    EXPECT_EQ(play.facing, Facing::NegXPosZ);
    EXPECT_EQ(play.camera_rig.goal.fovy, 20.0f);
    EXPECT_EQ(step.cues, (std::vector<Cue>{Cue::Widen, Cue::Turn}));

    // At the limit the cue still plays.
    play.camera_rig.goal.fovy = 30.0f;
    input = idle_input();
    input.widen = true;
    step = step_play(play, input);
    EXPECT_EQ(play.camera_rig.goal.fovy, 30.0f);
    EXPECT_EQ(step.cues, std::vector<Cue>{Cue::Widen});
}

// The goal aims at where the player is after this update's move, from the
// corner the facing names; the current pose then glides toward it.
TEST(StepPlay, CameraFollowsThePlayerFromTheFacingCorner)
{
    PlayState play = fixture_play();
    play.facing = Facing::NegXNegZ;
    // Every velocity component is nonzero, so the player moves on all three axes and each goal
    // coordinate is checked against a moved value.
    play.player.velocity = {4.0f, 8.0f, -2.0f};
    const Vector3 start = play.player.position;
    PlayInput input = idle_input();
    input.dt = 0.25f;
    input.fps = 58;
    step_play(play, input);

    EXPECT_EQ(play.fps, 58u);
    const Vector3 feet = play.player.position;
    ASSERT_NE(feet.x, start.x);
    ASSERT_NE(feet.y, start.y);
    ASSERT_NE(feet.z, start.z);
    // For NegXNegZ the goal sits 45 units back on -x and -z and 15 units above the feet, and it
    // aims at a point one unit above the feet.
    EXPECT_EQ(play.camera_rig.goal.position.x, feet.x - 45.0f);
    EXPECT_EQ(play.camera_rig.goal.position.y, feet.y + 15.0f);
    EXPECT_EQ(play.camera_rig.goal.position.z, feet.z - 45.0f);
    EXPECT_EQ(play.camera_rig.goal.target.x, feet.x);
    EXPECT_EQ(play.camera_rig.goal.target.y, feet.y + 1.0f);
    EXPECT_EQ(play.camera_rig.goal.target.z, feet.z);
    // The camera has left its starting x of 45 but is only compared loosely, since it moves only
    // part of the way toward the goal.
    EXPECT_LT(play.camera_rig.camera.position.x, 45.0f);
    EXPECT_GT(play.camera_rig.camera.target.y, 13.0f);
}

TEST(StepPlay, MovesThePlayer)
{
    PlayState play = fixture_play();
    PlayInput input = idle_input();
    input.move.up = true;
    step_play(play, input);
    // Holding up gives both an upward velocity and a rise from 13 within one step.
    EXPECT_GT(play.player.position.y, 13.0f);
    EXPECT_GT(play.player.velocity.y, 0.0f);
}

TEST(CreatePlayState, StartsAtItsInitialPose)
{
    const PlayState play = create_play_state();
    EXPECT_GT(play.world.size(), 0u);
    // Both models start empty while mesh_dirty starts true.
    EXPECT_FALSE(play.solid_model);
    EXPECT_FALSE(play.water_model);
    EXPECT_FALSE(play.hover_text);
    EXPECT_FALSE(play.hovered);
    EXPECT_EQ(play.facing, Facing::PosXPosZ);
    EXPECT_EQ(play.player.position.y, 13.0f);
    EXPECT_EQ(play.player.frame, 0);
    EXPECT_EQ(play.fps, 0u);
    EXPECT_FALSE(play.paused);
    EXPECT_FALSE(play.hud_visible);
    EXPECT_FALSE(play.wireframe);
    EXPECT_TRUE(play.mesh_dirty);
    const Camera3D& camera = play.camera_rig.camera;
    EXPECT_EQ(camera.position.x, 45.0f);
    EXPECT_EQ(camera.position.y, 28.0f);
    EXPECT_EQ(camera.target.y, 13.0f);
    EXPECT_EQ(camera.fovy, 15.0f);
    EXPECT_EQ(play.camera_rig.goal.fovy, 15.0f);
}

TEST(ReleaseScreen, WithoutModelsDropsTheHoverTextAndTheWorld)
{
    // Screen holds either screen state; std::get picks out the active one.
    Screen play_screen = fixture_play();
    std::get<PlayState>(play_screen).hover_text = "a sign";
    release_screen(play_screen);
    const PlayState& play = std::get<PlayState>(play_screen);
    EXPECT_FALSE(play.solid_model);
    EXPECT_FALSE(play.water_model);
    EXPECT_FALSE(play.hover_text);
    EXPECT_EQ(play.world.size(), 0u);

    TitleState title;
    title.world = fixture_world();
    Screen title_screen = std::move(title);
    // Releasing a title screen empties its world as well.
    release_screen(title_screen);
    EXPECT_EQ(std::get<TitleState>(title_screen).world.size(), 0u);
}

} // namespace
