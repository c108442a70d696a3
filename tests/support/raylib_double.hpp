#pragma once

// A stand-in for raylib at the game's edge. The test programs that use it
// are linked with -Wl,--wrap for every function in PELMORA_WRAPPED_RAYLIB
// (tests/CMakeLists.txt), so each call the game makes to one of them (and
// each call the test makes) comes through here first:
// - it is written to the call log, as one line of text;
// - input and frame time come from the scripted frame while a script runs,
//   else from raylib;
// - everything else is passed on to raylib unchanged, so windows, textures,
//   models, sounds and music are real and drawing reaches real pixels.
//
// A script is a list of frames. A frame ends at EndDrawing; while a script
// runs, WindowShouldClose answers true once every frame has been played, so
// the game's own frame loop runs exactly the script.

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <raylib.h>

struct Frame {
    std::set<int> pressed{};   // IsKeyPressed
    std::set<int> repeated{};  // IsKeyPressedRepeat: an auto-repeat arrived
    std::set<int> down{};      // IsKeyDown
    std::set<int> clicked{};   // IsMouseButtonPressed
    Vector2 mouse{};
    float frame_time = 1.0f / 60.0f;
    int fps = 60;
    // Run as the frame begins (after the previous frame's EndDrawing), e.g.
    // to resize the window.
    std::function<void()> before{};
};

namespace raylib_double {

// Plays the frames, one per EndDrawing. Once all are played, no key or
// button is down and WindowShouldClose answers true.
void run_script(std::vector<Frame> frames);
// One frame of input for the calls that follow, until the next script.
void hold(Frame frame);
// Back to raylib's own input and time.
void stop_script();

// Whether the next IsSoundPlaying asks raylib (the default) or gets this.
void answer_sound_playing(std::function<bool(const Sound&)> answer);

// Names that the log uses for a resource instead of its id. Files loaded
// through the logged loaders are named after their file.
void name(const Texture2D& texture, std::string name);
void name(const Sound& sound, std::string name);
void name(const Model& model, std::string name);

// When set, SetConfigFlags adds FLAG_WINDOW_HIDDEN and SetTargetFPS passes
// 0 on: the real game runs unseen and as fast as it can.
void run_hidden_and_unpaced(bool on);

// How the log writes values: floats in their shortest exact form, colours
// as rgba(r, g, b, a), vectors as (x, y, z), rectangles as [x, y, w, h],
// texts quoted, resources by name.
std::string text(float value);
std::string text(int value);
std::string text(unsigned int value);
std::string text(bool value);
std::string text(const char* value);
std::string text(const std::string& value);
std::string text(Color color);
std::string text(Vector2 value);
std::string text(Vector3 value);
std::string text(Rectangle value);
std::string text(const Camera3D& camera);
std::string text(const Texture2D& texture);
std::string text(const Sound& sound);
std::string text(const Music& music);
std::string text(const Model& model);

// One line of the log: call("DrawText", "Paused", 10, 4, 18, WHITE).
template <class... Args>
std::string call(std::string_view function, const Args&... args)
{
    std::string line = std::string(function) + "(";
    bool first = true;
    ((line += (first ? "" : ", ") + text(args), first = false), ...);
    return line + ")";
}

const std::vector<std::string>& log();
void clear_log();
// The lines of the log for these functions, in order.
std::vector<std::string> calls_to(std::initializer_list<std::string_view> functions);

}  // namespace raylib_double
