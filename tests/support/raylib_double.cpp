/*
 * Records each wrapped raylib call as one line of text in a shared log, and while a script runs it
 * answers input and time queries from scripted frames instead of the devices. All state sits in
 * one State reached through state(): the frames and a cursor, the name maps for textures, audio
 * buffers and models, the IsSoundPlaying override, the hidden-and-unpaced switch and the log
 * itself. Each __wrap_ function formats its arguments with the text overloads, through note or
 * write, and then calls its __real_ counterpart. EndDrawing moves the cursor and runs the next
 * frame's before hook, and WindowShouldClose reports true once the cursor has passed the last
 * frame. Loaders record file names so that later lines name their resources, and unloaders drop
 * those names.
 */
#include "support/raylib_double.hpp"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include <rlgl.h>  // after raylib.h

#include "support/keep_loaded_libraries.hpp"

namespace {

// Shared by every wrapper. current is the index of the frame being played, scripted is true from
// run_script or hold until stop_script, and holding freezes the cursor so that EndDrawing never
// moves it and WindowShouldClose goes back to raylib.
struct State {
    std::vector<Frame> frames;
    std::size_t current = 0;
    bool scripted = false;
    bool holding = false;
    // Left empty, IsSoundPlaying asks raylib; once set, it answers every call.
    std::function<bool(const Sound&)> sound_playing;
    std::map<unsigned int, std::string> texture_names;
    // Sound and Music are both keyed by their stream buffer pointer, so one map serves both kinds.
    std::map<const void*, std::string> stream_names;
    std::map<unsigned int, std::string> model_names;  // by the vertex array of the model's mesh
    bool hidden_and_unpaced = false;
    std::vector<std::string> log;
};

// The function-local static is built on the first call rather than at program start, and it lives
// until exit, so the log outlasts any single test.
State& state()
{
    static State s;
    return s;
}

// Any model with no meshes or a null mesh array gets key 0, so all such models share one name
// slot.
unsigned int model_key(const Model& m)
{
    return m.meshCount > 0 && m.meshes != nullptr ? m.meshes[0].vaoId : 0;
}

template <class Key>
std::string named_or(const std::map<Key, std::string>& names, Key key, const std::string& otherwise)
{
    const auto found = names.find(key);
    return found == names.end() ? otherwise : found->second;
}

// Returns null when no script runs, which sends the wrapped query to raylib. Past the last frame
// it returns a default Frame: empty key sets, mouse at (0, 0), frame time 1/60 and 60 fps, so
// nothing reads as pressed while the loop winds down.
const Frame* scripted_frame()
{
    State& s = state();
    if (!s.scripted) {
        return nullptr;
    }
    static const Frame after_the_end{};
    return s.current < s.frames.size() ? &s.frames[s.current] : &after_the_end;
}

// Does nothing once the cursor is past the end or when the frame has no hook.
void enter_frame()
{
    State& s = state();
    if (s.current < s.frames.size() && s.frames[s.current].before) {
        s.frames[s.current].before();
    }
}

}  // namespace

