#pragma once

#include <variant>

#include "assets/assets.hpp"
#include "screens/play.hpp"
#include "screens/title.hpp"

using Screen = std::variant<TitleState, PlayState>;

// What a screen update asks of the frame loop.
struct Stay {};
struct Switch {
    Screen screen;  // the new screen, complete with its own world
};
struct Quit {};
using Transition = std::variant<Stay, Switch, Quit>;

Transition update_title(TitleState& title, const Assets& assets);
Transition update_play(PlayState& play, const Assets& assets);

// Unloads the loaded models (solid first), then drops the hover text and the world.
void release_screen(Screen& screen);
void release_play_models(PlayState& play);
