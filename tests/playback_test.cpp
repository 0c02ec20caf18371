// playback_test.cpp -- starting, stopping, pausing and steering the music, with a wave output
// whose play position the test moves (tests/helpers/wave_double.*)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "player/module.h"
#include "player/player.h"
#include "player/song.h"
#include "player/trace.h"
#include "tests/helpers/playback_fixture.h"
#include "tests/helpers/playback_module.h"
#include "tests/helpers/wave_double.h"

namespace {

using Block = std::vector<std::int16_t>;

constexpr int RowFrames = 6 * 960; // speed 6 at 125 BPM

Block RingBlock(int b)
{
    const std::int16_t* p = OutputBlock(b);
    return Block(p, p + BlockFrames * 2);
}

std::vector<std::int16_t> WholeRing()
{
    return std::vector<std::int16_t>(OutputRing(), OutputRing() + RingBytes / 2);
}

// The song from its start, block by block, straight from the renderer: what the device must
// end up playing.
std::vector<Block> Reference(const std::vector<std::uint8_t>& module, int blocks)
{
    std::vector<Block> out;
    EXPECT_TRUE(LoadSong(module.data(), static_cast<std::uint32_t>(module.size()), SourceMemory));
    RewindRing();
    for (int i = 0; i < blocks; i++) {
        int b = NextRingBlock();
        MixBlock();
        out.push_back(RingBlock(b));
    }
    ReleaseSong();
    RewindRing();
    return out;
}

// The level pair of a ring block worked out from its samples: mean magnitude per side.
std::uint32_t LevelsOf(const Block& block)
{
    std::uint32_t left = 0, right = 0;
    for (int i = 0; i < BlockFrames; i++) {
        left += static_cast<std::uint32_t>(std::abs(block[static_cast<std::size_t>(2 * i)]));
        right += static_cast<std::uint32_t>(std::abs(block[static_cast<std::size_t>(2 * i + 1)]));
    }
    return ((left >> 10) << 16) | (right >> 10);
}

// The row playing at the end of song block k: rows start every RowFrames frames.
std::uint32_t RowAtEndOfBlock(int k)
{
    return static_cast<std::uint32_t>((BlockFrames * (k + 1) - 1) / RowFrames);
}

// A square wave whose loudness changes every row (volume column), so that blocks differ.
TestModule SteppedModule()
{
    TestModule m = SquareModule();
    for (int row = 1; row < 64; row++)
        m.Cell(0, row, 0).volume = static_cast<std::uint8_t>(0x10 + 8 + (row % 8) * 7);
    return m;
}

// Two 64-row patterns in two orders, told apart by their loudness.
TestModule TwoOrderModule()
{
    TestModule m = SquareModule();
    m.orders = {0, 1};
    m.patterns.push_back(ModulePattern{});
    m.Cell(1, 0, 0) = {49, 1, 0x10 + 20, 0, 0};
    return m;
}

class Playback : public PlaybackFixture {
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        Shared.playOnce = 0;
    }
};

TEST_F(Playback, NullSourceStopsTheMusicAndASecondStopChangesNothing)
{
    std::vector<std::uint8_t> module = SquareModule().Build();
    ASSERT_NE(PlayFromMemory(module), 0);
    EXPECT_TRUE(WaveDouble.looping);
    EXPECT_STREQ(GetModuleTitle(), "test");

    EXPECT_EQ(PlayModule(nullptr, 0, 0), 0);
    EXPECT_FALSE(WaveDouble.looping);
    EXPECT_FALSE(WaveDouble.open);
    EXPECT_EQ(WaveDouble.resets, 1);
    EXPECT_EQ(WaveDouble.closes, 1);
    EXPECT_STREQ(GetModuleTitle(), "");

    StopModule();
    EXPECT_EQ(WaveDouble.opens, 1);
    EXPECT_EQ(WaveDouble.resets, 1);
    EXPECT_EQ(WaveDouble.closes, 1);
}

