/*
 * Draws the play screen and builds its text. draw_play clears to the sky colour and draws the 3D
 * scene inside one 3D mode: the solid model, the player's wire box and sprite, the water, then the
 * hover outline. After that it draws, in screen space, the crosshair and HUD lines while the HUD
 * is visible, the pause overlay while paused, and the hover text with a shadow. Water comes after
 * the opaque parts, so what lies behind it is already in the colour and depth buffers when it
 * blends over them with its depth writes off. The HUD writes the player's coordinates through
 * coordinate_text and shortest_fixed_text, and the pause title and hover text are cut at their
 * first NUL by drawable_text.
 */
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <string>

#include "screens/play.hpp"

#include <rlgl.h>  // after raylib.h, which it builds on

namespace {

constexpr Color play_sky{135, 206, 235, 255};
constexpr Color player_box_colour{0, 0, 255, 255};
constexpr Color sprite_tint{245, 245, 245, 255};
constexpr Color hover_outline_colour{255, 0, 0, 255};
constexpr float water_alpha = 0.3f;
constexpr int sprite_frame_size = 64;
constexpr int text_size = 18;

constexpr int hud_x = 128;
constexpr int hud_top = 4;
constexpr int hud_line_height = 16;

constexpr int overlay_x = 10;
constexpr int overlay_title_y = 4;
constexpr int overlay_first_line_y = 24;
constexpr int overlay_line_height = 18;

// The crosshair inverts what lies beneath its opaque texels:
// src * (1 - dst) + dst * (1 - src alpha).
constexpr int gl_one_minus_dst_color = 0x0307;
constexpr int gl_one_minus_src_alpha = 0x0303;
constexpr int gl_func_add = 0x8006;

// The world models are drawn at the origin at scale 1, either filled or as wire edges, with the
// same tint in both cases.
void draw_model(const Model& model, bool wireframe, Color tint)
{
    if (wireframe) {
        DrawModelWires(model, {0.0f, 0.0f, 0.0f}, 1.0f, tint);
    } else {
        DrawModel(model, {0.0f, 0.0f, 0.0f}, 1.0f, tint);
    }
}

void draw_crosshair(const Texture2D& cursor)
{
    // Integer division centres the cursor; a screen 800 wide and a cursor 15 wide give 400 - 7 =
    // 393.
    const int x = GetScreenWidth() / 2 - cursor.width / 2;
    const int y = GetScreenHeight() / 2 - cursor.height / 2;
    // raylib applies the stored factors when the custom mode is entered.
    rlSetBlendFactors(gl_one_minus_dst_color, gl_one_minus_src_alpha, gl_func_add);
    BeginBlendMode(BLEND_CUSTOM);
    DrawTexture(cursor, x, y, WHITE);
    EndBlendMode();
}

void draw_scene(const PlayState& play, const Assets& assets)
{
    const Camera3D& camera = play.camera_rig.camera;
    BeginMode3D(camera);

    if (play.solid_model) {
        draw_model(*play.solid_model, play.wireframe, WHITE);
    }

    const Vector3 feet = play.player.position;
    // A box 1.8 tall centred 0.9 above the feet spans feet.y to feet.y + 1.8, so it stands on the
    // feet.
    DrawCubeWires({feet.x, feet.y + 0.9f, feet.z}, 0.8f, 1.8f, 0.8f, player_box_colour);
    // The sprite sheet is one row of 64-pixel frames; frame n starts at x = 64n, so frame 3 starts
    // at 192.
    const Rectangle frame{static_cast<float>(play.player.frame * sprite_frame_size), 0.0f,
                          static_cast<float>(sprite_frame_size), static_cast<float>(sprite_frame_size)};
    DrawBillboardPro(camera, assets.player_texture, frame, feet, {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f}, {1.0f, 0.0f},
                     0.0f, sprite_tint);

    if (play.water_model) {
        draw_translucent_model(*play.water_model, play.wireframe, water_alpha);
    }

    if (play.hovered) {
        const BlockPos cell = play.hovered->cell;
        // Cell boxes span x - 0.5 to x + 0.5 and y to y + 1, as in the picking code, so the
        // outline's centre is half a unit above the cell's y.
        const Vector3 centre{static_cast<float>(cell.x), static_cast<float>(cell.y) + 0.5f, static_cast<float>(cell.z)};
        DrawCubeWires(centre, 1.0f, 1.0f, 1.0f, hover_outline_colour);
    }

    EndMode3D();
}

} // namespace

