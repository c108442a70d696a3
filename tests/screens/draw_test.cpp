// What the play screen draws, call by call, read from the raylib stand-in's
// log: the scene, the HUD, the pause overlay and the hover text, with every
// position, size, colour and blending step.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/gl_fixtures.hpp"
#include "screens/play.hpp"
#include "screens/screen.hpp"

namespace {

using raylib_double::call;

constexpr Color white{255, 255, 255, 255};

class DrawPlayLog : public testing::Test {
protected:
    DrawPlayLog()
    {
        play.camera_rig = make_camera_rig({.position = {45, 28, 45}, .target = {0, 13, 0}, .fovy = 15});
        play.player.position = {1.5f, 13.0f, -2.0f};
        play.player.frame = 7;
        play.facing = Facing::NegXNegZ;
        play.fps = 60;
    }

    ~DrawPlayLog() override
    {
        play.solid_model.reset();
        play.water_model.reset();
        UnloadModel(water);
        UnloadModel(solid);
    }

    void with_models()
    {
        play.solid_model = solid;
        play.water_model = water;
    }

    std::vector<std::string> drawn()
    {
        return calls_in_a_frame([&] { draw_play(play, test_assets.assets); });
    }

    std::vector<std::string> scene_start() const
    {
        return {call("ClearBackground", Color{135, 206, 235, 255}), call("BeginMode3D", play.camera_rig.camera)};
    }

    std::vector<std::string> player() const
    {
        const Camera3D& camera = play.camera_rig.camera;
        return {call("DrawCubeWires", Vector3{1.5f, 13.9f, -2.0f}, 0.8f, 1.8f, 0.8f, Color{0, 0, 255, 255}),
                call("DrawBillboardPro", camera, test_assets.assets.player_texture, Rectangle{448, 0, 64, 64},
                     Vector3{1.5f, 13.0f, -2.0f}, Vector3{0, 1, 0}, Vector2{2, 2}, Vector2{1, 0}, 0.0f,
                     Color{245, 245, 245, 255})};
    }

    std::vector<std::string> water_drawn(const char* draw) const
    {
        return {call("rlDisableDepthMask"), "BeginBlendMode(BLEND_ALPHA)",
                call(draw, water, Vector3{0, 0, 0}, 1.0f, Color{255, 255, 255, 76}), call("EndBlendMode"),
                call("rlEnableDepthMask")};
    }

    std::vector<std::string> crosshair_at(int x, int y) const
    {
        return {"rlSetBlendFactors(0x0307, 0x0303, 0x8006)", "BeginBlendMode(BLEND_CUSTOM)",
                call("DrawTexture", test_assets.assets.cursor_texture, x, y, white), call("EndBlendMode")};
    }

    static std::vector<std::string> hud_line(int index, const char* text)
    {
        return {call("DrawText", text, 128, 4 + 16 * index, 18, white)};
    }

    static std::vector<std::string> pause_overlay()
    {
        std::vector<std::string> lines{call("DrawText", "Paused", 10, 4, 18, white)};
        const char* const keys[] = {"esc = pause",    "[ = zoom +",         "] = zoom -",       "M = music on/off",
                                    "N = next track", ">/< = change angle", "Q = back to title"};
        for (int i = 0; i < 7; ++i) {
            lines.push_back(call("DrawText", keys[i], 10, 24 + 18 * i, 18, white));
        }
        return lines;
    }

    static std::vector<std::string> hover_text(const char* text)
    {
        return {call("DrawText", text, 15, 132, 18, Color{0, 0, 0, 127}), call("DrawText", text, 10, 128, 18, white)};
    }

    TestAssets test_assets;
    const Model solid = named_cube("solid");
    const Model water = named_cube("water");
    PlayState play;

};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A new play screen before its first update: no models, nothing hovered,
// no HUD: the sky, the player's box and its sprite.
TEST_F(DrawPlayLog, NewScreenShowsOnlyThePlayer)
{
    play.player = Player{.position = {0, 13, 0}};
    const Camera3D& camera = play.camera_rig.camera;
    EXPECT_EQ(drawn(), joined({scene_start(),
                               {call("DrawCubeWires", Vector3{0, 13.9f, 0}, 0.8f, 1.8f, 0.8f, Color{0, 0, 255, 255}),
                                call("DrawBillboardPro", camera, test_assets.assets.player_texture,
                                     Rectangle{0, 0, 64, 64}, Vector3{0, 13, 0}, Vector3{0, 1, 0}, Vector2{2, 2},
                                     Vector2{1, 0}, 0.0f, Color{245, 245, 245, 255})},
                               {call("EndMode3D")}}));
}

// Paused with the HUD on and a hover text: the scene, the crosshair, the
// five HUD lines, the overlay, and the hover text over the overlay's last line.
TEST_F(DrawPlayLog, EverythingShownInItsOrderAndPlace)
{
    with_models();
    play.hovered = Hover{.cell = {-8, 12, 7}, .normal = {0, 1, 0}};
    play.hover_text = "a sign";
    play.hud_visible = true;
    play.paused = true;
    EXPECT_EQ(drawn(), joined({scene_start(),
                               {call("DrawModel", solid, Vector3{0, 0, 0}, 1.0f, white)},
                               player(),
                               water_drawn("DrawModel"),
                               {call("DrawCubeWires", Vector3{-8, 12.5f, 7}, 1.0f, 1.0f, 1.0f, Color{255, 0, 0, 255}),
                                call("EndMode3D")},
                               crosshair_at(320 - 16, 240 - 16),
                               hud_line(0, "Pelmora Riduz 15"),
                               hud_line(1, "60 FPS"),
                               hud_line(2, "Player 1 13 -2"),
                               hud_line(3, "Facing: -x -z"),
                               hud_line(4, "Hover -8 12 7"),
                               pause_overlay(),
                               hover_text("a sign")}));
}

// Wires for both models; the water's keep their translucent tint, drawn
// without depth writes.
TEST_F(DrawPlayLog, WireframeDrawsBothModelsAsWires)
{
    with_models();
    play.wireframe = true;
    EXPECT_EQ(drawn(), joined({scene_start(),
                               {call("DrawModelWires", solid, Vector3{0, 0, 0}, 1.0f, white)},
                               player(),
                               water_drawn("DrawModelWires"),
                               {call("EndMode3D")}}));
}

// DrawText stops at a NUL, so the text up to it is what shows.
TEST_F(DrawPlayLog, HoverTextIsDrawnUpToANul)
{
    play.hover_text = std::string("ab\0cd", 5);
    const std::vector<std::string> lines = drawn();
    const std::vector<std::string> last_two(lines.end() - 2, lines.end());
    EXPECT_EQ(last_two, hover_text("ab"));
}

// The crosshair's corner is half the window less half the texture, each
// halved with the remainder dropped, on whatever size the window has now.
TEST_F(DrawPlayLog, CrosshairSitsAtTheWindowsCentre)
{
    UnloadTexture(test_assets.assets.cursor_texture);
    test_assets.assets.cursor_texture = texture_of(GenImageColor(25, 23, WHITE));
    raylib_double::name(test_assets.assets.cursor_texture, "cursor");
    play.hud_visible = true;
    struct Size {
        int width;
        int height;
        int x;
        int y;
    };
    for (const Size size : {Size{640, 480, 308, 229}, Size{641, 481, 308, 229}, Size{800, 333, 388, 155}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        SetWindowSize(size.width, size.height);
        const std::vector<std::string> lines = drawn();
        const std::vector<std::string> expected = crosshair_at(size.x, size.y);
        EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
    }
    SetWindowSize(640, 480);
}

}  // namespace
