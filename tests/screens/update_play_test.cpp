// The play screen's update as the game runs it: raylib's keys, buttons, mouse
// and frame time scripted through the raylib stand-in, its sounds and model
// builds read from the call log.
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "screens/gl_fixtures.hpp"
#include "screens/play.hpp"
#include "screens/screen.hpp"

namespace {

using raylib_double::call;
using raylib_double::calls_to;

// The window's centre looks at the player's feet, on the top of the grass
// block (0, 12, 0) in a new world.
constexpr Vector2 window_centre{320, 240};
constexpr Vector2 sky_corner{5, 5};
constexpr BlockPos ground{0, 12, 0};
constexpr BlockPos above_ground{0, 13, 0};

int sign(float v)
{
    return (v > 0.0f) - (v < 0.0f);
}

BlockKind kind_at(const World& world, BlockPos cell)
{
    const Block* block = world.get(cell);
    return block != nullptr ? block->kind : BlockKind::Air;
}

// What one update may change that a player would notice.
struct Effects {
    bool hud = false;
    bool wireframe = false;
    float fovy = 15.0f;
    Facing facing = Facing::PosXPosZ;
    bool paused = false;
    BlockKind ground_kind = BlockKind::Grass;
    BlockKind above_kind = BlockKind::Air;
    int vx = 0;  // the signs of the velocity
    int vy = 0;
    int vz = 0;
    unsigned int fps = 60;
    bool back_to_title = false;
    // This update's camera step already heads for the new goal: the corner
    // the goal looks from, and which way the shown field of view moved.
    int goal_x = 1;
    int goal_z = 1;
    int fovy_moved = 0;  // from the start's 15

    friend bool operator==(const Effects&, const Effects&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Effects& e)
    {
        return out << "hud " << e.hud << ", wireframe " << e.wireframe << ", fovy " << e.fovy << ", facing "
                   << int(e.facing) << ", paused " << e.paused << ", ground " << int(e.ground_kind) << ", above "
                   << int(e.above_kind) << ", velocity signs " << e.vx << " " << e.vy << " " << e.vz << ", fps "
                   << e.fps << ", back to title " << e.back_to_title << ", goal corner " << e.goal_x << " "
                   << e.goal_z << ", fovy moved " << e.fovy_moved;
    }
};

class PlayScreenUpdate : public testing::Test {
protected:
    void SetUp() override { raylib_double::clear_log(); }

    void TearDown() override
    {
        raylib_double::stop_script();
        Screen screen = std::move(play);
        release_screen(screen);
    }

    Transition update(Frame frame)
    {
        raylib_double::hold(std::move(frame));
        return update_play(play, test_assets.assets);
    }

    // The first update, with nothing pressed: builds the models and picks
    // the block under the window's centre.
    void settle()
    {
        update(Frame{.mouse = window_centre});
        ASSERT_TRUE(play.hovered);
        ASSERT_EQ(play.hovered->cell, ground);
        raylib_double::clear_log();
    }

    // A new play screen, settled, then one update with this input and the
    // mouse at the window's centre.
    Transition update_a_new_screen(Frame frame)
    {
        TearDown();
        play = create_play_state();
        settle();
        frame.mouse = window_centre;
        return update(std::move(frame));
    }

    Effects effects_of(const Transition& transition) const
    {
        const Vector3 v = play.player.velocity;
        const CameraRig& rig = play.camera_rig;
        return {.hud = play.hud_visible,
                .wireframe = play.wireframe,
                .fovy = play.camera_rig.goal.fovy,
                .facing = play.facing,
                .paused = play.paused,
                .ground_kind = kind_at(play.world, ground),
                .above_kind = kind_at(play.world, above_ground),
                .vx = sign(v.x),
                .vy = sign(v.y),
                .vz = sign(v.z),
                .fps = play.fps,
                .back_to_title = std::holds_alternative<Switch>(transition),
                .goal_x = sign(rig.goal.position.x - play.player.position.x),
                .goal_z = sign(rig.goal.position.z - play.player.position.z),
                .fovy_moved = sign(rig.current.fovy - 15.0f)};
    }

    std::vector<std::string> sound_calls() const { return calls_to({"SetSoundVolume", "SetSoundPitch", "PlaySound"}); }

