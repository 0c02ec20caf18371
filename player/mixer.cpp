// mixer.cpp -- the voice mixer: channel state into voice step and volumes (UpdateVoice), every
// active voice summed into the mix buffer with linear interpolation, 64-frame volume ramps and
// forward or ping-pong loops (MixVoicesInto), and the mix into 16-bit output (ConvertMix); each
// inner loop in a portable form and AVX2 and AVX-512 ones chosen at run time, all giving the
// same bytes.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "player/module.h"
#include "player/song.h"

namespace {

constexpr int RampFrames = 64;
// The voice volume V keeps 13 bits: a full-volume voice is 8160, and volume 1 at full
// envelope and global volume still 127.
constexpr int VoiceVolumeShift = 29;
// The interpolated sample (5 fraction bits) times the current volume (1/64 of a target unit)
// comes down by 2^12 into the mix, so a full-volume voice (V = 8160) mixes as loud as 127
// did in a 7-bit volume: 127.5 against 127.
constexpr int ScaleShift = 11;
// The interpolation's (b - a) x (fraction >> 1) comes down to 5 fraction bits.
constexpr int InterpolationShift = 26;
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
    return 32 * a + (((b - a) * std::int64_t(frac >> 1)) >> InterpolationShift);
}

// One segment of a voice: frames that read inside the loop and its guard at one step, with
// the current volumes moving by the deltas (0 outside a ramp) after every frame.
struct Segment {
    const std::int16_t* data;
    std::int64_t readable; // values of data that may be read: the sample, its guard and two more
    Fixed32_32 position, step; // the step is negative for a voice running backwards
    std::int32_t left, right, deltaLeft, deltaRight;
};

// Sum is the mix (64 bits) or a partial sum of a few voices (32 bits, see MixVoices).
template <class Sum>
void SegmentPortable(Segment& g, Sum* out, std::uint64_t frames)
{
    Fixed32_32 pos = g.position;
    std::int32_t left = g.left, right = g.right;
    for (std::uint64_t i = 0; i < frames; ++i) {
        std::int64_t s = Interpolated(g.data, pos);
        out[2 * i] += static_cast<Sum>(Scale(s, left));
        out[2 * i + 1] += static_cast<Sum>(Scale(s, right));
        left += g.deltaLeft;
        right += g.deltaRight;
        pos += g.step;
    }
    g.position = pos;
    g.left = left;
    g.right = right;
}

#if defined(__x86_64__)
// Moves the segment on by frames that a vector loop mixed.
inline void Advance(Segment& g, std::uint64_t frames)
{
    g.position += static_cast<Fixed32_32>(frames) * g.step;
    g.left += static_cast<std::int32_t>(frames) * g.deltaLeft;
    g.right += static_cast<std::int32_t>(frames) * g.deltaRight;
}

// data[index] and data[index + 1] as one little-endian word.
inline int PairAt(const std::int16_t* data, Fixed32_32 pos)
{
    int w;
    std::memcpy(&w, data + (pos >> Fixed32_32FracBits), 4);
    return w;
}

// The neighbour pairs of four frames from `at` on, by four loads.
__attribute__((target("avx2"))) inline __m128i FourPairs(const Segment& g, Fixed32_32 at)
{
    __m128i pair = _mm_cvtsi32_si128(PairAt(g.data, at));
    pair = _mm_insert_epi32(pair, PairAt(g.data, at + g.step), 1);
    pair = _mm_insert_epi32(pair, PairAt(g.data, at + 2 * g.step), 2);
    return _mm_insert_epi32(pair, PairAt(g.data, at + 3 * g.step), 3);
}

