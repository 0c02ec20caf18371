// music_test.cpp -- the game's built-in music module: its exact bytes walked field by field as
// the loader reads them, and the rendered song (length, no drop-outs, no clipping, its mix)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "player/song.h"
#include "tests/helpers/biquad.h"
#include "tests/helpers/builtin_music.h"

namespace {

TEST(Music, TheHeaderHasTheGamesShape)
{
    Music m = BuiltInMusic();
    ASSERT_EQ(m.size, 19599u);
    const std::uint8_t* h = m.data;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h), 17), "Extended Module: ");
    EXPECT_EQ(h[37], 0x1A);
    struct Field {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
    };
    for (Field f :
         {Field{"header size", 60, 276}, Field{"song length", 64, 11}, Field{"restart", 66, 0},
          Field{"channels", 68, 4}, Field{"patterns", 70, 6}, Field{"instruments", 72, 18},
          Field{"linear table flag", 74, 1}, Field{"tempo", 76, 6}, Field{"BPM", 78, 125}}) {
        std::uint32_t v = f.offset == 60 ? ReadLE32(h + f.offset) : ReadLE16(h + f.offset);
        EXPECT_EQ(v, f.value) << f.name;
    }
    std::set<int> used;
    for (int i = 0; i < 11; i++)
        used.insert(h[80 + i]);
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4, 5}))
        << "the orders play every pattern and no other";
    for (int i = 11; i < 256; i++)
        EXPECT_EQ(h[80 + i], 0) << "order table entry " << i;
}

// Walks every pattern, instrument, sample header and sample as the loader reads them; the walk
// must end on the last byte, so every byte belongs to the module.
TEST(Music, EveryByteIsPartOfTheModuleStructure)
{
    Music m = BuiltInMusic();
    ASSERT_EQ(m.size, 19599u);
    const std::uint8_t* d = m.data;
    std::size_t at = 60 + ReadLE32(d + 60);
    std::set<int> instrumentsInCells;

    for (int p = 0; p < 6; p++) {
        ASSERT_LE(at + 9, m.size);
        EXPECT_EQ(ReadLE32(d + at), 9u) << "pattern " << p;
        EXPECT_EQ(ReadLE16(d + at + 5), 64u) << "pattern " << p << " rows";
        std::size_t packed = ReadLE16(d + at + 7);
        std::size_t cell = at + 9, end = cell + packed;
        for (int c = 0; c < 64 * 4; c++) {
            ASSERT_LT(cell, end) << "pattern " << p << " runs out at cell " << c;
            std::uint8_t f[5] = {};
            std::uint8_t first = d[cell++];
            if (first & 0x80) {
                for (int i = 0; i < 5; i++)
                    if (first & (1 << i)) f[i] = d[cell++];
            } else {
                f[0] = first;
                for (int i = 1; i < 5; i++)
                    f[i] = d[cell++];
            }
            EXPECT_LE(f[0], 97) << "pattern " << p << " cell " << c << ": note";
            EXPECT_LE(f[1], 18) << "pattern " << p << " cell " << c << ": instrument";
            // No instrument is moved further than 64 from the middle (128), nor slid.
            int pan = f[3] == 8 ? f[4] : f[2] >> 4 == 0xC ? (f[2] & 15) * 17 : 128;
            EXPECT_LE(std::abs(pan - 128), 64) << "pattern " << p << " cell " << c << ": panning";
            EXPECT_NE(f[3], 25) << "pattern " << p << " cell " << c << ": panning slide";
            EXPECT_FALSE(f[2] >> 4 == 0xD || f[2] >> 4 == 0xE)
                << "pattern " << p << " cell " << c << ": panning slide";
            if (f[1]) instrumentsInCells.insert(f[1]);
        }
        EXPECT_EQ(cell, end) << "pattern " << p << ": packed size covers exactly its cells";
        at = end;
    }

    std::set<int> withSamples;
    for (int i = 1; i <= 18; i++) {
        ASSERT_LE(at + 29, m.size) << "instrument " << i;
        std::size_t headerSize = ReadLE32(d + at);
        std::uint32_t samples = ReadLE16(d + at + 27);
        ASSERT_LE(samples, 1u) << "instrument " << i;
        std::size_t data = at + headerSize;
        if (samples == 0) {
            at = data;
            continue;
        }
        withSamples.insert(i);
        ASSERT_GE(headerSize, 241u);
        EXPECT_EQ(ReadLE32(d + at + 29), 40u) << "instrument " << i << " sample header size";
        EXPECT_EQ(d[at + 225], 0) << "instrument " << i << ": volume envelope points";
        EXPECT_EQ(d[at + 226], 0) << "instrument " << i << ": panning envelope points";
        EXPECT_EQ(d[at + 233] & 1, 0) << "instrument " << i << ": volume envelope on";
        EXPECT_EQ(d[at + 234] & 1, 0) << "instrument " << i << ": panning envelope on";
        const std::uint8_t* s = d + data;
        std::uint32_t length = ReadLE32(s), loopStart = ReadLE32(s + 4),
                      loopLength = ReadLE32(s + 8);
        std::uint8_t type = s[14];
        EXPECT_LE(s[12], 64) << "instrument " << i << " volume";
        EXPECT_LE(std::abs(s[15] - 128), 64) << "instrument " << i << " panning";
        EXPECT_EQ(type & 0x10, 0) << "instrument " << i << ": 8-bit data";
        EXPECT_LE(type & 3, 1) << "instrument " << i << ": forward loop or none";
        EXPECT_EQ(s[17], 0) << "instrument " << i << ": delta coded, not ADPCM";
        EXPECT_GT(length, 0u) << "instrument " << i;
        if (type & 3) {
            EXPECT_GT(loopLength, 0u) << "instrument " << i;
            EXPECT_LE(loopStart + loopLength, length)
                << "instrument " << i << ": loop inside the sample";
        } else if (at + 40 + length <= m.size) {
            // A sample that plays to its end must fade out to zero there, or it stops on a click.
            std::vector<int> values;
            int v = 0;
            for (std::uint32_t k = 0; k < length; k++)
                values.push_back(v = static_cast<std::int8_t>(v + s[40 + k]));
            EXPECT_EQ(values.back(), 0) << "instrument " << i << ": last value";
            for (std::uint32_t k = length > 16 ? length - 16 : 0; k < length; k++)
                EXPECT_LE(std::abs(values[k]), 3) << "instrument " << i << " value " << k;
        }
        at = data + 40 + length;
    }
    EXPECT_EQ(at, m.size) << "the last sample ends on the last byte";
    EXPECT_GE(18 - withSamples.size(), 3u) << "several instruments have no samples";
    EXPECT_EQ(instrumentsInCells, withSamples)
        << "the cells use every sampled instrument and no empty one";
}