    TestAssets test_assets;
    PlayState play = create_play_state();
};

struct KeyCase {
    const char* name;
    Frame frame;
    Effects effects;
};

// Each key and button does what the key list says, and only that; the
// movement keys count while held, the others on the press (Escape also on
// its auto-repeat), so a held or repeating key does nothing more.
TEST_F(PlayScreenUpdate, EachKeyAndButtonDoesItsOwnThing)
{
    const std::set<int> pressed_keys{KEY_Z, KEY_X, KEY_LEFT_BRACKET, KEY_RIGHT_BRACKET,
                                     KEY_LEFT, KEY_RIGHT, KEY_ESCAPE, KEY_Q};
    std::set<int> repeating_keys = pressed_keys;
    repeating_keys.erase(KEY_ESCAPE);
    const KeyCase cases[] = {
        {"nothing", {}, {}},
        {"Z shows the HUD", {.pressed = {KEY_Z}}, {.hud = true}},
        {"X draws wires", {.pressed = {KEY_X}}, {.wireframe = true}},
        {"[ widens the view", {.pressed = {KEY_LEFT_BRACKET}}, {.fovy = 20.0f, .fovy_moved = 1}},
        {"] narrows the view", {.pressed = {KEY_RIGHT_BRACKET}}, {.fovy = 10.0f, .fovy_moved = -1}},
        {"Left turns to the next facing", {.pressed = {KEY_LEFT}}, {.facing = Facing::NegXPosZ, .goal_x = -1}},
        {"Right turns to the previous facing", {.pressed = {KEY_RIGHT}}, {.facing = Facing::PosXNegZ, .goal_z = -1}},
        {"Escape pauses", {.pressed = {KEY_ESCAPE}}, {.paused = true}},
        {"Escape's auto-repeat pauses", {.repeated = {KEY_ESCAPE}}, {.paused = true}},
        {"Q goes back to the title", {.pressed = {KEY_Q}}, {.back_to_title = true}},
        {"the left button breaks", {.clicked = {MOUSE_BUTTON_LEFT}}, {.ground_kind = BlockKind::Air}},
        {"the right button places stone", {.clicked = {MOUSE_BUTTON_RIGHT}}, {.above_kind = BlockKind::Stone}},
        {"W flies toward -x -z", {.down = {KEY_W}}, {.vx = -1, .vz = -1}},
        {"S flies toward +x +z", {.down = {KEY_S}}, {.vx = 1, .vz = 1}},
        {"A flies toward -x +z", {.down = {KEY_A}}, {.vx = -1, .vz = 1}},
        {"D flies toward +x -z", {.down = {KEY_D}}, {.vx = 1, .vz = -1}},
        {"SPACE rises", {.down = {KEY_SPACE}}, {.vy = 1}},
        {"left Shift sinks", {.down = {KEY_LEFT_SHIFT}}, {.vy = -1}},
        {"held keys that act on a press do nothing", {.down = pressed_keys}, {}},
        {"auto-repeats of keys that act on a press do nothing", {.repeated = repeating_keys}, {}},
        {"a tap of a movement key moves nothing", {.pressed = {KEY_W, KEY_SPACE}}, {}},
        {"the frame rate reaches the HUD", {.fps = 37}, {.fps = 37}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effects_of(update_a_new_screen(c.frame)), c.effects);
    }
}

TEST_F(PlayScreenUpdate, EachCuePlaysItsSoundAtItsVolumeAndPitch)
{
    const Sound& click = test_assets.assets.click_sound;
    const Sound& shutter = test_assets.assets.shutter_sound;
    struct Case {
        const char* name;
        Frame frame;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"break",
         {.clicked = {MOUSE_BUTTON_LEFT}},
         {call("SetSoundVolume", click, 0.7f), call("SetSoundPitch", click, 0.7f), call("PlaySound", click)}},
        {"place",
         {.clicked = {MOUSE_BUTTON_RIGHT}},
         {call("SetSoundVolume", click, 0.7f), call("SetSoundPitch", click, 0.5f), call("PlaySound", click)}},
        {"widen", {.pressed = {KEY_LEFT_BRACKET}}, {call("SetSoundPitch", shutter, 1.0f), call("PlaySound", shutter)}},
        {"narrow", {.pressed = {KEY_RIGHT_BRACKET}}, {call("SetSoundPitch", shutter, 1.2f), call("PlaySound", shutter)}},
        {"turn left", {.pressed = {KEY_LEFT}}, {call("SetSoundPitch", shutter, 0.7f), call("PlaySound", shutter)}},
        {"turn right", {.pressed = {KEY_RIGHT}}, {call("SetSoundPitch", shutter, 0.7f), call("PlaySound", shutter)}},
        {"both buttons: only the break",
         {.clicked = {MOUSE_BUTTON_LEFT, MOUSE_BUTTON_RIGHT}},
         {call("SetSoundVolume", click, 0.7f), call("SetSoundPitch", click, 0.7f), call("PlaySound", click)}},
        {"everything at once, in the update's order",
         {.pressed = {KEY_LEFT_BRACKET, KEY_RIGHT_BRACKET, KEY_LEFT, KEY_RIGHT}, .clicked = {MOUSE_BUTTON_RIGHT}},
         {call("SetSoundVolume", click, 0.7f), call("SetSoundPitch", click, 0.5f), call("PlaySound", click),
          call("SetSoundPitch", shutter, 1.0f), call("PlaySound", shutter), call("SetSoundPitch", shutter, 1.2f),
          call("PlaySound", shutter), call("SetSoundPitch", shutter, 0.7f), call("PlaySound", shutter),
          call("SetSoundPitch", shutter, 0.7f), call("PlaySound", shutter)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        update_a_new_screen(c.frame);
        EXPECT_EQ(sound_calls(), c.sounds);
    }
}

TEST_F(PlayScreenUpdate, ClicksOnBedrockOrOnNothingPlayNoSoundAndEditNothing)
{
    settle();
    play.world.insert(ground, Block{Plain{}, BlockKind::Bedrock});
    const std::size_t entries = play.world.size();
    update({.clicked = {MOUSE_BUTTON_LEFT}, .mouse = window_centre});
    EXPECT_EQ(kind_at(play.world, ground), BlockKind::Bedrock);
    update({.clicked = {MOUSE_BUTTON_LEFT, MOUSE_BUTTON_RIGHT}, .mouse = sky_corner});
    EXPECT_FALSE(play.hovered);
    EXPECT_EQ(play.world.size(), entries);
    EXPECT_EQ(sound_calls(), std::vector<std::string>{});
    EXPECT_EQ(calls_to({"UploadMesh"}), std::vector<std::string>{});
}

TEST_F(PlayScreenUpdate, AnEditRebuildsBothModelsInTheSameUpdate)
{
    settle();
    const unsigned int solid_vao = play.solid_model->meshes[0].vaoId;
    const unsigned int water_vao = play.water_model->meshes[0].vaoId;
    update({.clicked = {MOUSE_BUTTON_LEFT}, .mouse = window_centre});
    EXPECT_EQ(calls_to({"UploadMesh"}).size(), 2u);
    EXPECT_NE(play.solid_model->meshes[0].vaoId, solid_vao);
    EXPECT_NE(play.water_model->meshes[0].vaoId, water_vao);
    EXPECT_FALSE(play.mesh_dirty);
}

// Escape in the very first update pauses before anything is built; the
// models wait for the first update that is not paused.
TEST_F(PlayScreenUpdate, EscapeInTheFirstUpdateLeavesNoModelsUntilThePauseEnds)
{
    update({.pressed = {KEY_ESCAPE}, .mouse = window_centre});
    update({.mouse = window_centre});
    EXPECT_TRUE(play.paused);
    EXPECT_FALSE(play.solid_model);
    EXPECT_FALSE(play.water_model);
    EXPECT_TRUE(play.mesh_dirty);
    EXPECT_EQ(calls_to({"UploadMesh", "LoadModelFromMesh"}), std::vector<std::string>{});

    update({.pressed = {KEY_ESCAPE}, .mouse = window_centre});
    EXPECT_FALSE(play.paused);
    EXPECT_TRUE(play.solid_model);
    EXPECT_TRUE(play.water_model);
    EXPECT_FALSE(play.mesh_dirty);
}

// The ray goes through the camera as the previous update left it, which is
// the view the player saw when clicking; this update's camera step follows.
TEST_F(PlayScreenUpdate, PicksThroughTheCameraOfThePreviousUpdate)
{
    settle();
    const Vector2 mouse{120, 330};
    const Camera3D seen = play.camera_rig.camera;
    const Frame turn{.pressed = {KEY_LEFT}, .mouse = mouse, .frame_time = 0.25f};
    update(turn);

    const std::optional<Hover> through_seen = pick_block(play.world, GetScreenToWorldRay(mouse, seen));
    const std::optional<Hover> through_moved =
        pick_block(play.world, GetScreenToWorldRay(mouse, play.camera_rig.camera));
    ASSERT_TRUE(through_seen);
    ASSERT_TRUE(through_moved);
    ASSERT_NE(through_seen->cell, through_moved->cell) << "the camera did not move enough to tell";
    ASSERT_TRUE(play.hovered);
    EXPECT_EQ(play.hovered->cell, through_seen->cell);
}

// raylib's frame time drives both the flight and the camera's glide.
TEST_F(PlayScreenUpdate, FrameTimeDrivesTheFlightAndTheCamera)
{
    settle();
    const float camera_target_y = play.camera_rig.camera.target.y;
    update({.down = {KEY_W}, .mouse = window_centre, .frame_time = 0.1f});
    // From rest, W aims at 8/sqrt(2) along -x and -z; 0.1 s closes 1 - 1/e of it.
    EXPECT_NEAR(play.player.velocity.x, -5.6568542f * (1.0f - std::exp(-1.0f)), 1e-4f);
    EXPECT_NEAR(play.player.velocity.z, -5.6568542f * (1.0f - std::exp(-1.0f)), 1e-4f);
    EXPECT_NEAR(play.camera_rig.camera.target.y - camera_target_y,
                (14.0f - camera_target_y) * (1.0f - std::exp(-0.4f)), 1e-4f);
}

}  // namespace
