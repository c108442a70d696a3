// The play screen's per-frame work: picking over the block map against the
// same ray through a dense array of the same cells, and one update and draw
// of a play screen in a hidden window.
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

// The generated patch as a plain 16 x 127 x 16 array: the floor of what
// picking could cost with no map to walk.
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
        std::optional<BlockPos> picked;
        float nearest = 0.0f;
        for (int x = -8; x < 8; ++x) {
            for (int y = 0; y < height; ++y) {
                for (int z = -8; z < 8; ++z) {
                    if (kinds_[index(x, y, z)] == BlockKind::Air) {
                        continue;
                    }
                    const auto fx = static_cast<float>(x);
                    const auto fy = static_cast<float>(y);
                    const auto fz = static_cast<float>(z);
                    const RayCollision hit =
                        GetRayCollisionBox(ray, {{fx - 0.5f, fy, fz - 0.5f}, {fx + 0.5f, fy + 1.0f, fz + 0.5f}});
                    if (hit.hit && (!picked || hit.distance < nearest)) {
                        picked = BlockPos{x, y, z};
                        nearest = hit.distance;
                    }
                }
            }
        }
        return picked;
    }

private:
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
