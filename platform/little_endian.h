// little_endian.h -- reading and writing the little-endian words of the file formats (BMP, WAV,
// XM), whatever the byte order of the machine
#pragma once

#include <cstdint>

inline std::uint16_t ReadLE16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t ReadLE32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Writes the low `bytes` bytes of value at p, lowest first; returns the byte after them.
inline std::uint8_t* PutLE(std::uint8_t* p, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        *p++ = static_cast<std::uint8_t>(value >> (8 * i));
    return p;
}
