// clock.cpp -- thread priority for the real game (time and sleeping: common/clock.cpp)
#include <sys/resource.h>
#include <unistd.h>

#include "platform/platform.h"

void RaiseThreadPriority()
{
    // The most favourable nice value this thread is granted: without special rights the
    // first attempts fail and the thread keeps the priority it has.
    pid_t thread = gettid();
    for (int nice = -20; nice < 0; nice += 5)
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0) return;
}
