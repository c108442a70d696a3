// Draws the game's pictures: the block atlas, the player's walk cycle, the
// crosshair and the title logo. Every random choice comes from fixed seeds, so
// two runs write the same files.
//
//   make_textures <res-dir> [preview-dir]
//
// With a preview directory it also writes each picture enlarged four times,
// for looking at by eye.

#include <raylib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- canvas

// Owns one RGBA image; the drawing helpers below paint into it.
struct Canvas {
    Image image{};
    // GenImageColor gives a transparent RGBA image; get and put below read and write its pixels as
    // four-byte Color values.
    Canvas(int width, int height) : image(GenImageColor(width, height, BLANK)) {}
    ~Canvas() { UnloadImage(image); }
    // Copying is deleted because two copies would both call UnloadImage on the same pixels.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

int width(const Canvas& c) { return c.image.width; }
int height(const Canvas& c) { return c.image.height; }

bool inside(const Canvas& c, int x, int y) {
    return x >= 0 && y >= 0 && x < width(c) && y < height(c);
}

// Does no bounds check, so callers must pass coordinates already inside the canvas.
Color get(const Canvas& c, int x, int y) {
    return static_cast<const Color*>(c.image.data)[y * width(c) + x];
}

// Pixels outside the canvas are dropped, so strokes may run past the edges.
void put(Canvas& c, int x, int y, Color colour) {
    if (inside(c, x, y)) {
        static_cast<Color*>(c.image.data)[y * width(c) + x] = colour;
    }
}

// Pixels beyond the edge never count as painted.
bool opaque(const Canvas& c, int x, int y) {
    return inside(c, x, y) && get(c, x, y).a != 0;
}

void fill_rect(Canvas& c, int x0, int y0, int w, int h, Color colour) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            put(c, x, y, colour);
        }
    }
}

// Paints `colour` on every empty pixel within `radius` steps (8-neighbour) of
// a painted one: an outline that follows the shape.
void outline(Canvas& c, int radius, Color colour) {
    // Each step grows the outline by one pixel. The ring is gathered first and painted afterwards,
    // so pixels painted in a step only count as painted from the next step on. With radius 2, a
    // lone dot becomes a 5 × 5 square.
    for (int step = 0; step < radius; ++step) {
        std::vector<std::pair<int, int>> ring;
        for (int y = 0; y < height(c); ++y) {
            for (int x = 0; x < width(c); ++x) {
                if (opaque(c, x, y)) {
                    continue;
                }
                bool touches = false;
                for (int dy = -1; dy <= 1 && !touches; ++dy) {
                    for (int dx = -1; dx <= 1 && !touches; ++dx) {
                        touches = opaque(c, x + dx, y + dy);
                    }
                }
                if (touches) {
                    ring.emplace_back(x, y);
                }
            }
        }
        for (auto [x, y] : ring) {
            put(c, x, y, colour);
        }
    }
}

