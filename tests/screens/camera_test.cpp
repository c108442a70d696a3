/*
 * Tests the camera rig: a rig made from a pose starts at rest, each step eases the current pose
 * toward the goal and copies it into the raylib camera, and the four facings have fixed names,
 * offsets and turns. Most tests build a rig from one fixed pose, change part of its goal, step it
 * by a time, and then check the current pose and the camera.
 */
#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include "screens/camera.hpp"

namespace {

// The eye sits at the target plus the +x +z offset (45, 15, 45) from the facing table below, with
// the target 13 high: 13 + 15 = 28.
CameraPose play_start_pose()
{
    return {.position = {45, 28, 45}, .target = {0, 13, 0}, .fovy = 15};
}

// Every field must be exactly equal, because the camera is expected to hold a copy of the current
// pose, with +y up and a perspective projection.
void expect_camera_matches_current(const CameraRig& rig)
{
    EXPECT_EQ(rig.camera.position.x, rig.current.position.x);
    EXPECT_EQ(rig.camera.position.y, rig.current.position.y);
    EXPECT_EQ(rig.camera.position.z, rig.current.position.z);
    EXPECT_EQ(rig.camera.target.x, rig.current.target.x);
    EXPECT_EQ(rig.camera.target.y, rig.current.target.y);
    EXPECT_EQ(rig.camera.target.z, rig.current.target.z);
    EXPECT_EQ(rig.camera.fovy, rig.current.fovy);
    EXPECT_EQ(rig.camera.up.x, 0.0f);
    EXPECT_EQ(rig.camera.up.y, 1.0f);
    EXPECT_EQ(rig.camera.up.z, 0.0f);
    EXPECT_EQ(rig.camera.projection, CAMERA_PERSPECTIVE);
}

TEST(CameraRig, IsMadeAtRest)
{
    const CameraRig rig = make_camera_rig(play_start_pose());
    EXPECT_EQ(rig.goal.position.x, 45.0f);
    EXPECT_EQ(rig.goal.target.y, 13.0f);
    EXPECT_EQ(rig.goal.fovy, 15.0f);
    expect_camera_matches_current(rig);

    // The step works on a copy so its result can be set against the untouched rig. A rig made at
    // rest has current equal to goal, so a half-second step moves nothing.
    CameraRig stepped = rig;
    step_camera(stepped, 0.5f);
    EXPECT_EQ(stepped.current.position.x, rig.current.position.x);
    EXPECT_EQ(stepped.current.target.y, rig.current.target.y);
    EXPECT_EQ(stepped.current.fovy, rig.current.fovy);
}

// Drawing and picking see the current pose after every step, also one in
// which nothing moved, whatever the camera held before.
TEST(StepCamera, CopiesTheCurrentPoseIntoTheCameraOnEveryStep)
{
    for (const float dt : {0.0f, 0.5f}) {
        SCOPED_TRACE(dt);
        CameraRig rig = make_camera_rig(play_start_pose());
        // The camera is scrambled first, so only the copy made inside step_camera can make it
        // match again.
        rig.camera.position = {1, 2, 3};
        rig.camera.target = {4, 5, 6};
        rig.camera.fovy = 70;
        step_camera(rig, dt);
        expect_camera_matches_current(rig);
    }
}

TEST(StepCamera, FieldOfViewClosesWithTimeConstantOfPointOneFiveSeconds)
{
    CameraRig rig = make_camera_rig(play_start_pose());
    rig.goal.fovy = 20.0f;
    step_camera(rig, 0.15f);
    EXPECT_NEAR(rig.current.fovy, 18.16f, 5e-3f);
    // One step of exactly one time constant closes the 5-degree gap by 1 - e^-1: 15 + 5 * 0.632 =
    // 18.16.
    EXPECT_FLOAT_EQ(rig.current.fovy, 15.0f + 5.0f * (1.0f - std::exp(0.15f / -0.15f)));
    expect_camera_matches_current(rig);
}

TEST(StepCamera, TargetGlidesWhilePositionAtItsGoalStays)
{
    CameraRig rig = make_camera_rig(play_start_pose());
    rig.goal.target = {0, 14, 0};
    step_camera(rig, 0.25f);
    EXPECT_EQ(rig.current.target.x, 0.0f);
    // 13.632 is 13 + 1 * (1 - e^-1), so the target's easing has a time constant of 0.25 seconds,
    // the length of this one step.
    EXPECT_NEAR(rig.current.target.y, 13.632f, 5e-4f);
    EXPECT_EQ(rig.current.target.z, 0.0f);
    EXPECT_EQ(rig.current.position.x, 45.0f);
    EXPECT_EQ(rig.current.position.y, 28.0f);
    EXPECT_EQ(rig.current.position.z, 45.0f);
    expect_camera_matches_current(rig);
}

TEST(StepCamera, PartsWithinAThousandthOfTheirGoalRestAndAreNeverSnapped)
{
    CameraRig rig = make_camera_rig(play_start_pose());
    // The gaps here are 0.0005, 0.0006 and 0.0009, all under 0.001, so even a whole second of
    // easing leaves each part exactly where it was.
    rig.goal.fovy = 15.0005f;
    rig.goal.position = {45.0006f, 28, 45};
    rig.goal.target = {0, 13.0009f, 0};
    step_camera(rig, 1.0f);
    EXPECT_EQ(rig.current.fovy, 15.0f);
    EXPECT_EQ(rig.current.position.x, 45.0f);
    EXPECT_EQ(rig.current.target.y, 13.0f);

    // Just past the threshold each part moves on its own, the others stay.
    rig.goal.fovy = 15.002f;
    step_camera(rig, 1.0f);
    EXPECT_GT(rig.current.fovy, 15.0f);
    EXPECT_EQ(rig.current.position.x, 45.0f);
    EXPECT_EQ(rig.current.target.y, 13.0f);

    rig = make_camera_rig(play_start_pose());
    rig.goal.position = {45.0f, 28.002f, 45.0f};
    // Gaps of 0.002 and 0.0015 are past the threshold, so both parts move while the field of view,
    // which has no gap, stays.
    rig.goal.target = {0.0f, 13.0f, 0.0015f};
    step_camera(rig, 1.0f);
    EXPECT_GT(rig.current.position.y, 28.0f);
    EXPECT_GT(rig.current.target.z, 0.0f);
    EXPECT_EQ(rig.current.fovy, 15.0f);
}

TEST(StepCamera, PositionTravelsAlongTheStraightChord)
{
    // Turning from +x +z to -x +z at rest: the eye moves along x only.
    CameraRig rig = make_camera_rig({.position = {45, 15, 45}, .target = {0, 1, 0}, .fovy = 15});
    rig.goal.position = {-45, 15, 45};
    // Over 30 steps of 1/60 s, y and z stay exactly put while x lies strictly between the two
    // ends. The eye therefore slides along x rather than swinging round the target.
    for (int i = 0; i < 30; ++i) {
        step_camera(rig, 1.0f / 60.0f);
        EXPECT_EQ(rig.current.position.y, 15.0f);
        EXPECT_EQ(rig.current.position.z, 45.0f);
    }
    EXPECT_LT(rig.current.position.x, 45.0f);
    EXPECT_GT(rig.current.position.x, -45.0f);
}

TEST(Facing, NamesAndOffsetsByValue)
{
    struct Row {
        Facing facing;
        std::string_view name;
        Vector3 offset;
    };
    // Each offset is 15 high and 45 out on x and z, with the signs the name spells out.
    const Row rows[] = {
        {Facing::PosXPosZ, "+x +z", {45, 15, 45}},
        {Facing::NegXPosZ, "-x +z", {-45, 15, 45}},
        {Facing::NegXNegZ, "-x -z", {-45, 15, -45}},
        {Facing::PosXNegZ, "+x -z", {45, 15, -45}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(facing_name(row.facing), row.name);
        const Vector3 offset = camera_offset(row.facing);
        EXPECT_EQ(offset.x, row.offset.x);
        EXPECT_EQ(offset.y, row.offset.y);
        EXPECT_EQ(offset.z, row.offset.z);
    }
}

TEST(Facing, LeftCyclesForwardAndRightUndoesIt)
{
    const Facing order[] = {Facing::PosXPosZ, Facing::NegXPosZ, Facing::NegXNegZ, Facing::PosXNegZ};
    // Left goes to the next entry of this order, right to the previous one: turn_right(PosXPosZ)
    // is PosXNegZ, because (0 + 3) % 4 is 3.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(turn_left(order[i]), order[(i + 1) % 4]);
        EXPECT_EQ(turn_right(order[i]), order[(i + 3) % 4]);
        EXPECT_EQ(turn_right(turn_left(order[i])), order[i]);
    }
}

} // namespace
