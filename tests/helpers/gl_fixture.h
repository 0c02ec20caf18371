// gl_fixture.h -- a real OpenGL context for engine tests: the display is opened once per test
// program (it cannot be reopened), each test starts on a black 2D frame, and the frame is read
// back through the engine
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/helpers/bmp_writer.h"

constexpr int TestDisplayWidth = 800;
constexpr int TestDisplayHeight = 600;

// Colours as the image facility gives them: 0x00BBGGRR.
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Red = 0x0000FF;
constexpr std::uint32_t Green = 0x00FF00;
constexpr std::uint32_t Blue = 0xFF0000;

// The whole back buffer, read once.
struct Frame {
    std::vector<std::uint8_t> rgba;       // top row first
    std::uint32_t At(int x, int y) const; // 0x00BBGGRR; 0 outside the display
    bool Lit(int x, int y) const { return At(x, y) != Black; }
};
Frame GrabFrame();

// Opens the display on first use; every test starts with ClearScreen on black and Begin2D, and
// EffectAngle set back to 0.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// Decodes `picture` (24-bit BMP) into WorkImage and makes a texture of it.
int TextureOf(const BmpPicture& picture, std::uint32_t keyColour = 0, int flip = 0, int filter = 1);
// A w x h picture of four equal quadrants: top-left, top-right, bottom-left, bottom-right.
BmpPicture Quadrants(int w, int h, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                     std::uint32_t br);
