#pragma once

#include <array>

#include <raylib.h>

// Every resource read from res/, loaded once at start-up and only read after.
// Declaration order is load order and release order.
struct Assets {
    Texture2D title_texture{};
    Texture2D player_texture{};
    Texture2D cursor_texture{};
    Texture2D atlas_texture{};
    std::array<Music, 2> music{};  // 0: lamentable.mp3, 1: summer-night-feast.mp3
    Sound shutter_sound{};
    Sound click_sound{};
    Sound wave_sound{};
};

// The complete set, or a fatal stop that has already released what loaded.
Assets load_assets();
void release_assets(Assets& assets);
