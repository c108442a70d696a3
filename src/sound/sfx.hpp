#pragma once

#include <string_view>

#include <raylib.h>

// Loads res/sfx/<file_name>. A file that does not load, or that loads but
// holds no sound at all, is a fatal stop.
Sound load_sfx(std::string_view file_name);
