#include "assets/assets.hpp"

#include <string>
#include <string_view>

#include "fatal.hpp"
#include "sound/music.hpp"
#include "sound/sfx.hpp"

namespace {

Texture2D load_texture(const char* path, std::string_view stop_text)
{
    const Texture2D texture = LoadTexture(path);
    if (texture.id == 0) {
        fatal_stop(std::string(stop_text) + ": \"failed to load the texture.\" (path \"" + path + "\")");
    }
    return texture;
}

// Members load strictly in declaration order and a failed load leaves its
// member zeroed, so what has loaded is exactly the members that are set.
// They go newest first; the tracks are one array, released from index 0.
void release_loaded(Assets& assets)
{
    for (const Sound* sound : {&assets.wave_sound, &assets.click_sound, &assets.shutter_sound}) {
        if (sound->stream.buffer != nullptr) UnloadSound(*sound);
    }
    for (const Music& track : assets.music) {
        if (track.stream.buffer != nullptr) UnloadMusicStream(track);
    }
    for (const Texture2D* texture : {&assets.atlas_texture, &assets.cursor_texture,
                                     &assets.player_texture, &assets.title_texture}) {
        if (texture->id != 0) UnloadTexture(*texture);
    }
}

}  // namespace

Assets load_assets()
{
    Assets assets;
    try {
        assets.title_texture = load_texture("res/title.png", "Failed to load title sprite");
        assets.player_texture = load_texture("res/bob.png", "Failed to load player sprite");
        assets.cursor_texture = load_texture("res/cursor.png", "Failed to load cursor sprite");
        assets.atlas_texture = load_texture("res/atlas.png", "Failed to load texture atlas");
        assets.music[0] = load_music("lamentable.mp3");
        assets.music[1] = load_music("summer-night-feast.mp3");
        assets.shutter_sound = load_sfx("shutter.mp3");
        assets.click_sound = load_sfx("click.mp3");
        assets.wave_sound = load_sfx("wave.wav");
    } catch (const FatalStop&) {
        release_loaded(assets);
        throw;
    }
    return assets;
}

void release_assets(Assets& assets)
{
    UnloadTexture(assets.title_texture);
    UnloadTexture(assets.player_texture);
    UnloadTexture(assets.cursor_texture);
    UnloadTexture(assets.atlas_texture);
    for (const Music& track : assets.music) UnloadMusicStream(track);
    UnloadSound(assets.shutter_sound);
    UnloadSound(assets.click_sound);
    UnloadSound(assets.wave_sound);
}