// Four frames at a time in 64-bit lanes, the same arithmetic as the portable loop:
// - a 32-bit word holds data[index] and data[index + 1]: four such by one load and a shuffle
//   when the four frames lie within 8 values, else by four loads (gathers are slower here);
// - the interpolation product (17 by 31 bits) and the volume products (21 by 23 bits at most)
//   are exact signed 64-bit products, and every result fits 32 bits, so the low 32 bits of a
//   logical shift are those of the arithmetic shift;
// - Scale's rounding, (p >> 11, plus 1 when negative) >> 1: into the 64-bit mix as
//   (p + (p < 0 ? 2048 : 0)) >> 12; into the partial sums, whose voices keep |p| below 2^42
//   (see MixVoices), on t = p >> 11 in 32 bits for both sides at once.
// Ramp: the current volumes move; outside a ramp they stay and cost nothing.
template <class Sum, bool Ramp>
__attribute__((target("avx2"))) inline void GroupsAvx2(Segment& g, Sum* out, std::uint64_t groups)
{
    Fixed32_32 at = g.position;
    __m256i pos = _mm256_setr_epi64x(g.position, g.position + g.step, g.position + 2 * g.step,
                                     g.position + 3 * g.step);
    const __m256i step4 = _mm256_set1_epi64x(4 * g.step);
    __m256i left = _mm256_setr_epi64x(g.left, g.left + g.deltaLeft, g.left + 2 * g.deltaLeft,
                                      g.left + 3 * g.deltaLeft);
    __m256i right = _mm256_setr_epi64x(g.right, g.right + g.deltaRight, g.right + 2 * g.deltaRight,
                                       g.right + 3 * g.deltaRight);
    const __m256i left4 = _mm256_set1_epi32(4 * g.deltaLeft);
    const __m256i right4 = _mm256_set1_epi32(4 * g.deltaRight);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi64x(2048);
    // Steps below 2 keep four frames within 8 values (the index spread is at most 6).
    const bool narrow = g.step < 2 * Fixed32_32One && g.step > -2 * Fixed32_32One;
    const Fixed32_32 lowest = g.step > 0 ? 0 : 3 * g.step; // the frame reading lowest
    const __m256i high = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m128i bytes = _mm_set1_epi32(0x03020100);
    for (std::uint64_t k = 0; k < groups; ++k) {
        __m128i pair;
        std::int64_t first = (at + lowest) >> Fixed32_32FracBits;
        if (narrow && first + 8 <= g.readable) {
            // the four frames read within 8 values: one load, picked apart by a shuffle
            __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.data + first));
            __m128i index = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(pos, high));
            __m128i offset =
                _mm_slli_epi32(_mm_sub_epi32(index, _mm_set1_epi32(static_cast<int>(first))), 1);
            __m128i pick = _mm_add_epi8(_mm_shuffle_epi8(offset, spread), bytes);
            pair = _mm_shuffle_epi8(window, pick);
        } else {
            pair = FourPairs(g, at);
        }
        at += 4 * g.step;
        // 32 a and b - a by multiply-adds of the 16-bit halves
        __m256i pairs = _mm256_cvtepu32_epi64(pair);
        __m256i d = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x0001FFFF));
        __m256i term =
            _mm256_srli_epi64(_mm256_mul_epi32(d, _mm256_srli_epi32(pos, 1)), InterpolationShift);
        __m256i s = _mm256_add_epi32(_mm256_madd_epi16(pairs, _mm256_set1_epi32(32)), term);
        __m256i pl = _mm256_mul_epi32(s, left);
        __m256i pr = _mm256_mul_epi32(s, right);
        __m256i* o = reinterpret_cast<__m256i*>(out + 8 * k);
        if constexpr (sizeof(Sum) == 4) {
            // t for left, right, left, right as 32-bit words, then (t - (t >> 31)) >> 1
            __m256i t = _mm256_blend_epi32(_mm256_srli_epi64(pl, 11),
                                           _mm256_slli_epi64(_mm256_srli_epi64(pr, 11), 32), 0xAA);
            __m256i both = _mm256_srai_epi32(_mm256_sub_epi32(t, _mm256_srai_epi32(t, 31)), 1);
            _mm256_storeu_si256(o, _mm256_add_epi32(_mm256_loadu_si256(o), both));
        } else {
            pl = _mm256_srli_epi64(
                _mm256_add_epi64(pl, _mm256_and_si256(_mm256_cmpgt_epi64(zero, pl), half)), 12);
            pr = _mm256_srli_epi64(
                _mm256_add_epi64(pr, _mm256_and_si256(_mm256_cmpgt_epi64(zero, pr), half)), 12);
            // left, right, left, right as 32-bit words, widened to 64 bits
            __m256i both = _mm256_blend_epi32(pl, _mm256_slli_epi64(pr, 32), 0xAA);
            __m256i lo = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(both));
            __m256i hi = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(both, 1));
            _mm256_storeu_si256(o, _mm256_add_epi64(_mm256_loadu_si256(o), lo));
            _mm256_storeu_si256(o + 1, _mm256_add_epi64(_mm256_loadu_si256(o + 1), hi));
        }
        pos = _mm256_add_epi64(pos, step4);
        if constexpr (Ramp) {
            left = _mm256_add_epi32(left, left4);
            right = _mm256_add_epi32(right, right4);
        }
    }
    Advance(g, 4 * groups);
}

