// video.h -- what the files of the SDL window back end share: SDL's video, window 0, and the
// hand-over between the window, the pacing and the keyboard
#pragma once

#include <SDL.h>

// Starts SDL's video once, or ends the program when there is no display to show the game on.
void StartVideo();
// Whether SDL's video is running (StartVideo succeeded and the windows are not all closed).
bool VideoUp();
// Window 0, nullptr when it is not open.
SDL_Window* GameWindow();

// Starts and stops watching the keys and the game controllers (pacing.cpp and input.cpp know
// nothing of windows). StartPads alone starts the controllers, without any video.
void StartKeyWatch();
void StopKeyWatch();
void StartPads();
// Decides how frames are paced, once the GL context of window 0 exists.
void ChoosePacing();
