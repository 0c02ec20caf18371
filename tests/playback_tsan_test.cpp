// playback_tsan_test.cpp -- the caller's thread and the mixer thread at once: starts and stops,
// pauses, volume and order changes while the mixer renders, and play-once songs ending while
// StopModule runs. Built in the ThreadSanitizer tree as well, where any data race fails it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "player/player.h"
#include "player/song.h"
#include "tests/helpers/playback_fixture.h"
#include "tests/helpers/playback_module.h"
#include "tests/helpers/wave_double.h"

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TestModule BusyModule()
{
    TestModule m = SquareModule();
    m.orders = {0, 1, 0};
    m.patterns.push_back(ModulePattern{});
    for (int row = 0; row < 64; row += 4) {
        m.Cell(0, row, 0) = {static_cast<std::uint8_t>(40 + row % 24), 1, 0, 0, 0};
        m.Cell(1, row, 0) = {static_cast<std::uint8_t>(52 - row % 12), 1, 0x30, 0x0A, 0x04};
    }
    return m;
}

class PlaybackThreads : public PlaybackFixture {
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        // The device runs by itself: every position query finds one more block played.
        WaveDouble.advancePerQuery = BlockBytes;
    }
};

TEST_F(PlaybackThreads, StartsAndStopsWhileTheMixerRenders)
{
    std::vector<std::uint8_t> module = BusyModule().Build();
    for (int i = 0; i < 24; i++) {
        ASSERT_NE(PlayFromMemory(module), 0) << i;
        SleepMs(i % 6 * 4);
        if (i % 2) StopModule(); // else the next PlayModule stops it
    }
    StopModule();
    EXPECT_EQ(WaveDouble.opens, 24);
    EXPECT_EQ(WaveDouble.closes, 24);
    EXPECT_EQ(WaveDouble.resets, 24);
}

TEST_F(PlaybackThreads, PauseVolumeAndOrderChangesWhileTheMixerRenders)
{
    std::vector<std::uint8_t> module = BusyModule().Build();
    ASSERT_NE(PlayFromMemory(module), 0);
    for (int i = 0; i < 150; i++) {
        if (i % 10 == 3) PauseModule();
        if (i % 10 == 6) ResumeModule();
        SetModuleVolume(i % 27);
        if (i % 7 == 0) SetModuleOrder(static_cast<std::uint16_t>(i % 4));
        GetModuleLevels();
        GetModulePosition();
        GetModuleTime();
        EXPECT_STREQ(GetModuleTitle(), "test");
        SleepMs(1);
    }
    // The mixer thread is still going: the device keeps finding blocks rendered.
    static std::uint32_t until;
    until = WaveDouble.position.load() + 10 * BlockBytes;
    EXPECT_TRUE(WaitFor([] { return WaveDouble.position.load() >= until; }))
        << "the mixer stopped rendering";
    StopModule();
    EXPECT_EQ(WaveDouble.closes, 1);
}

TEST_F(PlaybackThreads, APlayOnceEndAndStopModuleAtTheSameMomentReleaseOnce)
{
    TestModule m = SquareModule();
    m.patterns[0].rows = 5; // ends some 7 to 12 renders after the ring is primed
    std::vector<std::uint8_t> module = m.Build();
    constexpr int rounds = 40;
    for (int i = 0; i < rounds; i++) {
        ASSERT_NE(PlayFromMemory(module, ModulePlayOnce), 0) << i;
        // Around the moment the song ends on the mixer's side: before, during and after.
        SleepMs(i * 2);
        StopModule();
        EXPECT_EQ(WaveDouble.closes, i + 1) << "round " << i;
        EXPECT_EQ(WaveDouble.resets, i + 1) << "round " << i;
        EXPECT_STREQ(GetModuleTitle(), "");
    }
    // And once more, letting the song end on the mixer's side before StopModule comes.
    ASSERT_NE(PlayFromMemory(module, ModulePlayOnce), 0);
    EXPECT_TRUE(WaitFor([] { return WaveDouble.closes.load() == rounds + 1; }));
    StopModule();
    EXPECT_EQ(WaveDouble.closes, rounds + 1);
    EXPECT_EQ(WaveDouble.opens, rounds + 1);
}

} // namespace
