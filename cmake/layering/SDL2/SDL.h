// SDL.h -- a guard: outside platform/ nothing includes SDL or OpenAL
#error "only platform/ includes SDL and OpenAL: use platform/platform.h"
