// priority.cpp -- the priority of the thread that fills the Windows edition's wave output
#include "platform/win32/system.h"

#include <cstdio>
#include <cstdlib>

#include "platform/waveout.h"

void RaiseThreadPriority()
{
    // Time-critical is granted to every program for its own threads.
    const bool granted = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const char* debug = std::getenv("FROSTRALLY_DEBUG");
    if (debug && *debug)
        std::fprintf(stderr, "frostrally: thread %lu priority: time-critical %s, now %d\n",
                     GetCurrentThreadId(), granted ? "granted" : "refused",
                     GetThreadPriority(GetCurrentThread()));
}
