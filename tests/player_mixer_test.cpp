// player_mixer_test.cpp -- the voice mixer: periods and frequencies, ramps, the voice pair,
// loops overrun by several lengths, the empty sample and the output clamp.
#include <algorithm>
#include <random>
#include <utility>

#include "tests/player_support.h"

namespace {

using MixerTest = SongTest;

constexpr Fixed32_32 One = Fixed32_32One;

TEST_F(MixerTest, PeriodsAndFrequencies)
{
    Player.linear = true;
    EXPECT_EQ(NotePeriod(48, 0), 4608);
    EXPECT_EQ(PeriodFrequency(4608, 0), 8363u);
    EXPECT_EQ(NotePeriod(48, -128), NotePeriod(47, 0));
    EXPECT_EQ(NotePeriod(48, 64), 4608 - 32);          // half-way toward index 49
    EXPECT_EQ(NotePeriod(48, -3), 4608 + 1);           // f/2 truncated toward zero
    EXPECT_EQ(PeriodFrequency(4608 - 768, 0), 16726u); // an octave up
    EXPECT_EQ(PeriodFrequency(4608, 768), 16726u);     // the offset raises the pitch here
    EXPECT_EQ(PeriodFrequency(4608 + 768, 0), 4182u);  // 4181.5 rounds up
    EXPECT_EQ(PeriodFrequency(0, 0), 40u);
    EXPECT_EQ(PeriodFrequency(10, -10), 40u);

    Player.linear = false;
    EXPECT_EQ(AmigaPeriod(48), 1712);
    EXPECT_EQ(AmigaPeriod(60), 856);
    EXPECT_EQ(NotePeriod(48, 0), 1712);
    EXPECT_EQ(PeriodFrequency(1712, 0), 8363u);
    EXPECT_EQ(NotePeriod(48, -128), AmigaPeriod(47));
    // 64/128 of the way toward index 49 (1616): 1712 + (64 * -96) / 128
    EXPECT_EQ(AmigaPeriod(49), 1616);
    EXPECT_EQ(NotePeriod(48, 64), 1664);
    EXPECT_EQ(PeriodFrequency(1000, 712), 8363u); // q = period + offset
    EXPECT_EQ(PeriodFrequency(-5, 0), 40u);

    EXPECT_EQ(FrequencyStep(48000), One);
    EXPECT_EQ(FrequencyStep(96000 + 24000), 2 * One + One / 2);
    EXPECT_EQ(FrequencyStep(8363), Fixed32_32{(8363ull << 32) / 48000});
}

// A one-channel module: instrument 1 plays a looped 16-bit sample of `value`, panned hard
// right so the right channel shows the voice alone.
xm::Module RampModule(std::vector<int> values, int rows, int speed)
{
    xm::Module m;
    m.channels = 1;
    m.tempo = speed;
    m.AddPattern(rows);
    for (int v : values) {
        xm::Sample s = xm::ConstantSample(4000, v, true);
        s.loopType = 1;
        s.loopStart = 0;
        s.loopLength = 4000;
        s.panning = 255;
        m.instruments.push_back(xm::SimpleInstrument(s));
    }
    return m;
}

std::int16_t Right(int frame) { return OutputRing()[2 * frame + 1]; }
std::int16_t Left(int frame) { return OutputRing()[2 * frame]; }

TEST_F(MixerTest, NewNoteRisesToItsTargetInExactly64Frames)
{
    xm::Module m = RampModule({16384}, 4, 6);
    m.patterns[0].at(0, 0) = {xm::NoteOf(4, 0), 1, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    ASSERT_TRUE(MixBlock());
    // V = 8160, right target 8160: the current volume climbs 8160 per frame from 0 to 8160 *
    // 64. A frame adds 16384 * 32 * current / 4096 to the sum; the conversion divides by 8160.
    EXPECT_EQ(Right(0), 0);
    EXPECT_EQ(Right(1), 128);   // 1044480 / 8160
    EXPECT_EQ(Right(63), 8064); // 65802240 / 8160
    for (int f = 64; f < 1024; ++f)
        ASSERT_EQ(Right(f), 8192) << f; // 66846720 / 8160
    for (int f = 0; f < 1024; ++f)
        ASSERT_EQ(Left(f), 0) << f;
    EXPECT_EQ(Player.voices[0].currentRight, 8160 * 64);
}

TEST_F(MixerTest, OldVoiceFadesOutWhileTheNewOneRises)
{
    // speed 1: row 1 (the second note) starts at frame 960 of the first block
    xm::Module m = RampModule({16384, 8192}, 4, 1);
    m.patterns[0].at(0, 0) = {xm::NoteOf(4, 0), 1, 0, 0, 0};
    m.patterns[0].at(1, 0) = {xm::NoteOf(4, 0), 2, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    ASSERT_TRUE(MixBlock());
    EXPECT_EQ(Right(959), 8192);
    // old: 16384 at 522240 - 8160 i, new: 8192 at 8160 i
    EXPECT_EQ(Right(960), 8192);
    EXPECT_EQ(Right(960 + 32), 6144); // (16384 + 8192) * 32 * 261120 / 4096 / 8160
    EXPECT_EQ(Player.channel[0].voice, &Player.voices[1]);
    ASSERT_TRUE(MixBlock()); // frames 1024..2047 in ring block 1
    for (int f = 960 + 64; f < 2048; ++f)
        ASSERT_EQ(Right(f), 4096) << f; // 8192 * 32 * 522240 / 4096 / 8160
    const Voice& old = Player.voices[0];
    EXPECT_NE(old.sample, nullptr); // runs on unheard
    EXPECT_EQ(old.currentRight, 0);
    EXPECT_EQ(old.volume, 0);
}

TEST_F(MixerTest, VoiceVolumeFollowsTheExactProductOfItsFactors)
{
    struct Case {
        int volume, envelope, global, panning, fadeout;
    };
    const Case cases[] = {
        {1, 64, 64, 128, 65536},  {2, 64, 64, 128, 65536},  {4, 64, 64, 0, 65536},
        {64, 64, 64, 255, 65536}, {64, 64, 1, 128, 65536},  {64, 1, 64, 40, 65536},
        {64, 64, 64, 200, 1024},  {32, 16, 48, 128, 32768}, {7, 50, 33, 90, 60000},
        {64, 64, 16, 128, 4096},  {40, 64, 64, 128, 12000}, {3, 40, 64, 255, 65536},
    };
    Voice voice{};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.envelope << " " << c.global << " "
                                        << c.panning << " " << c.fadeout);
        ChannelState ch{};
        ch.voice = &voice;
        ch.flags = FlagVolume | FlagPanning;
        ch.volume = c.volume;
        ch.volumeEnv.value = c.envelope;
        ch.panningEnv.value = 32;
        ch.panning = c.panning;
        ch.fadeout = c.fadeout;
        Player.globalVolume = c.global;
        UpdateVoice(ch, nullptr); // no trigger: the sample is not used
        // 8160 is a full-volume voice
        double exact = 8160.0 * c.volume / 64 * c.envelope / 64 * c.global / 64 * c.fadeout / 65536;
        EXPECT_NEAR(voice.targetLeft + voice.targetRight, exact, exact / 64);
        EXPECT_NEAR(voice.targetRight, exact * c.panning / 255, 1.0);
    }
    Player = PlayerState{};
}

TEST_F(MixerTest, VolumeOneAtCentrePanningIsHeard)
{
    // a sample at half scale, volume column 1, centre panning: each side gets a quarter of the
    // sample at 1/64 of full volume, 16384 / 4 / 64 = 64
    xm::Module m = RampModule({16384}, 4, 6);
    m.instruments[0].samples[0].panning = 128;
    m.patterns[0].at(0, 0) = {xm::NoteOf(4, 0), 1, 0x11, 0, 0};
    ASSERT_TRUE(Load(m));
    ASSERT_TRUE(MixBlock());
    for (int f = 64; f < 1024; ++f) {
        ASSERT_NEAR(Left(f), 64, 2) << f;
        ASSERT_NEAR(Right(f), 64, 2) << f;
    }
}

TEST_F(MixerTest, TriggerOnASilentChannelKeepsItsVoice)
{
    xm::Module m = RampModule({100}, 4, 1);
    m.patterns[0].at(0, 0) = {xm::NoteOf(4, 0), 1, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    TickStep();
    EXPECT_EQ(Player.channel[0].voice, &Player.voices[0]);
    EXPECT_NE(Player.voices[0].sample, nullptr);
}

// Drives one voice of a hand-made sample directly.
class LoopTest : public MixerTest {
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        Player.channels = 1;
        Player.voices = voices;
        for (int i = 0; i < 16; ++i)
            data[i] = static_cast<std::int16_t>(i * 10);
        sample.data = data;
        sample.length = 10;
        voices[0] = Voice{};
        voices[1] = Voice{}; // idle
        voices[0].sample = &sample;
        voices[0].direction = 1;
        voices[0].step = 11 * One;
        // target 4096 both sides, no ramp: a frame adds 2048 * the sample it reads
        voices[0].targetLeft = voices[0].targetRight = 4096;
        voices[0].currentLeft = voices[0].currentRight = 4096 * 64;
    }
    void TearDown() override { Player = PlayerState{}; }
    std::int64_t MixOne()
    {
        std::int64_t out[2] = {0, 0};
        MixVoices(out, 1);
        return out[1];
    }
    std::int16_t data[16];
    SampleBlock sample{};
    Voice voices[2];
};

TEST_F(LoopTest, ForwardLoopOverrunBySeveralLengths)
{
    sample.loopType = 1;
    sample.loopStart = 4;
    sample.loopLength = 3; // loop end 7
    // position 0 then +11 per frame: 11 -> 4 + 4 mod 3 = 5, 16 -> 4 + 9 mod 3 = 4, 15 -> 6, 17 -> 5
    const int reads[] = {0, 5, 4, 6, 5};
    for (int r : reads) {
        ASSERT_EQ(voices[0].position, Fixed32_32(r) * One);
        EXPECT_EQ(MixOne(), 2048 * data[r]);
    }
}

TEST_F(LoopTest, PingPongLoopShorterThanAStepKeepsReflecting)
{
    sample.loopType = 2;
    sample.loopStart = 4;
    sample.loopLength = 3; // loop 4..7
    // 0 + 11 = 11: about 7 to 3 - 2^-32, about 4 to 5 (forward)
    MixOne();
    EXPECT_EQ(voices[0].position, 5 * One);
    EXPECT_EQ(voices[0].direction, 1);
    // 16: to -2 - e, to 10, to 4 - e, to 4 (forward)
    MixOne();
    EXPECT_EQ(voices[0].position, 4 * One);
    EXPECT_EQ(voices[0].direction, 1);
    // 15: to -1 - e, to 9, to 5 - 2^-32 (backward)
    MixOne();
    EXPECT_EQ(voices[0].position, 5 * One - 1);
    EXPECT_EQ(voices[0].direction, -1);
    // backward 11 from 5 - e: -6 - e, to 14, to -e, to 8, to 6 - e (backward)
    MixOne();
    EXPECT_EQ(voices[0].position, 6 * One - 1);
    EXPECT_EQ(voices[0].direction, -1);
}

TEST_F(LoopTest, PingPongFromLoopStartZeroNeverReadsBeforeTheSample)
{
    sample.loopType = 2;
    sample.loopStart = 0;
    sample.loopLength = 4;
    voices[0].step = One / 2;
    voices[0].position = 2 * One;
    voices[0].direction = -1;
    // backward 0.5 per frame lands exactly on 0: it turns there and reads data[0]
    for (int i = 0; i < 40; ++i) {
        MixOne();
        ASSERT_GE(voices[0].position, 0) << i;
        ASSERT_LT(voices[0].position, 4 * One) << i;
    }
}

TEST_F(LoopTest, SampleWithoutLoopStopsAtItsEnd)
{
    voices[0].step = One;
    voices[0].position = 8 * One;
    std::int64_t out[8] = {};
    MixVoices(out, 4);
    EXPECT_EQ(out[1], 2048 * 80);
    EXPECT_EQ(out[3], 2048 * 90);
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(voices[0].sample, nullptr);
    EXPECT_EQ(voices[0].position, 0);
}

TEST_F(LoopTest, InterpolatesBetweenNeighbours)
{
    voices[0].step = One / 4;
    voices[0].position = 2 * One; // data 20, 30
    // s = 32 a + ((b - a) (frac >> 1)) >> 26: 640, 720, 800, 880; times 262144 >> 11 >> 1
    const std::int64_t want[] = {640 * 64, 720 * 64, 800 * 64, 880 * 64};
    for (auto w : want)
        EXPECT_EQ(MixOne(), w);
}

TEST_F(MixerTest, EmptySampleStopsAtOnce)
{
    xm::Module m = RampModule({100}, 4, 6);
    m.instruments[0].noteMap.fill(5); // sample 5 does not exist
    m.patterns[0].at(0, 0) = {xm::NoteOf(4, 0), 1, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    ASSERT_TRUE(MixBlock());
    for (int i = 0; i < 2 * BlockFrames; ++i)
        ASSERT_EQ(OutputRing()[i], 0);
    EXPECT_EQ(Player.voices[0].sample, nullptr);
}

TEST_F(MixerTest, OutputClampsSymmetricallyAt32767)
{
    struct Case {
        int channels;
        int value;
        std::int16_t want;
    };
    // one full-scale voice: 32767 * 32 * 522240 / 4096 / 8160 = 16383.5 rounds away from
    // zero, -32768 gives 16384 exactly; four clip. 64 voices would overflow a 32-bit sum.
    const Case cases[] = {{1, 32767, 16384},   {1, -32768, -16384}, {4, 32767, 32767},
                          {4, -32768, -32767}, {64, 32767, 32767},  {64, -32768, -32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        SCOPED_TRACE(c.value);
        xm::Module m = RampModule({c.value}, 4, 6);
        m.channels = c.channels;
        m.patterns[0] = xm::Pattern(4, c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
            m.patterns[0].at(0, ch) = {xm::NoteOf(4, 0), 1, 0, 0, 0};
        ASSERT_TRUE(Load(m));
        RewindRing();
        ASSERT_TRUE(MixBlock());
        for (int f = 64; f < 1024; ++f) {
            ASSERT_EQ(Right(f), c.want) << f;
            ASSERT_EQ(Left(f), 0) << f;
        }
        // the level pair: the mean magnitude, 0 on the left
        std::uint32_t levels = Shared.levels[0].load();
        EXPECT_EQ(levels >> 16, 0u);
        EXPECT_GT(levels & 0xFFFF, 0u);
    }
}

TEST_F(MixerTest, MasterVolumeScalesAndPausedBlocksAreSilent)
{
    xm::Module m = RampModule({16384}, 4, 6);
    m.patterns[0].at(0, 0) = {xm::NoteOf(4, 0), 1, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    Shared.masterVolume.store(16384);
    ASSERT_TRUE(MixBlock());
    EXPECT_EQ(Right(100), 4096);          // 8192 * 16384 >> 15
    EXPECT_EQ(Shared.timeMs.load(), 21u); // 960 frames: 20 ms, then 64 frames: 1 ms
    EXPECT_EQ(Shared.positions[0].load(), 0u);
    std::uint32_t timeBefore = Shared.timeMs.load();
    Shared.paused.store(1);
    ASSERT_TRUE(MixBlock());
    for (int f = 0; f < 1024; ++f)
        ASSERT_EQ(OutputRing()[2 * BlockFrames + 2 * f + 1], 0);
    EXPECT_EQ(Shared.levels[1].load(), 0u);
    EXPECT_EQ(Shared.timeMs.load(), timeBefore);
    EXPECT_EQ(NextRingBlock(), 2);
    Shared.paused.store(0);
}

// ---------------------------------------------------------------------------------------------
// Every inner-loop path the processor offers gives the same sums and the same bytes.

std::vector<MixPath> OtherPaths()
{
    std::vector<MixPath> paths;
    for (MixPath p : {MixPathAvx2, MixPathAvx512})
        if (SelectMixPath(p)) paths.push_back(p);
    SelectMixPath(MixPathBest);
    return paths;
}

class MixPathTest : public MixerTest {
protected:
    void TearDown() override
    {
        SelectMixPath(MixPathBest);
        MixerTest::TearDown();
    }
};

TEST_F(MixPathTest, VoicesOfEveryKindSumAlike)
{
    auto paths = OtherPaths();
    if (paths.empty()) GTEST_SKIP() << "only the portable path on this processor";
    std::mt19937 random(12);
    std::vector<std::int16_t> data(4000 + 3);
    for (auto& d : data)
        d = static_cast<std::int16_t>(random());
    data[0] = -32768; // the extremes of the interpolation
    data[1] = 32767;
    SampleBlock samples[2] = {};
    for (int i = 0; i < 2; ++i) {
        samples[i].length = 4000;
        samples[i].loopStart = i == 0 ? 0 : 3990; // a loop far shorter than some steps
        samples[i].loopLength = i == 0 ? 4000 : 10;
        samples[i].loopType = i == 0 ? LoopForward : LoopPingPong;
        samples[i].data = data.data();
    }
    constexpr int Voices = 40;
    Voice start[Voices] = {};
    for (int i = 0; i < Voices; ++i) {
        Voice& v = start[i];
        v.sample = &samples[i % 2];
        v.direction = i % 3 == 0 ? -1 : 1;
        v.position = Fixed32_32(random() % 3990) * Fixed32_32One + random();
        // steps from 40 Hz to several loop lengths a frame, around the narrow-window limit
        const Fixed32_32 steps[] = {Fixed32_32{3579136},   Fixed32_32One / 7, Fixed32_32One,
                                    2 * Fixed32_32One - 1, 2 * Fixed32_32One, 13 * Fixed32_32One};
        v.step = steps[i % 6] + (random() & 0xFFFF);
        // volumes of every sign and size, some far beyond the normal range (a deep ramp
        // tremolo), ramping or steady
        const std::int32_t targets[] = {8160, -5000, 0, 123, -75480, 15682, 1};
        v.targetLeft = targets[i % 7];
        v.targetRight = targets[(i + 3) % 7];
        v.currentLeft =
            i % 4 == 0 ? v.targetLeft * 64 : static_cast<std::int32_t>(random() % 500000);
        v.currentRight = i % 5 == 0 ? v.targetRight * 64 : -v.currentLeft / 3;
    }
    auto mix = [&](MixPath path) {
        EXPECT_TRUE(SelectMixPath(path));
        Voice voices[Voices];
        std::copy(start, start + Voices, voices);
        Player.channels = Voices / 2;
        Player.voices = voices;
        std::vector<std::int64_t> out(2 * BlockFrames);
        // runs of many lengths, so every tail and ramp cut shows
        for (int run : {1, 2, 3, 5, 61, 64, 67, 200, 621})
            MixVoices(out.data(), run);
        MixVoices(out.data(), BlockFrames);
        std::vector<std::int64_t> state;
        for (const Voice& v : voices)
            state.insert(state.end(), {v.position, v.currentLeft, v.currentRight, v.direction,
                                       v.sample ? 1 : 0});
        Player = PlayerState{};
        return std::make_pair(out, state);
    };
    auto want = mix(MixPathPortable);
    for (MixPath p : paths) {
        SCOPED_TRACE(p);
        auto got = mix(p);
        EXPECT_EQ(got.first, want.first);
        EXPECT_EQ(got.second, want.second);
    }
}

TEST_F(MixPathTest, ModulesRenderTheSameBytesAndLevels)
{
    auto paths = OtherPaths();
    if (paths.empty()) GTEST_SKIP() << "only the portable path on this processor";
    // channels over eight octaves (steps below 1 to above 2), forward and ping-pong loops, 8
    // and 16 bits, slides, ramp tremolo and panning; 40 channels sum beyond 32 bits
    for (int channels : {8, 40}) {
        SCOPED_TRACE(channels);
        xm::Module m;
        m.channels = channels;
        m.tempo = 3;
        m.AddPattern(32);
        for (int i = 0; i < 2; ++i) {
            xm::Sample s;
            for (int k = 0; k < 700; ++k)
                s.data.push_back(i == 0 ? (k * 37) % 255 - 127 : ((k * 7919) % 65536) - 32768);
            s.is16Bit = i == 1;
            s.loopType = static_cast<std::uint8_t>(1 + i);
            s.loopStart = 50;
            s.loopLength = 600 - 590 * i;
            m.instruments.push_back(xm::SimpleInstrument(s));
        }
        for (int r = 0; r < 32; r += 2)
            for (int c = 0; c < channels; ++c) {
                int kind = c % 8;
                std::uint8_t effect =
                    kind == 5 ? 0x07 : (kind == 6 ? 0x0A : (kind == 7 ? 0x08 : 0));
                std::uint8_t param =
                    kind == 5 ? 0x4F : (kind == 6 ? 0x0F : static_cast<std::uint8_t>(r * 8));
                m.patterns[0].at(r, c) = {
                    xm::NoteOf(kind, (r + c) % 12), static_cast<std::uint8_t>(1 + (r / 2 + c) % 2),
                    static_cast<std::uint8_t>(0x10 + (r * 5 + c * 9) % 65), effect, param};
            }
        m.patterns[0].at(0, 5).effect = 0x0E;
        m.patterns[0].at(0, 5).param = 0x47; // tremolo waveform: ramp
        auto render = [&](MixPath path) {
            EXPECT_TRUE(SelectMixPath(path));
            EXPECT_TRUE(Load(m));
            RewindRing();
            std::vector<std::int32_t> out; // every block's values, then its level pair
            for (int b = 0; b < 40; ++b) {
                int at = NextRingBlock();
                MixBlock();
                out.insert(out.end(), OutputBlock(at), OutputBlock(at) + 2 * BlockFrames);
                out.push_back(static_cast<std::int32_t>(Shared.levels[at].load()));
            }
            ReleaseSong();
            return out;
        };
        auto want = render(MixPathPortable);
        EXPECT_GT(*std::max_element(want.begin(), want.end()), 1000); // it does play
        for (MixPath p : paths) {
            SCOPED_TRACE(p);
            EXPECT_EQ(render(p), want);
        }
    }
}

} // namespace
