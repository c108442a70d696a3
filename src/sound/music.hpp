#pragma once

#include <string_view>

#include <raylib.h>

// Loads res/music/<file_name>, stopped and not looping; a file that does not
// load is a fatal stop.
Music load_music(std::string_view file_name);
