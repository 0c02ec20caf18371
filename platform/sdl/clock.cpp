// clock.cpp -- time, sleeping and thread priority for the real game
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

void RaiseThreadPriority()
{
    // The most favourable nice value this thread is granted: without special rights the
    // first attempts fail and the thread keeps the priority it has.
    pid_t thread = gettid();
    for (int nice = -20; nice < 0; nice += 5)
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0)
            return;
}

void SleepMilliseconds(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 0 : ms));
}

std::uint32_t TickCount()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now() - start).count());
}
