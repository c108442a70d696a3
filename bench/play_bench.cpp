// The play screen's per-frame work: picking over the block map against the
// same ray through a dense array of the same cells, once with raylib's box
// test and once with a plain slab test (pick_block's floor), and one update
// and draw of a play screen in a hidden window.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>
#include <raylib.h>

#include "screens/play.hpp"
#include "screens/screen.hpp"
#include "world/world.hpp"

namespace {

// The play screen's start view, through the middle of a 640 x 480 window.
Ray centre_ray()
{
    const Camera3D camera{{45.0f, 28.0f, 45.0f}, {0.0f, 13.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 15.0f,
                          CAMERA_PERSPECTIVE};
    return GetScreenToWorldRayEx({320.0f, 240.0f}, camera, 640, 480);
}

// The generated patch as a plain 16 x 127 x 16 array: what picking costs
// with no map to walk.
class DenseCells {
public:
    explicit DenseCells(const World& world)
    {
        for (const auto& [pos, block] : world) {
            kinds_[index(pos.x, pos.y, pos.z)] = block.kind;
        }
    }

    std::optional<BlockPos> pick(Ray ray) const
    {
        return nearest([&](float x, float y, float z) -> std::optional<float> {
            const RayCollision hit = GetRayCollisionBox(ray, {{x - 0.5f, y, z - 0.5f}, {x + 0.5f, y + 1.0f, z + 0.5f}});
            return hit.hit ? std::optional<float>(hit.distance) : std::nullopt;
        });
    }

    // The same nearest-hit rule with a plain slab test, the inverse
    // direction worked out once: the floor that pick_block is held to.
    std::optional<BlockPos> pick_by_slabs(Ray ray) const
    {
        const Vector3 origin = ray.position;
        const Vector3 inverse{1.0f / ray.direction.x, 1.0f / ray.direction.y, 1.0f / ray.direction.z};
        return nearest([&](float x, float y, float z) -> std::optional<float> {
            const float x0 = (x - 0.5f - origin.x) * inverse.x;
            const float x1 = (x + 0.5f - origin.x) * inverse.x;
            const float y0 = (y - origin.y) * inverse.y;
            const float y1 = (y + 1.0f - origin.y) * inverse.y;
            const float z0 = (z - 0.5f - origin.z) * inverse.z;
            const float z1 = (z + 0.5f - origin.z) * inverse.z;
            const float entry = std::max({std::min(x0, x1), std::min(y0, y1), std::min(z0, z1)});
            const float exit = std::min({std::max(x0, x1), std::max(y0, y1), std::max(z0, z1)});
            return exit >= 0.0f && entry <= exit ? std::optional<float>(entry) : std::nullopt;
        });
    }

private:
    // The non-air cell whose distance is strictly the smallest, of equal
    // ones the first walked; distance(x, y, z) is none for a miss.
    template <class Distance>
    std::optional<BlockPos> nearest(Distance distance) const
    {
        std::optional<BlockPos> picked;
        float best = 0.0f;
        for (int x = -8; x < 8; ++x) {
            for (int y = 0; y < height; ++y) {
                for (int z = -8; z < 8; ++z) {
                    if (kinds_[index(x, y, z)] == BlockKind::Air) {
                        continue;
                    }
                    const std::optional<float> d =
                        distance(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                    if (d && (!picked || *d < best)) {
                        picked = BlockPos{x, y, z};
                        best = *d;
                    }
                }
            }
        }
        return picked;
    }

    static constexpr int side = 16;
    static constexpr int height = 127;
    static std::size_t index(int x, int y, int z)
    {
        return static_cast<std::size_t>(((x + 8) * height + y) * side + (z + 8));
    }

    std::array<BlockKind, side * height * side> kinds_{};
};

void BM_PickOverTheWorld(benchmark::State& state)
{
    const World world = generate_world();
    const Ray ray = centre_ray();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pick_block(world, ray));
    }
}
BENCHMARK(BM_PickOverTheWorld);

void BM_PickOverADenseArray(benchmark::State& state)
{
    const DenseCells cells{generate_world()};
    const Ray ray = centre_ray();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cells.pick(ray));
    }
}
BENCHMARK(BM_PickOverADenseArray);

void BM_PickSlabFloor(benchmark::State& state)
{
    const World world = generate_world();
    const DenseCells cells{world};
    const Ray ray = centre_ray();
    const std::optional<Hover> hover = pick_block(world, ray);
    const std::optional<BlockPos> floor_pick = cells.pick_by_slabs(ray);
    if (!hover || !floor_pick || hover->cell != *floor_pick) {
        state.SkipWithError("the slab floor picks another cell than pick_block");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(cells.pick_by_slabs(ray));
    }
}
BENCHMARK(BM_PickSlabFloor);

// One update and draw of a play screen at rest, the mouse over the world.
// The frame's end (the software renderer's rasterising and the buffer swap)
// is left out of the timing.
void BM_PlayUpdateAndDraw(benchmark::State& state)
{
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(FLAG_WINDOW_HIDDEN);
    InitWindow(640, 480, "play bench");
    if (!IsWindowReady()) {
        state.SkipWithError("no window: run under a display");
        return;
    }
    // The screen draws with these textures; no sound plays without input.
    Assets assets;
    assets.player_texture = LoadTexture(PELMORA_RES_DIR "/bob.png");
    assets.cursor_texture = LoadTexture(PELMORA_RES_DIR "/cursor.png");
    assets.atlas_texture = LoadTexture(PELMORA_RES_DIR "/atlas.png");
    if (assets.player_texture.id == 0 || assets.cursor_texture.id == 0 || assets.atlas_texture.id == 0) {
        state.SkipWithError("textures missing from res/");
    } else {
        SetMousePosition(320, 240);
        Screen screen{create_play_state()};
        auto& play = std::get<PlayState>(screen);
        BeginDrawing();
        update_play(play, assets);  // builds the models
        EndDrawing();
        for (auto _ : state) {
            BeginDrawing();
            benchmark::DoNotOptimize(update_play(play, assets));
            draw_play(play, assets);
            state.PauseTiming();
            EndDrawing();
            state.ResumeTiming();
        }
        release_screen(screen);
    }
    UnloadTexture(assets.player_texture);
    UnloadTexture(assets.cursor_texture);
    UnloadTexture(assets.atlas_texture);
    CloseWindow();
}
BENCHMARK(BM_PlayUpdateAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
