/*
 * Walks every stored block, skips Air, and lets append_block_faces emit each block's visible faces
 * into the solid or water mesh, reading any cell without an entry as Air.
 */
#include "world/mesh.hpp"

#include "world/faces.hpp"

std::pair<MeshData, MeshData> build_meshes(const World& world)
{
    MeshData solid;
    MeshData water;
    const auto neighbour_kind = [&world](BlockPos cell) {
        // The world is const here, so no insert can invalidate this pointer mid-build.
        const Block* neighbour = world.get(cell);
        return neighbour != nullptr ? neighbour->kind : BlockKind::Air;
    };
    for (const auto& [pos, block] : world) {
        if (block.kind == BlockKind::Air) {
            continue;
        }
        append_block_faces(solid, water, pos, block.kind, block_height(block), neighbour_kind);
    }
    return {std::move(solid), std::move(water)};
}
