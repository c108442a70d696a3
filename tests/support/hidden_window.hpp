#pragma once

#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>
#include <raylib.h>

// One hidden window for a whole test program, for tests that need a GL
// context. Closing a window that has drawn makes Mesa unload its driver
// before the leak check at exit runs, and the driver's last small blocks
// would then show as unnamed leaks; every library loaded by then is kept
// mapped, so only leaks of the game's own code are reported.
class HiddenWindow : public testing::Environment {
public:
    HiddenWindow(int width, int height, const char* title) : width_(width), height_(height), title_(title) {}

    void SetUp() override
    {
        SetTraceLogLevel(LOG_WARNING);
        SetConfigFlags(FLAG_WINDOW_HIDDEN);
        InitWindow(width_, height_, title_);
        ASSERT_TRUE(IsWindowReady()) << "no window: run under a display, e.g. xvfb-run -a";
        keep_loaded_libraries();
    }

    void TearDown() override
    {
        if (IsWindowReady()) {
            CloseWindow();
        }
    }

private:
    static void keep_loaded_libraries()
    {
        std::vector<std::string> names;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* out) {
                if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                    static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
                }
                return 0;
            },
            &names);
        for (const std::string& name : names) {
            dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }

    int width_;
    int height_;
    const char* title_;
};
