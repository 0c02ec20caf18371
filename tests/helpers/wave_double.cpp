// wave_double.cpp -- the test-controlled wave output (see wave_double.h)
#include "tests/helpers/wave_double.h"

#include <chrono>
#include <thread>

#include "platform/waveout.h"

WaveDoubleState WaveDouble;

void RaiseThreadPriority()
{
    // The test moves the play position itself: the filling thread's priority changes nothing.
}

bool OpenWaveOut()
{
    if (WaveDouble.failOpen.load()) return false;
    WaveDouble.opens++;
    WaveDouble.open = true;
    return true;
}

bool WriteWaveLoop(const void* ring, std::uint32_t bytes, std::uint32_t)
{
    if (!WaveDouble.open.load() || !ring || bytes == 0) return false;
    WaveDouble.writes++;
    WaveDouble.position = 0;
    WaveDouble.looping = true;
    return true;
}

std::uint32_t WaveOutPosition()
{
    std::uint32_t step = WaveDouble.advancePerQuery.load();
    std::uint32_t at = WaveDouble.position.fetch_add(step, std::memory_order_acq_rel);
    if (at == WaveDouble.watched.load()) WaveDouble.watchedQueries++;
    return at;
}

bool RewriteWaveAhead(void (*rewrite)(std::uint32_t position))
{
    if (!WaveDouble.looping.load()) return false;
    WaveDouble.rewrites++;
    rewrite(WaveDouble.position.load());
    return false; // the test moves the position itself
}

void ResetWaveOut()
{
    WaveDouble.resets++;
    WaveDouble.looping = false;
}

void CloseWaveOut()
{
    WaveDouble.closes++;
    WaveDouble.open = false;
}

void ResetWaveDouble()
{
    WaveDouble.failOpen = false;
    WaveDouble.open = false;
    WaveDouble.looping = false;
    WaveDouble.position = 0;
    WaveDouble.advancePerQuery = 0;
    WaveDouble.opens = WaveDouble.closes = WaveDouble.writes = WaveDouble.resets = 0;
    WaveDouble.rewrites = 0;
    WaveDouble.watched = 0;
    WaveDouble.watchedQueries = 0;
}

bool MoveWavePosition(std::uint32_t bytes)
{
    // Only queries that read the new position count. After the first of them the thread
    // renders up to the new block and only then asks again: the second marks the catch-up.
    WaveDouble.watchedQueries = 0;
    WaveDouble.watched = bytes;
    WaveDouble.position.exchange(bytes, std::memory_order_acq_rel);
    for (int i = 0; i < 5000; i++) {
        if (WaveDouble.watchedQueries.load() >= 2) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool WaitFor(bool (*done)())
{
    for (int i = 0; i < 5000; i++) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
