#pragma once

#include "assets/assets.hpp"
#include "screens/screen.hpp"

// The record the frame loop owns for the whole run.
struct Game {
    Screen screen;
    Assets assets;
    bool music_paused = false;
};

// A title screen with its own world first, then the assets; a fatal stop
// while loading releases the title screen before it unwinds further.
Game create_game();
// The screen first, then the assets.
void release_game(Game& game);
