// gl.cpp -- a probe outside platform/ and engine/ that includes the GL: the dependency check
// refuses it
#include <GL/gl.h>

unsigned Probe() { return glGetError(); }
