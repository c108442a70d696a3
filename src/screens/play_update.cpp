#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "screens/play.hpp"
#include "screens/screen.hpp"
#include "world/models.hpp"

namespace {

constexpr float widest_fovy = 30.0f;
constexpr float narrowest_fovy = 5.0f;
constexpr float fovy_step = 5.0f;

BoundingBox cell_box(BlockPos cell)
{
    const float x = static_cast<float>(cell.x);
    const float y = static_cast<float>(cell.y);
    const float z = static_cast<float>(cell.z);
    return {{x - 0.5f, y, z - 0.5f}, {x + 0.5f, y + 1.0f, z + 0.5f}};
}

// Rounded half away from zero; NaN gives 0 and values beyond the range
// saturate, so every float has a defined result.
std::int32_t rounded_component(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    const float rounded = std::round(value);
    if (rounded <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

// Cell coordinates wrap at the ends of their range instead of overflowing.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

struct CueSound {
    Sound Assets::*sound;
    std::optional<float> volume;  // the shutter keeps the volume it loaded with
    float pitch;
};

// Indexed by Cue.
constexpr std::array<CueSound, 5> cue_sounds{{
    {&Assets::click_sound, 0.7f, 0.7f},    // Break
    {&Assets::click_sound, 0.7f, 0.5f},    // Place
    {&Assets::shutter_sound, {}, 1.0f},    // Widen
    {&Assets::shutter_sound, {}, 1.2f},    // Narrow
    {&Assets::shutter_sound, {}, 0.7f},    // Turn
}};

void play_cue(const Assets& assets, Cue cue)
{
    const CueSound& cue_sound = cue_sounds[static_cast<std::size_t>(cue)];
    const Sound& sound = assets.*cue_sound.sound;
    if (cue_sound.volume) {
        SetSoundVolume(sound, *cue_sound.volume);
    }
    SetSoundPitch(sound, cue_sound.pitch);
    PlaySound(sound);
}

PlayInput read_play_input(const Camera3D& camera)
{
    return {
        .pause = IsKeyPressed(KEY_ESCAPE) || IsKeyPressedRepeat(KEY_ESCAPE),
        .back_to_title = IsKeyPressed(KEY_Q),
        .break_block = IsMouseButtonPressed(MOUSE_BUTTON_LEFT),
        .place_block = IsMouseButtonPressed(MOUSE_BUTTON_RIGHT),
        .toggle_hud = IsKeyPressed(KEY_Z),
        .toggle_wireframe = IsKeyPressed(KEY_X),
        .widen = IsKeyPressed(KEY_LEFT_BRACKET),
        .narrow = IsKeyPressed(KEY_RIGHT_BRACKET),
        .turn_left = IsKeyPressed(KEY_LEFT),
        .turn_right = IsKeyPressed(KEY_RIGHT),
        .move = held_move_keys(),
        .pick_ray = GetScreenToWorldRay(GetMousePosition(), camera),
        .dt = GetFrameTime(),
        .fps = static_cast<std::uint32_t>(GetFPS()),
    };
}

} // namespace

PlayState create_play_state()
{
    World world = generate_world();
    PlayState play;
    play.world = std::move(world);
    play.camera_rig = make_camera_rig({.position = {45.0f, 28.0f, 45.0f}, .target = {0.0f, 13.0f, 0.0f}, .fovy = 15.0f});
    play.player.position = {0.0f, 13.0f, 0.0f};
    return play;
}

std::optional<Hover> pick_block(const World& world, Ray ray)
{
    std::optional<Hover> nearest;
    float nearest_distance = 0.0f;
    for (const auto& [cell, block] : world) {
        if (block.kind == BlockKind::Air) {
            continue;
        }
        const RayCollision hit = GetRayCollisionBox(ray, cell_box(cell));
        if (hit.hit && (!nearest || hit.distance < nearest_distance)) {
            nearest = Hover{.cell = cell, .normal = hit.normal};
            nearest_distance = hit.distance;
        }
    }
    return nearest;
}

void update_hover(PlayState& play, Ray ray)
{
    play.hovered = pick_block(play.world, ray);
    play.hover_text.reset();
    if (play.hovered) {
        const Block* block = play.world.get(play.hovered->cell);
        if (const Text* text = block ? std::get_if<Text>(&block->data) : nullptr) {
            play.hover_text = text->text;
        }
    }
}

bool break_block(PlayState& play, BlockPos cell)
{
    const Block* block = play.world.get(cell);
    if (block && block->kind == BlockKind::Bedrock) {
        return false;
    }
    const bool replaced = play.world.insert(cell, Block{Plain{}, BlockKind::Air}).has_value();
    play.mesh_dirty = true;
    return replaced;
}

void place_block(PlayState& play, BlockPos target)
{
    play.world.insert(target, Block{Plain{}, BlockKind::Stone});
    play.mesh_dirty = true;
}

BlockPos placement_target(BlockPos cell, Vector3 normal)
{
    return {
        wrapping_add(cell.x, rounded_component(normal.x)),
        wrapping_add(cell.y, rounded_component(normal.y)),
        wrapping_add(cell.z, rounded_component(normal.z)),
    };
}

float zoom_fovy(float fovy, bool widen, bool narrow)
{
    if (widen && fovy < widest_fovy) {
        fovy += fovy_step;
    }
    if (narrow && fovy > narrowest_fovy) {
        fovy -= fovy_step;
    }
    return fovy;
}

PlayStep step_play(PlayState& play, const PlayInput& input)
{
    PlayStep step;
    if (input.pause) {
        play.paused = !play.paused;
    }
    if (input.back_to_title) {
        step.back_to_title = true;
        return step;
    }
    if (play.paused) {
        return step;
    }

    update_hover(play, input.pick_ray);

    if (play.hovered) {
        if (input.break_block) {
            if (break_block(play, play.hovered->cell)) {
                step.cues.push_back(Cue::Break);
            }
        } else if (input.place_block) {
            step.cues.push_back(Cue::Place);
            place_block(play, placement_target(play.hovered->cell, play.hovered->normal));
        }
    }

    if (input.toggle_hud) {
        play.hud_visible = !play.hud_visible;
    }
    if (input.toggle_wireframe) {
        play.wireframe = !play.wireframe;
    }

    if (input.widen) {
        step.cues.push_back(Cue::Widen);
    }
    if (input.narrow) {
        step.cues.push_back(Cue::Narrow);
    }
    play.camera_rig.goal.fovy = zoom_fovy(play.camera_rig.goal.fovy, input.widen, input.narrow);

    if (input.turn_left) {
        step.cues.push_back(Cue::Turn);
        play.facing = turn_left(play.facing);
    }
    if (input.turn_right) {
        step.cues.push_back(Cue::Turn);
        play.facing = turn_right(play.facing);
    }

    step_player(play.player, input.dt, input.move);
    play.fps = input.fps;

    const Vector3 feet = play.player.position;
    const Vector3 offset = camera_offset(play.facing);
    play.camera_rig.goal.position = {feet.x + offset.x, feet.y + offset.y, feet.z + offset.z};
    play.camera_rig.goal.target = {feet.x, feet.y + 1.0f, feet.z};
    step_camera(play.camera_rig, input.dt);
    return step;
}

Transition update_play(PlayState& play, const Assets& assets)
{
    const PlayInput input = read_play_input(play.camera_rig.camera);
    const PlayStep step = step_play(play, input);
    if (step.back_to_title) {
        return Switch{create_title_state()};
    }
    for (const Cue cue : step.cues) {
        play_cue(assets, cue);
    }
    if (!play.paused && play.mesh_dirty) {
        build_world_models(play.world, assets.atlas_texture, play.solid_model, play.water_model);
        play.mesh_dirty = false;
    }
    return Stay{};
}
