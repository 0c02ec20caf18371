// player_effects_test.cpp -- the effect column, the extended effects and the volume column,
// checked tick by tick through the trace against values worked out from the rules.
#include "tests/player_support.h"

namespace {

using EffectsTest = SongTest;

constexpr std::uint8_t C4 = xm::NoteOf(4, 0); // period 4608 on the linear table

std::vector<long long> Field(const std::vector<TraceLine>& lines, long long TraceLine::*f,
                             std::size_t from = 0)
{
    std::vector<long long> out;
    for (std::size_t i = from; i < lines.size(); ++i)
        out.push_back(lines[i].*f);
    return out;
}

TEST_F(EffectsTest, NoteDelayAndNoteCut)
{
    struct Case {
        const char* what;
        std::uint8_t param;
        std::vector<long long> sounding; // the channel's voice has a sample, per tick
        std::vector<long long> volume;
    };
    const Case cases[] = {
        {"ED0 never plays", 0xD0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"ED2 plays from tick 2", 0xD2, {0, 0, 1, 1, 1, 1}, {0, 0, 64, 64, 64, 64}},
        {"EC0 never cuts", 0xC0, {1, 1, 1, 1, 1, 1}, {64, 64, 64, 64, 64, 64}},
        {"EC3 cuts at tick 3", 0xC3, {1, 1, 1, 1, 1, 1}, {64, 64, 64, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xm::Module m = OneInstrumentModule(1, 8, 6);
        m.patterns[0].at(0, 0) = {C4, 1, 0, 0x0E, c.param};
        ASSERT_TRUE(Load(m));
        std::vector<long long> sounding, volume;
        for (int t = 0; t < 6; ++t) {
            TickStep();
            sounding.push_back(Player.channel[0].voice->sample ? 1 : 0);
            volume.push_back(Player.channel[0].volume);
        }
        EXPECT_EQ(sounding, c.sounding);
        EXPECT_EQ(volume, c.volume);
    }
}

TEST_F(EffectsTest, SampleOffsetAtOrBeyondTheLoopEndRestartsTheOldSample)
{
    xm::Module m;
    m.channels = 1;
    m.tempo = 1;
    auto& p = m.AddPattern(8);
    m.instruments.push_back(xm::SimpleInstrument(xm::ConstantSample(512, 30)));
    p.at(0, 0) = {C4, 1, 0, 0, 0};
    p.at(1, 0) = {xm::NoteOf(5, 0), 0, 0, 0x09, 0x02}; // 512: the sample's end
    p.at(2, 0) = {C4, 0, 0, 0x09, 0x01};               // 256: inside
    ASSERT_TRUE(Load(m));
    std::vector<std::int64_t> buf(2 * 300);
    TickStep();
    MixVoices(buf.data(), 300);
    ASSERT_GT(Player.voices[0].position, 0);
    TickStep();
    EXPECT_EQ(Player.channel[0].voice, &Player.voices[0]); // no new note
    EXPECT_EQ(Player.voices[0].position, 0);
    EXPECT_EQ(Player.voices[0].step, FrequencyStep(16726)); // at the new pitch
    TickStep();
    EXPECT_EQ(Player.channel[0].voice, &Player.voices[1]);
    EXPECT_EQ(Player.voices[1].position, Fixed32_32{256} << 32);
    EXPECT_EQ(Player.voices[1].startOffset, 0u);
}

TEST_F(EffectsTest, MultiRetrigAndTremor)
{
    struct Case {
        const char* what;
        std::uint8_t effect, param;
        std::vector<long long> volume, volumeOffset, voice;
    };
    const Case cases[] = {
        {"R62: every 2 ticks, v * 2 / 3",
         27,
         0x62,
         {64, 64, 42, 42, 28, 28},
         {0, 0, 0, 0, 0, 0},
         {0, 0, 1, 1, 0, 0}},
        {"R02: retrigger, volume kept",
         27,
         0x02,
         {64, 64, 64, 64, 64, 64},
         {0, 0, 0, 0, 0, 0},
         {0, 0, 1, 1, 0, 0}},
        {"T12: 2 ticks on, 3 off",
         29,
         0x12,
         {64, 64, 64, 64, 64, 64},
         {0, 0, -64, -64, -64, 0},
         {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xm::Module m = OneInstrumentModule(1, 8, 6);
        m.patterns[0].at(0, 0) = {C4, 1, 0, c.effect, c.param};
        ASSERT_TRUE(Load(m));
        auto lines = Trace(6);
        EXPECT_EQ(Field(lines, &TraceLine::volume), c.volume);
        EXPECT_EQ(Field(lines, &TraceLine::volumeOffset), c.volumeOffset);
        EXPECT_EQ(Field(lines, &TraceLine::voice), c.voice);
    }
}

TEST_F(EffectsTest, VolumeColumnSlides)
{
    struct Case {
        std::uint8_t column;
        std::vector<long long> volume; // over the six ticks of row 1
    };
    const Case cases[] = {
        {0x62, {62, 60, 58, 56, 54, 52}}, // 6y acts on the first tick too
        {0x82, {62, 62, 62, 62, 62, 62}}, // 8y: once
        {0x73, {64, 64, 64, 64, 64, 64}}, // held at 64
        {0x93, {64, 64, 64, 64, 64, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.column));
        xm::Module m = OneInstrumentModule(1, 8, 6);
        m.patterns[0].at(0, 0) = {C4, 1, 0x50, 0, 0};
        m.patterns[0].at(1, 0) = {0, 0, c.column, 0, 0};
        ASSERT_TRUE(Load(m));
        EXPECT_EQ(Field(Trace(12), &TraceLine::volume, 6), c.volume);
    }
}

TEST_F(EffectsTest, FineVolumeSlidesShareTheirMemory)
{
    xm::Module m = OneInstrumentModule(1, 8, 1);
    m.patterns[0].at(0, 0) = {C4, 1, 0x30, 0, 0};
    m.patterns[0].at(1, 0) = {0, 0, 0, 0x0E, 0xB3};
    m.patterns[0].at(2, 0) = {0, 0, 0, 0x0E, 0xA0}; // the memory of EB3: down by 3
    m.patterns[0].at(3, 0) = {0, 0, 0, 0x0E, 0xA2};
    m.patterns[0].at(4, 0) = {0, 0, 0, 0x0E, 0xB0};
    ASSERT_TRUE(Load(m));
    EXPECT_EQ(Field(Trace(5), &TraceLine::volume), (std::vector<long long>{32, 29, 26, 28, 30}));
}

TEST_F(EffectsTest, VibratoAndTremolo)
{
    {
        xm::Module m = OneInstrumentModule(1, 8, 6);
        m.patterns[0].at(0, 0) = {C4, 1, 0, 0x04, 0x48};
        ASSERT_TRUE(Load(m));
        // half-sine at phases 0, 4, 8, 12: 0, 49, 90, 117; times 8 >> 5, then >> 1
        EXPECT_EQ(Field(Trace(4), &TraceLine::periodOffset),
                  (std::vector<long long>{0, 6, 11, 14}));
    }
    {
        xm::Module m = OneInstrumentModule(1, 8, 6);
        m.patterns[0].at(0, 0) = {C4, 1, 0x24, 0x07, 0x48};
        ASSERT_TRUE(Load(m));
        auto lines = Trace(7);
        EXPECT_EQ(Field(lines, &TraceLine::volumeOffset),
                  (std::vector<long long>{0, 0, 12, 22, 29, 31, 0}));
        // the row after keeps the last tremolo value in the volume: 20 + 31
        EXPECT_EQ(lines[6].volume, 51);
    }
}

TEST_F(EffectsTest, TremoloBelowSilenceIsSilence)
{
    // A ramp tremolo of depth 15 around volume 8 swings the sum far below zero: those ticks are
    // silent (never the sample inverted), the ticks above zero keep their level.
    xm::Module m = OneInstrumentModule(1, 8, 6);
    m.patterns[0].at(0, 0) = {C4, 1, 0x18, 0x0E, 0x71}; // volume 8, tremolo waveform: ramp
    m.patterns[0].at(1, 0) = {0, 0, 0, 0x07, 0x8F};
    ASSERT_TRUE(Load(m));
    auto lines = Trace(12);
    int below = 0, above = 0;
    for (const TraceLine& t : lines) {
        SCOPED_TRACE(t.T);
        long long sum = t.volume + t.volumeOffset;
        if (sum <= 0) {
            below++;
            EXPECT_EQ(t.voiceVolume, 0);
            EXPECT_EQ(t.targetLeft, 0);
            EXPECT_EQ(t.targetRight, 0);
        } else {
            above++;
            // 13 bits at full volume: 8160 for 64, so 127.5 a step of the sum
            EXPECT_EQ(t.voiceVolume, sum * 8160 / 64);
        }
    }
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

TEST_F(EffectsTest, Portamentos)
{
    {
        // 1FF: 4 * 255 per later tick, never below 1
        xm::Module m = OneInstrumentModule(1, 8, 6);
        m.patterns[0].at(0, 0) = {C4, 1, 0, 0, 0};
        m.patterns[0].at(1, 0) = {0, 0, 0, 0x01, 0xFF};
        ASSERT_TRUE(Load(m));
        EXPECT_EQ(Field(Trace(12), &TraceLine::period, 6),
                  (std::vector<long long>{4608, 3588, 2568, 1548, 528, 1}));
    }
    {
        // 340 toward C-5 (3840): 256 per later tick, stopping on the target, no new note
        xm::Module m = OneInstrumentModule(1, 8, 6);
        m.patterns[0].at(0, 0) = {C4, 1, 0, 0, 0};
        m.patterns[0].at(1, 0) = {xm::NoteOf(5, 0), 0, 0, 0x03, 0x40};
        ASSERT_TRUE(Load(m));
        auto lines = Trace(12);
        EXPECT_EQ(Field(lines, &TraceLine::period, 6),
                  (std::vector<long long>{4608, 4352, 4096, 3840, 3840, 3840}));
        EXPECT_EQ(Field(lines, &TraceLine::voice, 6), (std::vector<long long>{0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(EffectsTest, ArpeggioRunsOnThroughAPatternDelay)
{
    xm::Module m = OneInstrumentModule(2, 8, 6);
    m.patterns[0].at(0, 0) = {C4, 1, 0, 0x00, 0x37};
    m.patterns[0].at(0, 1) = {0, 0, 0, 0x0E, 0xE1}; // one more row's worth of ticks: 12
    ASSERT_TRUE(Load(m));
    auto lines = Channel(Trace(13), 0);
    EXPECT_EQ(Field(lines, &TraceLine::periodOffset),
              (std::vector<long long>{0, 192, 448, 0, 192, 448, 0, 192, 448, 0, 192, 448, 0}));
    EXPECT_EQ(Field(lines, &TraceLine::tick),
              (std::vector<long long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}));
    EXPECT_EQ(lines[12].row, 1);
}

TEST_F(EffectsTest, PanningAndGlobalVolume)
{
    xm::Module m = OneInstrumentModule(1, 8, 3);
    m.patterns[0].at(0, 0) = {C4, 1, 0, 0x08, 0xF0};
    m.patterns[0].at(1, 0) = {0, 0, 0, 0x19, 0x80};    // P80: +8 per later tick, at most 255
    m.patterns[0].at(2, 0) = {0, 0, 0xC4, 0x10, 0x20}; // pan 64, global volume 32
    ASSERT_TRUE(Load(m));
    auto lines = Trace(7);
    EXPECT_EQ(Field(lines, &TraceLine::panning),
              (std::vector<long long>{240, 240, 240, 240, 248, 255, 64}));
    // V = 64 * 64 * 32 * 255 >> 13 = 4080; right = 4080 * 64 / 255, left = 4080 * 191 / 255
    EXPECT_EQ(lines[6].voiceVolume, 4080);
    EXPECT_EQ(lines[6].targetRight, 1024);
    EXPECT_EQ(lines[6].targetLeft, 3056);
    EXPECT_EQ(lines[6].finalPanning, 64);
}

TEST_F(EffectsTest, EnvelopePositionJumpsIntoASegment)
{
    xm::Module m = OneInstrumentModule(1, 8, 6);
    m.instruments[0].volume.points = {{0, 64}, {10, 0}};
    m.instruments[0].volume.type = 1;
    m.patterns[0].at(0, 0) = {C4, 1, 0, 0x15, 0x05};
    m.patterns[0].at(1, 0) = {0, 0, 0, 0x15, 0x20}; // past the last point: finished there
    ASSERT_TRUE(Load(m));
    // slope (0 - 64) << 16 / 10 = -419430; 64 << 16 + 5 * slope = 2097154 (32), then the
    // slope once per tick: 1677724 (25), 1258294 (19), 838864 (12), 419434 (6), 4 (0)
    auto lines = Trace(7);
    EXPECT_EQ(Field(lines, &TraceLine::envVolume),
              (std::vector<long long>{32, 25, 19, 12, 6, 0, 0}));
}

} // namespace
