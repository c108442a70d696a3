#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "world/world.hpp"

// The vertex lists of one mesh: every three vertices make a triangle, every
// six a face; no indices, no normals.
struct MeshData {
    std::vector<float> positions;         // x, y, z per vertex
    std::vector<float> texcoords;         // u, v per vertex
    std::vector<std::uint8_t> colors;     // r, g, b, a per vertex
};

enum class BlockFace : std::uint8_t { PosZ = 0, NegZ = 1, PosX = 2, NegX = 3, Top = 4, Bottom = 5 };

// The visible faces of the world: solid blocks first, water second.
std::pair<MeshData, MeshData> build_meshes(const World& world);
