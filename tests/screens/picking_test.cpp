// pick_block passes over boxes with a slab test of its own before it asks
// raylib. Here it has to pick exactly what asking raylib about every non-air
// box picks: the same cell, the same normal bit for bit, the same misses,
// over rays laid on the places where roundings decide: grid lines, faces,
// edges and corners, rays that start in or on a block, axis-parallel rays
// whose slab tests meet 0 * infinity.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/play.hpp"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Picking done as plainly as it can be: every non-air box through
// GetRayCollisionBox, the strictly nearest hit wins, so of equally near ones
// the first visited stays.
std::optional<Hover> plain_pick(const World& world, Ray ray)
{
    std::optional<Hover> nearest;
    float nearest_distance = 0.0f;
    for (const auto& [cell, block] : world) {
        if (block.kind == BlockKind::Air) {
            continue;
        }
        const auto x = static_cast<float>(cell.x);
        const auto y = static_cast<float>(cell.y);
        const auto z = static_cast<float>(cell.z);
        const RayCollision hit = GetRayCollisionBox(ray, {{x - 0.5f, y, z - 0.5f}, {x + 0.5f, y + 1.0f, z + 0.5f}});
        if (hit.hit && (!nearest || hit.distance < nearest_distance)) {
            nearest = Hover{.cell = cell, .normal = hit.normal};
            nearest_distance = hit.distance;
        }
    }
    return nearest;
}

bool same_bits(Vector3 a, Vector3 b)
{
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

bool same_pick(const std::optional<Hover>& a, const std::optional<Hover>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->cell == b->cell && same_bits(a->normal, b->normal)));
}

