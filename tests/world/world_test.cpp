/*
 * Checks the world module in two ways: against the generated patch, and through direct inserts and
 * lookups. The GeneratedWorld fixture builds generate_world once per suite into a shared World
 * that its tests only read through a const accessor. The WorldInsert and World tests build their
 * own generated copies or empty worlds and change them. The fixture tests pin the patch's exact
 * extent, its count of each kind and its layer positions, check that nothing lies just outside it,
 * and check that a second generation matches entry by entry. The rest cover insert's returned
 * previous block, key distinctness at the int32 extremes, wrapping_offset's wrap-around and an
 * empty World.
 */
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "world/world.hpp"

// Readable failure messages for blocks.
void PrintTo(const Block& block, std::ostream* out)
{
    *out << "{kind " << static_cast<int>(block.kind) << ", ";
    // gtest calls this overload when it prints a Block for a failed expectation; the variant is
    // probed for Level, then Text, and any other alternative prints as Plain.
    if (const Level* level = std::get_if<Level>(&block.data)) {
        *out << "Level " << level->level;
    } else if (const Text* text = std::get_if<Text>(&block.data)) {
        *out << "Text \"" << text->text << '"';
    } else {
        *out << "Plain";
    }
    *out << '}';
}

namespace {

// Reference blocks for the insert tests; Plain carries no payload, so equality depends on kind
// alone.
const Block plain_stone{Plain{}, BlockKind::Stone};
const Block plain_air{Plain{}, BlockKind::Air};

// Formats a position as "(x, y, z)" for SCOPED_TRACE and streamed failure messages; the offset
// test also compares positions through it.
std::string describe(BlockPos pos)
{
    return "(" + std::to_string(pos.x) + ", " + std::to_string(pos.y) + ", " + std::to_string(pos.z) + ")";
}

class GeneratedWorld : public ::testing::Test {
protected:
    // Generates the world once for the whole suite; every test in it sees this one instance
    // through the const world() accessor, so none can change it.
    static void SetUpTestSuite() { world_ = new World(generate_world()); }
    static void TearDownTestSuite()
    {
        delete world_;
        world_ = nullptr;
    }
    static const World& world() { return *world_; }

private:
    static World* world_;
};

World* GeneratedWorld::world_ = nullptr;

TEST_F(GeneratedWorld, HoldsEveryLayerOfEveryColumn)
{
    std::map<BlockKind, int> kinds;
    int walked = 0;
    // Walks every entry; the walk count is checked against size() below, so each stored entry must
    // be visited exactly once.
    for (const auto& [pos, block] : world()) {
        ++walked;
        ++kinds[block.kind];
        SCOPED_TRACE(describe(pos));
        // The patch spans x and z from -8 to 7 and y from 0 to 126: 16 × 16 columns of 127 layers.
        EXPECT_TRUE(pos.x >= -8 && pos.x <= 7 && pos.z >= -8 && pos.z <= 7 && pos.y >= 0 && pos.y <= 126);
        if (block.kind == BlockKind::Water) {
            // Only water carries a Level payload; every other kind must be Plain.
            EXPECT_EQ(block.data, BlockData{Level{1.0f}});
        } else {
            EXPECT_EQ(block.data, BlockData{Plain{}});
        }
    }
    // 16 × 16 × 127 = 32512 entries.
    EXPECT_EQ(world().size(), 32512u);
    EXPECT_EQ(walked, 32512);
    // Bedrock is one layer (256), stone is eight (2048, y 1..8) and dirt is three (768, y 9..11).
    // Layer 12 splits into 60 water cells on the border (16 × 4 − 4) and 196 grass cells inside
    // (14 × 14). The 114 layers from 13 to 126 are air: 114 × 256 = 29184.
    const std::map<BlockKind, int> expected{
        {BlockKind::Air, 29184}, {BlockKind::Bedrock, 256}, {BlockKind::Dirt, 768},
        {BlockKind::Grass, 196}, {BlockKind::Stone, 2048},  {BlockKind::Water, 60},
    };
    EXPECT_EQ(kinds, expected);
}

TEST_F(GeneratedWorld, PlacesEachKindInItsLayer)
{
    struct Case {
        BlockPos pos;
        Block block;
    };
    // Probes each layer boundary: water on border cells of y 12 against grass one step inward,
    // stone just above bedrock and at its top layer 8, dirt from 9 to 11, and air from 13 to the
    // top layer 126.
    const Case cases[] = {
        {{-8, 12, 0}, {Level{1.0f}, BlockKind::Water}},
        {{7, 12, 7}, {Level{1.0f}, BlockKind::Water}},
        {{3, 12, -8}, {Level{1.0f}, BlockKind::Water}},
        {{-7, 12, 0}, {Plain{}, BlockKind::Grass}},
        {{6, 12, 6}, {Plain{}, BlockKind::Grass}},
        {{0, 0, 0}, {Plain{}, BlockKind::Bedrock}},
        {{-8, 1, 7}, {Plain{}, BlockKind::Stone}},
        {{0, 8, 0}, {Plain{}, BlockKind::Stone}},
        {{0, 9, 0}, {Plain{}, BlockKind::Dirt}},
        {{-8, 11, -8}, {Plain{}, BlockKind::Dirt}},
        {{0, 13, 0}, {Plain{}, BlockKind::Air}},
        {{0, 126, 0}, {Plain{}, BlockKind::Air}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.pos));
        const Block* block = world().get(c.pos);
        // ASSERT ends this case before a missing entry would be dereferenced.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(*block, c.block);
    }
}

