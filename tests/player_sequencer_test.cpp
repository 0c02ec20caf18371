// player_sequencer_test.cpp -- the sequencer: ticks and rows, speed and tempo, the order rules
// of jumps, breaks and loops, song end, envelopes, key off and fadeout, checked tick by tick.
#include "tests/player_support.h"

namespace {

using SequencerTest = SongTest;

constexpr std::uint8_t C4 = xm::NoteOf(4, 0); // note index 48: period 4608, 8363 Hz

// Picks one member out of every trace line through a pointer to member, keeping the order, so a
// whole run compares against one list. In a one-channel module entry i belongs to tick step i;
// with more channels their lines would interleave, and Channel() has to filter them first.
std::vector<long long> Field(const std::vector<TraceLine>& lines, long long TraceLine::*f)
{
    std::vector<long long> out;
    for (const auto& t : lines)
        out.push_back(t.*f);
    return out;
}

TEST_F(SequencerTest, SpeedAndTempoEffects)
{
    struct Case {
        std::uint8_t param;
        int speed;
        std::uint32_t samplesPerTick;
    };
    // A parameter below 0x20 sets the speed and leaves the 960 samples per tick alone. From 0x20
    // up it is a tempo: the speed stays at the module's 6, and the tick lasts 120000 / param
    // samples, truncated, so 120000 / 32 = 3750 and 120000 / 255 = 470.
    const Case cases[] = {
        {0x00, 0, 960}, {0x01, 1, 960}, {0x1F, 31, 960}, {0x20, 6, 3750}, {0xFF, 6, 470}};
    for (const auto& c : cases) {
        // The cast makes the parameter print as a number; a std::uint8_t would print as a
        // character.
        SCOPED_TRACE(int(c.param));
        xm::Module m = OneInstrumentModule(1, 8, 6);
        // An event lists note, instrument, volume column, effect and effect parameter, in that
        // order.
        m.patterns[0].at(0, 0) = {0, 0, 0, 0x0F, c.param};
        ASSERT_TRUE(Load(m));
        TickStep();
        EXPECT_EQ(Player.speed, c.speed);
        EXPECT_EQ(Player.samplesPerTick, c.samplesPerTick);
        EXPECT_EQ(Player.samplesLeft, c.samplesPerTick); // applies to the tick that set it
    }
}

TEST_F(SequencerTest, SpeedZeroPlaysEveryTickAsARow)
{
    xm::Module m = OneInstrumentModule(1, 8, 6);
    m.patterns[0].at(0, 0) = {0, 0, 0, 0x0F, 0x00};
    ASSERT_TRUE(Load(m));
    auto lines = Trace(4);
    // The row advances on every step while the tick stays 0, so speed 0 neither stalls the song
    // nor divides a row into ticks.
    EXPECT_EQ(Field(lines, &TraceLine::row), (std::vector<long long>{0, 1, 2, 3}));
    EXPECT_EQ(Field(lines, &TraceLine::tick), (std::vector<long long>{0, 0, 0, 0}));
}

TEST_F(SequencerTest, JumpAndBreakOrderRules)
{
    struct Case {
        const char* what;
        xm::Event ch0, ch1;
        int songLength;
        long long order, row;
    };
    // Channel 0 is handled before channel 1, and the first two cases differ only in that order: a
    // B after a D drops the row the D asked for, while a D after a B keeps the B's order and adds
    // its own row.
    const Case cases[] = {
        {"D then B: order from B, row 0", {0, 0, 0, 0x0D, 0x05}, {0, 0, 0, 0x0B, 2}, 4, 2, 0},
        {"B then D: order from B, row from D", {0, 0, 0, 0x0B, 2}, {0, 0, 0, 0x0D, 0x05}, 4, 2, 5},
        {"D alone: next order", {0, 0, 0, 0x0D, 0x05}, {}, 4, 1, 5},
        {"D counts decimal digits", {0, 0, 0, 0x0D, 0x12}, {}, 4, 1, 12},
        {"B beyond the song length: order 0", {0, 0, 0, 0x0B, 9}, {}, 4, 0, 0},
        {"D on the last order: order 0", {0, 0, 0, 0x0D, 0x03}, {}, 1, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // At speed 1 each row lasts one tick, so the second step already plays the jump's target.
        // Sixteen rows leave room for the highest target, row 12.
        xm::Module m = OneInstrumentModule(2, 16, 1);
        m.orders = {0, 1, 2, 3};
        // Cuts the order list to the case's song length; with length 1 only order 0 is left, which
        // makes it the last one.
        m.orders.resize(static_cast<std::size_t>(c.songLength));
        for (int p = 1; p < 4; ++p)
            m.AddPattern(16);
        m.patterns[0].at(0, 0) = c.ch0;
        m.patterns[0].at(0, 1) = c.ch1;
        ASSERT_TRUE(Load(m));
        Shared.playOnce.store(1); // a D on the last entry goes on, also when playing once
        // Each step writes a line for both channels; with channel 0 alone, lines[1] is the second
        // step.
        auto lines = Channel(Trace(2), 0);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].order, c.order);
        EXPECT_EQ(lines[1].row, c.row);
        EXPECT_FALSE(Player.endPending);
    }
}

