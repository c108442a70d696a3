#pragma once

// Opens the window and the audio device, runs the game until the window is
// closed or the title screen quits, and releases everything in order.
// Returns the process exit status: 0, or 101 after a fatal stop.
int run_game();
