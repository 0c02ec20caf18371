// wave_double.h -- a wave output for the playback tests whose play position the test moves.
// It is a wave output back end of its own (platform_waveout_double), linked instead of the
// scripted one: the player's mixer thread then sees exactly the positions the test sets.
#pragma once

#include <atomic>
#include <cstdint>

struct WaveDoubleState {
    std::atomic<bool> failOpen{false}; // OpenWaveOut answers false, as without a device
    std::atomic<bool> open{false};
    std::atomic<bool> looping{false}; // a loop is written and not reset
    std::atomic<std::uint32_t> position{0};
    std::atomic<std::uint32_t> advancePerQuery{0}; // free-running: each query moves this far
    std::atomic<int> opens{0}, closes{0}, writes{0}, resets{0}, rewrites{0};
    std::atomic<std::uint32_t> watched{0}; // MoveWavePosition counts the queries that return it
    std::atomic<int> watchedQueries{0};
};
extern WaveDoubleState WaveDouble;

// Back to a closed device at position 0 with every count cleared.
void ResetWaveDouble();
// Moves the play position to `bytes` and waits until the mixer thread has rendered every block
// behind it (it asks for the position again only once it has caught up). False on a time-out.
bool MoveWavePosition(std::uint32_t bytes);
// Waits until `done` holds, polling; false after about five seconds.
bool WaitFor(bool (*done)());
