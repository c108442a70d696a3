#include "main/playlist.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two tracks that behave as raylib 6.0's music streams do, in units of one
// fed chunk: `play` restarts the played count while the decoder keeps its
// place, `stop` rewinds the decoder but leaves a paused stream paused, and
// `update` stops a track once it has fed its whole length.
class FakeTracks final : public TrackPlayer {
public:
    struct Track {
        bool playing = false;
        bool paused = false;
        int decoder = 0;  // next chunk the decoder reads, wrapping at the end
        int played = 0;   // chunks fed since the last play
        std::vector<int> heard;
    };

    explicit FakeTracks(int length) : length_(length) {}

    bool is_playing(std::uint32_t t) const override { return tracks[t].playing && !tracks[t].paused; }
    void play(std::uint32_t t) override
    {
        log.push_back("play " + std::to_string(t));
        tracks[t].playing = true;
        tracks[t].paused = false;
        tracks[t].played = 0;
    }
    void resume(std::uint32_t t) override
    {
        log.push_back("resume " + std::to_string(t));
        tracks[t].paused = false;
    }
    void pause(std::uint32_t t) override
    {
        log.push_back("pause " + std::to_string(t));
        tracks[t].paused = true;
    }
    void stop(std::uint32_t t) override
    {
        log.push_back("stop " + std::to_string(t));
        tracks[t].decoder = 0;
        if (is_playing(t)) {
            tracks[t].playing = false;
            tracks[t].played = 0;
        }
    }
    void update(std::uint32_t t) override
    {
        log.push_back("update " + std::to_string(t));
        Track& track = tracks[t];
        if (!is_playing(t)) {
            return;
        }
        if (track.played == length_) {
            stop(t);
            log.pop_back();
            return;
        }
        track.heard.push_back(track.decoder);
        track.decoder = (track.decoder + 1) % length_;
        ++track.played;
    }

    std::array<Track, 2> tracks{};
    std::vector<std::string> log;

private:
    int length_;
};

std::vector<int> chunks(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i < to; ++i) {
        out.push_back(i);
    }
    return out;
}

class PlaylistTest : public ::testing::Test {
protected:
    // One frame of the main loop, as far as the music goes.
    void pass(MusicKeys keys = {})
    {
        handle_music_keys(playlist, paused, keys, tracks);
        step_music(playlist, paused, tracks);
    }
    void passes(int count)
    {
        for (int i = 0; i < count; ++i) {
            pass();
        }
    }
    std::vector<std::string> pass_log(MusicKeys keys = {})
    {
        tracks.log.clear();
        pass(keys);
        return tracks.log;
    }

    static constexpr int length = 5;
    FakeTracks tracks{length};
    Playlist playlist;
    bool paused = false;
};

using Log = std::vector<std::string>;

TEST(PreviousTrack, WrapsFromTheFirstToTheLast)
{
    EXPECT_EQ(previous_track(1), 0u);
    EXPECT_EQ(previous_track(0), 1u);
}

TEST_F(PlaylistTest, FirstPassStartsTheFirstTrack)
{
    EXPECT_EQ(pass_log(), (Log{"play 0", "update 0"}));
    EXPECT_EQ(playlist.current_track, 0u);
    EXPECT_TRUE(tracks.is_playing(0));
    EXPECT_FALSE(tracks.is_playing(1));
}

TEST_F(PlaylistTest, TracksAlternateEachPlayedToItsEnd)
{
    passes(length + 1);
    EXPECT_EQ(tracks.tracks[0].heard, chunks(0, length));
    EXPECT_FALSE(tracks.is_playing(0));

    EXPECT_EQ(pass_log(), (Log{"play 1", "update 1"}));
    passes(length);
    EXPECT_EQ(tracks.tracks[1].heard, chunks(0, length));
    EXPECT_EQ(pass_log(), (Log{"play 0", "update 0"}));
    EXPECT_EQ(tracks.tracks[0].heard.size(), static_cast<std::size_t>(length + 1));
    EXPECT_EQ(tracks.tracks[0].heard.back(), 0);
}