TEST_F(Playback, TheThreadRendersTheSongInOrderAndTheStatusFollowsTheHeardBlock)
{
    std::vector<std::uint8_t> module = SteppedModule().Build();
    std::vector<Block> song = Reference(module, 64);
    ASSERT_NE(PlayFromMemory(module), 0);
    for (int b = 0; b < RingBlocks; b++)
        EXPECT_EQ(RingBlock(b), song[static_cast<std::size_t>(b)]) << "primed block " << b;

    // Device positions in blocks, never more than a ring ahead of the last one.
    std::uint32_t lastLevels = 0;
    for (int at : {5, 12, 20, 31, 40, 47}) {
        ASSERT_TRUE(MoveWavePosition(static_cast<std::uint32_t>(at * BlockBytes))) << at;
        // The block under the device holds song block `at`, and the status is that block's.
        Block heard = RingBlock(at % RingBlocks);
        EXPECT_EQ(heard, song[static_cast<std::size_t>(at)]) << "at block " << at;
        EXPECT_EQ(GetModulePosition(), RowAtEndOfBlock(at)) << "at block " << at;
        EXPECT_EQ(GetModuleLevels(), LevelsOf(heard)) << "at block " << at;
        EXPECT_NE(GetModuleLevels(), lastLevels) << "levels did not change at block " << at;
        lastLevels = GetModuleLevels();
    }
}

// Stopping fades the ring out from the device's play position: FadeFrames frames falling along
// a straight line from the song's own values, then silence round the rest of the ring, so that
// the device plays no cut before it is reset.
TEST_F(Playback, StoppingFadesTheMusicOutFromThePlayPosition)
{
    std::vector<std::uint8_t> module = SteppedModule().Build();
    for (std::uint32_t at :
         {std::uint32_t(3 * BlockBytes + 1000), std::uint32_t(RingBytes - 400)}) {
        SCOPED_TRACE(at);
        ASSERT_NE(PlayFromMemory(module), 0);
        ASSERT_TRUE(MoveWavePosition(at));
        const std::vector<std::int16_t> before = WholeRing();
        StopModule();
        EXPECT_EQ(WaveDouble.resets, WaveDouble.writes.load());
        const std::vector<std::int16_t> after = WholeRing();
        const std::size_t frames = RingBytes / 4, start = at / 4 % frames;
        int loud = 0;
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < 2; ++c) {
                const std::size_t k = 2 * ((start + i) % frames) + c;
                const int gain = i < std::size_t(FadeFrames) ? FadeFrames - int(i) : 0;
                ASSERT_EQ(after[k], before[k] * gain / FadeFrames)
                    << "frame " << i << " of the fade";
                loud += i < std::size_t(FadeFrames) && std::abs(before[k]) > 1000;
            }
        EXPECT_GT(loud, FadeFrames) << "the music was too quiet to show the fade";
    }
    EXPECT_EQ(WaveDouble.rewrites, 2);
}

TEST_F(Playback, ASecondPlayStartsTheNewSongFromItsBeginning)
{
    std::vector<std::uint8_t> module = SteppedModule().Build();
    std::vector<Block> song = Reference(module, 1);
    ASSERT_NE(PlayFromMemory(module), 0);
    ASSERT_TRUE(MoveWavePosition(10 * BlockBytes));
    ASSERT_TRUE(MoveWavePosition(25 * BlockBytes));
    EXPECT_EQ(GetModulePosition(), RowAtEndOfBlock(25));

    ASSERT_NE(PlayFromMemory(module), 0);
    EXPECT_EQ(WaveDouble.writes, 2);
    EXPECT_EQ(WaveDouble.closes, 1);
    EXPECT_EQ(WaveDouble.position, 0u);
    EXPECT_EQ(GetModulePosition(), 0u);
    EXPECT_EQ(RingBlock(0), song[0]);
}

TEST_F(Playback, PausedBlocksAreSilenceAndTheSongGoesOnWhereItStopped)
{
    std::vector<std::uint8_t> module = SquareModule().Build();
    std::vector<Block> song = Reference(module, 8);
    const Block silence(BlockFrames * 2, 0);

    ASSERT_NE(PlayFromMemory(module, ModulePaused), 0);
    EXPECT_EQ(WholeRing(), std::vector<std::int16_t>(RingBytes / 2, 0));
    EXPECT_EQ(GetModuleLevels(), 0u);

    ResumeModule();
    ASSERT_TRUE(MoveWavePosition(3 * BlockBytes));
    for (int b = 0; b < 3; b++)
        EXPECT_EQ(RingBlock(b), song[static_cast<std::size_t>(b)]) << b;
    for (int b = 3; b < RingBlocks; b++)
        EXPECT_EQ(RingBlock(b), silence) << b;

    PauseModule();
    ASSERT_TRUE(MoveWavePosition(6 * BlockBytes));
    for (int b = 3; b < 6; b++)
        EXPECT_EQ(RingBlock(b), silence) << b;

    ResumeModule();
    ASSERT_TRUE(MoveWavePosition(8 * BlockBytes));
    EXPECT_EQ(RingBlock(6), song[3]);
    EXPECT_EQ(RingBlock(7), song[4]);
}

