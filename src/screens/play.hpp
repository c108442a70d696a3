#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <raylib.h>

#include "assets/assets.hpp"
#include "screens/camera.hpp"
#include "screens/player.hpp"
#include "world/world.hpp"

// The block under the mouse and the normal of the face the picking ray hit.
struct Hover {
    BlockPos cell;
    Vector3 normal{};
};

struct PlayState {
    std::optional<Model> solid_model;
    std::optional<Model> water_model;
    std::optional<std::string> hover_text;
    CameraRig camera_rig;
    Facing facing = Facing::PosXPosZ;
    World world;
    std::optional<Hover> hovered;
    Player player;
    std::uint32_t fps = 0;
    bool paused = false;
    bool hud_visible = false;
    bool wireframe = false;
    bool mesh_dirty = true;
};

PlayState create_play_state();
void draw_play(const PlayState& play, const Assets& assets);
void draw_translucent_model(const Model& model, bool wireframe, float alpha);
void draw_pause_overlay(std::string_view title);
