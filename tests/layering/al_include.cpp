// al_include.cpp -- a source outside platform/ that includes OpenAL: the build must refuse it
#include <AL/al.h>

int main() { return static_cast<int>(alGetError()); }