void export_png(const Canvas& c, const std::filesystem::path& path) {
    // A failed export ends the program with status 1.
    if (!ExportImage(c.image, path.string().c_str())) {
        std::fprintf(stderr, "make_textures: cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
}

void export_preview(const Canvas& c, const std::filesystem::path& path) {
    // Scales a copy, so the canvas keeps its size; nearest-neighbour scaling keeps the pixels
    // sharp at 4×.
    Image big = ImageCopy(c.image);
    ImageResizeNN(&big, c.image.width * 4, c.image.height * 4);
    ExportImage(big, path.string().c_str());
    UnloadImage(big);
}

// ---------------------------------------------------------------- randomness

// xorshift32: small, fast and the same on every platform.
struct Rng {
    // The state must be non-zero: zero maps to zero and stays there forever. Each generator below
    // starts from a fixed non-zero seed.
    std::uint32_t state;
};

std::uint32_t next_u32(Rng& rng) {
    std::uint32_t x = rng.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng.state = x;
    return x;
}

int next_int(Rng& rng, int lo, int hi) {  // lo..hi inclusive
    // Reduces by modulo, so hi must not be below lo; next_int(rng, 0, 1) * 2 − 1 gives −1 or 1.
    return lo + static_cast<int>(next_u32(rng) % static_cast<std::uint32_t>(hi - lo + 1));
}

// The top 24 bits divided by 2^24 give a float in [0, 1), and every value is exactly
// representable.
float next_unit(Rng& rng) { return static_cast<float>(next_u32(rng) >> 8) / 16777216.0f; }

// A fixed value per pixel and seed, independent of drawing order.
std::uint32_t hash3(int x, int y, std::uint32_t seed) {
    // Combines the three inputs and scrambles them with shifts and multiplies. The result depends
    // only on (x, y, seed), never on how many draws came before.
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float noise(int x, int y, std::uint32_t seed) {  // -1..1
    // The top 24 bits divided by 2^23 give [0, 2), shifted down to [−1, 1).
    return static_cast<float>(hash3(x, y, seed) >> 8) / 8388608.0f - 1.0f;
}

// ---------------------------------------------------------------- colour

Color shade(Color c, float amount) {  // amount -1..1 darkens or lightens
    auto channel = [amount](unsigned char v) {
        // Negative amounts scale toward black and positive ones move toward white. With v = 100,
        // amount −0.25 gives 75 and amount 0.5 gives 177.5, which rounds to 178. Alpha is left as
        // it was.
        float f = amount < 0.0f ? v * (1.0f + amount) : v + (255.0f - v) * amount;
        return static_cast<unsigned char>(std::clamp(std::lround(f), 0L, 255L));
    };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

Color mix(Color a, Color b, float t) {
    auto lerp = [t](unsigned char u, unsigned char v) {
        // The channels are promoted to int, so (v − u) may be negative. t = 0 gives a and t = 1
        // gives b, alpha included.
        return static_cast<unsigned char>(std::lround(u + (v - u) * t));
    };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// ---------------------------------------------------------------- block atlas

constexpr int kTile = 16;
// The atlas is 8 × 8 tiles of 16 pixels, 128 × 128 in all; cells without a TileJob stay
// transparent.
constexpr int kAtlasTiles = 8;

// One tile's pixels, painted at (col, row) of the atlas with wrap-around so
// that neighbouring blocks join without seams.
struct Tile {
    Canvas& atlas;
    int col;
    int row;
};

void tile_put(Tile& t, int x, int y, Color colour) {
    // Wrapping works for negatives too: x = −1 becomes ((−1 % 16) + 16) % 16 = 15 and y = 16
    // becomes 0, so marks that spill past one edge reappear on the opposite one.
    x = ((x % kTile) + kTile) % kTile;
    y = ((y % kTile) + kTile) % kTile;
    put(t.atlas, t.col * kTile + x, t.row * kTile + y, colour);
}

Color tile_get(const Tile& t, int x, int y) {
    x = ((x % kTile) + kTile) % kTile;
    y = ((y % kTile) + kTile) % kTile;
    return get(t.atlas, t.col * kTile + x, t.row * kTile + y);
}

// Base colour with per-pixel jitter of up to `jitter` in brightness.
void paint_noise(Tile& t, Color base, float jitter, std::uint32_t seed) {
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            // Uses per-pixel hash noise, so the same seed gives the same pattern whatever order
            // the tiles are drawn in.
            tile_put(t, x, y, shade(base, noise(x, y, seed) * jitter));
        }
    }
}

// Coarse blotches: 2x2-pixel cells lighten or darken together.
void paint_blotches(Tile& t, float amount, std::uint32_t seed) {
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            // x / 2 groups pixels into 2 × 2 cells, and x / 4 into 4 × 4 cells on a second seed.
            // The weights 0.6 and 0.4 keep n within [−1, 1). It shades what is already in the
            // tile, so it must follow paint_noise.
            float n = noise(x / 2, y / 2, seed) * 0.6f + noise(x / 4, y / 4, seed + 1) * 0.4f;
            tile_put(t, x, y, shade(tile_get(t, x, y), n * amount));
        }
    }
}

void paint_speckles(Tile& t, int count, Color colour, Rng& rng) {
    for (int i = 0; i < count; ++i) {
        // Each speckle lands on a random pixel, its colour jittered by up to ±0.075.
        tile_put(t, next_int(rng, 0, kTile - 1), next_int(rng, 0, kTile - 1),
                 shade(colour, (next_unit(rng) - 0.5f) * 0.15f));
    }
}

// A crack wanders from a random start, mostly sideways, darkening as it goes.
void paint_crack(Tile& t, int length, float darkness, Rng& rng) {
    int x = next_int(rng, 0, kTile - 1);
    int y = next_int(rng, 0, kTile - 1);
    // The crack keeps one horizontal direction, −1 or 1, for its whole length.
    int dx = next_int(rng, 0, 1) * 2 - 1;
    for (int i = 0; i < length; ++i) {
        tile_put(t, x, y, shade(tile_get(t, x, y), -darkness));
        tile_put(t, x, y + 1, shade(tile_get(t, x, y + 1), 0.12f));  // lit lower lip
        x += dx;
        // Each step moves up with chance 1/6, down with chance 1/6 and stays level otherwise.
        int turn = next_int(rng, 0, 5);
        if (turn == 0) {
            --y;
        } else if (turn == 1) {
            ++y;
        }
    }
}

void draw_stone(Tile t) {
    // Each draw function seeds its own Rng, so a tile's look does not depend on which tiles were
    // drawn before it.
    Rng rng{0x51A7E5u};
    paint_noise(t, {126, 126, 128, 255}, 0.10f, 11);
    paint_blotches(t, 0.14f, 12);
    paint_speckles(t, 14, {160, 160, 162, 255}, rng);
    paint_speckles(t, 10, {92, 92, 96, 255}, rng);
    for (int i = 0; i < 3; ++i) {
        // Three cracks of 4 to 7 pixels each.
        paint_crack(t, next_int(rng, 4, 7), 0.35f, rng);
    }
}

void draw_dirt(Tile t) {
    Rng rng{0xD127u};
    paint_noise(t, {134, 96, 67, 255}, 0.12f, 21);
    paint_blotches(t, 0.10f, 22);
    paint_speckles(t, 12, {98, 68, 46, 255}, rng);
    paint_speckles(t, 8, {168, 130, 94, 255}, rng);
    paint_speckles(t, 4, {140, 140, 136, 255}, rng);  // pebbles
}

void draw_grass_top(Tile t) {
    Rng rng{0x6A55u};
    paint_noise(t, {98, 158, 58, 255}, 0.12f, 31);
    paint_blotches(t, 0.12f, 32);
    paint_speckles(t, 26, {72, 128, 42, 255}, rng);
    paint_speckles(t, 18, {134, 190, 80, 255}, rng);
    paint_speckles(t, 2, {196, 200, 92, 255}, rng);  // a couple of buttercups
}

void draw_grass_side(Tile t) {
    // The grass side is the dirt tile, with turf painted over its top rows.
    draw_dirt(t);
    for (int x = 0; x < kTile; ++x) {
        // Each column gets 3 to 5 rows of turf, plus two more in about one column in five, so 3 to
        // 7 rows in all. y = 0 and y = 1 pick independent hash values for the same column.
        int depth = 3 + static_cast<int>(hash3(x, 0, 41) % 3);
        if (hash3(x, 1, 41) % 5 == 0) {
            depth += 2;  // a blade hanging over the edge
        }
        for (int y = 0; y < depth; ++y) {
            Color green = shade({98, 158, 58, 255}, noise(x, y, 42) * 0.14f);
            // The lowest turf row is darker, and the dirt pixel just below it gets a shadow.
            tile_put(t, x, y, y == depth - 1 ? shade(green, -0.25f) : green);
        }
        tile_put(t, x, depth, shade(tile_get(t, x, depth), -0.22f));  // shadow under the turf
    }
}

void draw_water(Tile t) {
    paint_noise(t, {52, 108, 206, 255}, 0.06f, 51);
    // Gentle ripples: short bright crests on a slow sine, darker troughs below.
    for (int band = 0; band < 4; ++band) {
        // Bands sit at rows 1, 5, 9 and 13, each shifted 5 columns from the one above.
        int base_y = band * 4 + 1;
        int phase = band * 5;
        for (int x = 0; x < kTile; ++x) {
            // 0.785398 radians per column gives one sine cycle every 8 columns, two across the
            // tile, so each ripple meets itself at the wrap. It moves the crest at most one row up
            // or down.
            int y = base_y + static_cast<int>(std::lround(std::sin((x + phase) * 0.785398f)));
            // Crest highlights fall on 5 of every 8 columns, while the row below is darkened in
            // every column, crest or not.
            bool crest = ((x + phase) % 8) < 5;
            if (crest) {
                tile_put(t, x, y, {150, 196, 246, 255});
            }
            tile_put(t, x, y + 1, shade(tile_get(t, x, y + 1), -0.18f));
        }
    }
}

void draw_bedrock(Tile t) {
    static constexpr std::array<Color, 4> kRock{{
        {36, 36, 38, 255},
        {70, 70, 72, 255},
        {104, 104, 106, 255},
        {150, 150, 152, 255},
    }};
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            // The three weights add to 1.15, so n lies within about ±1.15, and (n + 1) × 2 is
            // clamped to 0..3. For example, n = 0 picks index 2 and n = −0.6 picks index 0.
            float n = noise(x / 2, y / 2, 61) * 0.55f + noise(x, y, 62) * 0.25f +
                      noise(x / 4, y / 4, 63) * 0.35f;
            int index = std::clamp(static_cast<int>((n + 1.0f) * 2.0f), 0, 3);
            tile_put(t, x, y, kRock[static_cast<std::size_t>(index)]);
        }
    }
}

