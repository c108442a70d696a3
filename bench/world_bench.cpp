// The block world's costs: generating a world, building its meshes, one walk
// over its entries, the neighbour look-ups of a build and the whole model
// build with the upload. A mesher over a plain 16 x 127 x 16 array, making
// the same faces with the same per-face code, is the floor that the map-based
// build is measured against, as a slab test over such an array is the floor
// of picking (play_bench.cpp). Each time over its floor goes to standard
// error as soon as both are measured; standard output carries only the
// report that the --benchmark_format flag asks for.
//
// Run (the model build needs a display; without one it is skipped):
//     xvfb-run -a build/bench/pelmora_bench
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <raylib.h>

#include "world/faces.hpp"
#include "world/mesh.hpp"
#include "world/models.hpp"
#include "world/world.hpp"

namespace {

class DenseCells {
public:
    explicit DenseCells(const World& world)
    {
        for (const auto& [pos, block] : world) {
            if (inside(pos)) {
                kinds_[index(pos)] = block.kind;
                heights_[index(pos)] = block_height(block);
            }
        }
    }

    std::pair<MeshData, MeshData> build_meshes() const
    {
        MeshData solid;
        MeshData water;
        const auto kind_at = [this](BlockPos cell) { return inside(cell) ? kinds_[index(cell)] : BlockKind::Air; };
        for (int x = lo; x < lo + side; ++x) {
            for (int y = 0; y < height; ++y) {
                for (int z = lo; z < lo + side; ++z) {
                    const std::size_t i = index({x, y, z});
                    if (kinds_[i] != BlockKind::Air) {
                        append_block_faces(solid, water, {x, y, z}, kinds_[i], heights_[i], kind_at);
                    }
                }
            }
        }
        return {std::move(solid), std::move(water)};
    }

private:
    static constexpr int lo = -8;
    static constexpr int side = 16;
    static constexpr int height = 127;

    static bool inside(BlockPos pos)
    {
        return pos.x >= lo && pos.x < lo + side && pos.y >= 0 && pos.y < height && pos.z >= lo && pos.z < lo + side;
    }
    static std::size_t index(BlockPos pos)
    {
        return static_cast<std::size_t>(((pos.x - lo) * height + pos.y) * side + (pos.z - lo));
    }

