#pragma once

#include <string_view>

#include <raylib.h>

// Loads res/music/<file_name>, stopped and not looping. A file that does not
// load, one whose header counts no sound, or an MP3 that opens but decodes to
// no sound from its start, is a fatal stop.
Music load_music(std::string_view file_name);