// The spare block: four oak planks with staggered joints.
void draw_planks(Tile t) {
    const Color wood{166, 124, 74, 255};
    for (int plank = 0; plank < 4; ++plank) {
        // Joints fall at columns 3, 10, 1 and 8, so no two neighbouring planks line up.
        int joint = (plank * 7 + 3) % kTile;
        float tone = noise(plank, 0, 71) * 0.08f;
        for (int y = plank * 4; y < plank * 4 + 4; ++y) {
            for (int x = 0; x < kTile; ++x) {
                float grain = noise(x / 3, y, 72) * 0.07f + noise(x, y, 73) * 0.04f;
                Color c = shade(wood, tone + grain);
                // The last row of each plank is its dark seam and the first is lit. The seam
                // colour wins over the joint, which darkens only the other three rows.
                if (y == plank * 4 + 3) {
                    c = shade(wood, -0.42f);  // seam
                } else if (y == plank * 4) {
                    c = shade(c, 0.10f);
                }
                if (x == joint && y != plank * 4 + 3) {
                    c = shade(wood, -0.35f);
                }
                tile_put(t, x, y, c);
            }
        }
        // joint + 2 is at most 12, so each nail stays inside the tile on its own plank.
        tile_put(t, joint + 2, plank * 4 + 1, shade(wood, -0.55f));  // nail
    }
}

