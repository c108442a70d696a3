/*
 * Checks build_meshes, which turns a World into a solid and a water MeshData made of flat
 * position, texture-coordinate and colour lists, with six vertices per face. The helpers split a
 * mesh into Face records and recover from each face's geometry the cell it belongs to and the
 * direction it looks. This lets tests compare meshes as sorted face sets or sorted FaceKeys,
 * whatever order the faces were emitted in. The tests pin a lone block's exact vertices and
 * shades, the tile of each kind, lowered Level blocks, the faces culling hides, the counts for the
 * generated world, independence from insertion order, coordinates at the 32-bit ends, and what
 * removing a block opens.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "world/mesh.hpp"
#include "world/world.hpp"

namespace {

// One emitted face: its six vertices as they stand in the lists.
struct Face {
    // Six vertices of three floats each, in emission order.
    std::array<float, 18> positions{};
    // Two floats per vertex, u then v.
    std::array<float, 12> texcoords{};
    // Four bytes per vertex, red, green, blue and alpha.
    std::array<std::uint8_t, 24> colors{};

    // Lexicographic over positions, then texture coordinates, then colours. This gives sort and
    // set_difference a total order, so two meshes can be compared as multisets of faces.
    friend auto operator<=>(const Face&, const Face&) = default;
};

// Splits a mesh into whole faces after checking that the three lists agree: n vertices need 3n
// positions, 2n texture coordinates and 4n colours, with n a multiple of six. A mesh of 60
// vertices gives ten faces. The checks are non-fatal EXPECTs, so splitting goes on after a
// failure.
std::vector<Face> faces_of(const MeshData& mesh)
{
    const std::size_t vertices = mesh.positions.size() / 3;
    EXPECT_EQ(mesh.positions.size() % 18, 0u);
    EXPECT_EQ(mesh.texcoords.size(), 2 * vertices);
    EXPECT_EQ(mesh.colors.size(), 4 * vertices);
    std::vector<Face> faces(vertices / 6);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        std::copy_n(mesh.positions.begin() + 18 * f, 18, faces[f].positions.begin());
        std::copy_n(mesh.texcoords.begin() + 12 * f, 12, faces[f].texcoords.begin());
        std::copy_n(mesh.colors.begin() + 24 * f, 24, faces[f].colors.begin());
    }
    return faces;
}

// Sorting lets two meshes be compared face by face whatever order build_meshes emitted them in.
std::vector<Face> sorted_faces(const MeshData& mesh)
{
    std::vector<Face> faces = faces_of(mesh);
    std::sort(faces.begin(), faces.end());
    return faces;
}

// Directions of the six faces, as offsets toward the neighbour they look at.
constexpr BlockPos up{0, 1, 0};
constexpr BlockPos down{0, -1, 0};
constexpr BlockPos pos_z{0, 0, 1};
constexpr BlockPos neg_z{0, 0, -1};
constexpr BlockPos pos_x{1, 0, 0};
constexpr BlockPos neg_x{-1, 0, 0};
// Listed in the order the lone-stone test expects a block's faces: top, bottom, +z, -z, +x, -x.
constexpr std::array<BlockPos, 6> directions{up, down, pos_z, neg_z, pos_x, neg_x};

// Which cell a face belongs to and which way it looks; what culling decides.
using FaceKey = std::array<int, 6>;  // cell x, y, z, then direction x, y, z

FaceKey face_key(BlockPos cell, BlockPos dir)
{
    return {cell.x, cell.y, cell.z, dir.x, dir.y, dir.z};
}

// Returns -1, 0 or 1 by the sign of v, so an axis component that cancels to zero stays zero.
int sign(float v)
{
    return (v > 0.0f) - (v < 0.0f);
}

// Takes the signs of the cross product (p1 - p0) x (p2 - p0), so a triangle wound
// counter-clockwise as seen from outside gives its outward axis. For the lone stone's top, p0
// (1.5, 6, -2.5), p1 (2.5, 6, -2.5) and p2 (2.5, 6, -3.5) give a = (1, 0, 0), b = (1, 0, -1) and
// the normal (0, 1, 0).
BlockPos normal_of(const float* p0, const float* p1, const float* p2)
{
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    return {sign(a[1] * b[2] - a[2] * b[1]), sign(a[2] * b[0] - a[0] * b[2]), sign(a[0] * b[1] - a[1] * b[0])};
}

// Reads the face's direction from the winding of its triangles (both must
// agree and point away from the block) and its cell from where it lies.
FaceKey key_of(const Face& face)
{
    // Vertices 0 to 2 form the first triangle and 3 to 5 the second.
    const float* v = face.positions.data();
    const BlockPos dir = normal_of(v, v + 3, v + 6);
    EXPECT_EQ(dir, normal_of(v + 9, v + 12, v + 15));
    // Exactly one axis may be non-zero, so every face must be axis-aligned.
    EXPECT_EQ(std::abs(dir.x) + std::abs(dir.y) + std::abs(dir.z), 1);

    float centre[3] = {0, 0, 0};
    float min_y = v[1];
    // Vertices are laid out p0 p1 p2 p0 p2 p3, so vertices 0, 1, 2 and 5 are the four distinct
    // corners, and their mean is the face centre.
    for (int corner : {0, 1, 2, 5}) {
        for (int axis = 0; axis < 3; ++axis) {
            centre[axis] += v[3 * corner + axis] / 4.0f;
        }
        min_y = std::min(min_y, v[3 * corner + 1]);
    }
    // A block may be lower than its cell, so a top face lies anywhere in (y, y + 1].
    const int y = dir == up ? static_cast<int>(std::ceil(min_y)) - 1 : static_cast<int>(std::floor(min_y));
    // Blocks are centred on their x and z values, spanning x - 0.5 to x + 0.5, so a side face's
    // centre lies half a unit out along its direction. Stepping back by half the direction and
    // rounding recovers the cell. The +x face of a stone at (2, 5, -3) has centre x 2.5, which
    // gives 2. Y needs no such step because blocks stand on their y.
    const BlockPos cell{static_cast<int>(std::lround(centre[0] - 0.5f * static_cast<float>(dir.x))), y,
                        static_cast<int>(std::lround(centre[2] - 0.5f * static_cast<float>(dir.z)))};
    return face_key(cell, dir);
}

// One key per face, sorted, so a face emitted twice shows up as a duplicate key.
std::vector<FaceKey> keys_of(const MeshData& mesh)
{
    std::vector<FaceKey> keys;
    for (const Face& face : faces_of(mesh)) {
        keys.push_back(key_of(face));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

using Placed = std::pair<BlockPos, Block>;

// Inserts the pairs in list order, the order the world later walks them in, according to the order
// test below.
World world_of(const std::vector<Placed>& blocks)
{
    World world;
    for (const auto& [pos, block] : blocks) {
        world.insert(pos, block);
    }
    return world;
}

// Shared blocks. Water carries Level 1.0, so its top sits lower than a full block's.
const Block stone{Plain{}, BlockKind::Stone};
const Block dirt{Plain{}, BlockKind::Dirt};
const Block air{Plain{}, BlockKind::Air};
const Block water{Level{1.0f}, BlockKind::Water};

// Air entries produce no faces at all, so an air-only world must behave like an empty one.
TEST(BuildMeshes, EmptyAndAirOnlyWorldsGiveEmptyMeshes)
{
    for (const World& world : {World{}, world_of({{{0, 0, 0}, air}, {{0, 1, 0}, air}, {{5, -3, 2}, air}})}) {
        const auto [solid, water_mesh] = build_meshes(world);
        EXPECT_TRUE(solid.positions.empty() && solid.texcoords.empty() && solid.colors.empty());
        EXPECT_TRUE(water_mesh.positions.empty() && water_mesh.texcoords.empty() && water_mesh.colors.empty());
    }
}

// Pins one block's whole vertex layout: its corners, the order of its faces, a grey per face with
// opaque alpha, and the stone tile. The block at (2, 5, -3) spans x 1.5 to 2.5, y 5 to 6 and z
// -3.5 to -2.5.
TEST(BuildMeshes, LoneStoneGivesSixShadedFacesInOrder)
{
    const auto [solid, water_mesh] = build_meshes(world_of({{{2, 5, -3}, stone}}));
    EXPECT_TRUE(water_mesh.positions.empty());

    struct Expected {
        std::uint8_t grey;
        std::array<std::array<float, 3>, 4> corners;  // p0..p3
    };
    const Expected expected[6] = {
        {255, {{{1.5f, 6, -2.5f}, {2.5f, 6, -2.5f}, {2.5f, 6, -3.5f}, {1.5f, 6, -3.5f}}}},  // top
        {153, {{{1.5f, 5, -3.5f}, {2.5f, 5, -3.5f}, {2.5f, 5, -2.5f}, {1.5f, 5, -2.5f}}}},  // bottom
        {204, {{{1.5f, 5, -2.5f}, {2.5f, 5, -2.5f}, {2.5f, 6, -2.5f}, {1.5f, 6, -2.5f}}}},  // +z
        {204, {{{2.5f, 5, -3.5f}, {1.5f, 5, -3.5f}, {1.5f, 6, -3.5f}, {2.5f, 6, -3.5f}}}},  // -z
        {229, {{{2.5f, 5, -2.5f}, {2.5f, 5, -3.5f}, {2.5f, 6, -3.5f}, {2.5f, 6, -2.5f}}}},  // +x
        {229, {{{1.5f, 5, -3.5f}, {1.5f, 5, -2.5f}, {1.5f, 6, -2.5f}, {1.5f, 6, -3.5f}}}},  // -x
    };
    // Each face is two triangles, p0 p1 p2 and p0 p2 p3, which share the p0 to p2 diagonal.
    constexpr int corner_of_vertex[6] = {0, 1, 2, 0, 2, 3};
    // Stone is cell (0, 0) of an 8 by 8 atlas. Per vertex, p0 takes the tile's right-bottom
    // corner, p1 left-bottom, p2 left-top and p3 right-top.
    const std::array<float, 12> stone_tile{0.125f, 0.125f, 0, 0.125f, 0, 0, 0.125f, 0.125f, 0, 0, 0.125f, 0};

    const std::vector<Face> faces = faces_of(solid);
    // Fatal, because the loop below indexes all six faces.
    ASSERT_EQ(faces.size(), 6u);
    for (std::size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        Face want;
        for (int v = 0; v < 6; ++v) {
            for (int axis = 0; axis < 3; ++axis) {
                want.positions[3 * v + axis] = expected[f].corners[corner_of_vertex[v]][axis];
            }
            // All three colour channels carry the face's grey, and alpha is opaque.
            want.colors[4 * v + 0] = want.colors[4 * v + 1] = want.colors[4 * v + 2] = expected[f].grey;
            want.colors[4 * v + 3] = 255;
        }
        want.texcoords = stone_tile;
        EXPECT_EQ(faces[f].positions, want.positions);
        EXPECT_EQ(faces[f].texcoords, want.texcoords);
        EXPECT_EQ(faces[f].colors, want.colors);
    }
}

// A Level block is level x 0.9 high, whatever its kind; every other block is
// one unit high. Its faces lie where a full block's do, with the top lowered.
TEST(BuildMeshes, LevelDataLowersTheTopOfAnyKind)
{
    // Equal to 12.0f + 0.9f, compared exactly against the emitted top.
    const float top_at_full_level = 12.0f + 0.899999976f;
    struct Case {
        const char* name;
        Block block;
        bool water;
        float top;
    };
    const Case cases[] = {
        {"water at level 1", water, true, top_at_full_level},
        {"stone at level 1", {Level{1.0f}, BlockKind::Stone}, false, top_at_full_level},
        {"water at level 0.5", {Level{0.5f}, BlockKind::Water}, true, 12.0f + 0.5f * 0.9f},
        {"stone with a text", {Text{"hello"}, BlockKind::Stone}, false, 13.0f},
    };
    // The reference is a full stone in the same cell. Every case must match it except for the y
    // values of its top.
    const auto [full, unused] = build_meshes(world_of({{{0, 12, 0}, stone}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [solid, water_mesh] = build_meshes(world_of({{{0, 12, 0}, c.block}}));
        const MeshData& mesh = c.water ? water_mesh : solid;
        // The block lands in exactly one mesh, chosen by its kind and never by its data.
        EXPECT_TRUE((c.water ? solid : water_mesh).positions.empty());
        ASSERT_EQ(mesh.positions.size(), full.positions.size());
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            // i % 3 == 1 selects y values. Only those at 13, the full block's top, move to the
            // case's top, so the bottom and the sides' lower edges stay at 12.
            const float want = i % 3 == 1 && full.positions[i] == 13.0f ? c.top : full.positions[i];
            EXPECT_EQ(mesh.positions[i], want) << "value " << i;
        }
        // Lowering a block changes no shade, and water's faces carry the same greys as stone's.
        EXPECT_EQ(mesh.colors, full.colors);
    }
}

// A lowered block shows the whole of its tiles, squeezed to its height: every
// face carries the same texture coordinates as a full block of its kind, and
// the tile's top edge runs along the block's lowered top on every side face.
TEST(BuildMeshes, LevelBlockShowsWholeTilesSqueezed)
{
    using Uvs = std::array<float, 12>;
    // Each Uvs holds a face's six (u, v) pairs. Water is atlas cell (1, 1), and grass uses cells
    // (0, 1), (0, 2) and (0, 3) for its top, side and bottom.
    const Uvs water_tile{0.25f, 0.25f, 0.125f, 0.25f, 0.125f, 0.125f, 0.25f, 0.25f, 0.125f, 0.125f, 0.25f, 0.125f};
    const Uvs stone_tile{0.125f, 0.125f, 0, 0.125f, 0, 0, 0.125f, 0.125f, 0, 0, 0.125f, 0};
    const Uvs grass_top{0.125f, 0.25f, 0, 0.25f, 0, 0.125f, 0.125f, 0.25f, 0, 0.125f, 0.125f, 0.125f};
    const Uvs grass_side{0.125f, 0.375f, 0, 0.375f, 0, 0.25f, 0.125f, 0.375f, 0, 0.25f, 0.125f, 0.25f};
    const Uvs grass_bottom{0.125f, 0.5f, 0, 0.5f, 0, 0.375f, 0.125f, 0.5f, 0, 0.375f, 0.125f, 0.375f};
    struct Case {
        const char* name;
        Block block;
        float top;                 // where the top face and the sides' upper edge lie
        std::array<Uvs, 6> faces;  // top, bottom, +z, -z, +x, -x
    };
    const Case cases[] = {
        {"water at level 1", water, 3.0f + 0.9f,
         {water_tile, water_tile, water_tile, water_tile, water_tile, water_tile}},
        {"stone at level 0.5", {Level{0.5f}, BlockKind::Stone}, 3.0f + 0.5f * 0.9f,
         {stone_tile, stone_tile, stone_tile, stone_tile, stone_tile, stone_tile}},
        {"grass at level 0.5", {Level{0.5f}, BlockKind::Grass}, 3.0f + 0.5f * 0.9f,
         {grass_top, grass_bottom, grass_side, grass_side, grass_side, grass_side}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [solid, water_mesh] = build_meshes(world_of({{{-2, 3, 5}, c.block}}));
        const std::vector<Face> faces = faces_of(c.block.kind == BlockKind::Water ? water_mesh : solid);
        // The same kind with Plain data gives the unlowered reference, whose tiles must be
        // identical.
        const auto [full_solid, full_water] = build_meshes(world_of({{{-2, 3, 5}, {Plain{}, c.block.kind}}}));
        const std::vector<Face> full = faces_of(c.block.kind == BlockKind::Water ? full_water : full_solid);
        ASSERT_EQ(faces.size(), 6u);
        ASSERT_EQ(full.size(), 6u);
        for (std::size_t f = 0; f < 6; ++f) {
            SCOPED_TRACE("face " + std::to_string(f));
            EXPECT_EQ(faces[f].texcoords, c.faces[f]);
            EXPECT_EQ(faces[f].texcoords, full[f].texcoords);
            // Top and bottom are flat, so only the sides have an upper and a lower edge to check.
            if (f < 2) {
                continue;
            }
            // On a side, the upper vertices take the tile's top edge (the
            // smaller v) and the lower ones its bottom edge.
            const float v_top = std::min(c.faces[f][1], c.faces[f][5]);
            // For the stone tile, v_top is min(0.125, 0) = 0. So the vertices with v 0 (p2, p2 and
            // p3) must sit at 3.45 and the others at 3.
            for (std::size_t v = 0; v < 6; ++v) {
                const bool upper = faces[f].texcoords[2 * v + 1] == v_top;
                EXPECT_EQ(faces[f].positions[3 * v + 1], upper ? c.top : 3.0f) << "vertex " << v;
            }
        }
    }
}

TEST(BuildMeshes, LoneGrassUsesItsTopSideAndBottomTiles)
{
    // Grass tiles differ by face: one for the top, one shared by the four sides, and one for the
    // bottom.
    const auto [solid, water_mesh] = build_meshes(world_of({{{0, 0, 0}, {Plain{}, BlockKind::Grass}}}));
    const std::vector<Face> faces = faces_of(solid);
    ASSERT_EQ(faces.size(), 6u);
    const std::array<float, 12> top{0.125f, 0.25f, 0, 0.25f, 0, 0.125f, 0.125f, 0.25f, 0, 0.125f, 0.125f, 0.125f};
    const std::array<float, 12> side{0.125f, 0.375f, 0, 0.375f, 0, 0.25f, 0.125f, 0.375f, 0, 0.25f, 0.125f, 0.25f};
    const std::array<float, 12> bottom{0.125f, 0.5f, 0, 0.5f, 0, 0.375f, 0.125f, 0.5f, 0, 0.375f, 0.125f, 0.375f};
    EXPECT_EQ(faces[0].texcoords, top);
    EXPECT_EQ(faces[1].texcoords, bottom);
    for (std::size_t f = 2; f < 6; ++f) {
        EXPECT_EQ(faces[f].texcoords, side) << "face " << f;
    }
}

// A kind's expected atlas cell as a column and row of an 8 by 8 grid, and whether the kind goes to
// the water mesh.
struct KindTile {
    BlockKind kind;
    int col;
    int row;
    bool water;
};

class KindTiles : public ::testing::TestWithParam<KindTile> {};

TEST_P(KindTiles, EveryFaceShowsTheKindsTileInItsMesh)
{
    const KindTile& k = GetParam();
    const auto [solid, water_mesh] = build_meshes(world_of({{{-4, 7, 9}, {Plain{}, k.kind}}}));
    const MeshData& mesh = k.water ? water_mesh : solid;
    EXPECT_TRUE((k.water ? solid : water_mesh).positions.empty());

    // Tile edges follow from the cell: u from the column, v from the row. Water at (1, 1) gives l
    // = t = 0.125 and r = b = 0.25, which matches water_tile above.
    const float l = static_cast<float>(k.col) / 8;
    const float r = static_cast<float>(k.col + 1) / 8;
    const float t = static_cast<float>(k.row) / 8;
    const float b = static_cast<float>(k.row + 1) / 8;
    // Same per-vertex corner order as stone_tile.
    const std::array<float, 12> tile{r, b, l, b, l, t, r, b, l, t, r, t};
    const std::vector<Face> faces = faces_of(mesh);
    ASSERT_EQ(faces.size(), 6u);
    for (const Face& face : faces) {
        EXPECT_EQ(face.texcoords, tile);
    }
}

INSTANTIATE_TEST_SUITE_P(BuildMeshes, KindTiles,
                         ::testing::Values(KindTile{BlockKind::Bedrock, 3, 3, false},
                                           KindTile{BlockKind::Dirt, 0, 3, false},
                                           KindTile{BlockKind::Stone, 0, 0, false},
                                           KindTile{BlockKind::Water, 1, 1, true},
                                           KindTile{BlockKind::Spare, 1, 0, false}),
                         [](const auto& info) { return "Kind" + std::to_string(static_cast<int>(info.param.kind)); });

// A face that culling must drop: the cell it belongs to and the direction it looks.
struct Hidden {
    BlockPos cell;
    BlockPos dir;
};

struct CullCase {
    const char* name;
    std::vector<Placed> blocks;
    std::vector<Hidden> hidden;  // every other face of every non-air block shows
};

class Culling : public ::testing::TestWithParam<CullCase> {};

// The expected faces are every direction of every non-air block, minus the listed hidden ones,
// routed to the water or solid mesh by kind. The meshes' faces are recovered through key_of, so an
// extra, missing or duplicated face changes the sorted lists.
TEST_P(Culling, HidesExactlyTheCoveredFaces)
{
    const CullCase& c = GetParam();
    std::vector<FaceKey> want_solid;
    std::vector<FaceKey> want_water;
    for (const auto& [pos, block] : c.blocks) {
        if (block.kind == BlockKind::Air) {
            continue;
        }
        for (BlockPos dir : directions) {
            const bool hidden = std::any_of(c.hidden.begin(), c.hidden.end(),
                                            [&](const Hidden& h) { return h.cell == pos && h.dir == dir; });
            if (!hidden) {
                (block.kind == BlockKind::Water ? want_water : want_solid).push_back(face_key(pos, dir));
            }
        }
    }
    std::sort(want_solid.begin(), want_solid.end());
    std::sort(want_water.begin(), want_water.end());

    const auto [solid, water_mesh] = build_meshes(world_of(c.blocks));
    EXPECT_EQ(keys_of(solid), want_solid);
    EXPECT_EQ(keys_of(water_mesh), want_water);
}

// These low blocks check that Level affects only height and never culling.
const Block low_water{Level{0.25f}, BlockKind::Water};
const Block low_stone{Level{0.2f}, BlockKind::Stone};

// Taken together, the cases say a solid face is hidden by any solid neighbour but not by water. A
// water face is hidden by any non-air neighbour, solid or water, at any level.
INSTANTIATE_TEST_SUITE_P(
    BuildMeshes, Culling,
    ::testing::Values(
        CullCase{"WaterBesideWater", {{{0, 12, 0}, water}, {{1, 12, 0}, water}}, {{{0, 12, 0}, pos_x}, {{1, 12, 0}, neg_x}}},
        CullCase{"StoneFacesIntoWater", {{{0, 0, 0}, stone}, {{1, 0, 0}, water}}, {{{1, 0, 0}, neg_x}}},
        CullCase{"WaterStoneWater",
                 {{{-1, 0, 0}, water}, {{0, 0, 0}, stone}, {{1, 0, 0}, water}},
                 {{{-1, 0, 0}, pos_x}, {{1, 0, 0}, neg_x}}},
        CullCase{"WaterLevelsPlayNoPart", {{{0, 0, 0}, water}, {{0, 0, 1}, low_water}}, {{{0, 0, 0}, pos_z}, {{0, 0, 1}, neg_z}}},
        CullCase{"LowStoneStillHides", {{{0, 0, 0}, stone}, {{0, 1, 0}, low_stone}}, {{{0, 0, 0}, up}, {{0, 1, 0}, down}}},
        CullCase{"EqualKindsStacked", {{{3, -2, 3}, dirt}, {{3, -1, 3}, dirt}}, {{{3, -2, 3}, up}, {{3, -1, 3}, down}}},
        CullCase{"EverySolidKindHidesAndWaterDoesNot",
                 {{{0, 0, 0}, stone},
                  {{1, 0, 0}, {Plain{}, BlockKind::Bedrock}},
                  {{-1, 0, 0}, dirt},
                  {{0, 0, 1}, {Plain{}, BlockKind::Grass}},
                  {{0, 0, -1}, {Plain{}, BlockKind::Spare}},
                  {{0, 1, 0}, stone},
                  {{0, -1, 0}, water}},
                 {{{0, 0, 0}, pos_x}, {{0, 0, 0}, neg_x}, {{0, 0, 0}, pos_z}, {{0, 0, 0}, neg_z}, {{0, 0, 0}, up},
                  {{1, 0, 0}, neg_x}, {{-1, 0, 0}, pos_x}, {{0, 0, 1}, neg_z}, {{0, 0, -1}, pos_z}, {{0, 1, 0}, down},
                  {{0, -1, 0}, up}}},
        CullCase{"AirEntriesHideNothing",
                 {{{0, 0, 0}, stone}, {{1, 0, 0}, air}, {{-1, 0, 0}, air}, {{0, 1, 0}, air}, {{0, -1, 0}, air},
                  {{0, 0, 1}, air}, {{0, 0, -1}, air}},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Face counts of a new world by layer and direction: the bedrock's
// undersides, the outer walls of every layer, the grass and the dirt under
// the water facing up, and the grass sides that look into the water.
TEST(BuildMeshes, GeneratedWorldShowsItsSurfaceAndOuterWalls)
{
    // The totals follow from the per-layer counts below. That gives 256 + 60 + 196 + 4 × (12 × 16
    // + 14) = 1336 solid faces and 60 + 4 × 16 = 124 water faces, at 18 position values each.
    const auto [solid, water_mesh] = build_meshes(generate_world());
    EXPECT_EQ(solid.positions.size(), 1336u * 18);
    EXPECT_EQ(water_mesh.positions.size(), 124u * 18);

    using Count = std::map<std::tuple<int, int, int, int>, int>;  // layer, direction
    const auto count = [](const MeshData& mesh) {
        Count counts;
        for (const FaceKey& key : keys_of(mesh)) {
            // key[1] is the cell's y, and key[3] to key[5] are the direction.
            ++counts[{key[1], key[3], key[4], key[5]}];
        }
        return counts;
    };
    Count want_solid;
    want_solid[{0, 0, -1, 0}] = 256;
    // The 60 up faces in layer 11 match the 60 water tops in layer 12. Solid below water still
    // shows, since water hides no solid face.
    want_solid[{11, 0, 1, 0}] = 60;
    want_solid[{12, 0, 1, 0}] = 196;
    for (BlockPos dir : {pos_z, neg_z, pos_x, neg_x}) {
        for (int y = 0; y <= 11; ++y) {
            want_solid[{y, dir.x, dir.y, dir.z}] = 16;
        }
        want_solid[{12, dir.x, dir.y, dir.z}] = 14;
    }
    Count want_water;
    want_water[{12, 0, 1, 0}] = 60;
    for (BlockPos dir : {pos_z, neg_z, pos_x, neg_x}) {
        want_water[{12, dir.x, dir.y, dir.z}] = 16;
    }
    EXPECT_EQ(count(solid), want_solid);
    EXPECT_EQ(count(water_mesh), want_water);
}

// The faces of got that want lacks and the other way round, by cell and
// direction; both empty when the meshes hold the same faces in any order.
void expect_same_faces(const MeshData& got, const std::vector<Face>& want)
{
    // set_difference needs both ranges sorted, and want is expected to come from sorted_faces.
    const std::vector<Face> faces = sorted_faces(got);
    std::vector<Face> extra;
    // On sorted ranges set_difference keeps multiplicity. A face emitted twice in got but once in
    // want therefore lands in extra.
    std::set_difference(faces.begin(), faces.end(), want.begin(), want.end(), std::back_inserter(extra));
    std::vector<Face> missing;
    std::set_difference(want.begin(), want.end(), faces.begin(), faces.end(), std::back_inserter(missing));
    // Differences are reported as cell and direction, which is far easier to read than 18 floats.
    const auto keys = [](const std::vector<Face>& list) {
        std::vector<FaceKey> out;
        for (const Face& face : list) {
            out.push_back(key_of(face));
        }
        return out;
    };
    EXPECT_EQ(keys(extra), std::vector<FaceKey>{}) << "faces that should not be there";
    EXPECT_EQ(keys(missing), std::vector<FaceKey>{}) << "faces that are missing";
    EXPECT_EQ(faces.size(), want.size());
}

// Every kind, level and data in every layer of a small cube, so that a face
// taken from the wrong neighbour shows almost anywhere.
World jumbled_world()
{
    // Air appears twice, so about two cells in eleven are air and inner faces show throughout the
    // cube.
    const Block kinds[] = {air,
                           air,
                           stone,
                           dirt,
                           {Plain{}, BlockKind::Grass},
                           {Plain{}, BlockKind::Bedrock},
                           {Plain{}, BlockKind::Spare},
                           water,
                           {Level{0.5f}, BlockKind::Water},
                           {Level{0.3f}, BlockKind::Stone},
                           {Text{"sign"}, BlockKind::Dirt}};
    // Fixed seed. The standard specifies mt19937's output, so the world is the same on every run.
    std::mt19937 random{7u};
    World world;
    // 10 × 10 × 10 cells, from (-5, -3, -5) to (4, 6, 4).
    for (int x = -5; x < 5; ++x) {
        for (int y = -3; y < 7; ++y) {
            for (int z = -5; z < 5; ++z) {
                world.insert({x, y, z}, kinds[random() % std::size(kinds)]);
            }
        }
    }
    return world;
}

// The world walks its entries in the order they were first stored, so the
// same cells stored in other orders must give the same faces, each with its
// vertices as they were; only the order of whole faces may change.
TEST(BuildMeshes, FaceSetDoesNotDependOnTheMapsOrder)
{
    // Two entries count as equal when they sit at the same cell, whatever their blocks.
    const auto same_cell = [](const World::Entry& a, const World::Entry& b) { return a.first == b.first; };
    for (const auto& [world_name, original] :
         {std::pair{"generated", generate_world()}, std::pair{"jumbled", jumbled_world()}}) {
        const auto [solid, water_mesh] = build_meshes(original);
        const std::vector<Face> want_solid = sorted_faces(solid);
        const std::vector<Face> want_water = sorted_faces(water_mesh);

        // Copies of the entries in stored order. One is reversed, and one is shuffled with a fixed
        // seed.
        std::vector<Placed> reversed(original.begin(), original.end());
        std::reverse(reversed.begin(), reversed.end());
        std::vector<Placed> shuffled(original.begin(), original.end());
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937{20240611u});

        for (const auto& [order_name, blocks] : {std::pair{"reversed", &reversed}, std::pair{"shuffled", &shuffled}}) {
            SCOPED_TRACE(std::string(world_name) + ", " + order_name);
            const World world = world_of(*blocks);
            // Sizes must match before std::equal walks original alongside world.
            ASSERT_EQ(world.size(), original.size());
            // Fails if a reordering left the walk unchanged, since the comparison below would then
            // prove nothing.
            ASSERT_FALSE(std::equal(world.begin(), world.end(), original.begin(), same_cell));
            const auto [solid_b, water_b] = build_meshes(world);
            expect_same_faces(solid_b, want_solid);
            expect_same_faces(water_b, want_water);
        }
    }
}

// The grid wraps at the ends of the 32-bit range as placement does: the cell
// past INT32_MAX is INT32_MIN. A block at an end has every neighbour it would
// have anywhere else, and its vertices stay finite, though a float can no
// longer tell the block's two sides apart along that axis.
TEST(BuildMeshes, BlocksAtTheEndsOfTheCoordinateRange)
{
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const BlockPos home{3, -2, 5};
    // Replaces one coordinate of home with value and keeps the other two.
    const auto at = [&home](int axis, std::int32_t value) {
        BlockPos pos = home;
        (axis == 0 ? pos.x : axis == 1 ? pos.y : pos.z) = value;
        return pos;
    };
    // Faces of a lone stone at pos, taken from the solid mesh only.
    const auto lone_faces = [](BlockPos pos) { return faces_of(build_meshes(world_of({{pos, stone}})).first); };
    const std::vector<Face> home_faces = lone_faces(home);
    ASSERT_EQ(home_faces.size(), 6u);

    // The per-face greys from the lone-stone test, in face order. The first vertex's red channel
    // stands for the whole face.
    constexpr std::uint8_t greys[6] = {255, 153, 204, 204, 229, 229};
    for (int axis = 0; axis < 3; ++axis) {
        for (const std::int32_t end : {lo, hi}) {
            SCOPED_TRACE("axis " + std::to_string(axis) + " at " + std::to_string(end));
            const std::vector<Face> faces = lone_faces(at(axis, end));
            ASSERT_EQ(faces.size(), 6u);
            for (std::size_t f = 0; f < 6; ++f) {
                EXPECT_EQ(faces[f].colors[0], greys[f]) << "face " << f;
                EXPECT_EQ(faces[f].texcoords, home_faces[f].texcoords) << "face " << f;
                for (std::size_t i = 0; i < 18; ++i) {
                    const float got = faces[f].positions[i];
                    EXPECT_TRUE(std::isfinite(got)) << "face " << f << " value " << i;
                    const bool along_axis = static_cast<int>(i % 3) == axis;
                    // Along the axis every coordinate must equal float(end). Floats near 2^31 lie
                    // at least 128 apart, so offsets of half or one unit cannot show. The other
                    // two axes must match the home block's.
                    const float want = along_axis ? static_cast<float>(end) : home_faces[f].positions[i];
                    EXPECT_EQ(got, want) << "face " << f << " value " << i;
                }
            }
        }
    }

    // A pair across the wrap hides the two faces that look at each other:
    // the top end's face toward +axis and the bottom end's toward -axis.
    constexpr std::size_t toward_plus[3] = {4, 0, 2};   // +x, top, +z
    constexpr std::size_t toward_minus[3] = {5, 1, 3};  // -x, bottom, -z
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE("pair on axis " + std::to_string(axis));
        std::vector<Face> want;
        // Across the wrap, hi's neighbour in the + direction is lo. So hi's + face and lo's - face
        // hide each other, and every other face must match a lone block's exactly.
        for (const auto& [end, hidden] : {std::pair{hi, toward_plus[axis]}, std::pair{lo, toward_minus[axis]}}) {
            const std::vector<Face> faces = lone_faces(at(axis, end));
            ASSERT_EQ(faces.size(), 6u);
            for (std::size_t f = 0; f < 6; ++f) {
                if (f != hidden) {
                    want.push_back(faces[f]);
                }
            }
        }
        std::sort(want.begin(), want.end());
        // The same two stones in one world, with faces sorted so that emission order does not
        // matter.
        const auto [solid, water_mesh] = build_meshes(world_of({{at(axis, hi), stone}, {at(axis, lo), stone}}));
        EXPECT_EQ(sorted_faces(solid), want);
        EXPECT_TRUE(water_mesh.positions.empty());
    }
}

TEST(BuildMeshes, RemovedBlockOpensItsNeighboursFaces)
{
    World world = generate_world();
    const auto keys_before = keys_of(build_meshes(world).first);
    // Replacing a cell with air is how a block is removed.
    world.insert({0, 12, 0}, air);
    const auto keys_after = keys_of(build_meshes(world).first);

    std::vector<FaceKey> gone;
    std::set_difference(keys_before.begin(), keys_before.end(), keys_after.begin(), keys_after.end(),
                        std::back_inserter(gone));
    std::vector<FaceKey> added;
    std::set_difference(keys_after.begin(), keys_after.end(), keys_before.begin(), keys_before.end(),
                        std::back_inserter(added));
    // Only the removed block's own top disappears. Its other faces were already hidden by
    // neighbours, and air contributes none.
    EXPECT_EQ(gone, std::vector<FaceKey>{face_key({0, 12, 0}, up)});
    // Each neighbour's face toward the emptied cell opens: the top of the block below, and the
    // faces of the four side neighbours that point back at (0, 12, 0).
    std::vector<FaceKey> want_added{face_key({0, 11, 0}, up),  face_key({1, 12, 0}, neg_x),
                                    face_key({-1, 12, 0}, pos_x), face_key({0, 12, 1}, neg_z),
                                    face_key({0, 12, -1}, pos_z)};
    std::sort(want_added.begin(), want_added.end());
    EXPECT_EQ(added, want_added);
}

}  // namespace
