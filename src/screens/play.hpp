#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the player did this frame, as update_play reads it from raylib.
struct PlayInput {
    bool pause = false;            // Escape pressed or auto-repeated
    bool back_to_title = false;    // Q
    bool break_block = false;      // left mouse button
    bool place_block = false;      // right mouse button
    bool toggle_hud = false;       // Z
    bool toggle_wireframe = false; // X
    bool widen = false;            // [
    bool narrow = false;           // ]
    bool turn_left = false;        // left arrow
    bool turn_right = false;       // right arrow
    MoveKeys move;
    Ray pick_ray{};                // through the mouse and last update's camera
    float dt = 0.0f;
    std::uint32_t fps = 0;
};

// The sound cues of the play screen.
enum class Cue : std::uint8_t { Break, Place, Widen, Narrow, Turn };

struct PlayStep {
    bool back_to_title = false;
    std::vector<Cue> cues;  // in the order they are due
};

// One update without raylib: pause, the way back, picking, the edit, the
// flags, zoom, turning, movement, the camera. Leaves the model rebuild that
// `mesh_dirty` asks for to the caller, which does it only when not paused.
PlayStep step_play(PlayState& play, const PlayInput& input);

// The nearest non-air block the ray hits; of equally near ones the first
// visited wins.
std::optional<Hover> pick_block(const World& world, Ray ray);
// Sets `hovered` and `hover_text` from a picking ray.
void update_hover(PlayState& play, Ray ray);
// Replaces the cell with air unless it is bedrock. Tells whether the break
// cue is due: the cell held an entry that is now air.
bool break_block(PlayState& play, BlockPos cell);
void place_block(PlayState& play, BlockPos target);
// The cell a placement against `cell` fills: the normal rounded half away
// from zero, a component that is not a number counting as 0.
BlockPos placement_target(BlockPos cell, Vector3 normal);
// The goal field of view after the bracket keys: widen first, 5 to 30.
float zoom_fovy(float fovy, bool widen, bool narrow);

// The window title, which the HUD shows as its first line.
inline constexpr std::string_view game_title = "Pelmora Riduz 15";

// The fewest decimal digits that read back as the same float, written
// without an exponent: 1099511627776 gives "1099511600000", 0.1 gives "0.1".
std::string shortest_fixed_text(float value);
// A player coordinate as the HUD writes it: rounded down, then as above.
std::string coordinate_text(float value);
// The HUD's status lines, top to bottom: four, and a fifth while a cell is hovered.
std::vector<std::string> hud_lines(const PlayState& play);
// The pause overlay's key list, below its title.
inline constexpr std::array<std::string_view, 7> pause_overlay_lines{
    "esc = pause",
    "[ = zoom +",
    "] = zoom -",
    "M = music on/off",
    "N = next track",
    ">/< = change angle",
    "Q = back to title",
};
// What DrawText can show of a text: everything before its first NUL.
std::string drawable_text(std::string_view text);
