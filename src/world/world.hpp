#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <tsl/robin_map.h>

// One cell of the grid. The cell spans x-0.5..x+0.5, y..y+1 and z-0.5..z+0.5.
struct BlockPos {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    friend bool operator==(const BlockPos&, const BlockPos&) = default;
};

// The cell `by` away from pos. The grid wraps at the ends of the 32-bit range
// the way two's complement does, so one step past INT32_MAX is INT32_MIN
// rather than an overflow.
constexpr BlockPos wrapping_offset(BlockPos pos, BlockPos by)
{
    const auto add = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    return {add(pos.x, by.x), add(pos.y, by.y), add(pos.z, by.z)};
}

enum class BlockKind : std::uint8_t {
    Air = 0,
    Bedrock = 1,
    Dirt = 2,
    Grass = 3,
    Stone = 4,
    Water = 10,
    Spare = 15,
};

struct Plain {
    friend bool operator==(const Plain&, const Plain&) = default;
};
struct Level {
    float level = 0.0f;
    friend bool operator==(const Level&, const Level&) = default;
};
struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
};
using BlockData = std::variant<Plain, Level, Text>;

struct Block {
    BlockData data;
    BlockKind kind = BlockKind::Air;

    friend bool operator==(const Block&, const Block&) = default;
};

struct BlockPosHash {
    std::size_t operator()(const BlockPos& pos) const noexcept;
};

// The block map. An Air entry and a missing entry both mean empty space;
// entries are never deleted, only overwritten.
class World {
public:
    using Entry = std::pair<BlockPos, Block>;
    using const_iterator = std::vector<Entry>::const_iterator;

    World();

    void reserve(std::size_t entries);
    // The block stored at pos, or null; valid until the next insert.
    const Block* get(BlockPos pos) const;
    // Stores block at pos and hands back the block it replaced, if any.
    std::optional<Block> insert(BlockPos pos, Block block);
    std::size_t size() const { return entries_.size(); }

    // Each entry once, as (BlockPos, Block) pairs, in an unspecified order.
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    // Since nothing is ever removed, the entries sit side by side in the
    // order they came, which makes a walk over all of them cheap; the hash
    // map only finds a cell's place among them. Declared last, the blocks
    // and their texts go first when a world is released.
    tsl::robin_map<BlockPos, std::uint32_t, BlockPosHash> index_;
    std::vector<Entry> entries_;
};

World generate_world();
