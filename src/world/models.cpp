#include "world/models.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// raylib frees every mesh array with free(), so the arrays come from the C
// heap; an empty list becomes a null array.
template <class T>
T* to_c_array(const std::vector<T>& list)
{
    if (list.empty()) {
        return nullptr;
    }
    void* array = std::malloc(list.size() * sizeof(T));
    if (array == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(array, list.data(), list.size() * sizeof(T));
    return static_cast<T*>(array);
}

void store_model(std::optional<Model>& slot, Model model)
{
    if (slot) {
        UnloadModel(*slot);
    }
    slot = model;
}

Model make_world_model(MeshData data, Texture2D atlas)
{
    Model model = LoadModelFromMesh(make_mesh(std::move(data)));
    model.materials[0].maps[MATERIAL_MAP_ALBEDO].texture = atlas;
    return model;
}

}  // namespace

Mesh make_mesh(MeshData data)
{
    Mesh mesh{};
    mesh.vertexCount = static_cast<int>(data.positions.size() / 3);
    mesh.triangleCount = static_cast<int>(data.positions.size() / 9);
    mesh.vertices = to_c_array(data.positions);
    mesh.texcoords = to_c_array(data.texcoords);
    mesh.colors = to_c_array(data.colors);
    // From here on the vertex data lives only in the mesh's arrays.
    data = MeshData{};
    UploadMesh(&mesh, false);
    return mesh;
}

void build_world_models(const World& world, Texture2D atlas,
                        std::optional<Model>& solid_model, std::optional<Model>& water_model)
{
    auto [solid, water] = build_meshes(world);
    store_model(solid_model, make_world_model(std::move(solid), atlas));
    store_model(water_model, make_world_model(std::move(water), atlas));
}
