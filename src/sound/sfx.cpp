#include "sound/sfx.hpp"

#include <filesystem>
#include <string>

#include "fatal.hpp"

Sound load_sfx(std::string_view file_name)
{
    const std::filesystem::path path = std::filesystem::path("res") / "sfx" / file_name;
    const Sound sound = LoadSound(path.string().c_str());
    if (sound.stream.buffer == nullptr) {
        fatal_stop("Failed to load sound " + std::string(file_name));
    }
    return sound;
}
