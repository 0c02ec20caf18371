// window.cpp -- the scripted window facility: an offscreen surface with a real OpenGL
// compatibility context (offscreen.h), scripted keys, message boxes that are answered without
// being shown, and presenting without any frame pacing.
#include "platform/window.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/messagebox.h"
#include "platform/scripted/offscreen.h"
#include "platform/scripted/script.h"

#include <cstdio>

// ---------------------------------------------------------------------------------------------
// State

constexpr int TinySurface = 16;

static struct {
    bool held[VirtualKeyCount] = {};
    bool wentDown[VirtualKeyCount] = {}; // latched until the next query of the key
} Keys;

static struct {
    std::vector<ScriptedBox> boxes;
    bool answerYes = false;
    bool offerFullscreen = false;
    int hiddenCursor = 0;
    WindowStyle style = WindowCaptioned;
    int width = 0, height = 0; // the client size asked for
    bool tiny = false;
    int surfaceWidth = 0, surfaceHeight = 0; // a drawable of another size than asked for
    bool noDrawing = false; // no GL context at all: every drawing call does nothing
    bool window = false;    // the offscreen surface of window 0 is open
    bool context = false;   // and has its GL context
    void (*presentHook)() = nullptr;
    void (*waveClock)() = nullptr; // the scripted wave output's step, once it is open
    std::uint32_t presented = 0;
    std::string failure; // why the surface or its context could not be had
    bool quietFailures = false;
} Scripted;

// ---------------------------------------------------------------------------------------------
// Helpers

void OffscreenFailed(const std::string& why)
{
    Scripted.failure = why;
    if (!Scripted.quietFailures) std::fprintf(stderr, "scripted back end: %s\n", why.c_str());
}

// ---------------------------------------------------------------------------------------------
// Script controls

void ScriptKeyDown(VirtualKey key, bool down)
{
    if (key < 0 || key >= VirtualKeyCount) return;
    if (down && !Keys.held[key]) Keys.wentDown[key] = true;
    Keys.held[key] = down;
}

void ScriptHoldKeys(std::uint32_t mask)
{
    for (int k = 0; k < VirtualKeyCount; k++)
        ScriptKeyDown(static_cast<VirtualKey>(k), (mask >> k) & 1u);
}

void ScriptReleaseAllKeys() { ScriptHoldKeys(0); }

void ScriptTapKey(VirtualKey key)
{
    if (key >= 0 && key < VirtualKeyCount) Keys.wentDown[key] = true;
}

void ScriptResetKeys() { Keys = {}; }

const std::vector<ScriptedBox>& ScriptedBoxes() { return Scripted.boxes; }
void ScriptClearBoxes() { Scripted.boxes.clear(); }
void ScriptAnswerYes(bool yes) { Scripted.answerYes = yes; }
void ScriptOfferFullscreen(bool offered) { Scripted.offerFullscreen = offered; }
int ScriptHiddenCursorCount() { return Scripted.hiddenCursor; }
WindowStyle ScriptWindowStyle() { return Scripted.style; }
void ScriptUseTinySurface(bool tiny) { Scripted.tiny = tiny; }
void ScriptUseSurfaceSize(int width, int height)
{
    Scripted.surfaceWidth = width;
    Scripted.surfaceHeight = height;
}
void ScriptSkipDrawing(bool skip) { Scripted.noDrawing = skip; }
const std::string& ScriptVideoFailure() { return Scripted.failure; }
void ScriptQuietVideoFailures(bool quiet) { Scripted.quietFailures = quiet; }
void ScriptSetPresentHook(void (*hook)()) { Scripted.presentHook = hook; }
void ScriptSetWaveClock(void (*advance)()) { Scripted.waveClock = advance; }
std::uint32_t ScriptPresentedFrames() { return Scripted.presented; }

double StepClockSeconds() { return Scripted.presented / 60.0; }

// ---------------------------------------------------------------------------------------------
// Message boxes

void ShowInfoBox(const char* caption, const char* text)
{
    Scripted.boxes.push_back({false, caption ? caption : "", text ? text : ""});
}

bool AskYesNo(const char* caption, const char* text)
{
    Scripted.boxes.push_back({true, caption ? caption : "", text ? text : ""});
    return Scripted.answerYes;
}

// ---------------------------------------------------------------------------------------------
// Display mode and window

bool SetFullscreenMode(int, int, int) { return Scripted.offerFullscreen; }

void HideCursor() { Scripted.hiddenCursor++; }

bool OpenAppWindow(int number, const char* title, int width, int height, WindowStyle style)
{
    if (number != 0 || Scripted.window) return false;
    bool resized = Scripted.surfaceWidth > 0 && Scripted.surfaceHeight > 0;
    int w = Scripted.tiny ? TinySurface : resized ? Scripted.surfaceWidth : width;
    int h = Scripted.tiny ? TinySurface : resized ? Scripted.surfaceHeight : height;
    if (!OpenOffscreen(title ? title : "", w, h)) return false;
    Scripted.window = true;
    Scripted.style = style;
    Scripted.width = resized ? w : width;
    Scripted.height = resized ? h : height;
    return true;
}

void* NativeWindowOf(int number) { return number == 0 ? OffscreenHandle() : nullptr; }

// The size asked for, also on a tiny surface (the engine draws as into a window of that size),
// or the size of a surface made larger or smaller on purpose.
void QueryDrawableSize(int number, int* width, int* height)
{
    int w = 0, h = 0;
    if (number == 0 && Scripted.window) {
        w = Scripted.width;
        h = Scripted.height;
    }
    if (width) *width = w;
    if (height) *height = h;
}

void CloseAppWindow(int number)
{
    if (number != 0 || !Scripted.window) return;
    CloseOffscreen();
    Scripted.window = false;
    Scripted.context = false;
}

void CloseAllWindows() { CloseAppWindow(0); }

void CreateGLContext(int number)
{
    if (number != 0 || !Scripted.window || Scripted.context || Scripted.noDrawing) return;
    Scripted.context = CreateOffscreenContext();
}

void* GLFunction(const char* name)
{
    return Scripted.context ? OffscreenGLFunction(name) : nullptr;
}

void DeleteGLContext()
{
    if (!Scripted.context) return;
    DeleteOffscreenContext();
    Scripted.context = false;
}

void PresentFrame()
{
    if (Scripted.presentHook) Scripted.presentHook();
    if (Scripted.window) SwapOffscreen();
    // The offscreen swap does not wait for the picture, and a software renderer would queue
    // frame after frame, each with its memory: every frame is finished before the next begins,
    // as presenting to a window does.
    if (Scripted.context) {
        static const auto finish = reinterpret_cast<void (*)()>(GLFunction("glFinish"));
        if (finish) finish();
    }
    Scripted.presented++;
    if (Scripted.waveClock) Scripted.waveClock();
}

void YieldProcessor()
{
    // The replay harness runs as fast as it can; yielding would only slow it down.
}

void FocusAppWindow(int) {}

AppEvent PumpEvents() { return PollOffscreenEvent(); }

// ---------------------------------------------------------------------------------------------
// Keyboard

int QueryKey(VirtualKey key)
{
    if (key < 0 || key >= VirtualKeyCount) return 0;
    int result = (Keys.held[key] ? 1 : 0) | (Keys.wentDown[key] ? 2 : 0);
    Keys.wentDown[key] = false;
    return result;
}

void ForgetKeyPresses()
{
    for (bool& latched : Keys.wentDown)
        latched = false;
}
