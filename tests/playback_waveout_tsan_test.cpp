// playback_waveout_tsan_test.cpp -- the game's wave output on a real SDL audio device: SDL's disk
// driver plays in real time into a file, which shows every byte the device took, in order.
// The build links the SDL back end's wave output into this test, in place of the scripted one;
// in the ThreadSanitizer tree the test also shows that SDL's audio thread reads no ring block the
// mixer thread is rewriting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>
#include <vector>

#include "platform/waveout.h"
#include "player/player.h"
#include "player/song.h"
#include "tests/helpers/playback_module.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// SDL's audio driver is chosen when the audio subsystem starts, which OpenWaveOut does, and
// CloseWaveOut shuts it down again: each test picks its own.
std::string UseDiskDriver(const char* name)
{
    // The process id keeps test programs of several build trees apart.
    std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    return path;
}

// Where the device's first bytes from the ring begin in the capture: before them lies the
// silence it played while paused, from its opening up to the loop being written.
std::size_t Align(const std::vector<std::uint8_t>& captured, const void* expected,
                  std::size_t bytes)
{
    for (std::size_t at = 0; at + bytes <= captured.size() && at < 10 * RingBytes; at += 4)
        if (std::memcmp(captured.data() + at, expected, bytes) == 0) return at;
    return captured.size();
}

bool WaitForPosition(std::uint32_t bytes)
{
    for (int i = 0; i < 1000 && WaveOutPosition() < bytes; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return WaveOutPosition() >= bytes;
}

TEST(WaveOut, OpeningFailsWithoutADevice)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::int16_t ring[64] = {};
    EXPECT_FALSE(OpenWaveOut());
    EXPECT_FALSE(WriteWaveLoop(ring, sizeof ring, BlockBytes));
    EXPECT_EQ(WaveOutPosition(), 0u);
    CloseWaveOut();
    ResetWaveOut();
}

TEST(WaveOut, TheRingPlaysRoundAndRoundAndThePositionCountsOnlyWhatWasTaken)
{
    std::string path = UseDiskDriver("waveout_ring.raw");
    static std::uint8_t ring[RingBytes];
    for (std::size_t i = 0; i < sizeof ring; i++)
        ring[i] = static_cast<std::uint8_t>(1 + i * 7 % 251);

    ASSERT_TRUE(OpenWaveOut());
    ASSERT_TRUE(WriteWaveLoop(ring, sizeof ring, BlockBytes));
    ASSERT_TRUE(WaitForPosition(2 * RingBytes + RingBytes / 2))
        << "about 0.9 s at 192000 bytes a second";
    std::uint32_t played = WaveOutPosition();
    ResetWaveOut();
    EXPECT_EQ(WaveOutPosition(), 0u);
    CloseWaveOut();

    std::vector<std::uint8_t> captured = ReadFile(path);
    std::size_t start = Align(captured, ring, BlockBytes);
    ASSERT_LT(start, captured.size()) << "the ring's first block is not in the capture";
    ASSERT_GE(captured.size() - start, played) << "the position ran ahead of the bytes taken";
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < played; i++)
        if (captured[start + i] != ring[i % sizeof ring]) wrong++;
    EXPECT_EQ(wrong, 0u);
    std::remove(path.c_str());
}

// The whole player on the device: the mixer thread rewrites each block behind the position
// while the device plays on, and the device must take the song without a gap or a stale block.
TEST(WaveOut, TheMixerThreadFeedsTheDeviceTheSongWithoutGaps)
{
    TestModule m = SquareModule();
    for (int row = 1; row < 64; row++)
        m.Cell(0, row, 0).volume = static_cast<std::uint8_t>(0x10 + 10 + (row % 5) * 12);
    std::vector<std::uint8_t> module = m.Build();

    const int blocks = 160; // 3.4 s: the ring goes round ten times
    std::vector<std::int16_t> song;
    Shared.masterVolume = 32768;
    ASSERT_TRUE(LoadSong(module.data(), static_cast<std::uint32_t>(module.size()), SourceMemory));
    RewindRing();
    for (int k = 0; k < blocks; k++) {
        int b = NextRingBlock();
        MixBlock();
        song.insert(song.end(), OutputBlock(b), OutputBlock(b) + 2 * BlockFrames);
    }
    ReleaseSong();
    RewindRing();

    std::string path = UseDiskDriver("waveout_song.raw");
    ASSERT_NE(PlayModule(module.data(), static_cast<std::uint32_t>(module.size()), ModuleInMemory),
              0);
    // Positions are taken by the mixer thread as well: a read-modify-write of nothing.
    ASSERT_TRUE(WaitForPosition(static_cast<std::uint32_t>(blocks * BlockBytes)));
    StopModule();

    std::vector<std::uint8_t> captured = ReadFile(path);
    std::size_t start = Align(captured, song.data(), BlockBytes);
    ASSERT_LT(start, captured.size()) << "the song's first block is not in the capture";
    ASSERT_GE(captured.size() - start, static_cast<std::size_t>(blocks * BlockBytes));
    const std::int16_t* heard = reinterpret_cast<const std::int16_t*>(captured.data() + start);
    int firstWrong = -1;
    for (std::size_t i = 0; i < song.size() && firstWrong < 0; i++)
        if (heard[i] != song[i]) firstWrong = static_cast<int>(i);
    EXPECT_EQ(firstWrong, -1) << "in block " << firstWrong / (BlockFrames * 2);
    std::remove(path.c_str());
}

} // namespace