TEST_F(SequencerTest, BreakBeyondThePatternStartsItAtTheTop)
{
    // pattern 1 has 4 rows: a break to row 20 never reads past them
    xm::Module m = OneInstrumentModule(1, 8, 1);
    m.orders = {0, 1};
    m.AddPattern(4).at(0, 0) = {C4, 1, 0, 0, 0};
    // Parameter 0x20 reads as decimal 20, not 32; either way it lies past the 4 rows of pattern 1.
    m.patterns[0].at(0, 0) = {0, 0, 0, 0x0D, 0x20};
    ASSERT_TRUE(Load(m));
    auto lines = Trace(3);
    EXPECT_EQ(lines[1].order, 1);
    EXPECT_EQ(lines[1].row, 0);
    EXPECT_EQ(lines[1].note, 48); // row 0's cell was read
    EXPECT_EQ(lines[2].row, 1);
}

TEST_F(SequencerTest, PatternLoop)
{
    xm::Module m = OneInstrumentModule(1, 8, 1);
    // E60 marks row 1 as the loop start, and E62 on row 3 goes back to it twice. Rows 1 to 3
    // therefore play three times in all before row 4 follows.
    m.patterns[0].at(1, 0) = {0, 0, 0, 0x0E, 0x60};
    m.patterns[0].at(3, 0) = {0, 0, 0, 0x0E, 0x62};
    ASSERT_TRUE(Load(m));
    auto lines = Trace(12);
    EXPECT_EQ(Field(lines, &TraceLine::row),
              (std::vector<long long>{0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5}));
}

TEST_F(SequencerTest, PatternWithoutDataPlaysItsRows)
{
    xm::Module m = OneInstrumentModule(1, 100, 1);
    m.patterns[0].noData = true;
    m.orders = {0, 1};
    m.AddPattern(4);
    ASSERT_TRUE(Load(m));
    // One step more than the pattern's 100 rows, so the last line shows the move to the next
    // order.
    auto lines = Trace(101);
    EXPECT_EQ(lines[99].order, 0);
    EXPECT_EQ(lines[99].row, 99);
    EXPECT_EQ(lines[100].order, 1);
    EXPECT_EQ(lines[100].row, 0);
}

