// random.cpp -- the track generator's random source: a rotate-and-add lagged generator of 17
// pairs of 32-bit words (lag 10, rotations 19 and 27)
//
// Every scenery passes a fixed seed, so the same scenery must give the same track on every run
// and every machine: the draws here are part of the game's contract, bit for bit.
#include <cstdint>

#include "game/game.h"
#include "platform/clock.h"

// ---------------------------------------------------------------------------------------------
// Constants and state

namespace {

constexpr int RandomEntries = 17;
constexpr int RandomLag = 10; // p2 starts this far ahead of p1
constexpr int RotateA = 19;
constexpr int RotateB = 27;
constexpr std::uint32_t SeedMultiplier = 0xAC564B05u; // 2891336453
constexpr int WarmUpDraws = 31;

struct RandomSource {
    std::uint32_t a[RandomEntries]; // first word of each entry
    std::uint32_t b[RandomEntries]; // second word of each entry
    int p1;
    int p2;
    bool seeded;
};

RandomSource Random;

// ---------------------------------------------------------------------------------------------
// Helpers

std::uint32_t RotateLeft(std::uint32_t x, int bits) { return (x << bits) | (x >> (32 - bits)); }

// One draw: a 64-bit value, z in the high half and y in the low half.
std::uint64_t Draw()
{
    RandomSource& r = Random;
    std::uint32_t z = RotateLeft(r.a[r.p1], RotateA) + r.a[r.p2];
    std::uint32_t y = RotateLeft(r.b[r.p1], RotateB) + r.b[r.p2];
    r.a[r.p1] = y;
    r.b[r.p1] = z;
    r.p1 = r.p1 == 0 ? RandomEntries - 1 : r.p1 - 1;
    r.p2 = r.p2 == 0 ? RandomEntries - 1 : r.p2 - 1;
    return (static_cast<std::uint64_t>(z) << 32) | y;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Operations

void SeedRandom(std::uint32_t seed)
{
    RandomSource& r = Random;
    r.seeded = true;
    // The 34 words are filled entry by entry, first word before second.
    std::uint32_t x = seed;
    for (int k = 0; k < 2 * RandomEntries; ++k) {
        x = x * SeedMultiplier + 1u;
        if (k % 2 == 0)
            r.a[k / 2] = x;
        else
            r.b[k / 2] = x;
    }
    r.p1 = 0;
    r.p2 = RandomLag;
    for (int i = 0; i < WarmUpDraws; ++i)
        Draw();
}

std::int32_t RandomUpTo(std::int32_t n)
{
    if (!Random.seeded) SeedRandom(TickCount());
    std::uint64_t x = Draw();
    if (n < 0) return INT32_MIN;
    // floor(x * (n + 1) / 2^64), exactly: the top 32 bits of the 96-bit product, built from the
    // two halves of x. n + 1 is at most 2^31, so no partial sum overflows 64 bits.
    std::uint64_t m = static_cast<std::uint64_t>(n) + 1u;
    std::uint64_t low = (x & 0xFFFFFFFFu) * m;
    std::uint64_t high = (x >> 32) * m + (low >> 32);
    return static_cast<std::int32_t>(high >> 32);
}

void ResetRandom() { Random = RandomSource{}; }