std::string text(Vector3 v)
{
    std::ostringstream out;
    out << std::setprecision(9) << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

std::string text(const std::optional<Hover>& hover)
{
    if (!hover) {
        return "nothing";
    }
    std::ostringstream out;
    out << "cell (" << hover->cell.x << ", " << hover->cell.y << ", " << hover->cell.z << ") normal "
        << text(hover->normal);
    return out.str();
}

struct Tally {
    std::size_t hits = 0;
    std::size_t misses = 0;
};

// Compares every ray, names the first few that differ, and counts what the
// plain picking found, so that a family can show it reached blocks at all.
Tally expect_same_picks(const World& world, const std::vector<Ray>& rays)
{
    Tally tally;
    std::size_t differing = 0;
    for (const Ray& ray : rays) {
        const std::optional<Hover> expected = plain_pick(world, ray);
        const std::optional<Hover> actual = pick_block(world, ray);
        ++(expected ? tally.hits : tally.misses);
        if (!same_pick(actual, expected) && ++differing <= 5) {
            ADD_FAILURE() << "ray from " << text(ray.position) << " along " << text(ray.direction) << ": picked "
                          << text(actual) << ", plain picking " << text(expected);
        }
    }
    EXPECT_EQ(differing, 0u) << "rays that pick otherwise, of " << rays.size();
    return tally;
}

const World& generated_world()
{
    static const World world = generate_world();
    return world;
}

// The generated patch after some play: a pit dug through grass and dirt, a
// pillar and a floating block put up, blocks put back into the pit (so
// their column comes round again late in the walk), and blocks far out.
const World& edited_world()
{
    static const World world = [] {
        World edited = generate_world();
        for (int x = -2; x <= 1; ++x) {
            for (int z = -1; z <= 2; ++z) {
                for (int y = 6; y <= 12; ++y) {
                    edited.insert({x, y, z}, {Plain{}, BlockKind::Air});
                }
            }
        }
        for (int y = 13; y <= 16; ++y) {
            edited.insert({4, y, -3}, {Plain{}, BlockKind::Stone});
        }
        edited.insert({2, 18, 2}, {Plain{}, BlockKind::Stone});
        edited.insert({-1, 6, 0}, {Plain{}, BlockKind::Stone});
        edited.insert({0, 9, 1}, {Plain{}, BlockKind::Dirt});
        edited.insert({20, 0, 20}, {Plain{}, BlockKind::Stone});
        edited.insert({-8, 13, -8}, {Level{1.0f}, BlockKind::Water});
        return edited;
    }();
    return world;
}

const std::vector<const World*>& both_worlds()
{
    static const std::vector<const World*> worlds{&generated_world(), &edited_world()};
    return worlds;
}

// `steps` + 1 evenly spaced values from `from` to `to`, both included.
std::vector<float> steps_between(float from, float to, int steps)
{
    std::vector<float> values;
    for (int i = 0; i <= steps; ++i) {
        values.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
    }
    return values;
}

// Rays from `origin` to each target, direction target - origin, which stays
// exact while the coordinates are halves of small integers.
void add_rays_to(std::vector<Ray>& rays, Vector3 origin, const std::vector<Vector3>& targets)
{
    for (const Vector3 target : targets) {
        rays.push_back({origin, {target.x - origin.x, target.y - origin.y, target.z - origin.z}});
    }
}

// The 26 directions to a cell's neighbours and the zero direction.
std::vector<Vector3> neighbour_directions()
{
    std::vector<Vector3> directions;
    for (const float x : {-1.0f, 0.0f, 1.0f}) {
        for (const float y : {-1.0f, 0.0f, 1.0f}) {
            for (const float z : {-1.0f, 0.0f, 1.0f}) {
                directions.push_back({x, y, z});
            }
        }
    }
    return directions;
}

TEST(PickBlockMatchesPlainPicking, RaysFromThePlayCameraThroughTheScreen)
{
    // The starting view, then every facing from three places, at the
    // starting, the widest and the narrowest field of view.
    std::vector<Camera3D> cameras{create_play_state().camera_rig.camera};
    struct Pose {
        Vector3 feet;
        float fovy;
    };
    for (const Pose pose : {Pose{{0.0f, 13.0f, 0.0f}, 15.0f}, Pose{{5.5f, 20.0f, -3.25f}, 30.0f},
                            Pose{{-7.5f, 13.0f, 7.5f}, 5.0f}}) {
        for (const Facing facing : {Facing::PosXPosZ, Facing::NegXPosZ, Facing::NegXNegZ, Facing::PosXNegZ}) {
            const Vector3 offset = camera_offset(facing);
            const Vector3 feet = pose.feet;
            cameras.push_back(make_camera_rig({.position = {feet.x + offset.x, feet.y + offset.y, feet.z + offset.z},
                                               .target = {feet.x, feet.y + 1.0f, feet.z},
                                               .fovy = pose.fovy})
                                  .camera);
        }
    }
    // Points of the 640 x 480 window, its edges included: every 32nd pixel
    // from the starting view, every 80th from the others.
    std::vector<Ray> rays;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const int columns = i == 0 ? 20 : 8;
        const int rows = i == 0 ? 15 : 6;
        for (const float x : steps_between(0.0f, 640.0f, columns)) {
            for (const float y : steps_between(0.0f, 480.0f, rows)) {
                rays.push_back(GetScreenToWorldRayEx({x, y}, cameras[i], 640, 480));
            }
        }
    }
    for (const World* world : both_worlds()) {
        const Tally tally = expect_same_picks(*world, rays);
        EXPECT_GT(tally.hits, 0u);
        EXPECT_GT(tally.misses, 0u);
    }
}

