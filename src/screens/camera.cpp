/*
 * Keeps a raylib camera that eases toward a goal pose and picks one of four corner views. Callers
 * set the rig's goal. step_camera moves the current pose a time-based share of the way toward that
 * goal and copies it into the camera used for drawing. make_camera_rig comes first. Then
 * step_camera or smooth_camera runs once per frame. The facing functions map four quarter-turn
 * views to offsets and names.
 */
#include "screens/camera.hpp"

#include <array>
#include <cmath>

#include "screens/float_ops.hpp"

namespace {

// One corner view: a display name and the camera offset from its target.
struct FacingInfo {
    std::string_view name;
    Vector3 offset;
};

// Indexed by the Facing value: the corner the camera looks from.
constexpr std::array<FacingInfo, 4> facings{{
    {"+x +z", {45.0f, 15.0f, 45.0f}},
    {"-x +z", {-45.0f, 15.0f, 45.0f}},
    {"-x -z", {-45.0f, 15.0f, -45.0f}},
    {"+x -z", {45.0f, 15.0f, -45.0f}},
}};

// A gap at or below this counts as arrived, so easing stops instead of creeping forever.
constexpr float rest_distance = 0.001f;

float length(Vector3 v)
{
    return std::sqrt(rounded_product(v.x, v.x) + rounded_product(v.y, v.y) + rounded_product(v.z, v.z));
}

// Moves `current` the share k of the way to `goal`, unless it is already
// within rest_distance of it.
void approach(Vector3& current, Vector3 goal, float k)
{
    const Vector3 delta{goal.x - current.x, goal.y - current.y, goal.z - current.z};
    if (length(delta) > rest_distance) {
        current.x = current.x + rounded_product(delta.x, k);
        current.y = current.y + rounded_product(delta.y, k);
        current.z = current.z + rounded_product(delta.z, k);
    }
}

std::uint8_t index_of(Facing facing)
{
    // The % 4 keeps any Facing value inside the table's four entries.
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(facing) % 4);
}

} // namespace

// Current and goal start equal, so nothing moves until a caller changes the goal.
CameraRig make_camera_rig(CameraPose pose)
{
    CameraRig rig;
    rig.current = pose;
    rig.goal = pose;
    rig.camera.position = pose.position;
    rig.camera.target = pose.target;
    rig.camera.up = {0.0f, 1.0f, 0.0f};
    rig.camera.fovy = pose.fovy;
    rig.camera.projection = CAMERA_PERSPECTIVE;
    return rig;
}

void step_camera(CameraRig& rig, float dt)
{
    // Position and target close in with a time constant of 0.25 s, the field
    // of view with 0.15 s.
    const float k_pose = 1.0f - std::exp(-4.0f * dt);
    // At 60 fps, dt = 1/60 gives k_pose = 1 − e^(−0.0667) ≈ 0.0645, about 6.5% of the remaining
    // gap per frame. The share depends on dt, so the easing speed does not depend on frame rate.
    approach(rig.current.position, rig.goal.position, k_pose);
    approach(rig.current.target, rig.goal.target, k_pose);

    const float delta_fovy = rig.goal.fovy - rig.current.fovy;
    if (std::fabs(delta_fovy) > rest_distance) {
        // At dt = 1/60 this is 1 − e^(−0.111) ≈ 0.105 of the field-of-view gap.
        const float k_fovy = 1.0f - std::exp(dt / -0.15f);
        rig.current.fovy = rig.current.fovy + rounded_product(delta_fovy, k_fovy);
    }

    // Copied every step, even at rest, so the camera always matches the current pose.
    rig.camera.position = rig.current.position;
    rig.camera.target = rig.current.target;
    rig.camera.fovy = rig.current.fovy;
}

void smooth_camera(CameraRig& rig)
{
    // Uses raylib's duration of the last frame as dt.
    step_camera(rig, GetFrameTime());
}

Vector3 camera_offset(Facing facing)
{
    return facings[index_of(facing)].offset;
}

std::string_view facing_name(Facing facing)
{
    return facings[index_of(facing)].name;
}

Facing turn_left(Facing facing)
{
    // +1 steps to the next corner: 0 "+x +z" becomes 1 "-x +z". Likewise +3 in turn_right is one
    // step back, so 0 becomes 3 "+x -z".
    return static_cast<Facing>((index_of(facing) + 1) % 4);
}

Facing turn_right(Facing facing)
{
    return static_cast<Facing>((index_of(facing) + 3) % 4);
}
