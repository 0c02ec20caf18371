// clock.cpp -- time and thread priority for the scripted back end
#include <chrono>
#include <thread>

#include "platform/platform.h"

void RaiseThreadPriority()
{
    // Scripted runs are made deterministic by waiting, not by priority.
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
