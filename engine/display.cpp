// display.cpp -- the engine's display: one-time set-up, opening window 0 with its OpenGL
// context, the frame cycle (clear, 2D projection, present) and closing. The picture is always
// the display's size; target.cpp scales it to a window of another size.
#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/target.h"
#include "engine/watch.h"
#include "platform/messagebox.h"
#include "platform/program.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------------------------
// State

EngineState Engine;

static const char* const InfoCaption = "QRNrequest";
static const char* const InfoText =
    "frostrally engine with its OpenGL extension - non-public release";

// ---------------------------------------------------------------------------------------------
// Operations

void InitEngine()
{
    // Only the exact word, case and all, as the first argument asks for the box.
    if (std::strcmp(FirstArgument(), "info") == 0) ShowInfoBox(InfoCaption, InfoText);
    // No GL call here: there is no context yet. The GL point size and line width keep their
    // defaults until the first point or line is drawn.
    Engine.defaultPointSize = 2.0f;
    Engine.defaultLineWidth = 2.0f;
}

int OpenDisplay(int width, int height, const char* title)
{
    Engine.displayWidth = width;
    Engine.displayHeight = height;
    OpenBatch(width, height);

    int fullscreen = 0;
    if (AskYesNo(title, "Fullscreen?")) {
        // Where the exact mode is not offered, the window covers the desktop in the mode it
        // has, and the picture is scaled to it.
        SetFullscreenMode(width, height, 32);
        HideCursor();
        OpenAppWindow(0, title, width, height, WindowFullscreen);
        fullscreen = 1;
    } else {
        OpenAppWindow(0, title, width, height, WindowCaptioned);
    }

    CreateGLContext(0);
    Engine.contextOpen = true;

    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, 0, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The clear colour is still GL's black, so the first picture shown is black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PresentFrame();

    FocusAppWindow(0);
    return fullscreen;
}

void SetClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }

void ClearScreen()
{
    FlushDrawing();
    ChooseFrameTarget();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine.effectAngle++;
    if (Engine.effectAngle >= 360) Engine.effectAngle = 0;
}

void Begin2D()
{
    FlushDrawing();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, Engine.displayWidth, Engine.displayHeight, 0, -2048, 2048);
    // Dropping whatever transform the last frame left behind.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    TransformChanged(true);
    glDisable(GL_DEPTH_TEST);
    Watch({.kind = DrawingCall::Begin2D});
}

void SendDrawing()
{
    FlushDrawing();
    glFlush();
}

void FlipBuffers()
{
    FlushDrawing();
    ScaleTargetToWindow();
    PresentFrame();
    YieldProcessor();
}

void CloseDisplay()
{
    FlushDrawing();
    ReleaseFrameTarget();
    DeleteGLContext();
    Engine.contextOpen = false;
    if (NativeWindowOf(0)) CloseAppWindow(0);
}

void ReadFramePixels(int x, int y, int w, int h, std::uint8_t* rgba)
{
    FlushDrawing();
    if (w <= 0 || h <= 0 || !rgba) return;
    std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> buffer(row * static_cast<std::size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(ReadBufferOfFrame());
    // GL counts rows from the bottom of the window; the caller's y counts from the top.
    glReadPixels(x, Engine.displayHeight - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    for (int r = 0; r < h; r++)
        std::memcpy(rgba + static_cast<std::size_t>(r) * row,
                    buffer.data() + static_cast<std::size_t>(h - 1 - r) * row, row);
}
