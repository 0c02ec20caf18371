// priority.cpp -- the priority of the thread that fills the real game's wave output
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "platform/waveout.h"

// With FROSTRALLY_DEBUG set, says on stderr what the thread was granted.
static void ReportPriority(const char* asked)
{
    const char* debug = std::getenv("FROSTRALLY_DEBUG");
    if (!debug || !*debug) return;
    int policy = sched_getscheduler(0);
    sched_param param{};
    sched_getparam(0, &param);
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    const char* name = policy == SCHED_FIFO ? "SCHED_FIFO"
                       : policy == SCHED_RR ? "SCHED_RR"
                                            : "SCHED_OTHER";
    std::fprintf(stderr, "frostrally: thread %d priority: %s, %s priority %d, nice %d\n",
                 static_cast<int>(gettid()), asked, name, param.sched_priority, nice);
}

void RaiseThreadPriority()
{
    // SDL asks the system, and RealtimeKit over D-Bus where the desktop runs it, which grants
    // more than a thread may take for itself without special rights.
    if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) == 0) {
        ReportPriority("time-critical granted");
        return;
    }
    if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) == 0) {
        ReportPriority("time-critical refused, high granted");
        return;
    }
    ReportPriority("time-critical and high refused");
}
