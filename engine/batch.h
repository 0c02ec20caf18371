// batch.h -- inside the engine: the sprites and untextured geometry collected for drawing in few
// GL draws (batch.cpp, placed by placement.cpp), and what it needs to know about the model-view
// transform
#pragma once

#include "engine/engine.h"
#include "engine/placement.h"

// Whether the batch can take geometry now: only while the model-view matrix is the identity,
// where coordinates are pixels. Otherwise the caller draws at once, after FlushDrawing.
bool BatchTakes();
// A box with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) in one colour; `left` is the current
// colour the drawing operation leaves behind.
void BatchBox(int x0, int y0, int x1, int y1, const float rgba[4], const float left[4]);
// A horizontal 2-pixel line from x1 to x2 (either way round): it lights those columns in the rows
// just above and below y.
void BatchWideLine(int x1, int x2, int y, const float rgba[4], const float left[4]);
// A 2-pixel point: it lights the 2 x 2 pixels around (x, y).
void BatchPoint(int x, int y, const float rgba[4], const float left[4]);
// A 1-pixel horizontal line from x1 to x2 that lights the row above y.
void BatchThinLine(int x1, int x2, int y, const float rgba[4], const float left[4]);
// A sprite: the texture on the quad through the corners, tinted by rgba, alpha-tested.
void BatchSprite(TextureHandle texture, const Corner corners[4], const Corner texCoords[4],
                 const float rgba[4], const float left[4]);

// Sizes the batch for the display, once its GL context is open (OpenDisplay).
void OpenBatch(int width, int height);
// Draws what is pending and puts the GL line width and point size back to the defaults where the
// batch has changed them: for the engine's own lines and points and for reading the drawing state.
void RestoreSizes();

// The model-view stack as the engine changes it: pushed, popped, or set to a matrix that is or
// is not the identity.
void TransformPushed();
void TransformPopped();
void TransformChanged(bool identity);
