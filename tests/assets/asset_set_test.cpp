// The loaded set itself, inside this process: a hidden window for the
// textures and the audio device for the sounds, with the working directory
// moved into a copy of the game's res/ folder.

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <raylib.h>

#include "assets/assets.hpp"
#include "fatal.hpp"
#include "scratch_dir.hpp"
#include "sound/audio.hpp"
#include "sound/music.hpp"

namespace {

class InScratchDir : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetConfigFlags(FLAG_WINDOW_HIDDEN);
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(64, 64, "asset set test");
        init_audio(1.0f);
    }
    static void TearDownTestSuite()
    {
        CloseAudioDevice();
        CloseWindow();
    }

    InScratchDir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    ~InScratchDir() override { std::filesystem::current_path(previous_); }

    ScratchDir dir_;

private:
    std::filesystem::path previous_;
};

// Apart from looping, a loaded track is what raylib's LoadMusicStream makes
// of the file.
void expect_as_raylib_opens_it(const Music& track, const char* path)
{
    const Music opened = LoadMusicStream(path);
    ASSERT_NE(opened.stream.buffer, nullptr);
    EXPECT_EQ(track.ctxType, opened.ctxType);
    EXPECT_EQ(track.frameCount, opened.frameCount);
    EXPECT_EQ(track.stream.sampleRate, opened.stream.sampleRate);
    EXPECT_EQ(track.stream.sampleSize, opened.stream.sampleSize);
    EXPECT_EQ(track.stream.channels, opened.stream.channels);
    UnloadMusicStream(opened);
}

using AssetSet = InScratchDir;

TEST_F(AssetSet, LoadsCompleteWithUsableMembers)
{
    ASSERT_TRUE(IsAudioDeviceReady());
    dir_.copy_game_res();

    Assets assets = load_assets();

    for (const Texture2D& texture :
         {assets.title_texture, assets.player_texture, assets.cursor_texture, assets.atlas_texture}) {
        EXPECT_NE(texture.id, 0u);
        EXPECT_GT(texture.width, 0);
        EXPECT_GT(texture.height, 0);
    }
    EXPECT_EQ(assets.player_texture.width, 640);  // ten walk frames of 64 by 64
    EXPECT_EQ(assets.player_texture.height, 64);
    EXPECT_EQ(assets.atlas_texture.width % 8, 0);  // 8 by 8 square tiles
    EXPECT_EQ(assets.atlas_texture.width, assets.atlas_texture.height);

    const std::array<const char*, 2> track_paths = {"res/music/lamentable.mp3", "res/music/summer-night-feast.mp3"};
    for (std::size_t i = 0; i < assets.music.size(); ++i) {
        SCOPED_TRACE(track_paths[i]);
        const Music& track = assets.music[i];
        EXPECT_NE(track.stream.buffer, nullptr);
        EXPECT_GT(track.frameCount, 0u);
        EXPECT_FALSE(track.looping);
        EXPECT_FALSE(IsMusicStreamPlaying(track));
        EXPECT_EQ(GetMusicTimePlayed(track), 0.0f);
        expect_as_raylib_opens_it(track, track_paths[i]);
    }
    for (const Sound& sound : {assets.shutter_sound, assets.click_sound, assets.wave_sound}) {
        EXPECT_NE(sound.stream.buffer, nullptr);
        EXPECT_GT(sound.frameCount, 0u);
    }

    release_assets(assets);
}

// A 0.2 s tone, short enough to play through at once on the unclocked test
// device. QOA rather than WAV: raylib 6.0 leaks the decoder of a WAV stream
// when it unloads it.
void write_short_track(const std::filesystem::path& path)
{
    constexpr int rate = 44100;
    std::vector<short> samples(rate / 5);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<short>(8000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / rate));
    }
    std::filesystem::create_directories(path.parent_path());
    const Wave wave{static_cast<unsigned>(samples.size()), rate, 16, 1, samples.data()};
    ASSERT_TRUE(ExportWave(wave, path.c_str()));
}

using MusicTrack = InScratchDir;

TEST_F(MusicTrack, PlayedToItsEndStaysStopped)
{
    write_short_track(dir_.path() / "res" / "music" / "short.qoa");
    Music track = load_music("short.qoa");
    PlayMusicStream(track);

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (IsMusicStreamPlaying(track) && std::chrono::steady_clock::now() < give_up) {
        UpdateMusicStream(track);
        usleep(1000);
    }
    ASSERT_FALSE(IsMusicStreamPlaying(track)) << "the track never reached its end";

    for (int frame = 0; frame < 50; ++frame) {
        UpdateMusicStream(track);
        usleep(1000);
    }
    EXPECT_FALSE(IsMusicStreamPlaying(track));
    EXPECT_EQ(GetMusicTimePlayed(track), 0.0f);

    UnloadMusicStream(track);
}

// An ID3v2 tag of the given size in front of the bytes; a tag this large
// usually holds cover art, and the decoder skips it.
std::string behind_id3_tag(std::size_t tag_size, const std::string& mp3)
{
    std::string tag("ID3\x04\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0}) tag += static_cast<char>((tag_size >> shift) & 0x7f);
    return tag + std::string(tag_size, '\0') + mp3;
}

// However far into the file the audio starts, whether it has sound is what
// decides: a good track loads, the same track cut to its first 731 bytes
// stops.
TEST_F(MusicTrack, SoundBehindALargeTagDecidesAsAtTheStart)
{
    dir_.copy_game_res();
    const std::string game_track = dir_.read("res/music/lamentable.mp3");
    dir_.write("res/music/tagged.mp3", behind_id3_tag(200'000, game_track));
    dir_.write("res/music/tagged-soundless.mp3", behind_id3_tag(200'000, game_track.substr(0, 731)));

    const Music track = load_music("tagged.mp3");
    EXPECT_FALSE(track.looping);
    EXPECT_FALSE(IsMusicStreamPlaying(track));
    expect_as_raylib_opens_it(track, "res/music/tagged.mp3");
    UnloadMusicStream(track);

    const Music opened = LoadMusicStream("res/music/tagged-soundless.mp3");
    const bool raylib_opens_it = opened.stream.buffer != nullptr;
    if (raylib_opens_it) UnloadMusicStream(opened);
    ASSERT_TRUE(raylib_opens_it) << "the soundless track must be one that raylib opens";
    try {
        load_music("tagged-soundless.mp3");
        ADD_FAILURE() << "a track with no sound loaded";
    } catch (const FatalStop& stop) {
        EXPECT_EQ(stop.message, "Failed to load music tagged-soundless.mp3");
    }
}

}  // namespace