namespace raylib_double {

// Shortest text that reads back as the same float.
std::string text(float value)
{
    // to_chars without a precision gives the shortest text that parses back to the same float, so
    // 0.1f prints as "0.1", not "0.100000001". The result's ptr marks the end of the written
    // characters, since the buffer is not terminated.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
std::string text(int value) { return std::to_string(value); }
std::string text(unsigned int value) { return std::to_string(value); }
std::string text(bool value) { return value ? "true" : "false"; }
// A null pointer prints as unquoted null, so it cannot be confused with the quoted text "null".
std::string text(const char* value) { return value == nullptr ? "null" : text(std::string(value)); }
std::string text(const std::string& value) { return '"' + value + '"'; }
std::string text(Color c)
{
    // The channels are unsigned char, and int{...} sends each one to the int overload so that it
    // prints as a number, not as a character.
    return "rgba(" + text(int{c.r}) + ", " + text(int{c.g}) + ", " + text(int{c.b}) + ", " + text(int{c.a}) + ")";
}
std::string text(Vector2 v) { return "(" + text(v.x) + ", " + text(v.y) + ")"; }
std::string text(Vector3 v) { return "(" + text(v.x) + ", " + text(v.y) + ", " + text(v.z) + ")"; }
std::string text(Rectangle r)
{
    return "[" + text(r.x) + ", " + text(r.y) + ", " + text(r.width) + ", " + text(r.height) + "]";
}
std::string text(const Camera3D& c)
{
    // Any projection other than CAMERA_PERSPECTIVE is written as orthographic.
    return "camera " + text(c.position) + " to " + text(c.target) + " up " + text(c.up) + " fovy " + text(c.fovy) +
           (c.projection == CAMERA_PERSPECTIVE ? " perspective" : " orthographic");
}

// A texture with no name falls back to its id, e.g. id 7 prints as "texture 7".
std::string text(const Texture2D& t) { return named_or(state().texture_names, t.id, "texture " + text(t.id)); }
std::string text(const Sound& s)
{
    // The cast makes the key type const void*, matching the map, so that named_or can deduce one
    // Key type from both arguments.
    return named_or(state().stream_names, static_cast<const void*>(s.stream.buffer), std::string("unnamed sound"));
}
std::string text(const Music& m)
{
    return named_or(state().stream_names, static_cast<const void*>(m.stream.buffer), std::string("unnamed music"));
}
std::string text(const Model& m)
{
    return named_or(state().model_names, model_key(m), "model vao " + text(model_key(m)));
}

}  // namespace raylib_double

namespace {

using raylib_double::text;

// Modes outside the named list print as their number.
std::string blend_mode_text(int mode)
{
    switch (mode) {
    case BLEND_ALPHA: return "BLEND_ALPHA";
    case BLEND_ADDITIVE: return "BLEND_ADDITIVE";
    case BLEND_MULTIPLIED: return "BLEND_MULTIPLIED";
    case BLEND_ADD_COLORS: return "BLEND_ADD_COLORS";
    case BLEND_SUBTRACT_COLORS: return "BLEND_SUBTRACT_COLORS";
    case BLEND_ALPHA_PREMULTIPLY: return "BLEND_ALPHA_PREMULTIPLY";
    case BLEND_CUSTOM: return "BLEND_CUSTOM";
    case BLEND_CUSTOM_SEPARATE: return "BLEND_CUSTOM_SEPARATE";
    default: return text(mode);
    }
}

// Pads to at least four hex digits, e.g. 770 becomes "0x0302". A negative value, cast to unsigned,
// prints as eight digits, e.g. -1 becomes "0xFFFFFFFF", which still fits the buffer.
std::string hex(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned int>(value));
    return buffer;
}

// Names the set bits in table order, joined by " | ". Any bits left without a name are added as
// one hex value, so FLAG_WINDOW_HIDDEN plus an unlisted bit prints both parts.
std::string flags_text(unsigned int flags)
{
    static const std::pair<unsigned int, const char*> known[] = {
        {FLAG_VSYNC_HINT, "FLAG_VSYNC_HINT"},
        {FLAG_FULLSCREEN_MODE, "FLAG_FULLSCREEN_MODE"},
        {FLAG_WINDOW_RESIZABLE, "FLAG_WINDOW_RESIZABLE"},
        {FLAG_WINDOW_UNDECORATED, "FLAG_WINDOW_UNDECORATED"},
        {FLAG_WINDOW_HIDDEN, "FLAG_WINDOW_HIDDEN"},
        {FLAG_WINDOW_MINIMIZED, "FLAG_WINDOW_MINIMIZED"},
        {FLAG_WINDOW_MAXIMIZED, "FLAG_WINDOW_MAXIMIZED"},
        {FLAG_WINDOW_UNFOCUSED, "FLAG_WINDOW_UNFOCUSED"},
        {FLAG_WINDOW_TOPMOST, "FLAG_WINDOW_TOPMOST"},
        {FLAG_WINDOW_ALWAYS_RUN, "FLAG_WINDOW_ALWAYS_RUN"},
        {FLAG_WINDOW_TRANSPARENT, "FLAG_WINDOW_TRANSPARENT"},
        {FLAG_WINDOW_HIGHDPI, "FLAG_WINDOW_HIGHDPI"},
        {FLAG_WINDOW_MOUSE_PASSTHROUGH, "FLAG_WINDOW_MOUSE_PASSTHROUGH"},
        {FLAG_BORDERLESS_WINDOWED_MODE, "FLAG_BORDERLESS_WINDOWED_MODE"},
        {FLAG_MSAA_4X_HINT, "FLAG_MSAA_4X_HINT"},
        {FLAG_INTERLACED_HINT, "FLAG_INTERLACED_HINT"},
    };
    std::string out;
    for (const auto& [flag, flag_name] : known) {
        if ((flags & flag) != 0) {
            out += (out.empty() ? "" : " | ") + std::string(flag_name);
            // Clearing each named bit leaves only unnamed bits for the check below.
            flags &= ~flag;
        }
    }
    // The empty test makes 0 print as "0x0000" rather than as nothing.
    if (flags != 0 || out.empty()) {
        out += (out.empty() ? "" : " | ") + hex(static_cast<int>(flags));
    }
    return out;
}

std::string log_level_text(int level)
{
    static const char* const names[] = {"LOG_ALL", "LOG_TRACE", "LOG_DEBUG", "LOG_INFO",
                                        "LOG_WARNING", "LOG_ERROR", "LOG_FATAL", "LOG_NONE"};
    // The array index follows raylib's TraceLogLevel order, 0 to 7. Any other level prints as its
    // number.
    return level >= 0 && level < 8 ? names[level] : text(level);
}

void write(std::string line)
{
    state().log.push_back(std::move(line));
}

template <class... Args>
void note(const char* function, const Args&... args)
{
    // call formats each argument with a text overload, so every argument type passed here needs
    // one.
    write(raylib_double::call(function, args...));
}

std::string file_name(const char* path)
{
    // Only the last path component is kept, so log lines do not depend on where the assets live. A
    // null path gives an empty name.
    return std::filesystem::path(path == nullptr ? "" : path).filename().string();
}

}  // namespace

