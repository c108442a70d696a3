#include "assets/assets.hpp"

#include <algorithm>
#include <array>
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

// Releases the members that have loaded, the first `loaded` in declaration
// order: newest first, except that the tracks go from index 0.
void release_loaded(const Assets& assets, int loaded)
{
    const std::array textures{&assets.title_texture, &assets.player_texture, &assets.cursor_texture,
                              &assets.atlas_texture};
    const std::array sounds{&assets.shutter_sound, &assets.click_sound, &assets.wave_sound};
    const int texture_count = static_cast<int>(textures.size());
    const int track_count = static_cast<int>(assets.music.size());
    const int sound_count = static_cast<int>(sounds.size());
    const int textures_loaded = std::clamp(loaded, 0, texture_count);
    const int tracks_loaded = std::clamp(loaded - texture_count, 0, track_count);
    const int sounds_loaded = std::clamp(loaded - texture_count - track_count, 0, sound_count);

    for (int i = sounds_loaded - 1; i >= 0; --i) UnloadSound(*sounds[i]);
    for (int i = 0; i < tracks_loaded; ++i) UnloadMusicStream(assets.music[i]);
    for (int i = textures_loaded - 1; i >= 0; --i) UnloadTexture(*textures[i]);
}

}  // namespace

Assets load_assets()
{
    Assets assets;
    // What has loaded is counted, not read off the members: a loader that
    // stops after loading releases what it got itself, yet the member it was
    // loading into can be left holding it (the compiler may build a return
    // value in place).
    int loaded = 0;
    const auto keep = [&loaded](auto& member, const auto& loaded_member) {
        member = loaded_member;
        ++loaded;
    };
    try {
        keep(assets.title_texture, load_texture("res/title.png", "Failed to load title sprite"));
        keep(assets.player_texture, load_texture("res/bob.png", "Failed to load player sprite"));
        keep(assets.cursor_texture, load_texture("res/cursor.png", "Failed to load cursor sprite"));
        keep(assets.atlas_texture, load_texture("res/atlas.png", "Failed to load texture atlas"));
        keep(assets.music[0], load_music("lamentable.mp3"));
        keep(assets.music[1], load_music("summer-night-feast.mp3"));
        keep(assets.shutter_sound, load_sfx("shutter.mp3"));
        keep(assets.click_sound, load_sfx("click.mp3"));
        keep(assets.wave_sound, load_sfx("wave.wav"));
    } catch (const FatalStop&) {
        release_loaded(assets, loaded);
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
