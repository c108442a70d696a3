/*
 * Runs the screen tests in one shared hidden window and audio device.
 */
#include <gtest/gtest.h>

#include "screens/gl_fixtures.hpp"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ScreensEnvironment);
    return RUN_ALL_TESTS();
}
