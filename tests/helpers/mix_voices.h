// mix_voices.h -- every active voice mixed into 64-bit sums over any number of frames, for the
// tests and the fuzzer: the player itself mixes a block at a time (song.cpp)
#pragma once

#include <cstdint>

// Adds count frames of every active voice to destination (left, right, ...), a block at a time
// through the 32-bit partial sums, as the player renders them.
void MixVoices(std::int64_t* destination, int count);
