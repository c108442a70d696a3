/*
 * Runs and draws the title screen. update_title builds the world models once, then step_title
 * advances the prompt blink and camera, or a fade, on a 1/15 s tick. Space or Q starts a fade to
 * black; when it is full, the update switches to a new play state or quits. The wave sound
 * restarts with a random pitch whenever it has stopped. draw_title draws the scene, picture and
 * blinking prompt until the fade is full, with a black rectangle over them at the fade's alpha.
 */
#include "screens/title.hpp"

#include <algorithm>
#include <random>
#include <utility>

#include "screens/float_ops.hpp"
#include "screens/play.hpp"
#include "screens/screen.hpp"
#include "world/models.hpp"

namespace {

constexpr float tick = 1.0f / 15.0f;
constexpr Color title_sky{135, 206, 250, 255};
constexpr const char* prompt_text = "Press SPACE to start";
constexpr int prompt_y = 360;
constexpr int prompt_size = 20;
constexpr float title_picture_y = 24.0f;
constexpr float wave_volume = 0.6f;

// One generator per thread, seeded from the operating system's secure
// source. The token matters: random_device's default may read the
// processor's own generator instead.
std::uint32_t random_u32()
{
    thread_local std::mt19937 generator = [] {
        std::random_device source("getentropy");
        // Eight 32-bit words from the source fill the generator's state through seed_seq.
        std::seed_seq seed{source(), source(), source(), source(), source(), source(), source(), source()};
        return std::mt19937{seed};
    }();
    return static_cast<std::uint32_t>(generator());
}

} // namespace

TitleState create_title_state()
{
    World world = generate_world();
    TitleState title;
    title.world = std::move(world);
    title.camera_rig = make_camera_rig({.position = {0.0f, 13.8f, 0.0f}, .target = {0.0f, 11.2f, -14.0f}, .fovy = 90.0f});
    return title;
}

std::optional<FadeTarget> step_title(TitleState& title, float dt, TitleKeys keys)
{
    // d is read before the keys below can change the direction, so a press takes effect on later
    // updates.
    const float d = title.fade_dir;
    title.tick_accum += dt;

    // At most one tick per update; the surplus stays for the next updates.
    if (d == 0.0f) {
        if (title.tick_accum >= tick) {
            title.tick_accum -= tick;
            // The counter cycles 0 to 15; prompt_alpha turns it into the prompt's blink.
            title.blink_counter = static_cast<std::uint8_t>((title.blink_counter + 1) % 16);
        }
        step_camera(title.camera_rig, dt);
    } else if (title.tick_accum >= tick) {
        title.tick_accum -= tick;
        // Each tick moves alpha by 1/15, so a fade from 0 needs 15 ticks to reach 1.
        title.fade_alpha = std::min(1.0f, std::max(0.0f, title.fade_alpha + d / 15.0f));
        // A fade that reaches 0 stops, and blinking and camera motion resume.
        if (title.fade_alpha <= 0.0f) {
            title.fade_dir = 0.0f;
        } else if (d == 1.0f && title.fade_alpha >= 1.0f) {
            // A fade toward black ends on the tick it becomes full, before the keys are read.
            return title.fade_target;
        }
    }

    // Any key turns the screen toward its way out, from wherever the fade is.
    if (keys.space) {
        title.fade_dir = 1.0f;
        title.fade_target = FadeTarget::Play;
    } else if (keys.q) {
        title.fade_dir = 1.0f;
        title.fade_target = FadeTarget::Quit;
    }
    return std::nullopt;
}

float prompt_alpha(std::uint8_t blink_counter)
{
    // Counters 0 to 3 and 12 to 15 give 1; 4 to 7 give 1, 0.75, 0.5, 0.25; 8 to 11 give 0, 0.25,
    // 0.5, 0.75.
    const int phase = blink_counter / 4;
    const float step = static_cast<float>(blink_counter % 4);
    if (phase == 1) {
        return 1.0f - 0.25f * step;
    }
    if (phase == 2) {
        return 0.25f * step;
    }
    return 1.0f;
}

float wave_pitch(std::uint32_t random)
{
    // The top 23 bits as a float in [0, 1): exact, as it fits the mantissa.
    const float u = static_cast<float>(random >> 9) * 0x1p-23f;
    // 0.59999996 is the largest float below 0.6, so the top value is 1.3.
    return rounded_product(u, 0.59999996f) + 0.7f;
}

Transition update_title(TitleState& title, const Assets& assets)
{
    if (title.needs_mesh) {
        build_world_models(title.world, assets.atlas_texture, title.solid_model, title.water_model);
        title.needs_mesh = false;
    }

    const TitleKeys keys{.space = IsKeyPressed(KEY_SPACE), .q = IsKeyPressed(KEY_Q)};
    if (const std::optional<FadeTarget> done = step_title(title, GetFrameTime(), keys)) {
        if (*done == FadeTarget::Play) {
            return Switch{create_play_state()};
        }
        return Quit{};
    }

    // The sound restarts only once it has stopped, so each play of it gets a new pitch.
    if (!IsSoundPlaying(assets.wave_sound)) {
        SetSoundVolume(assets.wave_sound, wave_volume);
        SetSoundPitch(assets.wave_sound, wave_pitch(random_u32()));
        PlaySound(assets.wave_sound);
    }
    return Stay{};
}

void draw_title(const TitleState& title, const Assets& assets)
{
    ClearBackground(title_sky);

    // At full fade, the black rectangle would cover everything, so the scene is skipped.
    if (title.fade_alpha < 1.0f) {
        BeginMode3D(title.camera_rig.camera);
        if (title.solid_model) {
            DrawModel(*title.solid_model, {0.0f, 0.0f, 0.0f}, 1.0f, ColorAlpha(WHITE, 1.0f));
        }
        if (title.water_model) {
            draw_translucent_model(*title.water_model, false, 0.5f);
        }
        EndMode3D();

        const Texture2D& picture = assets.title_texture;
        const float w = static_cast<float>(picture.width);
        const float h = static_cast<float>(picture.height);
        const float x = static_cast<float>(GetScreenWidth()) * 0.5f - w * 0.5f;
        DrawTextureRec(picture, {0.0f, 0.0f, w, h}, {x, title_picture_y}, WHITE);

        const int prompt_width = MeasureText(prompt_text, prompt_size);
        const int prompt_x = (GetScreenWidth() - prompt_width) / 2;
        DrawText(prompt_text, prompt_x, prompt_y, prompt_size, ColorAlpha(WHITE, prompt_alpha(title.blink_counter)));
    }

    if (title.fade_alpha > 0.0f) {
        DrawRectangle(0, 0, GetScreenWidth(), GetScreenHeight(), ColorAlpha(BLACK, title.fade_alpha));
    }
}