template <class Sum>
__attribute__((target("avx2"))) void SegmentAvx2(Segment& g, Sum* out, std::uint64_t frames)
{
    const std::uint64_t groups = frames / 4;
    if (groups > 0) {
        if (g.deltaLeft == 0 && g.deltaRight == 0)
            GroupsAvx2<Sum, false>(g, out, groups);
        else
            GroupsAvx2<Sum, true>(g, out, groups);
        out += 8 * groups;
        frames -= 4 * groups;
    }
    SegmentPortable(g, out, frames);
}
#define MIXER_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// Eight frames at a time in the eight 64-bit lanes of the wider unit, into the partial sums
// only (the rare voices too loud for them take the four-frame loop), with the arithmetic of
// GroupsAvx2; a window of 16 values serves eight frames at steps below 2.
template <bool Ramp>
MIXER_AVX512 inline void GroupsAvx512(Segment& g, std::int32_t* out, std::uint64_t groups)
{
    Fixed32_32 at = g.position;
    const __m512i lane = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    __m512i pos =
        _mm512_setr_epi64(g.position, g.position + g.step, g.position + 2 * g.step,
                          g.position + 3 * g.step, g.position + 4 * g.step, g.position + 5 * g.step,
                          g.position + 6 * g.step, g.position + 7 * g.step);
    const __m512i step8 = _mm512_set1_epi64(8 * g.step);
    __m512i left = _mm512_add_epi32(_mm512_set1_epi64(g.left),
                                    _mm512_mullo_epi32(lane, _mm512_set1_epi64(g.deltaLeft)));
    __m512i right = _mm512_add_epi32(_mm512_set1_epi64(g.right),
                                     _mm512_mullo_epi32(lane, _mm512_set1_epi64(g.deltaRight)));
    const __m512i left8 = _mm512_set1_epi32(8 * g.deltaLeft);
    const __m512i right8 = _mm512_set1_epi32(8 * g.deltaRight);
    // Steps below 2 keep eight frames within 16 values (the index spread is at most 14).
    const bool narrow = g.step < 2 * Fixed32_32One && g.step > -2 * Fixed32_32One;
    const Fixed32_32 lowest = g.step > 0 ? 0 : 7 * g.step; // the frame reading lowest
    for (std::uint64_t k = 0; k < groups; ++k) {
        __m256i pair;
        std::int64_t first = (at + lowest) >> Fixed32_32FracBits;
        if (narrow && first + 16 <= g.readable) {
            __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.data + first));
            __m256i offset = _mm256_sub_epi32(_mm512_cvtepi64_epi32(_mm512_srli_epi64(pos, 32)),
                                              _mm256_set1_epi32(static_cast<int>(first)));
            // words offset and offset + 1 of the window into each 32-bit lane
            __m256i words = _mm256_add_epi32(_mm256_or_si256(offset, _mm256_slli_epi32(offset, 16)),
                                             _mm256_set1_epi32(0x10000));
            pair = _mm256_permutexvar_epi16(words, window);
        } else {
            pair = _mm256_set_m128i(FourPairs(g, at + 4 * g.step), FourPairs(g, at));
        }
        at += 8 * g.step;
        __m512i pairs = _mm512_cvtepu32_epi64(pair);
        __m512i d = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x0001FFFF));
        __m512i term =
            _mm512_srli_epi64(_mm512_mul_epi32(d, _mm512_srli_epi32(pos, 1)), InterpolationShift);
        __m512i s = _mm512_add_epi32(_mm512_madd_epi16(pairs, _mm512_set1_epi32(32)), term);
        __m512i pl = _mm512_mul_epi32(s, left);
        __m512i pr = _mm512_mul_epi32(s, right);
        __m512i t = _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(pl, 11),
                                            _mm512_slli_epi64(_mm512_srli_epi64(pr, 11), 32));
        __m512i both = _mm512_srai_epi32(_mm512_sub_epi32(t, _mm512_srai_epi32(t, 31)), 1);
        std::int32_t* o = out + 16 * k;
        _mm512_storeu_si512(o, _mm512_add_epi32(_mm512_loadu_si512(o), both));
        pos = _mm512_add_epi64(pos, step8);
        if constexpr (Ramp) {
            left = _mm512_add_epi32(left, left8);
            right = _mm512_add_epi32(right, right8);
        }
    }
    Advance(g, 8 * groups);
}

