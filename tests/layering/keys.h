// keys.h -- a header that brings SDL's video along, for the probe that includes it
#pragma once

#include <SDL2/SDL_video.h>
