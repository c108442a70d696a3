// The playlist against raylib's real music streams on a silent audio device:
// short generated tracks with looping off, as the game loads its music. Each
// sample of a track tells where in the track it lies, so what the mixer takes
// shows any skip or replay.
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>
#include <raylib.h>

#include "main/playlist.hpp"

namespace {

namespace fs = std::filesystem;

constexpr unsigned int sample_rate = 44100;
constexpr int frames_per_step = 64;

// A mono 16-bit WAV whose samples count up one step every 64 frames,
// starting at 1 so that no sample is silent.
void write_ramp(const fs::path& path, int steps)
{
    Wave wave{};
    wave.frameCount = static_cast<unsigned int>(steps * frames_per_step);
    wave.sampleRate = sample_rate;
    wave.sampleSize = 16;
    wave.channels = 1;
    auto* samples = static_cast<short*>(MemAlloc(wave.frameCount * sizeof(short)));
    for (unsigned int i = 0; i < wave.frameCount; ++i) {
        samples[i] = static_cast<short>(i / frames_per_step + 1);
    }
    wave.data = samples;
    ASSERT_TRUE(ExportWave(wave, path.c_str()));
    UnloadWave(wave);
}

// What the mixer has taken from the first track, read on the mixer's thread
// (raylib's stream processors take no user pointer). The device resamples,
// so the edges of every gap in the stream ring for a few samples: a step
// counts once it has held for a run of samples.
struct Heard {
    int value = 0;
    int run = 0;
    std::atomic<int> last_step{-1};
    std::atomic<int> steps{0};
    std::atomic<int> skips{0};
    std::atomic<int> rewinds{0};
};
Heard heard;
constexpr int steady_run = 32;

void listen(void* buffer, unsigned int frames)
{
    const auto* stereo = static_cast<const float*>(buffer);
    for (unsigned int i = 0; i < frames; ++i) {
        const int value = static_cast<int>(std::lround(stereo[2 * i] * 32768.0f));
        heard.run = value == heard.value ? heard.run + 1 : 1;
        heard.value = value;
        if (value <= 0 || heard.run != steady_run) {
            continue;
        }
        const int step = value - 1;
        const int last = heard.last_step.load();
        if (last >= 0 && step < last) {
            ++heard.rewinds;
        }
        if (last >= 0 && step > last + 8) {
            ++heard.skips;
        }
        heard.last_step = step;
        ++heard.steps;
    }
}

class PlaylistStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTraceLogLevel(LOG_WARNING);
        InitAudioDevice();
        ASSERT_TRUE(IsAudioDeviceReady()) << "no audio device; point ALSA_CONFIG_PATH at a null one";
        dir_ = fs::temp_directory_path() / ("pelmora-playlist-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const std::array<int, 2> steps{2700, 2000};  // 3.9 s and 2.9 s
        for (std::size_t i = 0; i < music_.size(); ++i) {
            const fs::path path = dir_ / ("track" + std::to_string(i) + ".wav");
            write_ramp(path, steps[i]);
            music_[i] = LoadMusicStream(path.c_str());
            ASSERT_NE(music_[i].stream.buffer, nullptr);
            music_[i].looping = false;
        }
        heard.value = 0;
        heard.run = 0;
        heard.last_step = -1;
        heard.steps = 0;
        heard.skips = 0;
        heard.rewinds = 0;
        AttachAudioStreamProcessor(music_[0].stream, listen);
    }

    void TearDown() override
    {
        if (music_[0].stream.buffer != nullptr) {
            DetachAudioStreamProcessor(music_[0].stream, listen);
        }
        for (Music& music : music_) {
            if (music.stream.buffer != nullptr) {
                UnloadMusicStream(music);
#if RAYLIB_VERSION_MAJOR < 6 || (RAYLIB_VERSION_MAJOR == 6 && RAYLIB_VERSION_MINOR == 0)
                // raylib up to 6.0 closes a WAV stream's decoder but leaves
                // its state allocated; the game's music is MP3.
                MemFree(music.ctxData);
#endif
            }
        }
        CloseAudioDevice();
        fs::remove_all(dir_);
    }

