// batch.h -- inside the engine: the untextured geometry collected for drawing in few GL draws
// (batch.cpp), and what it needs to know about the model-view transform
#pragma once

// Whether the batch can take geometry now: only while the model-view matrix is the identity,
// where coordinates are pixels. Otherwise the caller draws at once, after FlushDrawing.
bool BatchTakes();
// A quad with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) in one colour; `left` is the current
// colour the drawing operation leaves behind.
void BatchQuad(int x0, int y0, int x1, int y1, const float rgba[4], const float left[4]);
// A 1-pixel horizontal line from x1 to x2 that lights the row above y.
void BatchThinLine(int x1, int x2, int y, const float rgba[4], const float left[4]);

// Draws what is pending and puts the GL line width back to the default, which the batch leaves at
// 1 between its draws: for the engine's own lines and for reading the drawing state.
void RestoreLineWidth();

// The model-view stack as the engine changes it: pushed, popped, or set to a matrix that is or
// is not the identity.
void TransformPushed();
void TransformPopped();
void TransformChanged(bool identity);
