#include "sound/music.hpp"

#include <climits>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fatal.hpp"

namespace {

// Enough for a dozen MP3 frames at the game's bit rate, so a good track
// answers on the first read; a file whose audio starts further in (behind a
// large ID3 tag, say) gets twice as much, then twice that, up to the whole
// file.
constexpr std::size_t first_read_bytes = 4096;

// Whether raylib's MP3 decoder gets at least one sample out of the start of
// the file. raylib opens an MP3 stream once its first frame parses, which the
// Info header frame alone does, but when a read of the stream yields nothing
// it seeks back to the start and reads again, never giving up: a file like
// that would hang the first update of the track. Decoding a prefix through
// the same decoder gives the stream's answer once the prefix holds the first
// audio frame and the header after it, and a few kilobytes cost far less than
// decoding the whole track.
bool mp3_starts_with_audio(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    for (std::size_t size = first_read_bytes; in && size <= INT_MAX; size *= 2) {
        const std::size_t had = bytes.size();
        bytes.resize(size);
        in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(size - had));
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));

        Wave wave = LoadWaveFromMemory(".mp3", bytes.data(), static_cast<int>(bytes.size()));
        const bool has_audio = wave.data != nullptr && wave.frameCount > 0;
        UnloadWave(wave);
        if (has_audio) return true;
    }
    return false;
}

}  // namespace

Music load_music(std::string_view file_name)
{
    const std::filesystem::path path = std::filesystem::path("res") / "music" / file_name;
    const std::string stop_text = "Failed to load music " + std::string(file_name);
    Music music = LoadMusicStream(path.string().c_str());
    if (music.stream.buffer == nullptr) {
        fatal_stop(stop_text);
    }
    // A track whose header counts no frames (an Info tag with its frame count
    // zeroed) still opens, but its stream stops in its first update: the
    // playlist would pass over it every time and never play it.
    if (music.frameCount == 0 ||
        (IsFileExtension(path.string().c_str(), ".mp3") && !mp3_starts_with_audio(path))) {
        fatal_stop_releasing(stop_text, music, UnloadMusicStream);
    }
    // raylib opens streams looping; the playlist needs each track to stop at
    // its end so that it can start the other one.
    music.looping = false;
    return music;
}
