// priority.cpp -- the priority of the thread that fills the scripted wave output
#include "platform/waveout.h"

void RaiseThreadPriority()
{
    // Scripted runs are made deterministic by waiting, not by priority.
}
