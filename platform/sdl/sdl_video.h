// sdl_video.h -- what both window back ends do alike on SDL's video: the attributes of the GL
// drawable and the reading of a window event
#pragma once

#include <SDL.h>

#include "platform/window.h"

// Asks for the drawable every window of the program gets: double-buffered, 8 bits per colour,
// a 16-bit depth buffer. Set before the window is created.
void SetGLAttributes();
// Starts SDL's video with standard error muted: the drivers SDL tries may print lines of their
// own as they fail (libwayland without a compositor), and the caller says once what failed.
bool InitVideoQuietly();
// What a window event means to the program: a request to close, or anything else.
AppEvent ClassifyEvent(const SDL_Event& event);
