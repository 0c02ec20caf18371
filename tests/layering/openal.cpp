// openal.cpp -- a probe outside platform/ that includes OpenAL: the dependency check refuses it
#include <AL/al.h>

int Probe() { return static_cast<int>(alGetError()); }
