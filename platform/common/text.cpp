// text.cpp -- integer to decimal text with right alignment and a pad character
#include <cstdio>
#include <cstring>

#include "platform/text.h"

void IntToText(std::int32_t value, int width, char pad, char* out)
{
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    if (width < 0) width = 0;
    if (length >= width) {
        std::memcpy(out, digits, static_cast<std::size_t>(width)); // a longer text keeps its start
    } else {
        std::memset(out, pad, static_cast<std::size_t>(width - length));
        std::memcpy(out + (width - length), digits, static_cast<std::size_t>(length));
    }
    out[width] = '\0';
}