// The song rendered as the game plays it: 11 patterns of 64 rows at 120 ms a row, going on at
// order 0 without a silent block anywhere, also across the loop, peaking under -1 dBFS, and
// with its channels panned apart (left and right correlate below 0.8 over one pass).
TEST(Music, TheSongLoopsWithoutDropOutsPeaksUnderOneDecibelAndIsStereo)
{
    Music m = BuiltInMusic();
    Shared.paused = 0;
    Shared.masterVolume = 32768;
    Shared.playOnce = 0;
    ASSERT_TRUE(LoadSong(m.data, static_cast<std::uint32_t>(m.size), SourceMemory));
    RewindRing();

    const int songFrames = 11 * 64 * 6 * 960;                       // 84.48 s
    const int blocks = static_cast<int>(100 * 48000 / BlockFrames); // past the loop point
    int peak = 0, silentBlocks = 0, firstSilent = -1;
    int orderZeroAgain = -1;
    double sumL = 0, sumR = 0, sumLL = 0, sumRR = 0, sumLR = 0, frames = 0;
    for (int k = 0; k < blocks; k++) {
        int b = NextRingBlock();
        ASSERT_TRUE(MixBlock());
        const std::int16_t* p = OutputBlock(b);
        int blockPeak = 0;
        for (int i = 0; i < BlockFrames * 2; i++)
            blockPeak = std::max(blockPeak, std::abs(static_cast<int>(p[i])));
        peak = std::max(peak, blockPeak);
        if ((k + 1) * BlockFrames <= songFrames) {
            for (int i = 0; i < BlockFrames; i++) {
                double l = p[2 * i], r = p[2 * i + 1];
                sumL += l;
                sumR += r;
                sumLL += l * l;
                sumRR += r * r;
                sumLR += l * r;
            }
            frames += BlockFrames;
        }
        if (k > 0 && blockPeak < 200) {
            silentBlocks++;
            if (firstSilent < 0) firstSilent = k;
        }
        std::uint32_t pos = Shared.positions[b].load();
        if (orderZeroAgain < 0 && k > 1000 && (pos >> 16) == 0)
            orderZeroAgain = k; // past order 0's own rows
    }
    ReleaseSong();
    RewindRing();

    EXPECT_LT(peak, 29205) << "the mix peaks above -1 dBFS";
    EXPECT_GT(peak, 12000) << "the mix is far too quiet";
    EXPECT_EQ(silentBlocks, 0) << "first silent block: " << firstSilent;
    // Order 0 comes back in the block holding the song's end.
    EXPECT_EQ(orderZeroAgain, songFrames / BlockFrames);
    double covariance = sumLR / frames - (sumL / frames) * (sumR / frames);
    double varianceL = sumLL / frames - (sumL / frames) * (sumL / frames);
    double varianceR = sumRR / frames - (sumR / frames) * (sumR / frames);
    EXPECT_LT(covariance / std::sqrt(varianceL * varianceR), 0.8) << "left/right correlation";
}

