#pragma once

#include <optional>

#include <raylib.h>

#include "world/mesh.hpp"
#include "world/world.hpp"

// Hands the lists over to a raylib mesh (C-heap arrays, null when empty) and
// uploads it as static buffers.
Mesh make_mesh(MeshData data);

// Rebuilds both models from the whole world, the solid one first, binding the
// atlas (which stays owned by the caller's assets). A model a slot already
// holds is unloaded as the new one takes its place.
void build_world_models(const World& world, Texture2D atlas,
                        std::optional<Model>& solid_model, std::optional<Model>& water_model);