std::string shortest_fixed_text(float value)
{
    // The shortest digits that read back as the same float come from the
    // scientific form; they are then laid out without an exponent. (The
    // fixed form of to_chars would write every digit of the exact value.)
    char buffer[32];
    // Without a precision, the scientific form gives the shortest digits that read back as the
    // same float.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e_at = scientific.find('e');
    if (error != std::errc{} || e_at == std::string_view::npos) {
        return std::string(scientific);  // inf, nan
    }

    const bool negative = scientific.front() == '-';
    std::string digits;
    // The sign and the point are dropped, so "-1.25e+01" gives negative and digits "125".
    for (const char c : scientific.substr(negative ? 1 : 0, e_at - (negative ? 1 : 0))) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    const std::string_view exponent_text = scientific.substr(e_at + 1);
    // from_chars does not accept a leading '+', so it is skipped; "e-05" is read directly as -5.
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);

    // The value is digits[0].digits[1..] times ten to the exponent.
    const int count = static_cast<int>(digits.size());
    std::string text = negative ? "-" : "";
    // 1.0995116e+12 has 8 digits and exponent 12, at least 7, so 5 zeros follow the digits:
    // "1099511600000".
    if (exponent >= count - 1) {
        text += digits;
        text.append(static_cast<std::size_t>(exponent - count + 1), '0');
    } else if (exponent >= 0) {
        text += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        text += '.';
        text += digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

std::string coordinate_text(float value)
{
    // Flooring first makes 3.7 show as "3" and -0.3 as "-1".
    return shortest_fixed_text(std::floor(value));
}

std::vector<std::string> hud_lines(const PlayState& play)
{
    const Vector3 p = play.player.position;
    std::vector<std::string> lines{
        std::string(game_title),
        std::to_string(play.fps) + " FPS",
        "Player " + coordinate_text(p.x) + " " + coordinate_text(p.y) + " " + coordinate_text(p.z),
        "Facing: " + std::string(facing_name(play.facing)),
    };
    if (play.hovered) {
        const BlockPos c = play.hovered->cell;
        lines.push_back("Hover " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
    }
    return lines;
}

std::string drawable_text(std::string_view text)
{
    // With no NUL, find gives npos and substr keeps the whole text.
    return std::string(text.substr(0, text.find('\0')));
}

void draw_translucent_model(const Model& model, bool wireframe, float alpha)
{
    const Color tint = ColorAlpha(WHITE, alpha);
    if (alpha < 1.0f) {
        // Translucent surfaces write no depth, so what lies behind them
        // still shows through where they overlap.
        rlDisableDepthMask();
        // Only this draw blends; the depth mask is turned back on afterwards, so later draws write
        // depth again.
        BeginBlendMode(BLEND_ALPHA);
        draw_model(model, wireframe, tint);
        EndBlendMode();
        rlEnableDepthMask();
    } else {
        // At alpha 1 or above, the model is drawn with depth writes and the default blending.
        draw_model(model, wireframe, tint);
    }
}

void draw_pause_overlay(std::string_view title)
{
    DrawText(drawable_text(title).c_str(), overlay_x, overlay_title_y, text_size, WHITE);
    int y = overlay_first_line_y;
    // Lines step 18 pixels from y = 24, so the seventh, "Q = back to title", is at 24 + 6 * 18 =
    // 132.
    for (const std::string_view line : pause_overlay_lines) {
        DrawText(std::string(line).c_str(), overlay_x, y, text_size, WHITE);
        y += overlay_line_height;
    }
}

void draw_play(const PlayState& play, const Assets& assets)
{
    ClearBackground(play_sky);
    draw_scene(play, assets);

    if (play.hud_visible) {
        draw_crosshair(assets.cursor_texture);
        int y = hud_top;
        for (const std::string& line : hud_lines(play)) {
            DrawText(line.c_str(), hud_x, y, text_size, WHITE);
            y += hud_line_height;
        }
    }

    if (play.paused) {
        draw_pause_overlay("Paused");
    }

    if (play.hover_text) {
        // A NUL inside the text ends what is shown; it cannot stop the game.
        const std::string text = drawable_text(*play.hover_text);
        // The half-transparent black copy sits 5 right and 4 down and is drawn first, so the white
        // text lies over it as a shadow.
        DrawText(text.c_str(), 15, 132, text_size, ColorAlpha(BLACK, 0.5f));
        DrawText(text.c_str(), 10, 128, text_size, WHITE);
    }
}
