/*
 * Tests the HUD's text: coordinates rounded down and written in shortest fixed form, the HUD's
 * lines for a play state, and text cut at its first NUL.
 */
#include <algorithm>
#include <cfloat>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "screens/play.hpp"

namespace {

using namespace std::string_literals;

// Values are floored before they are written, so -0.25 gives -1 and 12.99 gives 12. Past 2^24
// floats are sparse: 16777218 is exact, and 2^40 prints its shortest eight digits padded with
// zeros.
TEST(CoordinateText, RoundsDownAndWritesTheShortestFixedForm)
{
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {13.0f, "13"},
        {12.99f, "12"},
        {7.99f, "7"},
        {-0.25f, "-1"},
        {-8.0f, "-8"},
        {-8.5f, "-9"},
        {16777215.0f, "16777215"},
        {16777216.0f, "16777216"},      // 2^24
        {16777218.0f, "16777218"},
        {1099511627776.0f, "1099511600000"},  // 2^40: digits past the shortest form are zeros
        {-1099511627776.0f, "-1099511600000"},
        {FLT_MAX, "340282350000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coordinate_text(c.value), c.text) << c.value;
    }
}

TEST(ShortestFixedText, PlacesThePointWhereTheExponentSays)
{
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.5f, "0.5"}, {0.1f, "0.1"}, {0.001f, "0.001"}, {-0.00125f, "-0.00125"}, {123.25f, "123.25"},
        {1e10f, "10000000000"}, {-0.0f, "-0"},
    };
    // -0.0f keeps its sign and is written "-0".
    for (const Case& c : cases) {
        EXPECT_EQ(shortest_fixed_text(c.value), c.text) << c.value;
    }
}

// Only the position and fps are set. By the expected lines, the defaults face +x +z and hover over
// nothing.
PlayState hud_state()
{
    PlayState play;
    play.player.position = {0, 13, 0};
    play.fps = 60;
    return play;
}

TEST(HudLines, FourLinesWithoutAHoveredCell)
{
    const PlayState play = hud_state();
    const std::vector<std::string> expected{"Pelmora Riduz 15", "60 FPS", "Player 0 13 0", "Facing: +x +z"};
    EXPECT_EQ(hud_lines(play), expected);
}

TEST(HudLines, AFifthForTheHoveredCell)
{
    PlayState play = hud_state();
    // Each coordinate is floored: -0.25 becomes -1, 12.99 becomes 12 and 3.5 becomes 3.
    play.player.position = {-0.25f, 12.99f, 3.5f};
    play.facing = Facing::NegXNegZ;
    // The largest 32-bit unsigned value, written in full.
    play.fps = 4294967295u;
    play.hovered = Hover{.cell = {-8, 12, 7}, .normal = {0, 1, 0}};
    const std::vector<std::string> expected{"Pelmora Riduz 15", "4294967295 FPS", "Player -1 12 3", "Facing: -x -z",
                                            "Hover -8 12 7"};
    EXPECT_EQ(hud_lines(play), expected);
}

TEST(DrawableText, StopsAtTheFirstNul)
{
    EXPECT_EQ(drawable_text("plain"), "plain");
    // The s suffix keeps the bytes after the NUL in the std::string. A plain literal would already
    // stop at the NUL and test nothing.
    EXPECT_EQ(drawable_text("be\0fore"s), "be");
    EXPECT_EQ(drawable_text("\0hidden"s), "");
    EXPECT_EQ(drawable_text(""), "");
    EXPECT_EQ(drawable_text("end\0"s), "end");
}

} // namespace