struct TileJob {
    int col;
    int row;
    // Places a draw function at its atlas cell, given in tile units.
    void (*draw)(Tile);
};

constexpr std::array<TileJob, 7> kTileJobs{{
    {0, 0, draw_stone},
    {1, 0, draw_planks},
    {0, 1, draw_grass_top},
    {1, 1, draw_water},
    {0, 2, draw_grass_side},
    {0, 3, draw_dirt},
    {3, 3, draw_bedrock},
}};

void make_atlas(Canvas& atlas) {
    for (const TileJob& job : kTileJobs) {
        // The Tile holds a reference to the atlas, so each draw function paints straight into it.
        job.draw(Tile{atlas, job.col, job.row});
    }
}

// ---------------------------------------------------------------- player

constexpr int kFrame = 64;
constexpr int kWalkFrames = 10;
constexpr float kGround = 63.0f;  // the frame's bottom row: the feet stand on it

struct Vec {
    float x;
    float y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float length(Vec a) { return std::sqrt(dot(a, a)); }

// Three tones of one material: lit, plain and in shadow.
struct Tones {
    Color light;
    Color base;
    Color dark;
};

Tones tones(Color base) { return {shade(base, 0.22f), base, shade(base, -0.28f)}; }

// A round-ended stroke from a to b inside the frame that starts at column ox,
// shaded as if lit from the upper left. A disc is a stroke with a == b.
void fill_capsule(Canvas& c, int ox, Vec a, Vec b, float radius, const Tones& t) {
    // Unit-length direction toward the light, which is at the upper left.
    const Vec light{-0.6f, -0.8f};
    // Scans only the stroke's bounding box, widened by the radius.
    int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - radius));
    int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + radius));
    int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - radius));
    int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + radius));
    Vec ab = b - a;
    // The floor on the squared length keeps the division finite when a == b.
    float len2 = std::max(dot(ab, ab), 1e-6f);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Vec p{x + 0.5f, y + 0.5f};
            // Finds the distance to the nearest point of the segment by projecting the pixel
            // centre onto ab, clamped to its ends.
            float s = std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f);
            Vec off = p - (a + ab * s);
            float d = length(off);
            if (d > radius) {
                continue;
            }
            // Takes the offset from the axis, scaled to unit length at the rim, and dots it with
            // the light direction. Values above 0.35 take the light tone, values below −0.35 the
            // dark tone, and the band between takes the base tone.
            float lit = d > 0.0f ? dot(off * (1.0f / radius), light) : 0.0f;
            Color colour = lit > 0.35f ? t.light : lit < -0.35f ? t.dark : t.base;
            // Clips to the frame's 64 columns so a stroke never spills into the neighbouring walk
            // frame; put clips the rows.
            if (x >= 0 && x < kFrame) {
                put(c, ox + x, y, colour);
            }
        }
    }
}

