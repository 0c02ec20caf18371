// periods.cpp -- note periods in the linear and Amiga tables, and the frequency and 32.32 step
// a period plays at. The only floating point of the audio path is the power of two here.
#include <cmath>
#include <cstdlib>

#include "player/module.h"

namespace {

constexpr std::int32_t LinearBase = 7680;
constexpr std::uint32_t AmigaClock = 14317456; // 8363 * 1712
constexpr std::uint32_t SlowestFrequency = 40; // non-positive periods play here

} // namespace

std::int32_t AmigaPeriod(int k)
{
    // 13.375 * 2^((132 - k) / 12): 1712 at k = 48
    return static_cast<std::int32_t>(std::lround(13.375 * std::exp2((132 - k) / 12.0)));
}

std::int32_t NotePeriod(int noteIndex, int finetune)
{
    if (Player.linear) return LinearBase - 64 * noteIndex - finetune / 2;
    int s = finetune >= 0 ? 1 : -1;
    std::int32_t p = AmigaPeriod(noteIndex);
    std::int32_t q = AmigaPeriod(noteIndex + s);
    return p + (std::abs(finetune) * (q - p)) / 128;
}

std::uint32_t PeriodFrequency(std::int32_t period, std::int32_t offset)
{
    std::int64_t q = std::int64_t{period} + offset;
    if (q <= 0) return SlowestFrequency;
    if (Player.linear) {
        double e = (4608.0 - period + offset) / 768.0;
        double f = std::round(8363.0 * std::exp2(e));
        // far above any pitch a module can reach; keeps the step within 32 integer bits
        if (f > 2.0e9) f = 2.0e9;
        return static_cast<std::uint32_t>(f);
    }
    return static_cast<std::uint32_t>(AmigaClock / static_cast<std::uint64_t>(q));
}

Fixed32_32 FrequencyStep(std::uint32_t frequency)
{
    std::uint64_t whole = frequency / OutputRate;
    std::uint64_t frac = (std::uint64_t(frequency % OutputRate) << 32) / OutputRate;
    return static_cast<Fixed32_32>((whole << 32) | frac);
}

std::uint32_t SamplesPerTickFor(int bpm)
{
    if (bpm <= 0) return 120000;
    return 120000u / static_cast<std::uint32_t>(bpm);
}
