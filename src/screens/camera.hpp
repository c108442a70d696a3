#pragma once

#include <cstdint>
#include <string_view>

#include <raylib.h>

struct CameraPose {
    Vector3 position{};
    Vector3 target{};
    float fovy = 0.0f;
};

// The smoothed view of a screen: `current` glides toward `goal`, and `camera`
// (what drawing and picking use) is copied from `current`.
struct CameraRig {
    CameraPose current{};
    CameraPose goal{};
    Camera3D camera{};
};

// The corner the play camera looks from, cycled by the arrow keys.
enum class Facing : std::uint8_t { PosXPosZ = 0, NegXPosZ = 1, NegXNegZ = 2, PosXNegZ = 3 };

// A rig at rest on `pose`, up (0, 1, 0), perspective projection.
CameraRig make_camera_rig(CameraPose pose);

// One smoothing step of dt seconds; writes `camera` from `current`.
void step_camera(CameraRig& rig, float dt);
// step_camera with raylib's frame time.
void smooth_camera(CameraRig& rig);

Vector3 camera_offset(Facing facing);
std::string_view facing_name(Facing facing);
Facing turn_left(Facing facing);
Facing turn_right(Facing facing);
