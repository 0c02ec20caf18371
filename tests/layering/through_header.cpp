// through_header.cpp -- a probe that includes SDL only through a header of its own: the
// dependency check refuses it as well
#include "tests/layering/keys.h"

int Probe() { return SDL_GetNumVideoDisplays(); }
