// mixer.cpp -- the voice mixer: channel state into voice step and volumes (UpdateVoice), and
// every active voice summed into the mix buffer with linear interpolation, 64-frame volume
// ramps and forward or ping-pong loops (MixVoices).
#include <cstdlib>

#include "player/module.h"

namespace {

constexpr int RampFrames = 64;
// The voice volume V keeps 13 bits: a full-volume voice is 8160, and volume 1 at full
// envelope and global volume still 127.
constexpr int VoiceVolumeShift = 29;
// The interpolated sample (5 fraction bits) times the current volume (1/64 of a target unit)
// comes down by 2^12 into the mix, so a full-volume voice (V = 8160) mixes as loud as 127
// did in a 7-bit volume: 127.5 against 127.
constexpr int ScaleShift = 11;
constexpr Fixed32_32 SlowestStepFraction = 3579136; // about 40 Hz at 48 kHz

void SetTargets(Voice& v)
{
    v.targetRight = v.volume * v.finalPanning / 255;
    v.targetLeft = v.volume * (255 - v.finalPanning) / 255;
}

Fixed32_32 LoopEnd(const SampleBlock& s)
{
    return Fixed32_32(s.loopStart + s.loopLength) << Fixed32_32FracBits;
}
Fixed32_32 LoopStart(const SampleBlock& s) { return Fixed32_32(s.loopStart) << Fixed32_32FracBits; }

void StartRampIfNeeded(Voice& v)
{
    if (v.rampFrames != 0 && v.targetLeft == v.lastLeft && v.targetRight == v.lastRight) return;
    v.lastLeft = v.targetLeft;
    v.lastRight = v.targetRight;
    v.deltaLeft = ((v.targetLeft * RampFrames) - v.currentLeft) >> 6;
    v.deltaRight = ((v.targetRight * RampFrames) - v.currentRight) >> 6;
    v.rampFrames = (v.deltaLeft != 0 || v.deltaRight != 0) ? RampFrames : 0;
}

// One side's share of an interpolated sample s (5 fraction bits) at current volume c (1/64):
// a division by 2^12 that rounds toward zero in its last bit.
inline std::int64_t Scale(std::int64_t s, std::int32_t c)
{
    std::int64_t p = s * c;
    std::int64_t t = (p >> ScaleShift) + (p < 0 ? 1 : 0);
    return t >> 1;
}

// The sample at 32.32 position pos, linearly interpolated, with 5 fraction bits. The guard
// value after the loop end makes data[index + 1] safe at the boundary.
inline std::int64_t Interpolated(const std::int16_t* data, Fixed32_32 pos)
{
    std::int64_t a = data[pos >> Fixed32_32FracBits];
    std::int64_t b = data[(pos >> Fixed32_32FracBits) + 1];
    std::uint32_t frac = static_cast<std::uint32_t>(pos);
    return 32 * a + (((b - a) * std::int64_t(frac >> 1)) >> 26);
}

void MixFrames(Voice& v, std::int64_t* out, std::uint64_t frames)
{
    const std::int16_t* data = v.sample->data;
    Fixed32_32 pos = v.position;
    Fixed32_32 step = v.direction > 0 ? v.step : -v.step;
    std::int32_t left = v.currentLeft, right = v.currentRight;
    const std::int32_t dl = v.deltaLeft, dr = v.deltaRight;
    if (left == 0 && right == 0 && dl == 0 && dr == 0) {
        // a faded-out voice adds nothing: only its position moves on
        v.position = pos + step * static_cast<Fixed32_32>(frames);
        return;
    }
    if (dl == 0 && dr == 0) {
        for (std::uint64_t i = 0; i < frames; ++i) {
            std::int64_t s = Interpolated(data, pos);
            out[2 * i] += Scale(s, left);
            out[2 * i + 1] += Scale(s, right);
            pos += step;
        }
        v.position = pos;
        return;
    }
    for (std::uint64_t i = 0; i < frames; ++i) {
        std::int64_t s = Interpolated(data, pos);
        out[2 * i] += Scale(s, left);
        out[2 * i + 1] += Scale(s, right);
        left += dl;
        right += dr;
        pos += step;
    }
    v.position = pos;
    v.currentLeft = left;
    v.currentRight = right;
}

// Puts the voice back inside its loop after it reached a boundary; false when it stopped.
bool PassBoundary(Voice& v)
{
    const SampleBlock& s = *v.sample;
    if (s.loopType == LoopForward) {
        Fixed32_32 end = LoopEnd(s);
        if (v.position >= end) {
            std::int64_t whole = (v.position >> Fixed32_32FracBits) - (s.loopStart + s.loopLength);
            std::int64_t frac = v.position & 0xFFFFFFFF;
            whole = s.loopStart + whole % std::int64_t{s.loopLength};
            v.position = (whole << Fixed32_32FracBits) | frac;
        }
        return true;
    }
    if (s.loopType == LoopPingPong) {
        // The loop read forwards then backwards is one cycle of 2 * span units: t < span is
        // the forward position lo + t, t >= span the backward position lo + 2 * span - 1 - t.
        // A reflection, new = 2 * boundary - position - 2^-32, is a step along that cycle, so
        // a step many loop lengths long lands by one modulo instead of reflection by reflection.
        Fixed32_32 lo = LoopStart(s);
        Fixed32_32 span = LoopEnd(s) - lo;
        Fixed32_32 t;
        if (v.direction > 0)
            t = v.position - lo;
        else if (v.position == lo)
            t = 2 * span; // exactly on the start: turn there, rather than one unit before it
        else
            t = 2 * span - 1 - (v.position - lo);
        t %= 2 * span;
        if (t < 0) t += 2 * span;
        if (t < span) {
            v.position = lo + t;
            v.direction = 1;
        } else {
            v.position = lo + 2 * span - 1 - t;
            v.direction = -1;
        }
        return true;
    }
    v.sample = nullptr;
    v.position = 0;
    return false;
}

void MixVoice(Voice& v, std::int64_t* out, int count)
{
    std::uint64_t r = static_cast<std::uint64_t>(count);
    while (r > 0 && v.sample) {
        const SampleBlock& s = *v.sample;
        Fixed32_32 distance;
        if (v.direction > 0) {
            Fixed32_32 end = LoopEnd(s);
            if (v.position >= end) end = Fixed32_32(s.length) << Fixed32_32FracBits;
            distance = end - v.position;
        } else {
            distance = v.position - LoopStart(s);
        }
        if (distance < 0) return;
        if ((v.step >> 5) == 0) v.step = SlowestStepFraction;
        // Frames to the boundary, rounded up. Distance (below 2^55) and step (below 2^37) fit
        // 64 bits with room, so the division is exact: every frame mixed before the boundary
        // reads inside the loop and its guard, and k is 0 only on the boundary itself.
        std::uint64_t step = static_cast<std::uint64_t>(v.step);
        std::uint64_t k = (static_cast<std::uint64_t>(distance) + step - 1) / step;
        bool boundary = true;
        if (k > 0) {
            std::uint64_t m = k < r ? k : r;
            boundary = k <= r;
            StartRampIfNeeded(v);
            bool cutByRamp = false;
            if (v.rampFrames > 0 && v.rampFrames < m) {
                m = v.rampFrames;
                cutByRamp = true;
                boundary = false;
            }
            MixFrames(v, out, m);
            out += 2 * m;
            r -= m;
            if (v.rampFrames > 0) {
                v.rampFrames = static_cast<std::uint16_t>(v.rampFrames - m);
                if (v.rampFrames == 0) {
                    v.deltaLeft = 0;
                    v.deltaRight = 0;
                }
            }
            if (cutByRamp) continue;
        }
        if (!boundary) return;
        if (!PassBoundary(v)) return;
    }
}

} // namespace

