#pragma once

// The geometry of one block: which neighbour hides each face, the face's
// shade and corners, and the atlas tile by kind. build_meshes walks the world
// and hands every non-air block to append_block_faces.

#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>

#include "world/mesh.hpp"
#include "world/world.hpp"

// Water is drawn a little below the top of its cell; the same factor is the
// side shade.
inline constexpr float level_height = 0.9f;

// A corner of a cell: 0 picks the low edge (x0, yb, z0), 1 the high one (x1, yt, z1).
struct Corner {
    std::uint8_t x;
    std::uint8_t y;
    std::uint8_t z;
};

struct FaceRow {
    BlockFace face;
    BlockPos neighbour;  // offset of the cell that may hide this face
    float shade;
    std::array<Corner, 4> corners;  // p0..p3, counter-clockwise seen from outside
};

// In emission order.
inline constexpr std::array<FaceRow, 6> face_table{{
    // face              neighbour     shade  p0         p1         p2         p3
    {BlockFace::Top,    {0, 1, 0},    1.0f, {{{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}}},
    {BlockFace::Bottom, {0, -1, 0},   0.6f, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}},
    {BlockFace::PosZ,   {0, 0, 1},    0.8f, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}},
    {BlockFace::NegZ,   {0, 0, -1},   0.8f, {{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}}},
    {BlockFace::PosX,   {1, 0, 0},    0.9f, {{{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}}},
    {BlockFace::NegX,   {-1, 0, 0},   0.9f, {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}},
}};

struct VertexRow {
    std::uint8_t corner;  // index into FaceRow::corners
    bool u_right;         // else u_left
    bool v_bottom;        // else v_top
};

// Two triangles (p0, p1, p2) and (p0, p2, p3); the tile's right edge lies at p0.
inline constexpr std::array<VertexRow, 6> vertex_table{{
    {0, true, true},
    {1, false, true},
    {2, false, false},
    {0, true, true},
    {2, false, false},
    {3, true, false},
}};

// A tile of the 8 by 8 atlas; row 0 is the image's top edge.
struct Tile {
    std::uint8_t col;
    std::uint8_t row;
};

struct TileRow {
    BlockKind kind;
    Tile top;
    Tile side;
    Tile bottom;
};

inline constexpr std::array<TileRow, 6> tile_table{{
    // kind              top     sides   bottom
    {BlockKind::Bedrock, {3, 3}, {3, 3}, {3, 3}},
    {BlockKind::Dirt,    {0, 3}, {0, 3}, {0, 3}},
    {BlockKind::Grass,   {0, 1}, {0, 2}, {0, 3}},
    {BlockKind::Stone,   {0, 0}, {0, 0}, {0, 0}},
    {BlockKind::Water,   {1, 1}, {1, 1}, {1, 1}},
    {BlockKind::Spare,   {1, 0}, {1, 0}, {1, 0}},
}};

inline constexpr int atlas_tiles = 8;

constexpr std::uint8_t shade_byte(float shade)
{
    return static_cast<std::uint8_t>(std::clamp(shade * 255.0f, 0.0f, 255.0f));
}

inline constexpr std::array<std::uint8_t, 6> face_greys = [] {
    std::array<std::uint8_t, 6> greys{};
    for (std::size_t i = 0; i < face_table.size(); ++i) {
        greys[i] = shade_byte(face_table[i].shade);
    }
    return greys;
}();

constexpr const TileRow* tiles_of(BlockKind kind)
{
    for (const TileRow& row : tile_table) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

constexpr Tile tile_for(const TileRow& tiles, BlockFace face)
{
    switch (face) {
    case BlockFace::Top: return tiles.top;
    case BlockFace::Bottom: return tiles.bottom;
    default: return tiles.side;
    }
}

inline float block_height(const Block& block)
{
    if (const Level* level = std::get_if<Level>(&block.data)) {
        return level->level * level_height;
    }
    return 1.0f;
}

// A face shows unless a solid neighbour covers it; water hides water but not
// the solid faces that look into it. A missing neighbour counts as Air.
constexpr bool face_visible(BlockKind self, BlockKind neighbour)
{
    if (neighbour == BlockKind::Air) {
        return true;
    }
    return neighbour == BlockKind::Water && self != BlockKind::Water;
}

// Appends the visible faces of one non-air block to the mesh its kind belongs
// in. neighbour_kind(BlockPos) answers the kind stored at a cell, Air when the
// cell has no entry.
template <class NeighbourKind>
void append_block_faces(MeshData& solid, MeshData& water, BlockPos pos, BlockKind kind, float height,
                        NeighbourKind&& neighbour_kind)
{
    const TileRow* tiles = tiles_of(kind);
    if (tiles == nullptr) {
        return;
    }
    MeshData& target = kind == BlockKind::Water ? water : solid;

    const float xs[2] = {static_cast<float>(pos.x) - 0.5f, static_cast<float>(pos.x) + 0.5f};
    const float ys[2] = {static_cast<float>(pos.y), static_cast<float>(pos.y) + height};
    const float zs[2] = {static_cast<float>(pos.z) - 0.5f, static_cast<float>(pos.z) + 0.5f};

    for (std::size_t f = 0; f < face_table.size(); ++f) {
        const FaceRow& face = face_table[f];
        const BlockPos cell = wrapping_offset(pos, face.neighbour);
        if (!face_visible(kind, neighbour_kind(cell))) {
            continue;
        }

        const Tile tile = tile_for(*tiles, face.face);
        const float us[2] = {static_cast<float>(tile.col) / atlas_tiles,
                             static_cast<float>(tile.col + 1) / atlas_tiles};
        const float vs[2] = {static_cast<float>(tile.row) / atlas_tiles,
                             static_cast<float>(tile.row + 1) / atlas_tiles};
        const std::uint8_t grey = face_greys[f];

        float positions[18];
        float texcoords[12];
        std::uint8_t colors[24];
        for (std::size_t v = 0; v < vertex_table.size(); ++v) {
            const VertexRow& vertex = vertex_table[v];
            const Corner& corner = face.corners[vertex.corner];
            positions[3 * v + 0] = xs[corner.x];
            positions[3 * v + 1] = ys[corner.y];
            positions[3 * v + 2] = zs[corner.z];
            texcoords[2 * v + 0] = us[vertex.u_right ? 1 : 0];
            texcoords[2 * v + 1] = vs[vertex.v_bottom ? 1 : 0];
            colors[4 * v + 0] = grey;
            colors[4 * v + 1] = grey;
            colors[4 * v + 2] = grey;
            colors[4 * v + 3] = 255;
        }
        target.positions.insert(target.positions.end(), std::begin(positions), std::end(positions));
        target.texcoords.insert(target.texcoords.end(), std::begin(texcoords), std::end(texcoords));
        target.colors.insert(target.colors.end(), std::begin(colors), std::end(colors));
    }
}