MIXER_AVX512 void SegmentAvx512(Segment& g, std::int32_t* out, std::uint64_t frames)
{
    const std::uint64_t groups = frames / 8;
    if (groups > 0) {
        if (g.deltaLeft == 0 && g.deltaRight == 0)
            GroupsAvx512<false>(g, out, groups);
        else
            GroupsAvx512<true>(g, out, groups);
        out += 16 * groups;
        frames -= 8 * groups;
    }
    SegmentAvx2(g, out, frames);
}
#endif

// ---------------------------------------------------------------------------------------------
// The mix into 16-bit output: |x| / 8160 rounded half away from zero, 32767 at most (symmetric:
// -32767 is the lowest output), times the master volume >> 15, with the sign of x.

constexpr std::int64_t OutputDivisor = 8160;
// The smallest magnitude that rounds to 32768 or more.
constexpr std::int64_t ClampFrom = 32768 * OutputDivisor - OutputDivisor / 2;
// Below the clamp m + 4080 fits 32 bits; (n >> 5) / 255 is n / 8160, and for n >> 5 below
// 2^23 the product by ceil(2^32 / 255) taken >> 32 is that quotient exactly.
constexpr std::uint64_t Over255 = 16843010;

inline std::uint32_t OutputMagnitude(std::int64_t x, std::uint32_t master)
{
    std::int64_t m = x < 0 ? -x : x;
    std::uint32_t q = 32767;
    if (m < ClampFrom)
        q = static_cast<std::uint32_t>(m + OutputDivisor / 2) / std::uint32_t{OutputDivisor};
    return (q * master) >> 15;
}

// The mix of either width (the full sums or the partial ones) to output values.
template <class Sum>
void ConvertPortable(const Sum* mix, std::int16_t* out, int count, std::uint32_t master,
                     std::uint32_t sum[2])
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t q = OutputMagnitude(mix[i], master);
        sum[i & 1] += q;
        out[i] = static_cast<std::int16_t>(mix[i] < 0 ? -std::int32_t(q) : std::int32_t(q));
    }
}