TEST_F(Playback, APlayOnceSongThatEndsWhilePrimingDoesNotStart)
{
    TestModule m = SquareModule();
    m.patterns[0].rows = 1;
    m.speed = 1;
    std::vector<std::uint8_t> module = m.Build();

    EXPECT_EQ(PlayFromMemory(module, ModulePlayOnce), 0);
    EXPECT_FALSE(WaveDouble.looping);
    EXPECT_EQ(WaveDouble.opens, WaveDouble.closes);
    EXPECT_STREQ(GetModuleTitle(), "");

    EXPECT_NE(PlayFromMemory(module), 0) << "the same song repeating plays";
}

TEST_F(Playback, APlayOnceSongEndingInTheThreadReleasesEverythingOnce)
{
    TestModule m = SquareModule();
    m.patterns[0].rows = 8; // 45 blocks: ends well after the ring is primed
    std::vector<std::uint8_t> module = m.Build();
    ASSERT_NE(PlayFromMemory(module, ModulePlayOnce), 0);
    ASSERT_TRUE(MoveWavePosition(15 * BlockBytes));
    EXPECT_TRUE(WaveDouble.looping);

    WaveDouble.position = 30 * BlockBytes;
    // The mixer closes the device first and releases the song (clearing the status) after it:
    // wait for the whole teardown, not just its first step.
    EXPECT_TRUE(WaitFor([] {
        return WaveDouble.closes.load() == 1 && GetModuleLevels() == 0 && GetModulePosition() == 0;
    }));
    EXPECT_FALSE(WaveDouble.looping);
    EXPECT_STREQ(GetModuleTitle(), "");
    EXPECT_EQ(GetModuleLevels(), 0u);
    EXPECT_EQ(GetModulePosition(), 0u);

    StopModule();
    EXPECT_EQ(WaveDouble.resets, 1);
    EXPECT_EQ(WaveDouble.closes, 1);
    EXPECT_NE(PlayFromMemory(module), 0) << "playback starts again after a song ended on its own";
}

TEST_F(Playback, MasterVolumeScalesEveryOutputValueAndOutlivesStops)
{
    std::vector<std::uint8_t> module = SteppedModule().Build();
    ASSERT_NE(PlayFromMemory(module), 0);
    std::vector<std::int16_t> full = WholeRing();
    StopModule();

    struct Case {
        int level;
        std::int32_t volume;
    };
    // Levels above 25 and below 0 act as 25; level 0 is 1 (not 0, which would mean "unset" and
    // turn into full volume at the next start).
    for (Case c : {Case{30, 32768}, Case{-1, 32768}, Case{24, 26029}, Case{13, 2068}, Case{1, 130},
                   Case{0, 1}}) {
        SetModuleVolume(c.level);
        ASSERT_NE(PlayFromMemory(module), 0);
        std::vector<std::int16_t> ring = WholeRing();
        int wrong = 0;
        for (std::size_t i = 0; i < ring.size(); i++) {
            std::int32_t q = std::abs(full[i]) * c.volume >> 15;
            if (ring[i] != (full[i] < 0 ? -q : q)) wrong++;
        }
        EXPECT_EQ(wrong, 0) << "level " << c.level;
        StopModule();
    }
}

TEST_F(Playback, AfterStopTheTitleIsEmptyAndTheStatusReadsZero)
{
    std::vector<std::uint8_t> module = SteppedModule().Build();
    ASSERT_NE(PlayFromMemory(module), 0);
    ASSERT_TRUE(MoveWavePosition(14 * BlockBytes));
    ASSERT_TRUE(MoveWavePosition(26 * BlockBytes));
    EXPECT_STREQ(GetModuleTitle(), "test");
    EXPECT_NE(GetModuleLevels(), 0u);
    EXPECT_NE(GetModulePosition(), 0u);
    EXPECT_NE(GetModuleTime(), 0u);

    StopModule();
    EXPECT_STREQ(GetModuleTitle(), "");
    EXPECT_EQ(GetModuleLevels(), 0u);
    EXPECT_EQ(GetModulePosition(), 0u);
    EXPECT_EQ(GetModuleTime(), 0u);
}

