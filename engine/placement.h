// placement.h -- inside the engine: where each primitive waiting in the batch is drawn (its
// layer), which waiting primitives a later one hides whole (they are dropped) and which parts of
// a primitive are drawn again above what it partly covers (patches). Pixel rectangles in,
// decisions out; no GL (batch.cpp hands the result to the GL).
#pragma once

// The kinds of primitive, in the order a layer draws them. Boxes, wide lines and points light
// exactly their rectangles; patches are boxes.
enum PrimitiveKind : unsigned char { BoxKind, WideLineKind, PointKind, ThinLineKind, SpriteKind };
constexpr int PrimitiveKinds = 5;
// The layers one batch holds; a primitive that needs more has what is waiting drawn first.
constexpr int PlacementLayers = 64;

// Columns x0 <= x < x1 of rows y0 <= y < y1.
struct PixelRect {
    int x0, y0, x1, y1;
};

// A corner of a quad, on the screen or in a texture.
struct Corner {
    float x, y;
};

// What a primitive may light, and the kind it is placed and drawn as.
struct Footprint {
    PrimitiveKind kind;
    PixelRect pixels;
};

// A box with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1). Two rows high (as the ground of every
// road slice is), it lights what a wide line through its middle lights, which costs the driver
// less and keeps it with the road's surface lines: it is then placed, and drawn, as that line.
Footprint BoxFootprint(int x0, int y0, int x1, int y1);
// A horizontal 2-pixel line from x1 to x2 (either way round): those columns of the rows just
// above and below y.
Footprint WideLineFootprint(int x1, int x2, int y);
// A 2-pixel point: the 2 x 2 pixels around (x, y).
Footprint PointFootprint(int x, int y);
// A 1-pixel horizontal line from x1 to x2, drawn through the centres of the row above y. Whether
// the pixel just before its start lights turns on rounding inside the driver; its end pixel never
// does.
Footprint ThinLineFootprint(int x1, int x2, int y);
// A sprite: the whole pixels around its corners, the whole picture where a corner is not finite.
// It lights only some of them (the alpha test lets what is under it show through).
Footprint SpriteFootprint(const Corner corners[4]);

// Forgets everything and sizes the row tables for a picture of width x height pixels (at
// OpenDisplay). When a primitive needs more layers than a batch holds, drawPending is called: it
// draws what is waiting (IsShown, the layers) and calls ForgetPlacements.
void SizePlacement(int width, int height, void (*drawPending)());

struct Placement {
    int id; // of the new waiting item, counted from 0 since ForgetPlacements
    int layer;
};
// A new waiting primitive, clipped to the picture: where it goes. Its patches follow with
// PlaceNextPatch before the next primitive comes.
Placement PlacePrimitive(Footprint footprint);
// The next patch of the last primitive placed: a box of the primitive's colour over `pixels`,
// itself a waiting item. False when there is none left.
bool PlaceNextPatch(Placement* patch, PixelRect* pixels);
// Whether a waiting item is still to be drawn: false once a later primitive that lights exactly
// its rectangle has covered it whole. A sprite is never dropped (batch.cpp draws every sprite).
bool IsShown(int id);
// The layers in use, 0 when nothing waits.
int LayerCount();
// Everything waiting has been drawn: a new batch begins.
void ForgetPlacements();