#if defined(__x86_64__)
// Four values of the mix in 64-bit lanes to four outputs in the low 32 bits of the lanes.
__attribute__((target("avx2"))) inline __m256i OutputLanes(__m256i x, __m256i master, __m256i& sums)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi64x(ClampFrom);
    __m256i negative = _mm256_cmpgt_epi64(zero, x);
    __m256i m = _mm256_sub_epi64(_mm256_xor_si256(x, negative), negative);
    m = _mm256_blendv_epi8(m, top, _mm256_cmpgt_epi64(m, top));
    __m256i n = _mm256_srli_epi64(_mm256_add_epi64(m, _mm256_set1_epi64x(OutputDivisor / 2)), 5);
    __m256i q = _mm256_srli_epi64(_mm256_mul_epu32(n, _mm256_set1_epi64x(Over255)), 32);
    q = _mm256_min_epu32(q, _mm256_set1_epi64x(32767));
    q = _mm256_srli_epi64(_mm256_mul_epu32(q, master), 15);
    sums = _mm256_add_epi64(sums, q);
    return _mm256_sub_epi64(_mm256_xor_si256(q, negative), negative);
}

__attribute__((target("avx2"))) void ConvertAvx2(const std::int64_t* mix, std::int16_t* out,
                                                 int count, std::uint32_t master,
                                                 std::uint32_t sum[2])
{
    const __m256i scale = _mm256_set1_epi64x(master);
    const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    __m256i sums = _mm256_setzero_si256(); // left, right, left, right
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i* in = reinterpret_cast<const __m256i*>(mix + i);
        // four vectors written out: a loop over an array of them spills to memory
        __m256i v0 =
            _mm256_permutevar8x32_epi32(OutputLanes(_mm256_loadu_si256(in), scale, sums), low);
        __m256i v1 =
            _mm256_permutevar8x32_epi32(OutputLanes(_mm256_loadu_si256(in + 1), scale, sums), low);
        __m256i v2 =
            _mm256_permutevar8x32_epi32(OutputLanes(_mm256_loadu_si256(in + 2), scale, sums), low);
        __m256i v3 =
            _mm256_permutevar8x32_epi32(OutputLanes(_mm256_loadu_si256(in + 3), scale, sums), low);
        __m256i a = _mm256_permute2x128_si256(v0, v1, 0x20); // values 0..7 as 32 bits
        __m256i b = _mm256_permute2x128_si256(v2, v3, 0x20); // values 8..15
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    sum[0] += static_cast<std::uint32_t>(lanes[0] + lanes[2]);
    sum[1] += static_cast<std::uint32_t>(lanes[1] + lanes[3]);
    ConvertPortable(mix + i, out + i, count - i, master, sum);
}
#endif

void FoldPortable(std::int64_t* mix, const std::int32_t* partial, int count)
{
    for (int i = 0; i < count; ++i)
        mix[i] += partial[i];
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void FoldAvx2(std::int64_t* mix, const std::int32_t* partial,
                                              int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256i* m = reinterpret_cast<__m256i*>(mix + i);
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(partial + i));
        _mm256_storeu_si256(m, _mm256_add_epi64(_mm256_loadu_si256(m), _mm256_cvtepi32_epi64(p)));
    }
    FoldPortable(mix + i, partial + i, count - i);
}
#endif

#if defined(__x86_64__)
// Eight 32-bit mix values to eight outputs in 32-bit lanes, the arithmetic of OutputLanes.
__attribute__((target("avx2"))) inline __m256i OutputLanes32(__m256i x, __m256i master,
                                                             __m256i& sums)
{
    __m256i negative = _mm256_srai_epi32(x, 31);
    __m256i m = _mm256_min_epu32(_mm256_abs_epi32(x), _mm256_set1_epi32(ClampFrom));
    __m256i n = _mm256_srli_epi32(_mm256_add_epi32(m, _mm256_set1_epi32(OutputDivisor / 2)), 5);
    const __m256i over = _mm256_set1_epi64x(Over255);
    __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(n, over), 32);
    __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(n, 32), over); // quotient in the top half
    __m256i q = _mm256_min_epu32(_mm256_blend_epi32(even, odd, 0xAA), _mm256_set1_epi32(32767));
    q = _mm256_srli_epi32(_mm256_mullo_epi32(q, master), 15);
    sums = _mm256_add_epi32(sums, q);
    return _mm256_sub_epi32(_mm256_xor_si256(q, negative), negative);
}

