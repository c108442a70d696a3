#include "world/world.hpp"

#include <utility>

std::size_t BlockPosHash::operator()(const BlockPos& pos) const noexcept
{
    // The map picks buckets by the hash's low bits, so each coordinate is
    // spread over the whole word before they are mixed.
    std::uint64_t h = static_cast<std::uint32_t>(pos.x);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(pos.y);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(pos.z);
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

void World::reserve(std::size_t entries)
{
    map_.reserve(entries);
}

const Block* World::get(BlockPos pos) const
{
    auto it = map_.find(pos);
    return it == map_.end() ? nullptr : &it->second;
}

std::optional<Block> World::insert(BlockPos pos, Block block)
{
    // try_emplace leaves `block` untouched when the position is taken.
    auto [it, added] = map_.try_emplace(pos, std::move(block));
    if (added) {
        return std::nullopt;
    }
    std::optional<Block> replaced{std::move(it.value())};
    it.value() = std::move(block);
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