TEST_F(Playback, SetModuleOrderJumpsAtTheNextRow)
{
    std::vector<std::uint8_t> module = TwoOrderModule().Build();
    // The ring holds rows 0 to 2 of order 0; the jump lands on the row after them, at frame
    // 3 * RowFrames, inside song block 16. Song block 20 ends before the next row.
    ASSERT_EQ(RowAtEndOfBlock(20), 3u);
    struct Case {
        std::uint16_t order;
        std::uint32_t position;
    };
    for (Case c : {Case{1, 1u << 16}, Case{2, 0u}, Case{0xFFFF, 0u}}) {
        ASSERT_NE(PlayFromMemory(module), 0);
        SetModuleOrder(c.order);
        ASSERT_TRUE(MoveWavePosition(10 * BlockBytes));
        ASSERT_TRUE(MoveWavePosition(20 * BlockBytes));
        EXPECT_EQ(GetModulePosition(), c.position) << "order " << c.order;
    }
}

TEST_F(Playback, ModulesPlayFromFilesAndBuiltInResources)
{
    std::vector<std::uint8_t> module = TwoOrderModule().Build();
    std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_playback_test.xm";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(module.data(), 1, module.size(), f);
    std::fclose(f);

    ASSERT_NE(PlayModule(path.c_str(), 0, ModuleFromFile), 0);
    EXPECT_STREQ(GetModuleTitle(), "test");
    SetModuleOrder(1); // the song length comes from the file: order 1 exists
    ASSERT_TRUE(MoveWavePosition(10 * BlockBytes));
    ASSERT_TRUE(MoveWavePosition(20 * BlockBytes));
    EXPECT_EQ(GetModulePosition(), 1u << 16);

    ASSERT_NE(PlayModule("music.xm", 0, 0), 0);
    EXPECT_STREQ(GetModuleTitle(), "frostrally ice run");
    std::remove(path.c_str());

    EXPECT_EQ(PlayModule((path + ".missing").c_str(), 0, ModuleFromFile), 0);
    EXPECT_EQ(PlayModule("no-such-resource.xm", 0, 0), 0);
    EXPECT_EQ(WaveDouble.opens, WaveDouble.closes);
}

TEST_F(Playback, AFailedStartLeavesNothingOpen)
{
    std::vector<std::uint8_t> good = SquareModule().Build();
    TestModule noOrders = SquareModule();
    noOrders.orders.clear(); // song length 0: rejected by the loader
    std::vector<std::uint8_t> bad = noOrders.Build();

    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* module;
        bool deviceFails;
    };
    for (Case c : {Case{"no device", &good, true}, Case{"malformed module", &bad, false}}) {
        ResetWaveDouble();
        WaveDouble.failOpen = c.deviceFails;
        EXPECT_EQ(PlayFromMemory(*c.module), 0) << c.what;
        EXPECT_FALSE(WaveDouble.looping) << c.what;
        EXPECT_FALSE(WaveDouble.open) << c.what;
        EXPECT_EQ(WaveDouble.opens, WaveDouble.closes) << c.what;
        EXPECT_STREQ(GetModuleTitle(), "") << c.what;
        EXPECT_EQ(GetModuleLevels(), 0u) << c.what;
    }
}

// The mixer thread reads the mixer's path and the trace file unguarded: neither changes while
// it runs, whether it is rendering or its play-once song has ended and it waits to be joined.
TEST_F(Playback, TheMixPathAndTheTraceChangeOnlyWhileNoMixerThreadRuns)
{
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    TestModule once = SquareModule();
    once.patterns[0].rows = 8; // ends after 45 blocks
    std::vector<std::uint8_t> module = once.Build();

    ASSERT_NE(PlayFromMemory(module, ModulePlayOnce), 0);
    EXPECT_FALSE(SelectMixPath(MixPathPortable));
    EXPECT_FALSE(SetTraceFile(trace));
    ASSERT_TRUE(MoveWavePosition(15 * BlockBytes)); // the thread renders ticks meanwhile
    EXPECT_EQ(std::ftell(trace), 0L) << "the refused trace was written";

    WaveDouble.position = 30 * BlockBytes;
    ASSERT_TRUE(WaitFor([] { return WaveDouble.closes.load() == 1; })); // the song ended
    EXPECT_FALSE(SelectMixPath(MixPathPortable)) << "the ended thread is not joined yet";
    EXPECT_FALSE(SetTraceFile(trace));

    StopModule();
    EXPECT_TRUE(SelectMixPath(MixPathPortable));
    EXPECT_TRUE(SetTraceFile(trace));
    EXPECT_TRUE(SetTraceFile(nullptr));
    EXPECT_TRUE(SelectMixPath(MixPathBest));

    WaveDouble.failOpen = true; // a start that fails leaves no thread behind
    EXPECT_EQ(PlayFromMemory(module), 0);
    EXPECT_TRUE(SelectMixPath(MixPathBest));
    std::fclose(trace);
}

} // namespace
