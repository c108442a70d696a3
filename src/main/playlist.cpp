#include "main/playlist.hpp"

bool RaylibTracks::is_playing(std::uint32_t track) const { return IsMusicStreamPlaying((*music_)[track]); }
void RaylibTracks::play(std::uint32_t track) { PlayMusicStream((*music_)[track]); }
void RaylibTracks::resume(std::uint32_t track) { ResumeMusicStream((*music_)[track]); }
void RaylibTracks::pause(std::uint32_t track) { PauseMusicStream((*music_)[track]); }
void RaylibTracks::stop(std::uint32_t track) { StopMusicStream((*music_)[track]); }
void RaylibTracks::update(std::uint32_t track) { UpdateMusicStream((*music_)[track]); }

std::uint32_t previous_track(std::uint32_t track)
{
    return track == 0 ? 1 : track - 1;
}

namespace {

// Resumes a paused track where it stopped and starts a stopped one. raylib's
// play call cannot do both: it restarts the stream's played-frame count, so a
// paused track handed to it would skip its queued audio and run past its end.
void go_on(std::uint32_t track, TrackPlayer& tracks)
{
    tracks.resume(track);
    if (!tracks.is_playing(track)) {
        tracks.play(track);
    }
}

}  // namespace

void handle_music_keys(Playlist& playlist, bool& music_paused, MusicKeys keys, TrackPlayer& tracks)
{
    if (keys.pause) {
        music_paused = !music_paused;
        go_on(playlist.current_track, tracks);
    }
    if (keys.next) {
        tracks.stop(playlist.current_track);
        playlist.current_track = previous_track(playlist.current_track);
        tracks.play(playlist.current_track);
    }
}

void step_music(Playlist& playlist, bool music_paused, TrackPlayer& tracks)
{
    if (music_paused) {
        if (tracks.is_playing(playlist.current_track)) {
            tracks.pause(playlist.current_track);
        }
    } else if (!tracks.is_playing(playlist.current_track)) {
        playlist.current_track = previous_track(playlist.current_track);
        tracks.play(playlist.current_track);
    }
    tracks.update(playlist.current_track);
}