TEST_F(PlaylistTest, MInTheFirstPassHoldsTheSecondTrackAtItsStart)
{
    EXPECT_EQ(pass_log({.pause = true}), (Log{"resume 1", "play 1", "pause 1", "update 1"}));
    EXPECT_TRUE(paused);
    EXPECT_EQ(playlist.current_track, 1u);
    passes(3);
    EXPECT_TRUE(tracks.tracks[1].heard.empty());
    EXPECT_TRUE(tracks.tracks[0].heard.empty());

    // The next M resumes it: the second track is heard first in such a run.
    EXPECT_EQ(pass_log({.pause = true}), (Log{"resume 1", "update 1"}));
    EXPECT_FALSE(paused);
    passes(length);
    EXPECT_EQ(tracks.tracks[1].heard, chunks(0, length));
}

TEST_F(PlaylistTest, PauseAndResumeGoOnWhereTheTrackStopped)
{
    passes(2);
    EXPECT_EQ(pass_log({.pause = true}), (Log{"resume 0", "pause 0", "update 0"}));
    passes(4);
    EXPECT_EQ(tracks.tracks[0].heard, chunks(0, 2));

    EXPECT_EQ(pass_log({.pause = true}), (Log{"resume 0", "update 0"}));
    passes(length - 1);
    // Every chunk once, then the track stops at its real end and the other follows.
    EXPECT_EQ(tracks.tracks[0].heard, chunks(0, length));
    EXPECT_EQ(playlist.current_track, 1u);
    EXPECT_EQ(tracks.tracks[1].heard, chunks(0, 1));
}

TEST_F(PlaylistTest, WhilePausedThePlaylistNeverMovesOnAndStillFeeds)
{
    pass();
    pass({.pause = true});
    for (int i = 0; i < 3 * length; ++i) {
        EXPECT_EQ(pass_log(), (Log{"update 0"}));
    }
    EXPECT_EQ(playlist.current_track, 0u);
}

TEST_F(PlaylistTest, NWhilePlayingStartsTheOtherTrackFromItsBeginning)
{
    passes(3);
    EXPECT_EQ(pass_log({.next = true}), (Log{"stop 0", "play 1", "update 1"}));
    EXPECT_EQ(playlist.current_track, 1u);
    EXPECT_EQ(tracks.tracks[1].heard, chunks(0, 1));

    // Going back starts the first track over as well.
    pass({.next = true});
    EXPECT_EQ(tracks.tracks[0].heard, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(PlaylistTest, NWhilePausedStartsTheOtherTrackHeldAtItsStart)
{
    passes(2);
    pass({.pause = true});
    EXPECT_EQ(pass_log({.next = true}), (Log{"stop 0", "play 1", "pause 1", "update 1"}));
    EXPECT_TRUE(paused);
    passes(3);
    EXPECT_TRUE(tracks.tracks[1].heard.empty());

    pass({.pause = true});
    EXPECT_EQ(tracks.tracks[1].heard, chunks(0, 1));
    // The track left while paused starts from its beginning when it comes back.
    passes(length + 1);
    EXPECT_EQ(playlist.current_track, 0u);
    EXPECT_EQ(tracks.tracks[0].heard, (std::vector<int>{0, 1, 0}));
}

TEST_F(PlaylistTest, MAndNInOnePassFlipTheFlagFirst)
{
    pass();
    EXPECT_EQ(pass_log({.pause = true, .next = true}),
              (Log{"resume 0", "stop 0", "play 1", "pause 1", "update 1"}));
    EXPECT_TRUE(paused);
    EXPECT_EQ(pass_log({.pause = true, .next = true}),
              (Log{"resume 1", "stop 1", "play 0", "update 0"}));
    EXPECT_FALSE(paused);
    EXPECT_EQ(tracks.tracks[0].heard, (std::vector<int>{0, 0}));
}

TEST_F(PlaylistTest, MOnATrackThatJustEndedStartsItAgainHeld)
{
    passes(length + 1);
    ASSERT_FALSE(tracks.is_playing(0));
    EXPECT_EQ(pass_log({.pause = true}), (Log{"resume 0", "play 0", "pause 0", "update 0"}));
    pass({.pause = true});
    EXPECT_EQ(tracks.tracks[0].heard.size(), static_cast<std::size_t>(length + 1));
    EXPECT_EQ(tracks.tracks[0].heard.back(), 0);
}

}  // namespace
