// Screen code that needs a GL context, run in one hidden window.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/play.hpp"
#include "screens/screen.hpp"
#include "screens/title.hpp"

#include <rlgl.h>  // after raylib.h

#include "screens/gl_fixtures.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Builds a unit cube whose mesh is uploaded on each call, so every model has its own vertex array
// id. The caller owns the model and hands it back through UnloadModel or release_screen.
Model cube_model()
{
    return LoadModelFromMesh(GenMeshCube(1.0f, 1.0f, 1.0f));
}

// A play state whose camera looks from (45, 28, 45) at (0, 13, 0) with a 15-degree field of view,
// and whose player stands at that target.
PlayState drawn_play_state()
{
    PlayState play;
    play.camera_rig = make_camera_rig({.position = {45, 28, 45}, .target = {0, 13, 0}, .fovy = 15});
    play.player.position = {0, 13, 0};
    return play;
}

// Exact comparison of all sixteen entries, with no tolerance. The draw calls must hand back the
// very matrices captured before them, not ones that are merely close. A NaN entry never matches.
bool same_matrix(const Matrix& a, const Matrix& b)
{
    const float left[16] = {a.m0, a.m1, a.m2, a.m3, a.m4, a.m5, a.m6, a.m7,
                            a.m8, a.m9, a.m10, a.m11, a.m12, a.m13, a.m14, a.m15};
    const float right[16] = {b.m0, b.m1, b.m2, b.m3, b.m4, b.m5, b.m6, b.m7,
                             b.m8, b.m9, b.m10, b.m11, b.m12, b.m13, b.m14, b.m15};
    for (int i = 0; i < 16; ++i) {
        if (left[i] != right[i]) {
            return false;
        }
    }
    return true;
}

