// sdl_include.cpp -- a source outside platform/ that includes SDL: the build must refuse it
#include <SDL.h>

int main() { return SDL_Init(0); }
