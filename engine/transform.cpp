// transform.cpp -- the model-view transform that the drawing operations go through: pushed,
// moved, turned and popped (Begin2D, display.cpp, starts each frame at the identity)
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/watch.h"

#include <GL/gl.h>

void PushMatrix()
{
    Watch({.kind = DrawingCall::Push});
    FlushDrawing();
    TransformPushed();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void Translate(float x, float y, float z)
{
    Watch({.kind = DrawingCall::Translate, .x = x, .y = y, .z = z});
    FlushDrawing();
    TransformChanged(false);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(x, y, z);
}

// With y pointing down the screen, a positive angle about (0, 0, 1) turns clockwise.
void Rotate(float angle)
{
    Watch({.kind = DrawingCall::Rotate, .angle = angle});
    FlushDrawing();
    TransformChanged(false);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(angle, 0, 0, 1);
}

void PopMatrix()
{
    Watch({.kind = DrawingCall::Pop});
    FlushDrawing();
    TransformPopped();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