TEST(PickBlockMatchesPlainPicking, RaysAimedAtGridLinesEdgesAndCorners)
{
    // Targets every one and a half units across the patch, so that x and z
    // each fall in turn on a cell's middle and on its edge, at the grass top
    // and at the grass bottom: face middles, edges and corners.
    std::vector<Vector3> targets;
    for (const float x : steps_between(-8.5f, 8.0f, 11)) {
        for (const float z : steps_between(-8.5f, 8.0f, 11)) {
            for (const float y : {12.0f, 13.0f}) {
                targets.push_back({x, y, z});
            }
        }
    }
    std::vector<Ray> rays;
    for (const Vector3 origin : {Vector3{-9.5f, 20.0f, -9.5f}, Vector3{0.5f, 16.0f, 0.5f}, Vector3{12.0f, 13.0f, 12.0f},
                                 Vector3{0.5f, -3.0f, 0.5f}}) {
        add_rays_to(rays, origin, targets);
    }
    const Tally tally = expect_same_picks(generated_world(), rays);
    EXPECT_GT(tally.hits, 0u);
    EXPECT_GT(tally.misses, 0u);

    // Along the edges of the pit and of the pillar, end to end, and across
    // the pit from corner to corner.
    std::vector<Ray> edge_rays;
    add_rays_to(edge_rays, {-2.5f, 13.0f, -1.5f}, {{-2.5f, 6.0f, -1.5f}, {1.5f, 13.0f, -1.5f}, {-2.5f, 13.0f, 2.5f},
                                                    {1.5f, 6.0f, 2.5f}, {1.5f, 13.0f, 2.5f}, {-2.5f, 6.0f, 2.5f}});
    add_rays_to(edge_rays, {4.5f, 17.0f, -2.5f}, {{4.5f, 13.0f, -2.5f}, {3.5f, 17.0f, -2.5f}, {3.5f, 13.0f, -3.5f},
                                                   {4.5f, 13.0f, -3.5f}, {3.5f, 13.0f, -2.5f}});
    EXPECT_GT(expect_same_picks(edited_world(), edge_rays).hits, 0u);
}

TEST(PickBlockMatchesPlainPicking, AxisParallelRaysOnAndBetweenTheFaces)
{
    // In a face plane a slab test meets 0 * infinity, which raylib drops:
    // such a ray slips between the blocks on either side of the plane.
    std::vector<Ray> rays;
    const std::vector<float> halves = steps_between(-9.0f, 9.0f, 36);
    const std::vector<float> three_halves = steps_between(-9.0f, 9.0f, 12);
    for (const float x : halves) {
        for (const float z : three_halves) {
            rays.push_back({{x, 20.0f, z}, {0.0f, -1.0f, 0.0f}});
        }
    }
    for (const float x : three_halves) {
        for (const float z : three_halves) {
            rays.push_back({{x, -4.0f, z}, {0.0f, 1.0f, 0.0f}});
        }
    }
    for (const float y : {0.0f, 6.5f, 12.0f, 13.0f, 13.5f}) {
        for (const float across : halves) {
            rays.push_back({{-20.0f, y, across}, {1.0f, 0.0f, 0.0f}});
            rays.push_back({{20.0f, y, across}, {-1.0f, 0.0f, 0.0f}});
            rays.push_back({{across, y, -20.0f}, {0.0f, 0.0f, 1.0f}});
            rays.push_back({{across, y, 20.0f}, {0.0f, 0.0f, -1.0f}});
        }
        // Level diagonals along the cells' corners.
        for (const float start : {-0.5f, 0.0f, 0.5f}) {
            rays.push_back({{start - 20.0f, y, -20.0f}, {1.0f, 0.0f, 1.0f}});
            rays.push_back({{start + 20.0f, y, -20.0f}, {-1.0f, 0.0f, 1.0f}});
        }
    }
    const Tally tally = expect_same_picks(generated_world(), rays);
    EXPECT_GT(tally.hits, 0u);
    EXPECT_GT(tally.misses, 0u);
}

TEST(PickBlockMatchesPlainPicking, RaysStartingInsideOrOnABlock)
{
    // From inside raylib reports where the ray leaves; from a face, an edge
    // or a corner, pointing out, a distance of 0 or below.
    std::vector<Ray> rays;
    for (const Vector3 origin : {
             Vector3{0.1f, 5.3f, -2.2f},    // inside the stone
             Vector3{0.0f, 12.5f, 0.0f},    // the middle of a grass block
             Vector3{0.0f, 13.0f, 0.0f},    // on the grass top
             Vector3{0.5f, 13.0f, 0.5f},    // a corner of four grass tops
             Vector3{0.5f, 5.0f, 0.5f},     // a corner of eight stone blocks
             Vector3{0.5f, 7.25f, 0.0f},    // on a face between two blocks
             Vector3{-8.5f, 12.5f, 3.0f},   // on the patch's outer face
             Vector3{7.5f, 0.0f, -8.5f},    // on the bottom corner of the patch
             Vector3{-2.5f, 9.0f, 0.5f},    // on a wall of the pit
             Vector3{4.0f, 16.999999f, -3.0f},  // just under the pillar's top
         }) {
        for (const Vector3 direction : neighbour_directions()) {
            rays.push_back({origin, direction});
        }
    }
    for (const World* world : both_worlds()) {
        const Tally tally = expect_same_picks(*world, rays);
        EXPECT_GT(tally.hits, 0u);
        EXPECT_GT(tally.misses, 0u);
    }
}

