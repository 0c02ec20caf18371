// sdl_keyboard.cpp -- a probe outside platform/ that includes one of SDL's headers through the
// compiler's own search path: it compiles, and the dependency check refuses it
#include <SDL2/SDL_keyboard.h>

const void* Probe() { return reinterpret_cast<const void*>(&SDL_GetKeyboardState); }