    std::array<BlockKind, side * height * side> kinds_{};
    std::array<float, side * height * side> heights_{};
};

using FaceValues = std::array<float, 18 + 12 + 24>;

std::vector<FaceValues> sorted_faces(const MeshData& mesh)
{
    std::vector<FaceValues> faces(mesh.positions.size() / 18);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        auto out = std::copy_n(mesh.positions.begin() + 18 * f, 18, faces[f].begin());
        out = std::copy_n(mesh.texcoords.begin() + 12 * f, 12, out);
        std::copy_n(mesh.colors.begin() + 24 * f, 24, out);
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

void BM_GenerateWorld(benchmark::State& state)
{
    for (auto _ : state) {
        World world = generate_world();
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_GenerateWorld)->Unit(benchmark::kMicrosecond);

void BM_BuildMeshes(benchmark::State& state)
{
    const World world = generate_world();
    for (auto _ : state) {
        auto meshes = build_meshes(world);
        benchmark::DoNotOptimize(meshes);
    }
}
BENCHMARK(BM_BuildMeshes)->Unit(benchmark::kMicrosecond);

void BM_BuildMeshesDenseFloor(benchmark::State& state)
{
    const World world = generate_world();
    const DenseCells cells{world};
    const auto [solid, water] = build_meshes(world);
    const auto [dense_solid, dense_water] = cells.build_meshes();
    if (sorted_faces(solid) != sorted_faces(dense_solid) || sorted_faces(water) != sorted_faces(dense_water)) {
        state.SkipWithError("the dense mesher makes other faces than build_meshes");
        return;
    }
    for (auto _ : state) {
        auto meshes = cells.build_meshes();
        benchmark::DoNotOptimize(meshes);
    }
}
BENCHMARK(BM_BuildMeshesDenseFloor)->Unit(benchmark::kMicrosecond);

// The walk that every picking pass and every build makes.
void BM_WalkWorld(benchmark::State& state)
{
    const World world = generate_world();
    for (auto _ : state) {
        std::size_t solid = 0;
        for (const auto& [pos, block] : world) {
            solid += block.kind != BlockKind::Air ? 1 : 0;
        }
        benchmark::DoNotOptimize(solid);
    }
    state.counters["entries"] = static_cast<double>(world.size());
}
BENCHMARK(BM_WalkWorld)->Unit(benchmark::kMicrosecond);

// The six neighbour look-ups that a build makes for each non-air block.
void BM_LookUpNeighbours(benchmark::State& state)
{
    const World world = generate_world();
    std::vector<BlockPos> blocks;
    for (const auto& [pos, block] : world) {
        if (block.kind != BlockKind::Air) {
            blocks.push_back(pos);
        }
    }
    for (auto _ : state) {
        std::size_t found = 0;
        for (const BlockPos pos : blocks) {
            for (const FaceRow& face : face_table) {
                const BlockPos cell = wrapping_offset(pos, face.neighbour);
                found += world.get(cell) != nullptr ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["lookups"] = static_cast<double>(blocks.size() * face_table.size());
}
BENCHMARK(BM_LookUpNeighbours)->Unit(benchmark::kMicrosecond);

// build_meshes, the copies into C arrays, the upload and the models, with the
// replaced models unloaded, as every edit in play costs.
void BM_BuildWorldModels(benchmark::State& state)
{
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(FLAG_WINDOW_HIDDEN);
    InitWindow(64, 64, "world bench");
    if (!IsWindowReady()) {
        state.SkipWithError("no window: run under a display, e.g. xvfb-run -a");
        return;
    }
    Image pixels = GenImageColor(128, 128, WHITE);
    const Texture2D atlas = LoadTextureFromImage(pixels);
    UnloadImage(pixels);
    const World world = generate_world();
    std::optional<Model> solid;
    std::optional<Model> water;
    for (auto _ : state) {
        build_world_models(world, atlas, solid, water);
    }
    UnloadModel(*solid);
    UnloadModel(*water);
    UnloadTexture(atlas);
    CloseWindow();
}
BENCHMARK(BM_BuildWorldModels)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A measured benchmark, the floor it is held to, and how far above it it may be.
struct FloorRatio {
    const char* label;
    const char* measured;
    const char* floor;
    double target;
};

constexpr std::array<FloorRatio, 2> floor_ratios{{
    {"build_meshes / dense floor", "BM_BuildMeshes", "BM_BuildMeshesDenseFloor", 3.0},
    {"pick_block / slab floor", "BM_PickOverTheWorld", "BM_PickSlabFloor", 1.5},
}};

// Hands every report on to the reporter the flags chose, keeping each
// benchmark's real time per iteration: of repeated runs the median, else the
// mean, else the run itself. Each ratio in floor_ratios goes to standard
// error once both of its times are known.
class FloorRatioReporter : public benchmark::BenchmarkReporter {
public:
    explicit FloorRatioReporter(benchmark::BenchmarkReporter& display) : display_(display)
    {
        SetOutputStream(&display.GetOutputStream());
        SetErrorStream(&display.GetErrorStream());
    }

    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        display_.ReportRuns(runs);
        for (const Run& run : runs) {
            keep_time(run);
        }
        print_new_ratios();
    }

    void Finalize() override { display_.Finalize(); }

private:
    struct Timing {
        double seconds;
        int rank;  // a run 0, a mean 1, a median 2
    };

    void keep_time(const Run& run)
    {
        int rank = 0;
        if (run.run_type == Run::RT_Aggregate) {
            rank = run.aggregate_name == "median" ? 2 : run.aggregate_name == "mean" ? 1 : -1;
        }
        if (run.error_occurred || rank < 0) {
            return;
        }
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto [kept, added] = times_.try_emplace(run.run_name.function_name, Timing{seconds, rank});
        if (!added && rank >= kept->second.rank) {
            kept->second = {seconds, rank};
        }
    }

    void print_new_ratios()
    {
        for (std::size_t i = 0; i < floor_ratios.size(); ++i) {
            const FloorRatio& ratio = floor_ratios[i];
            const auto measured = times_.find(ratio.measured);
            const auto floor = times_.find(ratio.floor);
            if (printed_[i] || measured == times_.end() || floor == times_.end() || floor->second.seconds <= 0.0) {
                continue;
            }
            // The report's rows first, where both go to one terminal.
            display_.GetOutputStream().flush();
            std::fprintf(stderr, "%s: %.2fx (target: at most %gx)\n", ratio.label,
                         measured->second.seconds / floor->second.seconds, ratio.target);
            printed_[i] = true;
        }
    }

    benchmark::BenchmarkReporter& display_;
    std::map<std::string, Timing> times_;
    std::array<bool, floor_ratios.size()> printed_{};
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The library owns the display reporter that --benchmark_format chose,
    // and makes the --benchmark_out file's reporter itself.
    FloorRatioReporter reporter{*benchmark::CreateDefaultDisplayReporter()};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
