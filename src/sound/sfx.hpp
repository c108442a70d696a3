#pragma once

#include <string_view>

#include <raylib.h>

// Loads res/sfx/<file_name>; a file that does not load is a fatal stop.
Sound load_sfx(std::string_view file_name);
