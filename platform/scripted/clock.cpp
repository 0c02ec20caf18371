// clock.cpp -- thread priority for the scripted back end (time and sleeping: common/clock.cpp)
#include "platform/platform.h"

void RaiseThreadPriority()
{
    // Scripted runs are made deterministic by waiting, not by priority.
}