TEST_F(GeneratedWorld, HasNoEntryOutsideThePatch)
{
    // Each position lies one step past a single bound: the top, the bottom, +x, −z, −x and +z.
    for (BlockPos pos : {BlockPos{0, 127, 0}, BlockPos{0, -1, 0}, BlockPos{8, 0, 0}, BlockPos{0, 0, -9},
                         BlockPos{-9, 12, 0}, BlockPos{0, 12, 8}}) {
        SCOPED_TRACE(describe(pos));
        EXPECT_EQ(world().get(pos), nullptr);
    }
}

TEST_F(GeneratedWorld, IsTheSameEveryTime)
{
    const World other = generate_world();
    // With equal sizes, finding every entry of one world in the other means both hold the same set
    // of positions.
    ASSERT_EQ(other.size(), world().size());
    for (const auto& [pos, block] : world()) {
        const Block* twin = other.get(pos);
        ASSERT_NE(twin, nullptr) << describe(pos);
        EXPECT_EQ(*twin, block) << describe(pos);
    }
}

TEST(WorldInsert, ReplacesAnExistingEntryAndHandsTheOldBlockBack)
{
    World world = generate_world();
    const Block sign{Text{"a note for the player"}, BlockKind::Stone};

    // Overwriting a generated stone cell hands back the previous block and leaves the count
    // unchanged.
    EXPECT_EQ(world.insert({0, 5, 0}, sign), std::optional<Block>{plain_stone});
    EXPECT_EQ(world.size(), 32512u);
    ASSERT_NE(world.get({0, 5, 0}), nullptr);
    EXPECT_EQ(*world.get({0, 5, 0}), sign);

    // The text comes back with the block it belonged to.
    EXPECT_EQ(world.insert({0, 5, 0}, plain_air), std::optional<Block>{sign});
    EXPECT_EQ(world.size(), 32512u);
    EXPECT_EQ(*world.get({0, 5, 0}), plain_air);
}

TEST(WorldInsert, AddsAnEntryAtANewPosition)
{
    World world = generate_world();
    // y 127 is just above the patch, so the position is new: nothing comes back and the size grows
    // by one.
    EXPECT_EQ(world.insert({0, 127, 0}, plain_stone), std::nullopt);
    EXPECT_EQ(world.size(), 32513u);
    ASSERT_NE(world.get({0, 127, 0}), nullptr);
    EXPECT_EQ(*world.get({0, 127, 0}), plain_stone);
}

// The cells differ only by sign, by the order of their coordinates or at the int32 extremes. Each
// one carries its index as text, so a mix-up between two cells shows up as the wrong label.
TEST(WorldInsert, KeepsCellsApartAcrossTheWholeCoordinateRange)
{
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const BlockPos cells[] = {
        {0, 0, 0}, {lo, 0, 0}, {0, lo, 0}, {0, 0, lo}, {hi, hi, hi}, {lo, lo, lo},
        {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 2, 3}, {3, 2, 1}, {2, 3, 1},
    };
    World world;
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        EXPECT_EQ(world.insert(cells[i], {Text{std::to_string(i)}, BlockKind::Stone}), std::nullopt)
            << describe(cells[i]);
    }
    // Twelve inserts into an empty world must give twelve distinct entries.
    EXPECT_EQ(world.size(), std::size(cells));
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        const Block* block = world.get(cells[i]);
        ASSERT_NE(block, nullptr) << describe(cells[i]);
        EXPECT_EQ(block->data, BlockData{Text{std::to_string(i)}}) << describe(cells[i]);
    }
}

TEST(World, OffsetWrapsAcrossTheEndsOfTheRange)
{
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    struct Case {
        BlockPos pos;
        BlockPos by;
        BlockPos want;
    };
    // Each extreme case steps one past an end on a single axis. The last case moves both ways at
    // once: hi + 2 wraps to lo + 1 and lo − 2 wraps to hi − 1, while z stays 7.
    const Case cases[] = {
        {{3, -2, 5}, {-1, 1, 0}, {2, -1, 5}},
        {{hi, 0, 0}, {1, 0, 0}, {lo, 0, 0}},
        {{0, hi, 0}, {0, 1, 0}, {0, lo, 0}},
        {{0, 0, hi}, {0, 0, 1}, {0, 0, lo}},
        {{lo, 0, 0}, {-1, 0, 0}, {hi, 0, 0}},
        {{0, lo, 0}, {0, -1, 0}, {0, hi, 0}},
        {{0, 0, lo}, {0, 0, -1}, {0, 0, hi}},
        {{hi, lo, 7}, {2, -2, 0}, {lo + 1, hi - 1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.pos) + " by " + describe(c.by));
        // Compared as strings so that a failure prints readable coordinates.
        EXPECT_EQ(describe(wrapping_offset(c.pos, c.by)), describe(c.want));
    }
}

TEST(World, StartsEmpty)
{
    // A default-constructed World has no entries: iteration is empty and lookups return null.
    const World world;
    EXPECT_EQ(world.size(), 0u);
    EXPECT_EQ(world.begin(), world.end());
    EXPECT_EQ(world.get({0, 0, 0}), nullptr);
}

}  // namespace