__attribute__((target("avx2"))) void ConvertPartialAvx2(const std::int32_t* mix, std::int16_t* out,
                                                        int count, std::uint32_t master,
                                                        std::uint32_t sum[2])
{
    const __m256i scale = _mm256_set1_epi32(static_cast<int>(master));
    __m256i sums = _mm256_setzero_si256(); // left, right, left, right, ...
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i* in = reinterpret_cast<const __m256i*>(mix + i);
        __m256i a = OutputLanes32(_mm256_loadu_si256(in), scale, sums);
        __m256i b = OutputLanes32(_mm256_loadu_si256(in + 1), scale, sums);
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    sum[0] += lanes[0] + lanes[2] + lanes[4] + lanes[6];
    sum[1] += lanes[1] + lanes[3] + lanes[5] + lanes[7];
    ConvertPortable(mix + i, out + i, count - i, master, sum);
}
#endif

using Folder = void (*)(std::int64_t*, const std::int32_t*, int);
using Converter = void (*)(const std::int64_t*, std::int16_t*, int, std::uint32_t,
                           std::uint32_t[2]);
using PartialConverter = void (*)(const std::int32_t*, std::int16_t*, int, std::uint32_t,
                                  std::uint32_t[2]);

using SegmentMixer = void (*)(Segment&, std::int64_t*, std::uint64_t);
using PartialMixer = void (*)(Segment&, std::int32_t*, std::uint64_t);

struct Path {
    SegmentMixer segment;
    PartialMixer partial;
    Folder fold;
    Converter convert;
    PartialConverter convertPartial;
};
constexpr Path Portable = {SegmentPortable<std::int64_t>, SegmentPortable<std::int32_t>,
                           FoldPortable, ConvertPortable<std::int64_t>,
                           ConvertPortable<std::int32_t>};
#if defined(__x86_64__)
constexpr Path Avx512 = {SegmentAvx2<std::int64_t>, SegmentAvx512, FoldAvx2, ConvertAvx2,
                         ConvertPartialAvx2};
constexpr Path Avx2 = {SegmentAvx2<std::int64_t>, SegmentAvx2<std::int32_t>, FoldAvx2, ConvertAvx2,
                       ConvertPartialAvx2};
#endif

