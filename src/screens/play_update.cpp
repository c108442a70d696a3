#include <algorithm>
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

// Distances along a ray: where it enters a box and where it leaves it.
struct Span {
    float entry;
    float exit;
};

// Slab tests of cells' boxes made with the same float operations as
// GetRayCollisionBox, so that picking can tell, without asking raylib, which
// boxes raylib could not pick. Where raylib meets 0 * infinity (a ray in the
// plane of a face) it leaves that value out; std::min and std::max give NaN
// there or leave out more values, and a value left out only widens a span.
// So an entry here is never beyond raylib's and an exit never short of
// raylib's, unless it is NaN.
class SlabTest {
public:
    explicit SlabTest(Ray ray)
        : origin_{ray.position}, inverse_{1.0f / ray.direction.x, 1.0f / ray.direction.y, 1.0f / ray.direction.z}
    {
    }

    // The x and z slabs alone: the span of the whole column the cell is in.
    Span column(BlockPos cell) const
    {
        const BoundingBox box = cell_box(cell);
        const float x0 = (box.min.x - origin_.x) * inverse_.x;
        const float x1 = (box.max.x - origin_.x) * inverse_.x;
        const float z0 = (box.min.z - origin_.z) * inverse_.z;
        const float z1 = (box.max.z - origin_.z) * inverse_.z;
        return {std::max(std::min(x0, x1), std::min(z0, z1)), std::min(std::max(x0, x1), std::max(z0, z1))};
    }

    // The cell's span: its column's, narrowed by the y slab.
    Span cell(Span column, BlockPos cell) const
    {
        const BoundingBox box = cell_box(cell);
        const float y0 = (box.min.y - origin_.y) * inverse_.y;
        const float y1 = (box.max.y - origin_.y) * inverse_.y;
        return {std::max(column.entry, std::min(y0, y1)), std::min(column.exit, std::max(y0, y1))};
    }

private:
    Vector3 origin_;
    Vector3 inverse_;  // 1 / direction, as raylib works it out
};

// The room a box is given before it is passed over: the slab test makes the
// same roundings as raylib's, and this keeps a box near a decision in play
// even if the two ever differed by a few units in the last place.
float slack(float distance)
{
    return (1.0f + std::fabs(distance)) * 0x1p-12f;
}

// Whether raylib surely reports a miss for every box whose span lies within
// this one: the ray leaves before its origin or before it has entered. A
// NaN fails both comparisons, so it never counts as a miss.
bool clearly_missed(Span span)
{
    return span.exit < -slack(span.exit) || span.entry > span.exit + slack(span.exit);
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

// Every non-air box goes to GetRayCollisionBox, whose distance and normal
// decide, unless the slab test shows that raylib would report a miss or a
// distance no nearer than the nearest so far. From inside a box raylib
// reports the distance to where the ray leaves it, which is never below the
// entry, so the entry stays a lower bound there too. The walk keeps the
// x and z slabs while it stays in one column, as it mostly does: the world
// is generated column by column.
std::optional<Hover> pick_block(const World& world, Ray ray)
{
    const SlabTest slabs{ray};
    std::optional<Hover> nearest;
    float nearest_distance = 0.0f;
    float beyond_reach = std::numeric_limits<float>::infinity();
    // The column the walk is in, its span, and whether that is a clear miss.
    bool in_a_column = false;
    std::int32_t column_x = 0;
    std::int32_t column_z = 0;
    Span column{};
    bool column_missed = false;
    for (const auto& [cell, block] : world) {
        if (block.kind == BlockKind::Air) {
            continue;
        }
        if (!in_a_column || cell.x != column_x || cell.z != column_z) {
            in_a_column = true;
            column_x = cell.x;
            column_z = cell.z;
            column = slabs.column(cell);
            column_missed = clearly_missed(column);
        }
        if (column_missed) {
            continue;
        }
        const Span span = slabs.cell(column, cell);
        if (clearly_missed(span) || span.entry > beyond_reach) {
            continue;
        }
        const RayCollision hit = GetRayCollisionBox(ray, cell_box(cell));
        if (hit.hit && (!nearest || hit.distance < nearest_distance)) {
            nearest = Hover{.cell = cell, .normal = hit.normal};
            nearest_distance = hit.distance;
            beyond_reach = nearest_distance + slack(nearest_distance);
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
    return wrapping_offset(cell, {rounded_component(normal.x), rounded_component(normal.y), rounded_component(normal.z)});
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
