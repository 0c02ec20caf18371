// offscreen.cpp -- the scripted window's drawing surface on Windows: a window that is never
// shown, with a pixel format and a WGL context of its own
#include "platform/win32/system.h"

#include <string>

#include "platform/scripted/offscreen.h"
#include "platform/win32/wgl.h"

// Holds one hidden window with its device context and GL context, and reports failures through
// OffscreenFailed. OpenOffscreen has to succeed before CreateOffscreenContext, which works on the
// device context and pixel format it leaves here. CloseOffscreen undoes both steps, and a null
// handle marks a step that is not in force.
static struct {
    bool classRegistered = false;
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
} Offscreen;

constexpr const char* OffscreenClass = "frostrally offscreen";

static LRESULT CALLBACK OffscreenProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_CLOSE) return 0; // a close request comes to PollOffscreenEvent
    return DefWindowProcA(window, message, w, l);
}

bool OpenOffscreen(const char* title, int width, int height)
{
    // The registration outlives CloseOffscreen, and registering the same name again would fail, so
    // a reopened window reuses it.
    if (!Offscreen.classRegistered) {
        WNDCLASSA wc{};
        // The window keeps one device context for life, so the one fetched below stays good for
        // the GL context and every swap.
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = OffscreenProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = OffscreenClass;
        Offscreen.classRegistered = RegisterClassA(&wc) != 0;
    }
    // A popup has no frame: its client area is the whole window.
    Offscreen.window = CreateWindowExA(0, OffscreenClass, title, WS_POPUP, 0, 0, width, height,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!Offscreen.window) {
        OffscreenFailed("no window (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    Offscreen.dc = GetDC(Offscreen.window);
    if (!SetDrawablePixelFormat(Offscreen.dc)) {
        OffscreenFailed("no pixel format (error " + std::to_string(GetLastError()) + ")");
        CloseOffscreen();
        return false;
    }
    return true;
}

void CloseOffscreen()
{
    // The context goes before the window it draws to; the null checks let a half-finished
    // OpenOffscreen end here too.
    DeleteOffscreenContext();
    if (Offscreen.dc) ReleaseDC(Offscreen.window, Offscreen.dc);
    if (Offscreen.window) DestroyWindow(Offscreen.window);
    Offscreen.dc = nullptr;
    Offscreen.window = nullptr;
}

void* OffscreenHandle() { return Offscreen.window; }

bool CreateOffscreenContext()
{
    Offscreen.context = wglCreateContext(Offscreen.dc);
    if (!Offscreen.context || !wglMakeCurrent(Offscreen.dc, Offscreen.context)) {
        OffscreenFailed("no GL context (error " + std::to_string(GetLastError()) + ")");
        if (Offscreen.context) wglDeleteContext(Offscreen.context);
        Offscreen.context = nullptr;
        return false;
    }
    return true;
}

void DeleteOffscreenContext()
{
    if (!Offscreen.context) return;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(Offscreen.context);
    Offscreen.context = nullptr;
}

// WGL finds extension functions only while a context is current, so CreateOffscreenContext comes
// first.
void* OffscreenGLFunction(const char* name) { return WglFunction(name); }

void SwapOffscreen() { SwapBuffers(Offscreen.dc); }

AppEvent PollOffscreenEvent()
{
    MSG message;
    // Takes at most one message and never waits; the null window also lets in thread messages such
    // as WM_QUIT.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return EventNone;
    DispatchMessageA(&message);
    return message.message == WM_QUIT ? EventCloseRequest : EventOther;
}
