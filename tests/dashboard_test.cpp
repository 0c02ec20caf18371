// dashboard_test.cpp -- the instruments drawn into the offscreen GL frame and read back:
// progress fill, counter and gauge texts (compared with the expected text drawn by itself),
// dials and needle angles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/resources.h"
#include "tests/helpers/rgb_frame.h"

namespace {

constexpr Rgb Black = {0, 0, 0};
constexpr Rgb White = {255, 255, 255};
constexpr Rgb Background = {51, 26, 64}; // the game's clear colour (0.2, 0.1, 0.25)
constexpr Rgb NeedleTip = {0, 250, 0};
constexpr Rgb DialColour = {200, 120, 40};

struct Area {
    int x, y, w, h;
};

std::vector<std::uint8_t> Cut(const Area& a)
{
    std::vector<std::uint8_t> out;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x)
            for (int i = 0; i < 3; ++i)
                out.push_back(
                    ReadBack[(std::size_t(y) * 800 + std::size_t(x)) * 4 + std::size_t(i)]);
    return out;
}

TextureHandle transparent, needle, dial;

class Dashboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenReadBackDisplay();
        SetClearColor(0.2f, 0.1f, 0.25f, 1.0f);
        InitFontTable();
        const std::uint8_t* font = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(FindResource("font.bmp", &font, &size));
        LoadFont(1, font, std::uint32_t(size), 0, 32);
        transparent = PatternTexture([](int, int) { return Black; });
        // The needle picture points at the dial's 0 mark, down and to the left: only the texel
        // at (1, 6) is lit, which the 160 x 160 sprite shows 50 pixels left of and below the
        // centre.
        needle = PatternTexture([](int x, int y) { return x == 1 && y == 6 ? NeedleTip : Black; });
        dial = PatternTexture([](int, int) { return DialColour; });
    }

    void SetUp() override
    {
        AllocateTrack();
        ResetGameState();
        Game.trackLength = 4500;
        Game.segmentIndex = 1;
        Textures.dial = transparent;
        Textures.needle = transparent;
    }

    static void DrawFrame()
    {
        ClearScreen();
        Begin2D();
        DrawDashboard();
        ReadWholeFrame();
    }

    // The pixels of `area` when only DrawText(1, text, x, y, cw, ch) is drawn.
    static std::vector<std::uint8_t> TextAlone(const char* text, int x, int y, int cw, int ch,
                                               const Area& area)
    {
        ClearScreen();
        Begin2D();
        DrawText(1, text, x, y, cw, ch);
        ReadWholeFrame();
        return Cut(area);
    }
};

TEST_F(Dashboard, ProgressFillWidth)
{
    // segmentIndex x 296 / trackLength, multiplied first, truncated.
    struct Case {
        int segmentIndex, trackLength, width;
    };
    const Case cases[] = {
        {0, 4500, 0},      {1, 4500, 0},      {16, 4500, 1}, {2250, 4500, 148},
        {4499, 4500, 295}, {4500, 4500, 296}, {1, 2, 148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.segmentIndex << " / " << c.trackLength);
        Game.segmentIndex = c.segmentIndex;
        Game.trackLength = c.trackLength;
        DrawFrame();
        // The black frame from (250, 20) to (550, 40), the white fill from (252, 22).
        EXPECT_EQ(Pixel(250, 20), Black);
        EXPECT_EQ(Pixel(251, 30), Black);
        EXPECT_EQ(Pixel(549, 39), Black);
        EXPECT_EQ(Pixel(249, 30), Background);
        EXPECT_EQ(Pixel(550, 30), Background);
        EXPECT_EQ(Pixel(400, 19), Background);
        EXPECT_EQ(Pixel(400, 40), Background);
        if (c.width > 0) {
            EXPECT_EQ(Pixel(252, 22), White);
            EXPECT_EQ(Pixel(252 + c.width - 1, 37), White);
            EXPECT_EQ(Pixel(252, 21), Black);
            EXPECT_EQ(Pixel(252, 38), Black);
        }
        EXPECT_EQ(Pixel(252 + c.width, 30), Black); // unfilled inside, or the right border
    }
}

