// bmp.h -- reading a BMP picture in memory into 0x00BBGGRR pixels, the same on both editions
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Largest picture accepted: far above anything built in, low enough that a corrupt header
// cannot ask for gigabytes.
constexpr std::size_t MaxImagePixels = std::size_t{1} << 26;
constexpr std::int64_t MaxImageSide = 1 << 15;

struct DecodedBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00BBGGRR, row by row from the top
};

// Decodes a BMP file image: the core (12-byte) or info (40 bytes and more) header; 1, 4 and
// 8 bits with a palette, plain or (4 and 8 bits) run-length encoded; 24 and 32 bits plain;
// bottom-up and top-down rows. False for anything else, and for a damaged image: every
// length and every palette index is checked against what is really there.
bool ReadBmp(const std::uint8_t* bmp, std::size_t size, DecodedBitmap* out);