// The module with every sample but those named turned to silence (their deltas 0), the cells
// as they are: what the named instruments play in the song.
std::vector<std::uint8_t> Alone(const Music& m, const std::set<std::string>& keep)
{
    std::vector<std::uint8_t> d(m.data, m.data + m.size);
    std::size_t at = 60 + ReadLE32(d.data() + 60);
    for (int p = 0; p < 6; p++)
        at += ReadLE32(d.data() + at) + ReadLE16(d.data() + at + 7);
    for (int i = 0; i < 18; i++) {
        std::size_t headerSize = ReadLE32(d.data() + at);
        std::string name(reinterpret_cast<const char*>(d.data() + at + 4), 22);
        name = name.substr(0, name.find('\0'));
        bool samples = ReadLE16(d.data() + at + 27) != 0;
        at += headerSize;
        if (!samples) continue;
        std::uint32_t length = ReadLE32(d.data() + at);
        if (!keep.count(name)) std::fill_n(d.begin() + static_cast<long>(at + 40), length, 0);
        at += 40 + length;
    }
    return d;
}

// One pass of the song as the game plays it, interleaved left and right.
std::vector<std::int16_t> RenderPass(const std::vector<std::uint8_t>& module)
{
    Shared.paused = 0;
    Shared.masterVolume = 32768;
    Shared.playOnce = 0;
    EXPECT_TRUE(LoadSong(module.data(), static_cast<std::uint32_t>(module.size()), SourceMemory));
    RewindRing();
    std::vector<std::int16_t> out;
    for (int k = 0; k < 11 * 64 * 6 * 960 / BlockFrames; k++) {
        int b = NextRingBlock();
        EXPECT_TRUE(MixBlock());
        out.insert(out.end(), OutputBlock(b), OutputBlock(b) + BlockFrames * 2);
    }
    ReleaseSong();
    RewindRing();
    return out;
}

// Power of one channel (0 left, 1 right) or both (-1) through fourth-order Butterworth
// filters: a high-pass at `low` Hz (none for 0) and a low-pass at `high` Hz (none for 0).
double BandPower(const std::vector<std::int16_t>& x, int channel, double low, double high)
{
    double sum = 0;
    for (int ch = 0; ch < 2; ch++) {
        if (channel >= 0 && ch != channel) continue;
        std::vector<Biquad> chain;
        for (int k = 0; k < 2; k++) {
            if (low > 0) chain.push_back(ButterworthSection(low, true));
            if (high > 0) chain.push_back(ButterworthSection(high, false));
        }
        for (std::size_t i = static_cast<std::size_t>(ch); i < x.size(); i += 2) {
            double v = x[i];
            for (Biquad& b : chain)
                v = b.Run(v);
            sum += v * v;
        }
    }
    return sum;
}

double Db(double ratio) { return 10 * std::log10(ratio); }

// The tune stays in front: in its band (250 Hz to 2.5 kHz) the lead is at least 2 dB over
// every other instrument, each measured alone over the whole song.
TEST(Music, TheLeadStandsTwoDecibelsOverEveryOtherInstrumentInItsBand)
{
    Music m = BuiltInMusic();
    double lead = BandPower(RenderPass(Alone(m, {"lead"})), -1, 250, 2500);
    for (const char* other : {"bass", "stab", "pad", "kick", "snare", "hat", "kick+cymbal"}) {
        double power = BandPower(RenderPass(Alone(m, {other})), -1, 250, 2500);
        EXPECT_GT(power, 0) << other << " plays in the song";
        EXPECT_GE(Db(lead / power), 2.0) << other;
    }
}

// Balanced where the ear cannot place a sound (left and right within 1 dB under 150 Hz), and
// bright: at least 2 % of the power lies above 8 kHz.
TEST(Music, TheLowEndIsCentredAndTheTopHasItsShare)
{
    Music m = BuiltInMusic();
    std::vector<std::int16_t> x = RenderPass(std::vector<std::uint8_t>(m.data, m.data + m.size));
    EXPECT_NEAR(Db(BandPower(x, 0, 0, 150) / BandPower(x, 1, 0, 150)), 0.0, 1.0);
    EXPECT_GE(BandPower(x, -1, 8000, 0) / BandPower(x, -1, 0, 0), 0.02);
}

} // namespace