    // One frame's music work. The silent device is not clocked, so a short
    // sleep lets its mixer drain what the stream has queued.
    void pass(MusicKeys keys = {})
    {
        handle_music_keys(playlist_, paused_, keys, tracks_);
        step_music(playlist_, paused_, tracks_);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void play_until(std::uint32_t track)
    {
        for (int i = 0; i < 5000 && playlist_.current_track != track; ++i) {
            pass();
        }
        ASSERT_EQ(playlist_.current_track, track);
    }

    int last_step_of(std::uint32_t track) const
    {
        return static_cast<int>(music_[track].frameCount - 1) / frames_per_step;
    }

    fs::path dir_;
    std::array<Music, 2> music_{};
    RaylibTracks tracks_{music_};
    Playlist playlist_;
    bool paused_ = false;
};

TEST_F(PlaylistStreamTest, AnUninterruptedTrackIsHeardOnceThroughThenTheOtherStarts)
{
    pass();
    ASSERT_EQ(playlist_.current_track, 0u);
    play_until(1);
    EXPECT_EQ(heard.skips, 0);
    EXPECT_EQ(heard.rewinds, 0);
    EXPECT_EQ(heard.last_step, last_step_of(0));
    EXPECT_FALSE(IsMusicStreamPlaying(music_[0]));
    EXPECT_TRUE(IsMusicStreamPlaying(music_[1]));
}

TEST_F(PlaylistStreamTest, PauseAndResumeGoOnWhereTheTrackStoppedAndEndOnTime)
{
    for (int i = 0; i < 2000 && heard.last_step < last_step_of(0) / 3; ++i) {
        pass();
    }
    pass({.pause = true});
    ASSERT_TRUE(paused_);
    const int steps_at_pause = heard.steps;
    for (int i = 0; i < 20; ++i) {
        pass();
    }
    EXPECT_EQ(heard.steps, steps_at_pause);
    EXPECT_FALSE(IsMusicStreamPlaying(music_[0]));

    pass({.pause = true});
    ASSERT_FALSE(paused_);
    EXPECT_TRUE(IsMusicStreamPlaying(music_[0]));
    play_until(1);
    EXPECT_EQ(heard.skips, 0) << "audio was skipped on resuming";
    EXPECT_EQ(heard.rewinds, 0) << "the track ran past its end and started over";
    EXPECT_EQ(heard.last_step, last_step_of(0));
}

TEST_F(PlaylistStreamTest, NWhilePausedHoldsTheOtherTrackAtItsStart)
{
    for (int i = 0; i < 2000 && heard.last_step < last_step_of(0) / 3; ++i) {
        pass();
    }
    pass({.pause = true});
    pass({.next = true});
    ASSERT_EQ(playlist_.current_track, 1u);
    for (int i = 0; i < 20; ++i) {
        pass();
    }
    EXPECT_TRUE(paused_);
    EXPECT_FALSE(IsMusicStreamPlaying(music_[0]));
    EXPECT_FALSE(IsMusicStreamPlaying(music_[1]));
    EXPECT_LT(GetMusicTimePlayed(music_[1]), 0.01f);

    // Resumed, the second track plays through; then the first starts over
    // from its beginning.
    pass({.pause = true});
    EXPECT_TRUE(IsMusicStreamPlaying(music_[1]));
    play_until(0);
    EXPECT_TRUE(IsMusicStreamPlaying(music_[0]));
    for (int i = 0; i < 2000 && heard.rewinds == 0; ++i) {
        pass();
    }
    EXPECT_EQ(heard.rewinds, 1);
    EXPECT_LT(heard.last_step, last_step_of(0) / 2);
}

}  // namespace
