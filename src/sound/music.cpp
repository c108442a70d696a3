#include "sound/music.hpp"

#include <filesystem>
#include <string>

#include "fatal.hpp"

Music load_music(std::string_view file_name)
{
    const std::filesystem::path path = std::filesystem::path("res") / "music" / file_name;
    Music music = LoadMusicStream(path.string().c_str());
    if (music.stream.buffer == nullptr) {
        fatal_stop("Failed to load music " + std::string(file_name));
    }
    // raylib opens streams looping; the playlist needs each track to stop at
    // its end so that it can start the other one.
    music.looping = false;
    return music;
}
