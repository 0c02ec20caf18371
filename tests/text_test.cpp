// text_test.cpp -- integer to decimal text: right alignment, the pad character, the minus sign,
// and a text longer than its field keeping its first characters
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace {

TEST(IntToText, AlignsPadsAndCuts)
{
    struct Case {
        std::int32_t value;
        int width;
        char pad;
        const char* text;
    } cases[] = {
        {12345, 10, '0', "0000012345"}, // the distance counter
        {7, 3, '0', "007"},             // a gauge's digits
        {0, 3, '0', "000"},
        {150, 3, '0', "150"}, // exactly the width
        {42, 5, ' ', "   42"},
        {-5, 4, '0', "00-5"},     // the sign is part of the text, the pad goes before it
        {1234567, 3, '0', "123"}, // too long: the first characters stay
        {-987, 2, '0', "-9"},
        {INT_MIN, 11, '0', "-2147483648"},
        {INT_MAX, 12, '#', "##2147483647"},
        {99, 0, '0', ""},
    };
    for (const Case& c : cases) {
        char out[32];
        std::memset(out, 'x', sizeof out);
        IntToText(c.value, c.width, c.pad, out);
        EXPECT_EQ(std::string(out), c.text) << c.value << " in " << c.width;
        EXPECT_EQ(out[c.width + 1], 'x') << "wrote past width + 1 bytes";
    }
}

} // namespace
