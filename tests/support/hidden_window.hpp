#pragma once

#include <gtest/gtest.h>
#include <raylib.h>

#include "support/keep_loaded_libraries.hpp"

// One hidden window for a whole test program, for tests that need a GL
// context; the libraries it loads stay mapped (see keep_loaded_libraries).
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
    int width_;
    int height_;
    const char* title_;
};
