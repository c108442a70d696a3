/*
 * Checks how world meshes reach the GPU through raylib, on a GL context that main sets up through
 * a HiddenWindow environment. make_mesh uploads one MeshData as a raylib Mesh, and
 * build_world_models fills a solid and a water Model slot. The fixture tracks every vertex-array
 * id each build produced, so tests can count how many are still alive. Other tests read raylib's
 * trace log to check the order of uploads, unloads and stores, and render a top view to check that
 * the atlas still samples after models are replaced.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <raylib.h>

#include "world/mesh.hpp"
#include "world/models.hpp"
#include "world/world.hpp"
#include "support/hidden_window.hpp"

namespace {

// Asks the driver whether id still names a vertex array; once the array is deleted it no longer
// does.
bool vao_alive(unsigned int id)
{
    return glIsVertexArray(id) == GL_TRUE;
}

// One colour fills the whole atlas, so any sampled texel must show it.
constexpr Color atlas_colour{200, 120, 40, 255};

class WorldModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The CPU image is freed right after upload, since only the texture is needed.
        Image image = GenImageColor(8, 8, atlas_colour);
        atlas = LoadTextureFromImage(image);
        UnloadImage(image);
        // A zero id means the upload failed, which would leave every later check meaningless.
        ASSERT_NE(atlas.id, 0u);
    }
    void TearDown() override
    {
        // Models are unloaded before the atlas they bind.
        unload_models();
        UnloadTexture(atlas);
    }

    void build(const World& world)
    {
        build_world_models(world, atlas, solid, water);
        ASSERT_TRUE(solid.has_value() && water.has_value());
        // Ids stay in the set after their model is replaced, so live_vaos can tell whether they
        // were freed.
        seen_vaos.insert(solid->meshes[0].vaoId);
        seen_vaos.insert(water->meshes[0].vaoId);
    }

    void unload_models()
    {
        // Each slot is unloaded once and then emptied, so calling this again, or TearDown after
        // it, does nothing.
        for (std::optional<Model>* slot : {&solid, &water}) {
            if (*slot) {
                UnloadModel(**slot);
                slot->reset();
            }
        }
    }

    // Vertex arrays of every model built so far that are still on the GPU. A
    // freed id may come back for a later model, so this counts each id once.
    int live_vaos() const
    {
        int live = 0;
        for (unsigned int id : seen_vaos) {
            live += vao_alive(id) ? 1 : 0;
        }
        return live;
    }

    // Looks straight down on the cell (0, 0, 0) so closely that the picture
    // is all top face, and returns the colour in its middle.
    Color top_view(const Model& model) const
    {
        const RenderTexture2D target = LoadRenderTexture(16, 16);
        // The camera sits at y 10 over the origin and looks down. Up is -z because it cannot point
        // along the view direction. The 4-degree field of view keeps the picture inside the
        // block's top face at y 1.
        const Camera3D camera{{0, 10, 0}, {0, 0, 0}, {0, 0, -1}, 4.0f, CAMERA_PERSPECTIVE};
        BeginTextureMode(target);
        ClearBackground(BLACK);
        BeginMode3D(camera);
        // A white tint leaves the face colour as it is. Top faces carry grey 255, so the pixel
        // should be the atlas colour itself.
        DrawModel(model, {0, 0, 0}, 1.0f, WHITE);
        EndMode3D();
        EndTextureMode();
        Image picture = LoadImageFromTexture(target.texture);
        const Color centre = GetImageColor(picture, 8, 8);
        UnloadImage(picture);
        UnloadRenderTexture(target);
        return centre;
    }

    Texture2D atlas{};
    std::optional<Model> solid;
    std::optional<Model> water;
    std::set<unsigned int> seen_vaos;
};

void expect_colour_near(Color got, Color want)
{
    // One unit of slack per channel for rounding in sampling; alpha must be exact.
    EXPECT_NEAR(got.r, want.r, 1);
    EXPECT_NEAR(got.g, want.g, 1);
    EXPECT_NEAR(got.b, want.b, 1);
    EXPECT_EQ(got.a, want.a);
}

void expect_uploaded(const Mesh& mesh, const MeshData& data)
{
    // vertexCount is the number of position floats over three, and triangleCount over nine; 180
    // floats give 60 and 20.
    ASSERT_EQ(mesh.vertexCount, static_cast<int>(data.positions.size() / 3));
    EXPECT_EQ(mesh.triangleCount, static_cast<int>(data.positions.size() / 9));
    ASSERT_NE(mesh.vertices, nullptr);
    ASSERT_NE(mesh.texcoords, nullptr);
    ASSERT_NE(mesh.colors, nullptr);
    // The arrays must hold the lists byte for byte. Colours are one byte per channel.
    EXPECT_EQ(std::memcmp(mesh.vertices, data.positions.data(), data.positions.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(mesh.texcoords, data.texcoords.data(), data.texcoords.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(mesh.colors, data.colors.data(), data.colors.size()), 0);
    // Only positions, texture coordinates and colours are set. Every other attribute stays null
    // and there is no index list, so the vertices draw as plain triangles.
    EXPECT_EQ(mesh.texcoords2, nullptr);
    EXPECT_EQ(mesh.normals, nullptr);
    EXPECT_EQ(mesh.tangents, nullptr);
    EXPECT_EQ(mesh.indices, nullptr);
    EXPECT_EQ(mesh.animVertices, nullptr);
    EXPECT_EQ(mesh.animNormals, nullptr);
    EXPECT_EQ(mesh.boneIndices, nullptr);
    EXPECT_EQ(mesh.boneWeights, nullptr);
    EXPECT_EQ(mesh.boneCount, 0);
    EXPECT_NE(mesh.vaoId, 0u);
    ASSERT_NE(mesh.vboId, nullptr);
    EXPECT_TRUE(vao_alive(mesh.vaoId));
    // Static buffers: the world's models are rebuilt, never updated in place.
    for (const int buffer : {0, 1, 3}) {  // positions, texture coordinates, colours
        SCOPED_TRACE(buffer);
        ASSERT_TRUE(glIsBuffer(mesh.vboId[buffer]));
        GLint usage = 0;
        // The query reads whatever buffer is bound to GL_ARRAY_BUFFER, and unbinding afterwards
        // leaves no binding behind for later calls.
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vboId[buffer]);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(usage, GL_STATIC_DRAW);
    }
}

// A stone at (1, 2, 3) under grass at (1, 3, 3) hides the two touching faces. That leaves 5 + 5
// faces, or 60 vertices and 20 triangles.
TEST(MakeMesh, HandsTheListsOverAndUploadsThem)
{
    World world;
    world.insert({1, 2, 3}, {Plain{}, BlockKind::Stone});
    world.insert({1, 3, 3}, {Plain{}, BlockKind::Grass});
    const MeshData data = build_meshes(world).first;

    Mesh mesh = make_mesh(data);
    expect_uploaded(mesh, data);
    EXPECT_EQ(mesh.vertexCount, 60);
    EXPECT_EQ(mesh.triangleCount, 20);
    const unsigned int vao = mesh.vaoId;
    UnloadMesh(mesh);
    // Unloading the mesh must delete its vertex array.
    EXPECT_FALSE(vao_alive(vao));
}

TEST(MakeMesh, EmptyListsBecomeNullArrays)
{
    // An empty MeshData gives a mesh with no arrays, and unloading it must still work.
    Mesh mesh = make_mesh(MeshData{});
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.triangleCount, 0);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.texcoords, nullptr);
    EXPECT_EQ(mesh.colors, nullptr);
    EXPECT_EQ(mesh.normals, nullptr);
    EXPECT_EQ(mesh.indices, nullptr);
    UnloadMesh(mesh);
}

TEST_F(WorldModels, GeneratedWorldGivesBothModelsWithTheAtlas)
{
    const World world = generate_world();
    const auto [solid_data, water_data] = build_meshes(world);
    build(world);

    // 8016 = 1336 × 6 and 744 = 124 × 6 vertices, at two triangles per face, matching the face
    // counts in the mesh tests.
    for (const auto& [model, data, vertices, triangles] :
         {std::tuple{&*solid, &solid_data, 8016, 2672}, std::tuple{&*water, &water_data, 744, 248}}) {
        ASSERT_EQ(model->meshCount, 1);
        ASSERT_EQ(model->materialCount, 1);
        EXPECT_EQ(model->meshes[0].vertexCount, vertices);
        EXPECT_EQ(model->meshes[0].triangleCount, triangles);
        // The face order follows the map's iteration, so compare lengths only.
        EXPECT_EQ(data->positions.size(), static_cast<std::size_t>(vertices) * 3);
        // Both models must bind this very atlas, compared field by field.
        const Texture2D bound = model->materials[0].maps[MATERIAL_MAP_ALBEDO].texture;
        EXPECT_EQ(bound.id, atlas.id);
        EXPECT_EQ(bound.width, atlas.width);
        EXPECT_EQ(bound.height, atlas.height);
        EXPECT_EQ(bound.mipmaps, atlas.mipmaps);
        EXPECT_EQ(bound.format, atlas.format);
    }
}

TEST_F(WorldModels, WorldWithoutWaterGivesAnEmptyWaterModel)
{
    World world = generate_world();
    // Walks a separate generated world, so the world being edited is not the one being iterated.
    for (const auto& [pos, block] : generate_world()) {
        if (block.kind == BlockKind::Water) {
            world.insert(pos, {Plain{}, BlockKind::Air});
        }
    }
    build(world);
    const Mesh& mesh = water->meshes[0];
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.triangleCount, 0);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.texcoords, nullptr);
    EXPECT_EQ(mesh.colors, nullptr);
    // Drawing a model with an empty mesh must go through.
    DrawModel(*water, {0, 0, 0}, 1.0f, WHITE);

    // The next build replaces, and so unloads, the empty model.
    build(world);
    EXPECT_EQ(water->meshes[0].vertexCount, 0);
    // Water hides no solid face, so without it the solid model stays the same.
    EXPECT_EQ(solid->meshes[0].vertexCount, 8016);
}

TEST_F(WorldModels, RebuildsKeepExactlyTwoModelsLoaded)
{
    World world = generate_world();
    for (int edit = 0; edit < 40; ++edit) {
        // Dig the water ring away one cell at a time, and put a stone on the grass.
        world.insert({-8, 12, -8 + edit % 16}, {Plain{}, BlockKind::Air});
        // A stone column growing from y 13 changes the solid model on every build. Only the first
        // 16 edits change the water, since later ones dig cells that are already air.
        world.insert({0, 13 + edit, 0}, {Plain{}, BlockKind::Stone});
        build(world);
        // Exactly two means each build freed the previous pair.
        ASSERT_EQ(live_vaos(), 2) << "after build " << edit;
        EXPECT_NE(solid->meshes[0].vaoId, water->meshes[0].vaoId);
    }
    unload_models();
    // After unloading, none of the vertex arrays this fixture built is alive.
    EXPECT_EQ(live_vaos(), 0);
}

// Records raylib's lines about vertex arrays while it lives, each with what
// the solid slot held as the line came, so a test can read both the order in
// which meshes were uploaded and unloaded and when the solid model was stored.
class VertexArrayLog {
public:
    explicit VertexArrayLog(const std::optional<Model>& solid_slot)
    {
        // The state is static because raylib's trace callback is a bare function pointer with no
        // user data, so only one log may live at a time.
        solid_slot_ = &solid_slot;
        lines_.clear();
        // INFO is the level at which raylib reports vertex-array uploads and unloads.
        SetTraceLogLevel(LOG_INFO);
        SetTraceLogCallback(record);
    }
    ~VertexArrayLog()
    {
        SetTraceLogCallback(nullptr);
        // Sets WARNING, whatever level was in force before construction.
        SetTraceLogLevel(LOG_WARNING);
        solid_slot_ = nullptr;
    }
    VertexArrayLog(const VertexArrayLog&) = delete;
    VertexArrayLog& operator=(const VertexArrayLog&) = delete;

    // Takes the lines so far, leaving the log empty.
    std::vector<std::string> take() { return std::exchange(lines_, {}); }

    static std::string uploaded(unsigned int vao)
    {
        return "VAO: [ID " + std::to_string(vao) + "] Mesh uploaded successfully to VRAM (GPU)";
    }
    static std::string unloaded(unsigned int vao)
    {
        return "VAO: [ID " + std::to_string(vao) + "] Unloaded vertex array data from VRAM (GPU)";
    }
    static std::string solid_slot_holds(unsigned int vao, unsigned int texture)
    {
        return " / solid slot holds VAO " + std::to_string(vao) + " with texture " + std::to_string(texture);
    }
    static constexpr const char* solid_slot_empty = " / solid slot empty";

private:
    static void record(int, const char* format, va_list args)
    {
        // Lines longer than 255 characters are cut off.
        char line[256];
        std::vsnprintf(line, sizeof line, format, args);
        if (std::strncmp(line, "VAO: ", 5) != 0) {
            return;
        }
        const std::optional<Model>& slot = *solid_slot_;
        // The slot is read at the moment raylib logs, which shows whether the new model has been
        // stored yet.
        lines_.push_back(line + (slot ? solid_slot_holds(slot->meshes[0].vaoId,
                                                         slot->materials[0].maps[MATERIAL_MAP_ALBEDO].texture.id)
                                      : solid_slot_empty));
    }

    static inline std::vector<std::string> lines_;
    static inline const std::optional<Model>* solid_slot_ = nullptr;
};

// The solid model is made, given the atlas and stored, unloading the model
// its slot held, before the water mesh is even uploaded; then the water model
// takes its slot the same way.
TEST_F(WorldModels, SolidModelIsStoredBeforeTheWaterMeshIsMade)
{
    World world;
    world.insert({0, 0, 0}, {Plain{}, BlockKind::Stone});
    world.insert({0, 1, 1}, {Level{1.0f}, BlockKind::Water});
    const auto solid_slot_holds = [this](unsigned int vao) { return VertexArrayLog::solid_slot_holds(vao, atlas.id); };
    // Logging starts only now, after SetUp has uploaded the atlas.
    VertexArrayLog log(solid);

    build(world);
    const unsigned int first_solid = solid->meshes[0].vaoId;
    const unsigned int first_water = water->meshes[0].vaoId;
    // First build: the solid mesh uploads into an empty slot. By the time the water mesh uploads,
    // the new solid model already sits in its slot with the atlas.
    const std::vector<std::string> into_empty_slots{
        VertexArrayLog::uploaded(first_solid) + VertexArrayLog::solid_slot_empty,
        VertexArrayLog::uploaded(first_water) + solid_slot_holds(first_solid),
    };
    EXPECT_EQ(log.take(), into_empty_slots);

    build(world);
    const unsigned int second_solid = solid->meshes[0].vaoId;
    // Second build: the new solid mesh uploads while the old model still fills the slot, and the
    // old one is unloaded before the new one is stored. Water then follows the same steps.
    const std::vector<std::string> over_loaded_models{
        VertexArrayLog::uploaded(second_solid) + solid_slot_holds(first_solid),
        VertexArrayLog::unloaded(first_solid) + solid_slot_holds(first_solid),
        VertexArrayLog::uploaded(water->meshes[0].vaoId) + solid_slot_holds(second_solid),
        VertexArrayLog::unloaded(first_water) + solid_slot_holds(second_solid),
    };
    EXPECT_EQ(log.take(), over_loaded_models);
}

TEST_F(WorldModels, AtlasOutlivesEveryReplacedModel)
{
    World world;
    world.insert({0, 0, 0}, {Plain{}, BlockKind::Stone});
    world.insert({0, 1, 1}, {Level{1.0f}, BlockKind::Water});
    build(world);
    expect_colour_near(top_view(*solid), atlas_colour);

    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        build(world);
    }
    // The atlas texture survives four builds that each replace both models.
    EXPECT_EQ(glIsTexture(atlas.id), GL_TRUE);
    expect_colour_near(top_view(*solid), atlas_colour);

    Image pixels = LoadImageFromTexture(atlas);
    ASSERT_NE(pixels.data, nullptr);
    // Any pixel will do, since the image is one colour.
    expect_colour_near(GetImageColor(pixels, 3, 5), atlas_colour);
    UnloadImage(pixels);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HiddenWindow(64, 64, "world gl tests"));
    return RUN_ALL_TESTS();
}