// Knee or elbow of a two-bone limb from root to tip, bent toward `bend`.
Vec joint(Vec root, Vec tip, float upper, float lower, float bend) {
    Vec d = tip - root;
    // Clamps the distance so that a triangle with sides upper, lower and dist always exists.
    float dist = std::clamp(length(d), 0.01f, upper + lower - 0.01f);
    // Law of cosines: along is how far the joint sits along root→tip, and across is how far off
    // that line. With upper 8.5, lower 8 and dist 16, along = (256 + 72.25 − 64) / 32 ≈ 8.26 and
    // across ≈ 2.01.
    float along = (dist * dist + upper * upper - lower * lower) / (2.0f * dist);
    float across = std::sqrt(std::max(upper * upper - along * along, 0.0f));
    Vec dir = d * (1.0f / length(d));
    Vec perp{-dir.y, dir.x};
    // Picks the side whose x sign matches bend; draw_leg passes 1, so knees point toward +x.
    if (perp.x * bend < 0.0f) {
        perp = perp * -1.0f;
    }
    return root + dir * along + perp * across;
}

struct Outfit {
    Tones cloak;
    Tones cloak_back;
    Tones trousers;
    Tones trousers_back;
    Tones boots;
    Tones skin;
    Tones pack;
    Color eye;
};

const Outfit kOutfit{
    tones({206, 78, 52, 255}),  tones({160, 58, 42, 255}),  tones({70, 82, 120, 255}),
    tones({52, 60, 92, 255}),   tones({72, 48, 36, 255}),   tones({240, 196, 156, 255}),
    tones({150, 106, 60, 255}), {34, 24, 30, 255},
};

// Where one foot is at walk phase t (0..1): half the cycle planted and sliding
// back under the body, half lifted and swinging forward.
Vec foot_at(float t, Vec hip) {
    constexpr float stride = 6.0f;
    constexpr float lift = 4.5f;
    constexpr float pi = 3.14159265f;
    // The ankle rests 2 pixels above the feet's row, at y = 61.
    float ankle_y = kGround - 2.0f;
    // Planted half: the ankle slides along the ground from hip.x + 6 at t = 0 to hip.x − 6 at t =
    // 0.5.
    if (t < 0.5f) {
        return {hip.x + stride * (1.0f - 4.0f * t), ankle_y};
    }
    // Lifted half: u goes from 0 to 1, x eases from −6 back to +6, and the foot rises by up to 4.5
    // pixels mid-swing. The path joins the planted half at both ends.
    float u = (t - 0.5f) * 2.0f;
    return {hip.x - stride + 2.0f * stride * (0.5f - 0.5f * std::cos(pi * u)),
            ankle_y - lift * std::sin(pi * u)};
}

const Tones kInk = tones({28, 20, 28, 255});

// The limbs are outlined so that near ones stand out against the body.
void draw_leg(Canvas& c, int ox, Vec hip, float t, const Tones& cloth) {
    Vec ankle = foot_at(t, hip);
    Vec knee = joint(hip, ankle, 8.5f, 8.0f, 1.0f);
    // Dark strokes about a pixel wider go down first; the cloth and boot strokes over them leave
    // only a dark rim showing.
    fill_capsule(c, ox, hip + Vec{0.0f, 1.5f}, knee, 3.6f, kInk);
    fill_capsule(c, ox, knee, ankle, 3.4f, kInk);
    // The foot runs from just behind the ankle to 3 pixels in front of it, toward +x.
    fill_capsule(c, ox, ankle + Vec{-0.5f, 0.0f}, ankle + Vec{3.0f, 0.0f}, 3.0f, kInk);
    fill_capsule(c, ox, hip, knee, 2.6f, cloth);
    fill_capsule(c, ox, knee, ankle, 2.4f, cloth);
    fill_capsule(c, ox, ankle + Vec{-0.5f, 0.0f}, ankle + Vec{3.0f, 0.0f}, 2.0f, kOutfit.boots);
}

