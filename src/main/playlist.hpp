#pragma once

#include <array>
#include <cstdint>

#include <raylib.h>

// Playback of the playlist's two tracks, by index. The game passes raylib's
// music calls; tests pass a stand-in.
class TrackPlayer {
public:
    virtual bool is_playing(std::uint32_t track) const = 0;
    virtual void play(std::uint32_t track) = 0;    // restarts the stream's played-frame count
    virtual void resume(std::uint32_t track) = 0;
    virtual void pause(std::uint32_t track) = 0;
    virtual void stop(std::uint32_t track) = 0;    // and rewinds
    virtual void update(std::uint32_t track) = 0;  // feeds the stream

protected:
    ~TrackPlayer() = default;
};

// The game's two tracks through raylib, referred to and not owned.
class RaylibTracks final : public TrackPlayer {
public:
    explicit RaylibTracks(const std::array<Music, 2>& music) : music_(&music) {}

    bool is_playing(std::uint32_t track) const override;
    void play(std::uint32_t track) override;
    void resume(std::uint32_t track) override;
    void pause(std::uint32_t track) override;
    void stop(std::uint32_t track) override;
    void update(std::uint32_t track) override;

private:
    const std::array<Music, 2>* music_;
};

// The two tracks play in turn for the whole run.
struct Playlist {
    // 1 at start: the first music step finds it never started, moves on to
    // track 0 and starts that one.
    std::uint32_t current_track = 1;
};

struct MusicKeys {
    bool pause = false;  // M, pressed or auto-repeated
    bool next = false;   // N, pressed or auto-repeated
};

// The other track: the previous entry, wrapping from the first to the last.
std::uint32_t previous_track(std::uint32_t track);

// M flips the pause flag and lets the current track go on (the music step
// holds it again while the flag is set); N stops the current track and
// starts the other one from its beginning, paused or not.
void handle_music_keys(Playlist& playlist, bool& music_paused, MusicKeys keys, TrackPlayer& tracks);

// Once per frame: while paused, holds the current track; otherwise, when the
// current track has played to its end (or never started), starts the other
// one. Feeds the current stream either way.
void step_music(Playlist& playlist, bool music_paused, TrackPlayer& tracks);