bool HasAvx2()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool HasAvx512()
{
#if defined(__x86_64__)
    return HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

Path Best()
{
#if defined(__x86_64__)
    if (HasAvx512()) return Avx512;
    if (HasAvx2()) return Avx2;
#endif
    return Portable;
}

// Chosen once by what the processor reports; the tests and benchmarks may pin a path. The
// mixer thread reads it unguarded: SelectMixPath changes it only while no mixer thread runs.
Path Chosen = Best();

template <class Sum>
void MixFrames(Voice& v, Sum* out, std::uint64_t frames)
{
    Segment g{v.sample->data, std::int64_t{v.sample->length} + 3,
              v.position,     v.direction > 0 ? v.step : -v.step,
              v.currentLeft,  v.currentRight,
              v.deltaLeft,    v.deltaRight};
    if (g.left == 0 && g.right == 0 && g.deltaLeft == 0 && g.deltaRight == 0) {
        // a faded-out voice adds nothing: only its position moves on
        v.position = g.position + g.step * static_cast<Fixed32_32>(frames);
        return;
    }
    if constexpr (sizeof(Sum) == 4)
        Chosen.partial(g, out, frames);
    else
        Chosen.segment(g, out, frames);
    v.position = g.position;
    v.currentLeft = g.left;
    v.currentRight = g.right;
}

// ceil(distance / step) when it is at most r, else some value above r: all a segment needs.
// Distance is below 2^55 and step below 2^37, so step x (r + 1) cannot overflow; a
// floating-point estimate (the 64-bit division costs more than the frames of a short loop)
// is put right by exact products.
std::uint64_t FramesToBoundary(std::uint64_t distance, std::uint64_t step, std::uint64_t r)
{
    if (distance > step * r) return r + 1;
    auto k = static_cast<std::uint64_t>(static_cast<double>(distance) / static_cast<double>(step));
    while (k * step < distance)
        ++k;
    while (k > 0 && (k - 1) * step >= distance)
        --k;
    return k;
}

// The largest magnitude one frame of the voice can add in this run. Within a run the targets
// stay, so the current volumes move from where they are toward target x 64 and stop within 64
// of it; an interpolated sample is 2^20 at most.
std::int64_t VoiceBound(const Voice& v)
{
    auto mag = [](std::int64_t x) { return x < 0 ? -x : x; };
    std::int64_t c = mag(v.currentLeft);
    c = std::max(c, mag(v.currentRight));
    c = std::max(c, mag(std::int64_t{v.targetLeft} * RampFrames));
    c = std::max(c, mag(std::int64_t{v.targetRight} * RampFrames));
    c = std::max(c, mag(std::int64_t{v.lastLeft} * RampFrames));
    c = std::max(c, mag(std::int64_t{v.lastRight} * RampFrames));
    return (((c + RampFrames) << 20) >> 12) + 2;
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

template <class Sum>
void MixVoice(Voice& v, Sum* out, int count)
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
        // Frames to the boundary, rounded up: every frame mixed before the boundary reads
        // inside the loop and its guard, and k is 0 only on the boundary itself.
        std::uint64_t k = FramesToBoundary(static_cast<std::uint64_t>(distance),
                                           static_cast<std::uint64_t>(v.step), r);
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
        // A tremolo swing below silence is silence, not the sample played inverted.
        std::int32_t level = std::max(ch.volume + ch.volumeOffset, 0);
        std::int32_t f = level * ch.volumeEnv.value * Player.globalVolume * 255;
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

bool SelectMixPath(MixPath path)
{
    if (MixerThreadRuns()) return false;
    switch (path) {
    case MixPathBest: Chosen = Best(); return true;
    case MixPathPortable: Chosen = Portable; return true;
    case MixPathAvx2:
#if defined(__x86_64__)
        if (!HasAvx2()) return false;
        Chosen = Avx2;
        return true;
#else
        return false;
#endif
    case MixPathAvx512:
#if defined(__x86_64__)
        if (!HasAvx512()) return false;
        Chosen = Avx512;
        return true;
#else
        return false;
#endif
    }
    return false;
}

void ConvertMix(const std::int64_t* mix, std::int16_t* out, int count, std::uint32_t master,
                std::uint32_t sum[2])
{
    Chosen.convert(mix, out, count, master, sum);
}

void ConvertPartial(const std::int32_t* mix, std::int16_t* out, int count, std::uint32_t master,
                    std::uint32_t sum[2])
{
    Chosen.convertPartial(mix, out, count, master, sum);
}

bool MixVoicesInto(std::int32_t* partial, std::int64_t* mix, int count)
{
    // Voices are summed in 32 bits, a few at a time, and folded into the 64-bit mix before the
    // bounds of their largest values could pass 2^31. A voice whose bound passes 2^30 (volumes
    // far beyond the normal range) goes straight to the mix: below it, sample times current
    // volume stays below 2^42, which the 32-bit rounding of the fast paths relies on.
    constexpr std::int64_t Room = INT32_MAX;
    bool wide = false;
    std::int64_t bound = 0;
    int voices = 2 * Player.channels;
    for (int i = 0; i < voices; ++i) {
        Voice& v = Player.voices[i];
        if (!v.sample) continue;
        std::int64_t b = VoiceBound(v);
        if (b > Room / 2) {
            MixVoice(v, mix, count);
            wide = true;
            continue;
        }
        if (bound + b > Room) {
            Chosen.fold(mix, partial, 2 * count);
            std::memset(partial, 0, sizeof(std::int32_t) * 2 * std::size_t(count));
            bound = 0;
            wide = true;
        }
        bound += b;
        MixVoice(v, partial, count);
    }
    return wide;
}

void FoldPartial(std::int64_t* mix, const std::int32_t* partial, int count)
{
    Chosen.fold(mix, partial, count);
}
