/*
 * Opens the window, then the audio device and the game, and runs the frame loop until the window
 * closes or a screen quits. In each frame the music keys are read first; then, inside one drawing
 * frame, the current screen is updated, its transition applied, the screen drawn and the music
 * stepped. A fatal stop unwinds through every layer, and each releases what it opened: run_frames
 * ends the open drawing frame, run_with_audio releases the game, and run_game closes the audio
 * device and the window and returns 101.
 */
#include "main/shell.hpp"

#include <utility>
#include <variant>

#include <raylib.h>

#include "fatal.hpp"
#include "main/game.hpp"
#include "main/playlist.hpp"
#include "sound/audio.hpp"

namespace {

// Joins one lambda per screen alternative into a single visitor for std::visit.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

constexpr int window_width = 640;
constexpr int window_height = 480;
constexpr const char* window_title = "Pelmora Riduz 15";
constexpr Color music_paused_colour{218, 165, 32, 255};

void open_window()
{
    SetConfigFlags(FLAG_WINDOW_RESIZABLE);
    SetTraceLogLevel(LOG_INFO);
    InitWindow(window_width, window_height, window_title);
    if (!IsWindowReady()) {
        fatal_stop("Attempting to create window failed!");
    }
    SetTargetFPS(60);
    // Escape pauses the play screen; only the window's close control ends the loop.
    SetExitKey(KEY_NULL);
}

bool key_hit(int key)
{
    return IsKeyPressed(key) || IsKeyPressedRepeat(key);
}

// Updates the current screen and applies its transition, then draws it and
// steps the music. Runs inside an open frame; false when the screen quits.
bool update_and_draw(Game& game, Playlist& playlist, TrackPlayer& tracks)
{
    // A Quit returns before anything is drawn. After a Switch, the new screen is the one drawn
    // this frame.
    Transition next = std::visit(
        Overloaded{[&](TitleState& title) { return update_title(title, game.assets); },
                   [&](PlayState& play) { return update_play(play, game.assets); }},
        game.screen);
    if (std::holds_alternative<Quit>(next)) {
        return false;
    }
    if (auto* change = std::get_if<Switch>(&next)) {
        // The outgoing screen's resources are released before the screen is overwritten.
        release_screen(game.screen);
        game.screen = std::move(change->screen);
    }

    std::visit(Overloaded{[&](const TitleState& title) { draw_title(title, game.assets); },
                          [&](const PlayState& play) { draw_play(play, game.assets); }},
               game.screen);

    // Drawn after the screen so the notice sits on top of it.
    if (game.music_paused) {
        DrawText("Music Paused", 10, GetScreenHeight() - 20, 18, music_paused_colour);
    }
    step_music(playlist, game.music_paused, tracks);
    return true;
}

void run_frames(Game& game)
{
    Playlist playlist;
    RaylibTracks tracks{game.assets.music};
    while (!WindowShouldClose()) {
        // key_hit also counts auto-repeat, so holding M flips the pause flag again on each repeat.
        handle_music_keys(playlist, game.music_paused, MusicKeys{key_hit(KEY_M), key_hit(KEY_N)},
                          tracks);
        BeginDrawing();
        bool running = false;
        // On a fatal stop, the frame that BeginDrawing opened is ended before the stop unwinds
        // further.
        try {
            running = update_and_draw(game, playlist, tracks);
        } catch (const FatalStop&) {
            EndDrawing();
            throw;
        }
        EndDrawing();
        // A quit leaves the loop only after its frame has been ended.
        if (!running) {
            break;
        }
    }
}

void run_with_audio()
{
    init_audio(1.0f);
    // create_game is outside the try: if it stops, it has already released its own title screen,
    // and no game exists to release here.
    Game game = create_game();
    try {
        run_frames(game);
    } catch (const FatalStop&) {
        release_game(game);
        throw;
    }
    release_game(game);
}

}  // namespace

int run_game()
{
    try {
        open_window();
    } catch (const FatalStop&) {
        // The window never opened, so nothing is closed here.
        return fatal_exit_status;
    }
    try {
        run_with_audio();
    } catch (const FatalStop&) {
        // Also reached when create_game stops; the audio device closes before the window, the
        // reverse of opening order.
        CloseAudioDevice();
        CloseWindow();
        return fatal_exit_status;
    }
    CloseAudioDevice();
    CloseWindow();
    return 0;
}
