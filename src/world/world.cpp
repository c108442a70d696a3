#include "world/world.hpp"

#include <utility>

std::size_t BlockPosHash::operator()(const BlockPos& pos) const noexcept
{
    // The map takes a bucket from the hash's low bits; the last multiply and
    // the fold carry every coordinate's bits down into them.
    std::uint64_t h = static_cast<std::uint32_t>(pos.x);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(pos.y);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(pos.z);
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

World::World()
{
    // A sparse table finds most cells in their first bucket: at half full,
    // a mesh build's neighbour look-ups took twice as long.
    index_.max_load_factor(0.4f);
}

void World::reserve(std::size_t entries)
{
    entries_.reserve(entries);
    index_.reserve(entries);
}

const Block* World::get(BlockPos pos) const
{
    auto it = index_.find(pos);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

std::optional<Block> World::insert(BlockPos pos, Block block)
{
    auto [it, added] = index_.try_emplace(pos, static_cast<std::uint32_t>(entries_.size()));
    if (added) {
        entries_.emplace_back(pos, std::move(block));
        return std::nullopt;
    }
    Block& stored = entries_[it->second].second;
    std::optional<Block> replaced{std::move(stored)};
    stored = std::move(block);
    return replaced;
}

World generate_world()
{
    constexpr int lo = -8;
    constexpr int hi = 7;
    constexpr int top_layer = 126;

    World world;
    world.reserve(14336);
    for (int x = lo; x <= hi; ++x) {
        for (int z = lo; z <= hi; ++z) {
            const bool border = x == lo || x == hi || z == lo || z == hi;
            world.insert({x, 0, z}, {Plain{}, BlockKind::Bedrock});
            for (int y = 1; y <= top_layer; ++y) {
                Block block;
                if (y <= 8) {
                    block = {Plain{}, BlockKind::Stone};
                } else if (y <= 11) {
                    block = {Plain{}, BlockKind::Dirt};
                } else if (y == 12) {
                    block = border ? Block{Level{1.0f}, BlockKind::Water} : Block{Plain{}, BlockKind::Grass};
                } else {
                    block = {Plain{}, BlockKind::Air};
                }
                world.insert({x, y, z}, std::move(block));
            }
        }
    }
    return world;
}
