// rgb_frame.h -- the whole 800 x 600 frame read back for the game's drawing tests, its pixels
// as (r, g, b), and small 8 x 8 textures made from a colour per texel
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/engine.h"

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c);

// Each component within 1 of the other's: what blending and shading may round away.
bool Near(const Rgb& a, const Rgb& b);

// Starts the engine and opens the 800 x 600 display that ReadBack is sized for.
void OpenReadBackDisplay();
// The frame as ReadWholeFrame last read it: 800 x 600 RGBA bytes, top row first.
extern std::vector<std::uint8_t> ReadBack;
void ReadWholeFrame();
// The pixel at (x, y) of ReadBack, from the top-left; x and y must lie inside the frame.
Rgb Pixel(int x, int y);

// An 8 x 8 picture from a colour per pixel (x, y from the top-left) as a 24-bit BMP, made into
// a texture with black as the key colour, so black pixels are transparent.
TextureHandle PatternTexture(const std::function<Rgb(int, int)>& colourAt);
// The same of one colour throughout; black gives a wholly transparent picture.
TextureHandle SolidTexture(const Rgb& c);