GLint gl_integer(GLenum name)
{
    // Starts at 0, so a query that writes nothing yields 0 rather than garbage.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// What draw_play and draw_title must leave for whatever is drawn after them:
// 2D mode, alpha blending, depth writes on.
void expect_2d_alpha_blending_with_depth_writes(const Matrix& projection, const Matrix& modelview)
{
    // The matrices read right after BeginDrawing must be back unchanged, so any 3D mode or matrix
    // push inside the draw has been closed.
    EXPECT_TRUE(same_matrix(rlGetMatrixProjection(), projection));
    EXPECT_TRUE(same_matrix(rlGetMatrixModelview(), modelview));
    // Depth testing is off, as in 2D mode, yet depth writes are on again. This holds even after
    // the water was drawn with the depth mask disabled.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Source alpha and one minus source alpha, added, are the factors of raylib's BLEND_ALPHA, so
    // any other blend mode used inside the draw has been ended.
    EXPECT_EQ(gl_integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(gl_integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl_integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
}

TEST(DrawPlay, LeavesTwoDimensionalAlphaBlendingWithDepthWrites)
{
    const TestAssets test_assets;
    // The two cubes are shared by every case. Each case lends them to its state and takes them
    // back before the next case.
    const Model solid = cube_model();
    const Model water = cube_model();

    struct Case {
        const char* name;
        bool models;
        bool hud;
        bool paused;
        bool wireframe;
        bool hovered;
    };
    // Each row toggles models, HUD, pause, wireframe and hover. The first row draws a play screen
    // with none of them.
    const Case cases[] = {
        {"new play screen", false, false, false, false, false},
        {"everything on", true, true, true, false, true},
        {"wireframe with HUD", true, true, false, true, false},
        {"paused without HUD", true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayState play = drawn_play_state();
        if (c.models) {
            play.solid_model = solid;
            play.water_model = water;
        }
        play.hud_visible = c.hud;
        play.paused = c.paused;
        play.wireframe = c.wireframe;
        if (c.hovered) {
            play.hovered = Hover{.cell = {0, 12, 0}, .normal = {0, 1, 0}};
            play.hover_text = "a sign";
        }

        BeginDrawing();
        // The matrices captured here are the baseline that the draw must restore.
        const Matrix projection = rlGetMatrixProjection();
        const Matrix modelview = rlGetMatrixModelview();
        draw_play(play, test_assets.assets);
        expect_2d_alpha_blending_with_depth_writes(projection, modelview);
        EndDrawing();

        // The models belong to this test, not to the state.
        play.solid_model.reset();
        play.water_model.reset();
    }
    // Unloaded once, after the last case, because every case drew these same two models.
    UnloadModel(water);
    UnloadModel(solid);
}

TEST(DrawTitle, LeavesTwoDimensionalAlphaBlendingWithDepthWrites)
{
    const TestAssets test_assets;
    TitleState title;
    // The title's fixed camera pose, the same one create_title_state gives.
    title.camera_rig = make_camera_rig({.position = {0, 13.8f, 0}, .target = {0, 11.2f, -14}, .fovy = 90});
    title.solid_model = cube_model();
    title.water_model = cube_model();
    // Alpha 1 covers the whole window, so only the cover is drawn. Alpha 0.5 draws the scene under
    // a half cover, and alpha 0 draws no cover.
    for (const float alpha : {1.0f, 0.5f, 0.0f}) {
        title.fade_alpha = alpha;
        BeginDrawing();
        const Matrix projection = rlGetMatrixProjection();
        const Matrix modelview = rlGetMatrixModelview();
        draw_title(title, test_assets.assets);
        expect_2d_alpha_blending_with_depth_writes(projection, modelview);
        EndDrawing();
    }
    // Moving the title into a Screen lets release_screen unload both models it holds.
    Screen screen = std::move(title);
    release_screen(screen);
}

Color screen_pixel(int x, int y)
{
    // Flushes raylib's batched draws first, so the pixel shows everything drawn so far.
    rlDrawRenderBatchActive();
    unsigned char rgba[4] = {};
    // glReadPixels counts rows from the bottom while raylib counts from the top. For example, y =
    // 240 in a 480-high render reads row 239.
    glReadPixels(x, GetRenderHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void expect_rgb(Color actual, Color expected)
{
    // Alpha is not compared; only the colour channels matter here.
    EXPECT_EQ(int{actual.r}, int{expected.r});
    EXPECT_EQ(int{actual.g}, int{expected.g});
    EXPECT_EQ(int{actual.b}, int{expected.b});
}

TEST(DrawPlay, CrosshairInvertsWhatLiesBeneathItsOpaqueTexels)
{
    const TestAssets test_assets;
    PlayState play = drawn_play_state();
    // With the player far away, only sky lies under the crosshair.
    play.player.position = {500, 500, 500};  // well out of view
    play.hud_visible = true;

    BeginDrawing();
    draw_play(play, test_assets.assets);
    // The crosshair's top-left corner is at (320 - 16, 240 - 16).
    expect_rgb(screen_pixel(310, 240), {135, 206, 235, 255});  // transparent half: sky
    // Each channel is 255 minus the sky's: 255 - 135 = 120, 255 - 206 = 49, 255 - 235 = 20.
    expect_rgb(screen_pixel(328, 240), {120, 49, 20, 255});    // opaque half: inverted sky
    EndDrawing();
}

TEST(UpdatePlay, RebuildsTheModelsOnlyWhenDirty)
{
    const TestAssets test_assets;
    PlayState play = create_play_state();

    BeginDrawing();
    Transition transition = update_play(play, test_assets.assets);
    EndDrawing();
    EXPECT_TRUE(std::holds_alternative<Stay>(transition));
    ASSERT_TRUE(play.solid_model);
    ASSERT_TRUE(play.water_model);
    EXPECT_FALSE(play.mesh_dirty);
    // The rebuilt solid model samples the shared atlas texture.
    EXPECT_EQ(play.solid_model->materials[0].maps[MATERIAL_MAP_ALBEDO].texture.id, test_assets.assets.atlas_texture.id);
    const unsigned int first_solid_vao = play.solid_model->meshes[0].vaoId;
    const unsigned int first_solid_vbo = play.solid_model->meshes[0].vboId[0];
    // The first vertex buffer must exist now, so that its absence after a rebuild means it was
    // deleted.
    ASSERT_TRUE(glIsBuffer(first_solid_vbo));

    BeginDrawing();
    update_play(play, test_assets.assets);
    EndDrawing();
    // A clean update keeps the same vertex array.
    EXPECT_EQ(play.solid_model->meshes[0].vaoId, first_solid_vao);

    play.mesh_dirty = true;
    BeginDrawing();
    update_play(play, test_assets.assets);
    EndDrawing();
    EXPECT_FALSE(play.mesh_dirty);
    EXPECT_NE(play.solid_model->meshes[0].vaoId, first_solid_vao);
    // The rebuild deleted the old buffer instead of leaving it behind.
    EXPECT_FALSE(glIsBuffer(first_solid_vbo));

    Screen screen = std::move(play);
    release_screen(screen);
}

TEST(UpdateTitle, BuildsItsModelsInTheFirstUpdateOnly)
{
    const TestAssets test_assets;
    TitleState title = create_title_state();

    BeginDrawing();
    const Transition transition = update_title(title, test_assets.assets);
    EndDrawing();
    EXPECT_TRUE(std::holds_alternative<Stay>(transition));
    ASSERT_TRUE(title.solid_model);
    ASSERT_TRUE(title.water_model);
    // The flag is cleared once the models exist, so the next update reuses them.
    EXPECT_FALSE(title.needs_mesh);
    const unsigned int solid_vao = title.solid_model->meshes[0].vaoId;

    BeginDrawing();
    update_title(title, test_assets.assets);
    EndDrawing();
    EXPECT_EQ(title.solid_model->meshes[0].vaoId, solid_vao);

    Screen screen = std::move(title);
    release_screen(screen);
}

// The vertex arrays raylib reports unloading, in order.
std::vector<unsigned int> unloaded_vaos;

// Formats each log line into 256 characters, truncating longer ones, and keeps only the ids of
// vertex-array unload lines. All other lines and the log level are ignored.
void record_unloads(int, const char* format, va_list args)
{
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    unsigned int id = 0;
    if (std::sscanf(line, "VAO: [ID %u] Unloaded vertex array", &id) == 1) {
        unloaded_vaos.push_back(id);
    }
}

// Loads two fresh cubes into the state, moves it into a Screen and records the unload log only
// while release_screen runs. The test then expects the solid model's array first, then the
// water's, and a state left with no models and an empty world.
template <class State>
void expect_models_released_solid_first(State state)
{
    state.solid_model = cube_model();
    state.water_model = cube_model();
    const unsigned int solid_vao = state.solid_model->meshes[0].vaoId;
    const unsigned int water_vao = state.water_model->meshes[0].vaoId;
    Screen screen = std::move(state);

    unloaded_vaos.clear();
    SetTraceLogCallback(record_unloads);
    // Raises the level to LOG_INFO so the unload lines reach the callback. Afterwards the level
    // goes back to LOG_WARNING and the callback is removed.
    SetTraceLogLevel(LOG_INFO);
    release_screen(screen);
    SetTraceLogLevel(LOG_WARNING);
    SetTraceLogCallback(nullptr);

    EXPECT_EQ(unloaded_vaos, (std::vector<unsigned int>{solid_vao, water_vao}));
    // std::visit checks whichever state the Screen holds, since both expose the same three
    // members.
    std::visit(
        [](const auto& released) {
            EXPECT_FALSE(released.solid_model);
            EXPECT_FALSE(released.water_model);
            EXPECT_EQ(released.world.size(), 0u);
        },
        screen);
}

TEST(ReleaseScreen, UnloadsTheSolidModelThenTheWater)
{
    PlayState play = drawn_play_state();
    // A block, plus hover text for play, gives release_screen something to clear besides the
    // models.
    play.world.insert({0, 0, 0}, Block{Plain{}, BlockKind::Stone});
    play.hover_text = "a sign";
    expect_models_released_solid_first(std::move(play));

    TitleState title;
    title.world.insert({0, 0, 0}, Block{Plain{}, BlockKind::Stone});
    expect_models_released_solid_first(std::move(title));
}

TEST(ReleasePlayModels, LeavesBothSlotsEmptyAndSkipsAbsentOnes)
{
    PlayState play = drawn_play_state();
    // Only the water slot is filled, so release_play_models must handle an empty solid slot.
    play.water_model = cube_model();
    release_play_models(play);
    EXPECT_FALSE(play.solid_model);
    EXPECT_FALSE(play.water_model);
    // A second release finds both slots empty and must do nothing.
    release_play_models(play);
}

} // namespace
