// fuzz_input.h -- what both fuzz targets share: loading the fuzzer's bytes as a song, from
// memory or through the file source.
#pragma once

#include <cstddef>
#include <cstdint>

// Loads data as the song, from a file when fromFile is set, after resetting the shared words
// the caller's thread would set. False when the player rejects it (everything released).
bool LoadFuzzInput(const std::uint8_t* data, std::size_t size, bool fromFile, bool playOnce);