// swing: forward (+) or back (-) angle of the arm from hanging straight down.
void draw_arm(Canvas& c, int ox, Vec shoulder, float swing, const Tones& cloth) {
    // Angles are measured from straight down: sin gives x and cos gives y, so a positive swing
    // moves the hand toward +x.
    Vec elbow = shoulder + Vec{std::sin(swing), std::cos(swing)} * 6.0f;
    // The forearm bends further forward than the upper arm, and more so on a forward swing. At
    // swing 0.75 it sits at 0.75 + 0.35 + 0.45 = 1.55 radians.
    float fore = swing + 0.35f + std::max(swing, 0.0f) * 0.6f;
    Vec hand = elbow + Vec{std::sin(fore), std::cos(fore)} * 5.5f;
    fill_capsule(c, ox, shoulder + Vec{0.0f, 1.0f}, elbow, 3.2f, kInk);
    fill_capsule(c, ox, elbow, hand, 3.0f, kInk);
    fill_capsule(c, ox, hand, hand, 2.9f, kInk);
    fill_capsule(c, ox, shoulder, elbow, 2.2f, cloth);
    fill_capsule(c, ox, elbow, hand, 2.0f, cloth);
    fill_capsule(c, ox, hand, hand, 1.9f, kOutfit.skin);
}

void draw_walk_frame(Canvas& c, int frame) {
    constexpr float pi = 3.14159265f;
    const int ox = frame * kFrame;
    // p runs 0, 0.1, … 0.9 across the ten frames, covering one full stride.
    float p = static_cast<float>(frame) / kWalkFrames;
    // The body dips and rises twice per stride, lifting the hip by up to 1.2 pixels.
    float bob = std::fabs(std::sin(2.0f * pi * p));
    Vec hip{31.0f, 45.5f - bob * 1.2f};
    Vec shoulder = hip + Vec{1.0f, -10.0f};
    Vec head = hip + Vec{2.0f, -20.0f};
    // The near arm gets −arm_swing, so the two arms swing opposite each other.
    float arm_swing = 0.75f * std::cos(2.0f * pi * p);

    // Far side first, near side last.
    draw_arm(c, ox, shoulder, arm_swing, kOutfit.cloak_back);
    // The far leg runs half a stride out of phase with the near one.
    draw_leg(c, ox, hip, std::fmod(p + 0.5f, 1.0f), kOutfit.trousers_back);
    fill_capsule(c, ox, shoulder + Vec{-7.5f, 0.0f}, hip + Vec{-7.0f, -3.0f}, 3.2f, kOutfit.pack);
    fill_capsule(c, ox, shoulder + Vec{-7.5f, -1.0f}, shoulder + Vec{-7.5f, -1.0f}, 2.0f,
                 tones({196, 176, 128, 255}));  // bedroll on the pack
    fill_capsule(c, ox, shoulder + Vec{0.0f, 1.0f}, hip + Vec{0.0f, 1.5f}, 5.4f, kOutfit.cloak);
    // A belt 11 pixels wide, centred on the hip, one row above it.
    fill_rect(c, ox + static_cast<int>(hip.x) - 5, static_cast<int>(hip.y) - 1, 11, 1,
              kOutfit.pack.dark);  // belt
    draw_leg(c, ox, hip, p, kOutfit.trousers);

    // Hood with a drooping tip at the back, the face in its opening.
    fill_capsule(c, ox, head, head + Vec{-8.5f, 5.0f}, 3.0f, kOutfit.cloak);
    fill_capsule(c, ox, head, head, 8.5f, kOutfit.cloak);
    // The darker disc set forward of the dome forms the hood's opening; the face disc sits a
    // little further forward inside it.
    fill_capsule(c, ox, head + Vec{3.0f, 1.0f}, head + Vec{3.0f, 1.0f}, 5.8f,
                 tones(kOutfit.cloak.dark));
    fill_capsule(c, ox, head + Vec{3.8f, 1.2f}, head + Vec{3.8f, 1.2f}, 4.7f, kOutfit.skin);
    // The eye is a 1 × 2 mark 5 columns ahead of the head centre.
    fill_rect(c, ox + static_cast<int>(head.x) + 5, static_cast<int>(head.y), 1, 2, kOutfit.eye);
    put(c, ox + static_cast<int>(head.x) + 6, static_cast<int>(head.y) + 3,
        shade(kOutfit.skin.base, -0.15f));  // cheek

    // The near arm is drawn last so that it lies over the body and the near leg.
    draw_arm(c, ox, shoulder, -arm_swing, kOutfit.cloak);
}

void make_walk_cycle(Canvas& sheet) {
    for (int frame = 0; frame < kWalkFrames; ++frame) {
        draw_walk_frame(sheet, frame);
    }
    // A single outline pass runs over the whole sheet after every frame is painted.
    outline(sheet, 1, {28, 20, 28, 255});
}

// ---------------------------------------------------------------- crosshair