TEST(PickBlockMatchesPlainPicking, RaysThatMissOrCannotBeFollowed)
{
    const std::vector<Ray> rays{
        {{0.0f, 20.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},          // away, up
        {{-30.0f, 13.5f, 0.0f}, {1.0f, 0.0f, 0.0f}},        // level, over the grass
        {{30.0f, 5.0f, 30.0f}, {1.0f, 0.0f, 1.0f}},         // away from the patch
        {{0.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},          // no direction, outside
        {{0.0f, 5.5f, 0.0f}, {0.0f, 0.0f, 0.0f}},           // no direction, inside
        {{0.5f, 13.0f, 0.5f}, {0.0f, 0.0f, 0.0f}},          // no direction, on a corner
        {{0.0f, 20.0f, 0.0f}, {1e-45f, -1.0f, -1e-45f}},    // infinite inverses
        {{0.0f, 20.0f, 0.0f}, {nan, -1.0f, 0.0f}},
        {{nan, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{0.0f, 20.0f, 0.0f}, {0.0f, -inf, 0.0f}},
        {{0.0f, inf, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{1e30f, 1e30f, 1e30f}, {-1.0f, -1.0f, -1.0f}},
    };
    for (const World* world : both_worlds()) {
        expect_same_picks(*world, rays);
    }
}

TEST(PickBlockMatchesPlainPicking, MapsWhoseWalkHopsBetweenColumns)
{
    // Every entry in another column than the one before, and each column
    // coming round again.
    World hopping;
    for (int y = 0; y < 4; ++y) {
        for (int x = -2; x <= 2; ++x) {
            for (int z = -2; z <= 2; ++z) {
                hopping.insert({x, y, z}, {Plain{}, (x + y + z) % 3 == 0 ? BlockKind::Air : BlockKind::Stone});
            }
        }
    }
    // Cells so far out that x - 0.5 and x + 0.5 round to one float: boxes
    // of no width, two of them the same box, and the ends of the range.
    World far_out;
    for (const std::int32_t x : {0, 16777216, 16777217, 2147483647, -2147483647 - 1}) {
        far_out.insert({x, 0, 0}, {Plain{}, BlockKind::Stone});
    }

    std::vector<Ray> rays;
    for (const float x : steps_between(-3.0f, 3.0f, 12)) {
        for (const float z : steps_between(-3.0f, 3.0f, 12)) {
            rays.push_back({{x, 10.0f, z}, {0.0f, -1.0f, 0.0f}});
            rays.push_back({{x, 10.0f, z}, {1.0f - x, -10.0f, 0.5f - z}});
            rays.push_back({{-6.0f, x + 2.0f, z}, {1.0f, 0.0f, 0.0f}});
        }
    }
    for (const float y : {0.0f, 0.5f, 1.0f}) {
        for (const float x : {-3e9f, -1e6f, 1e6f, 16777216.0f, 3e9f}) {
            rays.push_back({{x, y, 0.0f}, {1.0f, 0.0f, 0.0f}});
            rays.push_back({{x, y, 0.0f}, {-1.0f, 0.0f, 0.0f}});
            rays.push_back({{x, y + 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}});
        }
    }
    EXPECT_GT(expect_same_picks(hopping, rays).hits, 0u);
    EXPECT_GT(expect_same_picks(far_out, rays).hits, 0u);
}

}  // namespace
