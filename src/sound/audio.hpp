#pragma once

// Starts raylib's audio device at the given master volume. A device that is
// already open is a fatal stop; a device that fails to open is not.
void init_audio(float volume);