namespace raylib_double {

// Replaces any earlier script and starts again at frame 0. The first frame's before hook runs
// here, because no EndDrawing comes before the first frame.
void run_script(std::vector<Frame> frames)
{
    State& s = state();
    s.frames = std::move(frames);
    s.current = 0;
    s.scripted = true;
    s.holding = false;
    enter_frame();
}

void hold(Frame frame)
{
    run_script({std::move(frame)});
    // Set after run_script, which clears it. With the cursor held at 0, every later query sees
    // this one frame, and its hook runs only once.
    state().holding = true;
}

// Keeps the log and the resource names, so one test can stop input and still read what was drawn.
void stop_script()
{
    State& s = state();
    s.frames.clear();
    s.current = 0;
    s.scripted = false;
    s.holding = false;
}

void answer_sound_playing(std::function<bool(const Sound&)> answer)
{
    state().sound_playing = std::move(answer);
}

void name(const Texture2D& texture, std::string name)
{
    state().texture_names[texture.id] = std::move(name);
}

void name(const Sound& sound, std::string name)
{
    state().stream_names[sound.stream.buffer] = std::move(name);
}

void name(const Model& model, std::string name)
{
    state().model_names[model_key(model)] = std::move(name);
}

void run_hidden_and_unpaced(bool on)
{
    state().hidden_and_unpaced = on;
}

const std::vector<std::string>& log()
{
    return state().log;
}

void clear_log()
{
    state().log.clear();
}

std::vector<std::string> calls_to(std::initializer_list<std::string_view> functions)
{
    std::vector<std::string> out;
    for (const std::string& line : state().log) {
        for (const std::string_view function : functions) {
            // Needs the exact name followed by '(', so "DrawTexture" does not match
            // "DrawTextureRec(...)". The break adds each line at most once, even if two names
            // match it.
            if (line.starts_with(function) && line.size() > function.size() && line[function.size()] == '(') {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

}  // namespace raylib_double

// The wrapped functions. __real_X is raylib's X.
extern "C" {

// Window and frame.
void __real_SetConfigFlags(unsigned int flags);
void __wrap_SetConfigFlags(unsigned int flags)
{
    // The log shows the flags the game asked for, without the hidden bit that may be added below.
    write("SetConfigFlags(" + flags_text(flags) + ")");
    __real_SetConfigFlags(state().hidden_and_unpaced ? flags | FLAG_WINDOW_HIDDEN : flags);
}

void __real_SetTraceLogLevel(int level);
void __wrap_SetTraceLogLevel(int level)
{
    write("SetTraceLogLevel(" + log_level_text(level) + ")");
    __real_SetTraceLogLevel(level);
}

void __real_InitWindow(int width, int height, const char* title);
void __wrap_InitWindow(int width, int height, const char* title)
{
    note("InitWindow", width, height, title);
    __real_InitWindow(width, height, title);
    // Runs after every window opens, so games that open their own window also keep their libraries
    // mapped until exit.
    keep_loaded_libraries();
}

void __real_CloseWindow(void);
void __wrap_CloseWindow(void)
{
    note("CloseWindow");
    __real_CloseWindow();
}

void __real_SetTargetFPS(int fps);
void __wrap_SetTargetFPS(int fps)
{
    note("SetTargetFPS", fps);
    // Passing 0 lifts raylib's frame cap, so the loop runs as fast as it can.
    __real_SetTargetFPS(state().hidden_and_unpaced ? 0 : fps);
}

void __real_SetExitKey(int key);
void __wrap_SetExitKey(int key)
{
    note("SetExitKey", key);
    __real_SetExitKey(key);
}

bool __real_WindowShouldClose(void);
bool __wrap_WindowShouldClose(void)
{
    const State& s = state();
    // While a script plays, raylib's close request is never consulted. With three frames, this
    // turns true after the third EndDrawing moves current to 3; an empty script is true at once,
    // so the loop runs no frames.
    if (s.scripted && !s.holding) {
        return s.current >= s.frames.size();
    }
    return __real_WindowShouldClose();
}

void __real_BeginDrawing(void);
void __wrap_BeginDrawing(void)
{
    note("BeginDrawing");
    __real_BeginDrawing();
}

void __real_EndDrawing(void);
void __wrap_EndDrawing(void)
{
    note("EndDrawing");
    __real_EndDrawing();
    State& s = state();
    // Only moves inside the script and never while holding, so current stops at frames.size().
    if (s.scripted && !s.holding && s.current < s.frames.size()) {
        ++s.current;
        // Runs after the real EndDrawing, so changes such as a window resize take effect between
        // two frames.
        enter_frame();
    }
}

// Input and time.
bool __real_IsKeyPressed(int key);
bool __wrap_IsKeyPressed(int key)
{
    const Frame* frame = scripted_frame();
    // While scripted, any key not in the frame's set reads false, even if it is physically
    // pressed.
    return frame != nullptr ? frame->pressed.contains(key) : __real_IsKeyPressed(key);
}

bool __real_IsKeyPressedRepeat(int key);
bool __wrap_IsKeyPressedRepeat(int key)
{
    const Frame* frame = scripted_frame();
    return frame != nullptr ? frame->repeated.contains(key) : __real_IsKeyPressedRepeat(key);
}

bool __real_IsKeyDown(int key);
bool __wrap_IsKeyDown(int key)
{
    const Frame* frame = scripted_frame();
    return frame != nullptr ? frame->down.contains(key) : __real_IsKeyDown(key);
}

bool __real_IsMouseButtonPressed(int button);
bool __wrap_IsMouseButtonPressed(int button)
{
    const Frame* frame = scripted_frame();
    return frame != nullptr ? frame->clicked.contains(button) : __real_IsMouseButtonPressed(button);
}

Vector2 __real_GetMousePosition(void);
Vector2 __wrap_GetMousePosition(void)
{
    const Frame* frame = scripted_frame();
    return frame != nullptr ? frame->mouse : __real_GetMousePosition();
}

float __real_GetFrameTime(void);
float __wrap_GetFrameTime(void)
{
    const Frame* frame = scripted_frame();
    return frame != nullptr ? frame->frame_time : __real_GetFrameTime();
}

int __real_GetFPS(void);
int __wrap_GetFPS(void)
{
    const Frame* frame = scripted_frame();
    return frame != nullptr ? frame->fps : __real_GetFPS();
}

// Drawing.
void __real_ClearBackground(Color color);
void __wrap_ClearBackground(Color color)
{
    note("ClearBackground", color);
    __real_ClearBackground(color);
}

void __real_BeginMode3D(Camera3D camera);
void __wrap_BeginMode3D(Camera3D camera)
{
    note("BeginMode3D", camera);
    __real_BeginMode3D(camera);
}

void __real_EndMode3D(void);
void __wrap_EndMode3D(void)
{
    note("EndMode3D");
    __real_EndMode3D();
}

void __real_DrawModel(Model model, Vector3 position, float scale, Color tint);
void __wrap_DrawModel(Model model, Vector3 position, float scale, Color tint)
{
    note("DrawModel", model, position, scale, tint);
    __real_DrawModel(model, position, scale, tint);
}

void __real_DrawModelWires(Model model, Vector3 position, float scale, Color tint);
void __wrap_DrawModelWires(Model model, Vector3 position, float scale, Color tint)
{
    note("DrawModelWires", model, position, scale, tint);
    __real_DrawModelWires(model, position, scale, tint);
}

void __real_DrawCubeWires(Vector3 position, float width, float height, float length, Color color);
void __wrap_DrawCubeWires(Vector3 position, float width, float height, float length, Color color)
{
    note("DrawCubeWires", position, width, height, length, color);
    __real_DrawCubeWires(position, width, height, length, color);
}

void __real_DrawBillboardPro(Camera camera, Texture2D texture, Rectangle source, Vector3 position, Vector3 up,
                             Vector2 size, Vector2 origin, float rotation, Color tint);
void __wrap_DrawBillboardPro(Camera camera, Texture2D texture, Rectangle source, Vector3 position, Vector3 up,
                             Vector2 size, Vector2 origin, float rotation, Color tint)
{
    note("DrawBillboardPro", camera, texture, source, position, up, size, origin, rotation, tint);
    __real_DrawBillboardPro(camera, texture, source, position, up, size, origin, rotation, tint);
}

void __real_rlDisableDepthMask(void);
void __wrap_rlDisableDepthMask(void)
{
    note("rlDisableDepthMask");
    __real_rlDisableDepthMask();
}

void __real_rlEnableDepthMask(void);
void __wrap_rlEnableDepthMask(void)
{
    note("rlEnableDepthMask");
    __real_rlEnableDepthMask();
}

void __real_BeginBlendMode(int mode);
void __wrap_BeginBlendMode(int mode)
{
    // Written by name through blend_mode_text, not through note, so the line reads BLEND_ALPHA
    // rather than 0.
    write("BeginBlendMode(" + blend_mode_text(mode) + ")");
    __real_BeginBlendMode(mode);
}

void __real_EndBlendMode(void);
void __wrap_EndBlendMode(void)
{
    note("EndBlendMode");
    __real_EndBlendMode();
}

void __real_rlSetBlendFactors(int source, int destination, int equation);
void __wrap_rlSetBlendFactors(int source, int destination, int equation)
{
    // The factors are written in hex, as GL enum values are usually listed.
    write("rlSetBlendFactors(" + hex(source) + ", " + hex(destination) + ", " + hex(equation) + ")");
    __real_rlSetBlendFactors(source, destination, equation);
}

void __real_DrawTexture(Texture2D texture, int x, int y, Color tint);
void __wrap_DrawTexture(Texture2D texture, int x, int y, Color tint)
{
    note("DrawTexture", texture, x, y, tint);
    __real_DrawTexture(texture, x, y, tint);
}

void __real_DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint);
void __wrap_DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    note("DrawTextureRec", texture, source, position, tint);
    __real_DrawTextureRec(texture, source, position, tint);
}

void __real_DrawRectangle(int x, int y, int width, int height, Color color);
void __wrap_DrawRectangle(int x, int y, int width, int height, Color color)
{
    note("DrawRectangle", x, y, width, height, color);
    __real_DrawRectangle(x, y, width, height, color);
}

void __real_DrawText(const char* text, int x, int y, int size, Color color);
void __wrap_DrawText(const char* text, int x, int y, int size, Color color)
{
    note("DrawText", text, x, y, size, color);
    __real_DrawText(text, x, y, size, color);
}

// Textures and models.
Texture2D __real_LoadTexture(const char* path);
Texture2D __wrap_LoadTexture(const char* path)
{
    note("LoadTexture", path);
    const Texture2D texture = __real_LoadTexture(path);
    if (texture.id != 0) {
        state().texture_names[texture.id] = file_name(path);
    }
    return texture;
}

void __real_UnloadTexture(Texture2D texture);
void __wrap_UnloadTexture(Texture2D texture)
{
    // Closing the window unloads raylib's own font texture through this same
    // call; only the textures the log knows by name are the game's.
    if (state().texture_names.contains(texture.id)) {
        note("UnloadTexture", texture);
    }
    // Erasing an id that has no name does nothing. Erasing it here means a reused id is not logged
    // under the old name.
    state().texture_names.erase(texture.id);
    __real_UnloadTexture(texture);
}

void __real_UploadMesh(Mesh* mesh, bool dynamic);
void __wrap_UploadMesh(Mesh* mesh, bool dynamic)
{
    __real_UploadMesh(mesh, dynamic);
    // Written after the real call, because the vao id is read from the mesh once the upload has
    // run.
    write("UploadMesh(" + text(mesh->vertexCount) + " vertices, " + text(dynamic) + ") to vao " + text(mesh->vaoId));
}

Model __real_LoadModelFromMesh(Mesh mesh);
Model __wrap_LoadModelFromMesh(Mesh mesh)
{
    // The model is not named here; unless a test calls name, its lines read "model vao N".
    write("LoadModelFromMesh(vao " + text(mesh.vaoId) + ")");
    return __real_LoadModelFromMesh(mesh);
}

void __real_UnloadModel(Model model);
void __wrap_UnloadModel(Model model)
{
    note("UnloadModel", model);
    // note runs before the erase, so the UnloadModel line still shows the model's name.
    state().model_names.erase(model_key(model));
    __real_UnloadModel(model);
}

// Audio.
void __real_InitAudioDevice(void);
void __wrap_InitAudioDevice(void)
{
    note("InitAudioDevice");
    __real_InitAudioDevice();
}

void __real_CloseAudioDevice(void);
void __wrap_CloseAudioDevice(void)
{
    note("CloseAudioDevice");
    __real_CloseAudioDevice();
}

void __real_SetMasterVolume(float volume);
void __wrap_SetMasterVolume(float volume)
{
    note("SetMasterVolume", volume);
    __real_SetMasterVolume(volume);
}

Sound __real_LoadSound(const char* path);
Sound __wrap_LoadSound(const char* path)
{
    note("LoadSound", path);
    const Sound sound = __real_LoadSound(path);
    // A failed load leaves the buffer null and gets no name, so its later lines read "unnamed
    // sound".
    if (sound.stream.buffer != nullptr) {
        state().stream_names[sound.stream.buffer] = file_name(path);
    }
    return sound;
}

void __real_UnloadSound(Sound sound);
void __wrap_UnloadSound(Sound sound)
{
    note("UnloadSound", sound);
    // The name is dropped only after the line is written, so the unload line still carries it.
    state().stream_names.erase(sound.stream.buffer);
    __real_UnloadSound(sound);
}

void __real_PlaySound(Sound sound);
void __wrap_PlaySound(Sound sound)
{
    note("PlaySound", sound);
    __real_PlaySound(sound);
}

bool __real_IsSoundPlaying(Sound sound);
bool __wrap_IsSoundPlaying(Sound sound)
{
    const State& s = state();
    // The override's answers are not written to the log, nor are raylib's.
    return s.sound_playing ? s.sound_playing(sound) : __real_IsSoundPlaying(sound);
}

void __real_SetSoundVolume(Sound sound, float volume);
void __wrap_SetSoundVolume(Sound sound, float volume)
{
    note("SetSoundVolume", sound, volume);
    __real_SetSoundVolume(sound, volume);
}

void __real_SetSoundPitch(Sound sound, float pitch);
void __wrap_SetSoundPitch(Sound sound, float pitch)
{
    note("SetSoundPitch", sound, pitch);
    __real_SetSoundPitch(sound, pitch);
}

Music __real_LoadMusicStream(const char* path);
Music __wrap_LoadMusicStream(const char* path)
{
    note("LoadMusicStream", path);
    const Music music = __real_LoadMusicStream(path);
    if (music.stream.buffer != nullptr) {
        // Music shares stream_names with Sound, keyed by its own stream buffer.
        state().stream_names[music.stream.buffer] = file_name(path);
    }
    return music;
}

void __real_UnloadMusicStream(Music music);
void __wrap_UnloadMusicStream(Music music)
{
    note("UnloadMusicStream", music);
    state().stream_names.erase(music.stream.buffer);
    __real_UnloadMusicStream(music);
}

void __real_PlayMusicStream(Music music);
void __wrap_PlayMusicStream(Music music)
{
    note("PlayMusicStream", music);
    __real_PlayMusicStream(music);
}

void __real_PauseMusicStream(Music music);
void __wrap_PauseMusicStream(Music music)
{
    note("PauseMusicStream", music);
    __real_PauseMusicStream(music);
}

void __real_ResumeMusicStream(Music music);
void __wrap_ResumeMusicStream(Music music)
{
    note("ResumeMusicStream", music);
    __real_ResumeMusicStream(music);
}

void __real_StopMusicStream(Music music);
void __wrap_StopMusicStream(Music music)
{
    note("StopMusicStream", music);
    __real_StopMusicStream(music);
}

void __real_UpdateMusicStream(Music music);
void __wrap_UpdateMusicStream(Music music)
{
    // Written on every call, so a game that updates its music each frame adds one line per frame.
    note("UpdateMusicStream", music);
    __real_UpdateMusicStream(music);
}

}  // extern "C"
