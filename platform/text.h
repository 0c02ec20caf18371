// text.h -- text conversion
#pragma once

#include <cstdint>

// Writes the decimal text of value (a minus sign first if negative) right-aligned in `width`
// characters, padded on the left with `pad`; a longer text keeps its first `width` characters.
// out must hold width + 1 bytes.
void IntToText(std::int32_t value, int width, char pad, char* out);
