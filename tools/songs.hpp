// The game's two music tracks as scores: chords, melody and arrangement.
#pragma once

#include "synth.hpp"

#include <vector>

namespace songs {

struct Track {
    std::vector<synth::Note> notes;
    double seconds;  // the whole track, the last notes' ringing included
};

Track lamentable();
Track summer_night_feast();

}  // namespace songs
