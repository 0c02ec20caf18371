// playback_fixture.h -- what the playback tests on the wave double share: a fixture that starts
// every test from silence with the double reset, and starting a module held in memory
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/helpers/wave_double.h"

// PlayModule on an XM file in memory, with any further flags.
int PlayFromMemory(const std::vector<std::uint8_t>& module, std::uint32_t flags = 0);

// Each test starts with no module playing, the wave double closed at position 0 with its
// counts cleared, the music not paused and the master volume at 25; the module is stopped again
// after the test.
class PlaybackFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
