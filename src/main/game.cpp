/*
 * Builds the game from a title screen and loaded assets, releasing the screen if loading stops
 * fatally; releases both screen-first.
 */
#include "main/game.hpp"

#include <utility>

#include "fatal.hpp"

Game create_game()
{
    Screen screen{create_title_state()};
    try {
        Assets assets = load_assets();
        return Game{std::move(screen), std::move(assets), false};
    } catch (const FatalStop&) {
        release_screen(screen);
        throw;
    }
}

void release_game(Game& game)
{
    release_screen(game.screen);
    release_assets(game.assets);
}