void make_crosshair(Canvas& c) {
    const Color white{255, 255, 255, 255};
    const int n = width(c);
    // With n = 24, mid is 11. Each arm is 6 pixels long, 2..7 on the left and 16..21 on the right
    // (and the same vertically), leaving a 3-pixel gap on each side of the 2 × 2 centre dot at
    // 11..12.
    const int mid = n / 2 - 1;  // the two-pixel lines cover mid and mid + 1
    const int gap = 3;
    fill_rect(c, 2, mid, mid - gap - 2, 2, white);
    fill_rect(c, mid + 2 + gap, mid, n - 2 - (mid + 2 + gap), 2, white);
    fill_rect(c, mid, 2, 2, mid - gap - 2, white);
    fill_rect(c, mid, mid + 2 + gap, 2, n - 2 - (mid + 2 + gap), white);
    fill_rect(c, mid, mid, 2, 2, white);
}

// ---------------------------------------------------------------- title

// A chunky pixel font for the logo, ten rows high: capitals and digits use all
// ten, small letters the lower six.
struct Glyph {
    char ch;
    // Rows may be shorter than the widest row, or empty; missing cells count as blank.
    std::array<std::string_view, 10> rows;
};

constexpr std::array<Glyph, 14> kGlyphs{{
    {'P', {"######.", "#######", "##...##", "##...##", "#######", "######.", "##.....", "##.....",
           "##.....", "##....."}},
    {'R', {"######.", "#######", "##...##", "##...##", "#######", "######.", "##.##..", "##..##.",
           "##...##", "##...##"}},
    {'1', {"..##..", ".###..", "####..", "..##..", "..##..", "..##..", "..##..", "..##..",
           "..##..", "######"}},
    {'5', {"#######", "##.....", "##.....", "######.", ".....##", ".....##", ".....##", "##...##",
           "#######", ".#####."}},
    {'e', {"", "", "", "", ".#####.", "##...##", "#######", "##.....", "##.....", ".######"}},
    {'l', {"##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "###", ".##"}},
    {'m', {"", "", "", "", "#########.", "##########", "##..##..##", "##..##..##", "##..##..##",
           "##..##..##"}},
    {'o', {"", "", "", "", ".#####.", "##...##", "##...##", "##...##", "##...##", ".#####."}},
    {'r', {"", "", "", "", "##.###", "######", "###...", "##....", "##....", "##...."}},
    {'a', {"", "", "", "", ".#####.", ".....##", ".######", "##...##", "##...##", ".######"}},
    {'i', {"", "##", "##", "", "##", "##", "##", "##", "##", "##"}},
    {'d', {".....##", ".....##", ".....##", ".....##", ".######", "##...##", "##...##", "##...##",
           "##...##", ".######"}},
    {'u', {"", "", "", "", "##...##", "##...##", "##...##", "##...##", "##..###", ".######"}},
    {'z', {"", "", "", "", "#######", "....###", "...###.", ".###...", "###....", "#######"}},
}};

constexpr int kGlyphRows = 10;
constexpr int kSpaceWidth = 4;

// Linear search; returns null when the character has no glyph.
const Glyph* find_glyph(char ch) {
    for (const Glyph& g : kGlyphs) {
        if (g.ch == ch) {
            return &g;
        }
    }
    return nullptr;
}

// A glyph's width is the length of its longest row.
int glyph_width(const Glyph& g) {
    std::size_t w = 0;
    for (std::string_view row : g.rows) {
        w = std::max(w, row.size());
    }
    return static_cast<int>(w);
}

// The cells of a line of text on the font grid, one cell apart per letter.
struct Cells {
    int columns = 0;
    std::vector<std::pair<int, int>> on;  // (column, row)
};

// Each glyph advances the pen by its width plus one blank column, and a space by 4 columns. The
// final subtraction drops the gap after the last letter. For "ll": 3 + 1 + 3 + 1 − 1 = 7 columns.
Cells layout(std::string_view text) {
    Cells cells;
    for (char ch : text) {
        if (ch == ' ') {
            cells.columns += kSpaceWidth;
            continue;
        }
        const Glyph* g = find_glyph(ch);
        if (g == nullptr) {
            // An unknown character ends the program with status 1.
            std::fprintf(stderr, "make_textures: no glyph for '%c'\n", ch);
            std::exit(1);
        }
        for (int row = 0; row < kGlyphRows; ++row) {
            std::string_view line = g->rows[static_cast<std::size_t>(row)];
            for (std::size_t col = 0; col < line.size(); ++col) {
                if (line[col] == '#') {
                    cells.on.emplace_back(cells.columns + static_cast<int>(col), row);
                }
            }
        }
        cells.columns += glyph_width(*g) + 1;
    }
    cells.columns -= 1;
    return cells;
}

constexpr int kCell = 4;        // pixels per font cell
constexpr int kDepth = 4;       // pixels of the block-like extrusion
constexpr int kOutline = 2;     // pixels of dark outline
// Leaves room for the 2-pixel outline plus one spare pixel on each side.
constexpr int kTitleMargin = kOutline + 1;

void make_title(Canvas& c, const Cells& cells) {
    const Color side_top{150, 70, 34, 255};
    const Color side_bottom{96, 40, 26, 255};
    const Color face_top{255, 240, 150, 255};
    const Color face_bottom{246, 150, 46, 255};
    // Scans the whole cell list on each lookup.
    auto has = [&cells](int col, int row) {
        return std::find(cells.on.begin(), cells.on.end(), std::pair{col, row}) != cells.on.end();
    };
    // The extrusion, deepest layer first, so each letter reads as a block.
    for (int d = kDepth; d >= 1; --d) {
        // Each layer is the glyph cells shifted d pixels right and down. Deeper layers go first so
        // nearer ones cover them, and the face drawn next covers all but their lower-right edges.
        for (auto [col, row] : cells.on) {
            // The side colour runs from side_top at row 0 to side_bottom at row 9.
            Color side = mix(side_top, side_bottom, static_cast<float>(row) / (kGlyphRows - 1));
            fill_rect(c, kTitleMargin + col * kCell + d, kTitleMargin + row * kCell + d, kCell, kCell,
                      side);
        }
    }
    // The face: a warm gradient from top to bottom, lit top edges.
    const int face_height = kGlyphRows * kCell;
    for (auto [col, row] : cells.on) {
        for (int py = 0; py < kCell; ++py) {
            int y = row * kCell + py;
            // The face gradient follows pixel rows across the full 40-pixel text height, so every
            // letter shows the same band of colour.
            Color face = mix(face_top, face_bottom, static_cast<float>(y) / (face_height - 1));
            // The top pixel row is lit only where no cell sits above, and the bottom row is shaded
            // only where none sits below, so joins inside a letter stay flat.
            if (py == 0 && !has(col, row - 1)) {
                face = shade(face, 0.45f);
            } else if (py == kCell - 1 && !has(col, row + 1)) {
                face = shade(face, -0.12f);
            }
            fill_rect(c, kTitleMargin + col * kCell, kTitleMargin + y, kCell, 1, face);
        }
    }
    // The outline goes on last so that it wraps the face and the extrusion together.
    outline(c, kOutline, {40, 22, 30, 255});
}

// ---------------------------------------------------------------- main

struct Written {
    std::string name;
    // Points at a canvas owned by main, which outlives the export loop that uses it.
    const Canvas* canvas;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_textures <res-dir> [preview-dir]\n");
        return 2;
    }
    // Keeps raylib's log to warnings and errors.
    SetTraceLogLevel(LOG_WARNING);
    const std::filesystem::path res = argv[1];

    // 128 × 128 pixels.
    Canvas atlas(kTile * kAtlasTiles, kTile * kAtlasTiles);
    make_atlas(atlas);

    // Ten 64-pixel frames side by side: 640 × 64.
    Canvas bob(kFrame * kWalkFrames, kFrame);
    make_walk_cycle(bob);

    Canvas cursor(24, 24);
    make_crosshair(cursor);

    const Cells title_cells = layout("Pelmora Riduz 15");
    // The width is the text columns at 4 pixels each, plus the extrusion's depth and a margin on
    // both sides; the height is found the same way from the ten rows.
    Canvas title(title_cells.columns * kCell + kDepth + 2 * kTitleMargin,
                 kGlyphRows * kCell + kDepth + 2 * kTitleMargin);
    make_title(title, title_cells);

    const std::array<Written, 4> pictures{{
        {"atlas.png", &atlas},
        {"bob.png", &bob},
        {"cursor.png", &cursor},
        {"title.png", &title},
    }};
    for (const Written& w : pictures) {
        export_png(*w.canvas, res / w.name);
        // Previews go under the second argument with the same file names; any further arguments
        // are ignored.
        if (argc > 2) {
            export_preview(*w.canvas, std::filesystem::path(argv[2]) / w.name);
        }
    }
    return 0;
}
