#include "sound/audio.hpp"

#include <raylib.h>

#include "fatal.hpp"

void init_audio(float volume)
{
    if (IsAudioDeviceReady()) {
        fatal_stop("Failed to initialize audio: the audio device is already open, "
                   "and it cannot be started more than once at a time.");
    }
    // Whether the device really opened is left to the loaders: without one,
    // raylib hands out empty sounds and the first load stops the game.
    InitAudioDevice();
    SetMasterVolume(volume);
}
