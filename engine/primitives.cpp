// primitives.cpp -- the untextured primitives: boxes, points and lines, and the GL state the
// drawing operations leave behind
//
// Every primitive sets the GL state it needs right before its geometry (or the batch does, when
// it draws what it has collected) and puts the sizes and colour it changed back afterwards, so
// no caller has to know what the last drawing operation left.
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/watch.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr float NoColour[4] = {0, 0, 0, 0}; // what points and lines leave behind

} // namespace

void DrawBox(int x, int y, int w, int h, float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    Watch({.kind = DrawingCall::Box,
           .x = float(x),
           .y = float(y),
           .w = float(w),
           .h = float(h),
           .rgba = {r, g, b, a}});
    if (BatchTakes()) {
        BatchBox(x, y, x + w, y + h, colour, colour);
        return;
    }
    FlushDrawing();
    glBegin(GL_QUADS);
    glColor4f(r, g, b, a);
    glVertex2i(x, y);
    glVertex2i(x + w, y);
    glVertex2i(x + w, y + h);
    glVertex2i(x, y + h);
    glEnd();
}

void DrawPoint(int x, int y, float r, float g, float b, float a, float size)
{
    const float colour[4] = {r, g, b, a};
    Watch({.kind = DrawingCall::Point,
           .x = float(x),
           .y = float(y),
           .rgba = {r, g, b, a},
           .size = size});
    if (size == 2.0f && BatchTakes()) {
        BatchPoint(x, y, colour, NoColour);
        return;
    }
    RestoreSizes();
    glPointSize(size);
    glBegin(GL_POINTS);
    glColor4f(r, g, b, a);
    glVertex2i(x, y);
    glEnd();
    glPointSize(Engine.defaultPointSize);
    glColor4fv(NoColour);
}

void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a, float width)
{
    const float colour[4] = {r, g, b, a};
    Watch({.kind = DrawingCall::Line,
           .x = float(x1),
           .y = float(y1),
           .x2 = float(x2),
           .y2 = float(y2),
           .rgba = {r, g, b, a},
           .size = width});
    if (y1 == y2 && BatchTakes()) {
        if (width == 2.0f) {
            BatchWideLine(x1, x2, y1, colour, NoColour);
            return;
        }
        if (width == 1.0f) {
            BatchThinLine(x1, x2, y1, colour, NoColour);
            return;
        }
    }
    // A line of odd width through whole coordinates runs along the boundary between two pixel
    // rows, and drivers differ in which of them it lights. Half a pixel up, it lights the row
    // above its coordinate on every driver: a road slice's 1-pixel markings then sit on the top
    // row of its 2-pixel surface, which the next nearer slice leaves uncovered.
    RestoreSizes();
    float up = std::lround(width) % 2 == 1 ? 0.5f : 0.0f;
    glLineWidth(width);
    glBegin(GL_LINES);
    glColor4f(r, g, b, a);
    glVertex2f(static_cast<float>(x1), static_cast<float>(y1) - up);
    glVertex2f(static_cast<float>(x2), static_cast<float>(y2) - up);
    glEnd();
    glLineWidth(Engine.defaultLineWidth);
    glColor4fv(NoColour);
}

DrawingState ReadDrawingState()
{
    RestoreSizes();
    DrawingState state{};
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    state.boundTexture = bound;
    state.texturing = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    state.alphaTest = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
    glGetFloatv(GL_CURRENT_COLOR, state.colour);
    glGetFloatv(GL_POINT_SIZE, &state.pointSize);
    glGetFloatv(GL_LINE_WIDTH, &state.lineWidth);
    return state;
}
