// Runs one start-up scenario the way the game does and ends the way the game
// does: exit status 0, or the fatal-stop status after a stop.
//
//   asset_probe load        opens the audio device, loads the asset set, releases it
//   asset_probe play        the same, starting each track and filling its stream
//                           once, as a frame of play does, and playing each sound
//                           to its end, before the release
//   asset_probe init-twice  opens the audio device, then asks for it again
//   asset_probe init        opens the audio device and reports whether it is ready
//
// The probe is linked with the loaders' raylib calls wrapped (-Wl,--wrap), so
// every load and unload the game makes is written to standard output as
// "probe: <call> <path>", between raylib's own log lines. raylib names no file
// when it unloads one, and logs nothing at all for a sound.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include <raylib.h>

#include "assets/assets.hpp"
#include "fatal.hpp"
#include "sound/audio.hpp"

namespace {

// Only the scenario's own calls are reported: closing the window unloads
// raylib's font texture through the same wrapped call.
bool watching = false;
std::map<unsigned int, std::string> texture_paths;
std::map<const void*, std::string> stream_paths;

// Loads that failed are not recorded: unloading one shows as "(never loaded)".
template <typename Key>
std::string loaded_path(const std::map<Key, std::string>& paths, Key key)
{
    const auto found = paths.find(key);
    return found == paths.end() ? "(never loaded)" : found->second;
}

void note(const char* call, const std::string& what)
{
    if (!watching) return;
    std::printf("probe: %s %s\n", call, what.c_str());
    std::fflush(stdout);
}

struct Window {
    Window()
    {
        SetConfigFlags(FLAG_WINDOW_HIDDEN);
        SetTraceLogLevel(LOG_INFO);
        InitWindow(64, 64, "asset probe");
        if (!IsWindowReady()) fatal_stop("Attempting to create window failed!");
    }
    ~Window() { CloseWindow(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

struct Watch {
    Watch() { watching = true; }
    ~Watch() { watching = false; }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

struct AudioDevice {
    explicit AudioDevice(float volume) { init_audio(volume); }
    ~AudioDevice() { CloseAudioDevice(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
};

// The silent device is not clocked: the mixer runs through a sound in
// milliseconds. The time limit only ends a sound that never finishes.
void play_to_its_end(const Sound& sound)
{
    PlaySound(sound);
    for (int waited_ms = 0; IsSoundPlaying(sound) && waited_ms < 5000; ++waited_ms) WaitTime(0.001);
}

void run(std::string_view scenario)
{
    const Window window;
    const AudioDevice audio(0.25f);
    const Watch watch;
    if (scenario == "load") {
        Assets assets = load_assets();
        release_assets(assets);
    } else if (scenario == "play") {
        Assets assets = load_assets();
        for (const Music& track : assets.music) {
            PlayMusicStream(track);
            UpdateMusicStream(track);
            StopMusicStream(track);
        }
        for (const Sound* sound : {&assets.shutter_sound, &assets.click_sound, &assets.wave_sound}) {
            play_to_its_end(*sound);
        }
        release_assets(assets);
    } else if (scenario == "init-twice") {
        try {
            init_audio(0.5f);
        } catch (const FatalStop&) {
            std::printf("probe: master volume %.2f\n", GetMasterVolume());
            throw;
        }
    } else if (scenario == "init") {
        std::printf("probe: audio device ready %d\n", IsAudioDeviceReady() ? 1 : 0);
    } else {
        std::fprintf(stderr, "asset_probe: unknown scenario\n");
        std::exit(2);
    }
}

}  // namespace

extern "C" {

Texture2D __real_LoadTexture(const char* path);
void __real_UnloadTexture(Texture2D texture);
Sound __real_LoadSound(const char* path);
void __real_UnloadSound(Sound sound);
Music __real_LoadMusicStream(const char* path);
void __real_UnloadMusicStream(Music music);

Texture2D __wrap_LoadTexture(const char* path)
{
    note("LoadTexture", path);
    const Texture2D texture = __real_LoadTexture(path);
    if (texture.id != 0) texture_paths[texture.id] = path;
    return texture;
}

void __wrap_UnloadTexture(Texture2D texture)
{
    note("UnloadTexture", loaded_path(texture_paths, texture.id));
    __real_UnloadTexture(texture);
}

Sound __wrap_LoadSound(const char* path)
{
    note("LoadSound", path);
    const Sound sound = __real_LoadSound(path);
    if (sound.stream.buffer != nullptr) stream_paths[sound.stream.buffer] = path;
    return sound;
}

void __wrap_UnloadSound(Sound sound)
{
    note("UnloadSound", loaded_path<const void*>(stream_paths, sound.stream.buffer));
    __real_UnloadSound(sound);
}

Music __wrap_LoadMusicStream(const char* path)
{
    note("LoadMusicStream", path);
    const Music music = __real_LoadMusicStream(path);
    if (music.stream.buffer != nullptr) stream_paths[music.stream.buffer] = path;
    return music;
}

void __wrap_UnloadMusicStream(Music music)
{
    note("UnloadMusicStream", loaded_path<const void*>(stream_paths, music.stream.buffer));
    __real_UnloadMusicStream(music);
}

}  // extern "C"

int main(int argc, char** argv)
{
    try {
        run(argc > 1 ? argv[1] : "");
    } catch (const FatalStop&) {
        return fatal_exit_status;
    }
    return 0;
}