void UpdateVoice(ChannelState& ch, SampleBlock* sample)
{
    if (ch.flags & FlagTrigger) {
        Voice* cur = ch.voice;
        if (cur->sample) {
            Voice* pairBase = cur - ((cur - Player.voices) & 1);
            Voice* other = cur == pairBase ? pairBase + 1 : pairBase;
            other->volume = cur->volume;
            other->finalPanning = cur->finalPanning;
            other->startOffset = cur->startOffset;
            other->targetLeft = cur->targetLeft;
            other->targetRight = cur->targetRight;
            other->position = cur->position;
            other->step = cur->step;
            other->lastLeft = cur->lastLeft;
            other->lastRight = cur->lastRight;
            other->deltaLeft = cur->deltaLeft;
            other->deltaRight = cur->deltaRight;
            cur->volume = 0;
            cur->targetLeft = 0;
            cur->targetRight = 0;
            ch.voice = other;
        }
        Voice& v = *ch.voice;
        v.sample = sample;
        v.currentLeft = 0;
        v.currentRight = 0;
        v.rampFrames = 0;
        v.direction = 1;
        v.position = Fixed32_32(v.startOffset) << Fixed32_32FracBits;
        v.startOffset = 0;
    }
    Voice& v = *ch.voice;
    if (ch.volume < 0) ch.volume = 0;
    if (ch.volume > 64) ch.volume = 64;
    if (ch.flags & FlagVolume) {
        std::int32_t f =
            (ch.volume + ch.volumeOffset) * ch.volumeEnv.value * Player.globalVolume * 255;
        v.volume = static_cast<std::int32_t>((std::int64_t{f} * ch.fadeout) >> VoiceVolumeShift);
        SetTargets(v);
    }
    if (ch.flags & FlagPanning) {
        std::int32_t pan = ch.panning;
        std::int32_t room = (128 - std::abs(pan - 128)) >> 5;
        std::int32_t p = pan + (ch.panningEnv.value - 32) * room;
        if (p < 0) p = 0;
        if (p >= 255) {
            v.finalPanning = 255;
            v.targetRight = v.volume;
        } else {
            v.finalPanning = p;
            v.targetRight = v.volume * p / 255;
        }
        v.targetLeft = v.volume * (255 - v.finalPanning) / 255;
    }
    if (ch.flags & FlagPitch) v.step = FrequencyStep(PeriodFrequency(ch.period, ch.periodOffset));
}

void MixVoices(std::int64_t* destination, int count)
{
    int voices = 2 * Player.channels;
    for (int i = 0; i < voices; ++i)
        if (Player.voices[i].sample) MixVoice(Player.voices[i], destination, count);
}