TEST_F(Dashboard, CounterShowsTenDigits)
{
    const Area counter = {250, 45, 300, 32}; // the ten characters cover 275..525 x 50..72
    struct Case {
        int distance;
        const char* text;
    };
    const Case cases[] = {{12345, "0000012345"}, {0, "0000000000"}, {2147483647, "2147483647"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Game.distance = c.distance;
        DrawFrame();
        const std::vector<std::uint8_t> shown = Cut(counter);
        EXPECT_EQ(shown, TextAlone(c.text, 250, 50, 25, 22, counter));
    }
    // The comparison tells digits apart (a font that failed to load would draw plain cells).
    Game.distance = 12345;
    DrawFrame();
    const std::vector<std::uint8_t> shown = Cut(counter);
    EXPECT_NE(shown, TextAlone("0000012346", 250, 50, 25, 22, counter));
}

TEST_F(Dashboard, GaugeLabelsAndDigits)
{
    const Area speedDigits = {50, 165, 110, 32}, oilDigits = {630, 165, 110, 32};
    const Area speedLabel = {70, 75, 70, 32}, oilLabel = {650, 75, 70, 32};
    struct Case {
        float speed, oilTemp;
        const char* speedText;
        const char* oilText;
    };
    // Rounded to nearest with ties to even, three digits padded with "0".
    const Case cases[] = {
        {7.4f, 0.0f, "007", "000"},
        {-0.01f, 145.2f, "000", "145"},
        {2.5f, 3.5f, "002", "004"},
        {149.6f, 88.5f, "150", "088"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.oilTemp);
        Game.speed = c.speed;
        Game.oilTemp = c.oilTemp;
        DrawFrame();
        const auto speed = Cut(speedDigits), oil = Cut(oilDigits);
        const auto mph = Cut(speedLabel), oilWord = Cut(oilLabel);
        EXPECT_EQ(speed, TextAlone(c.speedText, 50, 170, 25, 22, speedDigits));
        EXPECT_EQ(oil, TextAlone(c.oilText, 630, 170, 25, 22, oilDigits));
        EXPECT_EQ(mph, TextAlone("MPH", 70, 80, 15, 22, speedLabel));
        EXPECT_EQ(oilWord, TextAlone("OIL", 650, 80, 15, 22, oilLabel));
    }
    Game.speed = 7.4f;
    DrawFrame();
    const std::vector<std::uint8_t> shown = Cut(speedDigits);
    EXPECT_NE(shown, TextAlone("008", 50, 170, 25, 22, speedDigits));
}

TEST_F(Dashboard, DialsSitInTheUpperCorners)
{
    Textures.dial = dial;
    DrawFrame();
    for (int left : {10, 590}) {
        SCOPED_TRACE(left);
        EXPECT_TRUE(Near(Pixel(left, 10), DialColour));
        EXPECT_TRUE(Near(Pixel(left + 199, 209), DialColour));
        EXPECT_TRUE(Near(Pixel(left + 199, 10), DialColour));
        EXPECT_EQ(Pixel(left - 1, 100), Background);
        EXPECT_EQ(Pixel(left + 200, 100), Background);
        EXPECT_EQ(Pixel(left + 100, 210), Background);
    }
    // The digits and the label are drawn over the dial: the digits' area is not all dial.
    const Area digits = {75, 170, 75, 22};
    bool allDial = true;
    for (int y = digits.y; y < digits.y + digits.h; ++y)
        for (int x = digits.x; x < digits.x + digits.w; ++x)
            allDial = allDial && Near(Pixel(x, y), DialColour);
    EXPECT_FALSE(allDial);
}

TEST_F(Dashboard, NeedlesTurnClockwiseWithTheValue)
{
    Textures.needle = needle;
    // value x 270 / 150 degrees about the dial's centre; the tip starts at (-50, +50) from it:
    // 25 turns it by 45 degrees to due left, 50 by 90 to the upper left, 75 by 135 to straight
    // up, 150 by 270 to the lower right.
    struct Case {
        float value;
        int dx, dy; // tip from the centre
    };
    const Case cases[] = {
        {0.0f, -50, 50},   {-0.01f, -50, 50}, {25.0f, -71, 0},
        {50.0f, -50, -50}, {75.0f, 0, -71},   {150.0f, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Game.speed = c.value;
        Game.oilTemp = 150.0f - c.value; // the oil needle turns by its own value
        DrawFrame();
        EXPECT_TRUE(Near(Pixel(110 + c.dx, 110 + c.dy), NeedleTip))
            << Pixel(110 + c.dx, 110 + c.dy);
        EXPECT_FALSE(Near(Pixel(110 - c.dx, 110 - c.dy), NeedleTip));
    }
    // The oil needle about (690, 110): oil 150 points to the lower right, 0 to the lower left.
    Game.speed = 0.0f;
    Game.oilTemp = 150.0f;
    // The lit texel covers 20 x 20 pixels: 730..749 x 150..169 at 150, 630..649 at 0.
    DrawFrame();
    EXPECT_TRUE(Near(Pixel(731, 151), NeedleTip));
    EXPECT_TRUE(Near(Pixel(748, 168), NeedleTip));
    EXPECT_EQ(Pixel(640, 160), Background);
    Game.oilTemp = 0.0f;
    DrawFrame();
    EXPECT_TRUE(Near(Pixel(631, 151), NeedleTip));
    EXPECT_TRUE(Near(Pixel(648, 168), NeedleTip));
    EXPECT_EQ(Pixel(740, 160), Background);
}

} // namespace