TEST_F(SequencerTest, SongEndGoesOnAtTheRestartPosition)
{
    struct Case {
        int restart;
        std::vector<long long> orders;
    };
    // Restart 1 skips order 0 on later rounds. Restart 5 lies outside the three orders, so the
    // song begins again at order 0.
    const Case cases[] = {{1, {0, 1, 2, 1, 2, 1, 2}}, {5, {0, 1, 2, 0, 1, 2, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restart);
        // One-row patterns at speed 1 make every tick step a new order.
        xm::Module m = OneInstrumentModule(1, 1, 1);
        m.AddPattern(1);
        m.AddPattern(1);
        m.orders = {0, 1, 2};
        m.restart = c.restart;
        ASSERT_TRUE(Load(m));
        EXPECT_EQ(Field(Trace(7), &TraceLine::order), c.orders);
    }
}

TEST_F(SequencerTest, PlayOnceEndsAfterTheLastRowHasPlayed)
{
    // two rows of 960 frames: the song ends at frame 1920, 896 frames into the second block
    xm::Module m = OneInstrumentModule(1, 2, 1);
    m.patterns[0].at(0, 0) = {C4, 1, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    Shared.playOnce.store(1);
    EXPECT_TRUE(MixBlock());
    // The block in which the song ends already returns false, although its first 896 frames still
    // hold sound.
    EXPECT_FALSE(MixBlock());
    EXPECT_EQ(BlockFramesMixed(), 896);
    // the rest of the block is silence; the note was sounding before the end
    EXPECT_NE(OutputRing()[2 * BlockFrames + 2 * 895], 0);
    // The ring holds two interleaved samples per frame, so the second block starts at 2 *
    // BlockFrames, and this looks at the first sample of each frame.
    for (int f = 896; f < BlockFrames; ++f)
        ASSERT_EQ(OutputRing()[2 * BlockFrames + 2 * f], 0) << f;
    EXPECT_FALSE(MixBlock());
}

// Builds a module whose row 0 starts a note under the given volume envelope, with points as (tick,
// value) pairs. In type, bit 0 turns the envelope on, bit 1 the sustain and bit 2 the loop. The
// speed decides how many ticks pass before row 1, where a test may put its key off.
xm::Module EnvelopeModule(std::vector<std::pair<std::uint16_t, std::uint16_t>> points,
                          std::uint8_t type, int speed)
{
    xm::Module m = OneInstrumentModule(1, 8, speed);
    m.instruments[0].volume.points = std::move(points);
    m.instruments[0].volume.type = type;
    m.patterns[0].at(0, 0) = {C4, 1, 0, 0, 0};
    return m;
}

TEST_F(SequencerTest, VolumeEnvelopeHoldsAtSustainUntilKeyOff)
{
    xm::Module m = EnvelopeModule({{0, 64}, {4, 32}, {8, 0}}, 3, 16);
    // An index into the points, not a tick: point 1 is reached at tick 4 with value 32.
    m.instruments[0].volume.sustain = 1;
    m.instruments[0].fadeout = 1000;
    m.patterns[0].at(1, 0) = {xm::KeyOff, 0, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    auto lines = Trace(23);
    // From 64 to 32 in 4 ticks the value falls by 8 a tick. The key-off step itself still shows
    // 32, and the fall goes on from the step after it.
    std::vector<long long> want = {64, 56, 48, 40, 32};
    want.resize(17, 32);                           // held to the key off at tick step 16
    want.insert(want.end(), {24, 16, 8, 0, 0, 0}); // then on to the last point
    EXPECT_EQ(Field(lines, &TraceLine::envVolume), want);
    EXPECT_EQ(lines[3].voiceVolume, 5100); // 64 * 40 * 64 * 255 >> 13
    EXPECT_EQ(lines[15].fadeout, 65536);
    EXPECT_EQ(lines[16].fadeout, 63536); // twice the file's fadeout per tick once released
    EXPECT_EQ(lines[17].fadeout, 61536);
    EXPECT_EQ(lines[16].released, 1);
}

TEST_F(SequencerTest, OnePointEnvelopeHoldsItsValueThroughKeyOff)
{
    struct Case {
        std::uint16_t y;
        std::uint16_t fadeout; // the file's value; the player takes twice it per tick
    };
    const Case cases[] = {{64, 0}, {32, 0}, {64, 1024}, {32, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " fadeout " << c.fadeout);
        // the point sits at tick 5, yet its value holds from the first tick on
        xm::Module m = EnvelopeModule({{5, c.y}}, 3, 4);
        m.instruments[0].fadeout = c.fadeout;
        m.patterns[0].at(1, 0) = {xm::KeyOff, 0, 0, 0, 0};
        ASSERT_TRUE(Load(m));
        auto lines = Trace(12);
        for (const auto& t : lines) {
            SCOPED_TRACE(t.T);
            EXPECT_EQ(t.envVolume, c.y);
            // Row 1 comes at step 4, and the key-off step already fades once: with fadeout 1024,
            // step 4 gives 65536 - 2048 = 63488 and step 11, after eight fades, 49152.
            long long fade = 65536 - (t.T < 4 ? 0 : 2 * c.fadeout * (t.T - 3));
            EXPECT_EQ(t.fadeout, fade);
            // Full fade is 65536, or 16 bits, so the shift is the 13 of the unfaded product plus
            // 16. With y 64 and no fade this gives 8160. The 64LL keeps the product from
            // overflowing an int.
            EXPECT_EQ(t.voiceVolume, (64LL * c.y * 64 * 255 * fade) >> 29);
            EXPECT_GT(t.voiceVolume, 0); // a key-off no longer cuts the note dead
        }
        ReleaseSong();
    }
}

TEST_F(SequencerTest, VolumeEnvelopeLoops)
{
    xm::Module m = EnvelopeModule({{0, 0}, {2, 64}, {4, 0}}, 5, 16);
    m.instruments[0].volume.loopStart = 0;
    m.instruments[0].volume.loopEnd = 2;
    ASSERT_TRUE(Load(m));
    // The slopes are 32 a tick, and the loop repeats every 4 ticks: the end point and the start
    // point share one step, so 0 shows up once per round. Speed 16 keeps all nine steps inside row
    // 0.
    EXPECT_EQ(Field(Trace(9), &TraceLine::envVolume),
              (std::vector<long long>{0, 32, 64, 32, 0, 32, 64, 32, 0}));
}

TEST_F(SequencerTest, KeyOffWithoutEnvelopeSilencesUntilAnInstrumentComes)
{
    xm::Module m = OneInstrumentModule(1, 8, 1);
    m.patterns[0].at(0, 0) = {C4, 1, 0, 0, 0};
    m.patterns[0].at(1, 0) = {xm::KeyOff, 0, 0, 0, 0};
    m.patterns[0].at(2, 0) = {C4, 0, 0, 0, 0};
    m.patterns[0].at(3, 0) = {C4, 1, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    auto lines = Trace(4);
    // The key off drops the envelope volume to 0, and the bare note on row 2 does not bring it
    // back; the instrument number on row 3 does.
    EXPECT_EQ(Field(lines, &TraceLine::envVolume), (std::vector<long long>{64, 0, 0, 64}));
    EXPECT_EQ(Field(lines, &TraceLine::voiceVolume), (std::vector<long long>{8160, 0, 0, 8160}));
    // Each new note switches to the other of two voices, even the silent one on row 2.
    EXPECT_EQ(Field(lines, &TraceLine::voice), (std::vector<long long>{0, 0, 1, 0}));
}

TEST_F(SequencerTest, NoteWithoutInstrumentKeepsVolumeAndPanning)
{
    xm::Module m = OneInstrumentModule(1, 8, 1);
    // Volume column 0x30 sets volume 0x30 - 0x10 = 32, and effect 8 sets the panning to 0x40.
    m.patterns[0].at(0, 0) = {C4, 1, 0x30, 0x08, 0x40};
    m.patterns[0].at(1, 0) = {xm::NoteOf(5, 0), 0, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    auto lines = Trace(2);
    EXPECT_EQ(lines[1].volume, 32);
    EXPECT_EQ(lines[1].panning, 0x40);
    // An octave is 12 * 64 = 768 period units: 4608 - 768 = 3840.
    EXPECT_EQ(lines[1].period, 3840); // note index 60
    EXPECT_EQ(lines[1].voice, 1);     // restarted on the other voice
}

TEST_F(SequencerTest, AutoVibratoSquareWithSweep)
{
    xm::Module m = OneInstrumentModule(1, 8, 6);
    m.instruments[0].vibratoType = 1; // square: 64 for phase < 128
    m.instruments[0].vibratoDepth = 8;
    // The depth grows over two ticks, which is why the first offset is 0 and the second only half
    // the full 8.
    m.instruments[0].vibratoSweep = 2;
    m.instruments[0].vibratoRate = 100;
    m.patterns[0].at(0, 0) = {C4, 1, 0, 0, 0};
    ASSERT_TRUE(Load(m));
    // a = w * 8 * counter / 2, offset a >> 6; counter 0, 1, 2, 2; phase 0, 100, 200, 44
    EXPECT_EQ(Field(Trace(4), &TraceLine::periodOffset), (std::vector<long long>{0, 4, -8, 8}));
}

} // namespace
