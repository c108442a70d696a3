#include "sound/sfx.hpp"

#include <filesystem>
#include <string>

#include "fatal.hpp"

Sound load_sfx(std::string_view file_name)
{
    const std::filesystem::path path = std::filesystem::path("res") / "sfx" / file_name;
    const std::string stop_text = "Failed to load sound " + std::string(file_name);
    const Sound sound = LoadSound(path.string().c_str());
    if (sound.stream.buffer == nullptr) {
        fatal_stop(stop_text);
    }
    // raylib keeps a sound that decodes to no frames at all (a WAV whose data
    // chunk is empty, or named but cut off), and its mixer divides by that
    // length as soon as the sound plays, killing the audio thread.
    if (sound.frameCount == 0) {
        fatal_stop_releasing(stop_text, sound, UnloadSound);
    }
    return sound;
}
