/*
 * Unloads a screen's models and drops its state. release_screen handles both variant alternatives
 * and clears the hover text only on the play screen.
 */
#include "screens/screen.hpp"

#include <type_traits>

namespace {

// Solid first, then water; each slot is left empty.
void release_models(std::optional<Model>& solid_model, std::optional<Model>& water_model)
{
    for (std::optional<Model>* slot : {&solid_model, &water_model}) {
        if (*slot) {
            const Model model = **slot;
            // The slot is emptied before the model is unloaded, so it never holds an unloaded
            // model.
            slot->reset();
            UnloadModel(model);
        }
    }
}

} // namespace

void release_play_models(PlayState& play)
{
    release_models(play.solid_model, play.water_model);
}

void release_screen(Screen& screen)
{
    std::visit(
        [](auto& state) {
            release_models(state.solid_model, state.water_model);
            if constexpr (std::is_same_v<std::decay_t<decltype(state)>, PlayState>) {
                state.hover_text.reset();
            }
            state.world = World{};
        },
        screen);
}
