// sdl_header.cpp -- a probe outside platform/ that includes SDL by its own name: SDL's include
// folder is platform/'s alone, so it does not compile
#include <SDL.h>

int Probe() { return SDL_Init(0); }
