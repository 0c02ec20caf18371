// window.cpp -- the Windows edition's window: the full-screen mode and its return on every way
// out, window 0 in its two styles, its OpenGL context through WGL, and the message pump
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/common/windowsize.h"
#include "platform/program.h"
#include "platform/win32/video.h"
#include "platform/win32/wgl.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------------------------
// State

static struct {
    bool classRegistered = false;
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    bool modeChanged = false; // the screen is in the mode SetFullscreenMode switched to
    bool cursorHidden = false;
    bool closeRequested = false; // set by the window procedure while PumpEvents dispatches
} Win;

constexpr const char* WindowClass = "frostrally";
constexpr DWORD CaptionedStyle = WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;
constexpr DWORD FullscreenStyle = WS_POPUP;

HWND GameWindow() { return Win.window; }
HDC GameDeviceContext() { return Win.dc; }

// ---------------------------------------------------------------------------------------------
// The display mode, put back on every way out

static void RestoreMode()
{
    if (!Win.modeChanged) return;
    Win.modeChanged = false;
    ChangeDisplaySettingsA(nullptr, 0);
}

// A crash: the mode goes back before the system reports it.
static LONG WINAPI OnCrash(EXCEPTION_POINTERS*)
{
    RestoreMode();
    return EXCEPTION_CONTINUE_SEARCH;
}

// Once: the end of the program (std::exit from every clean end, a console request), a crash.
static void WatchTheWaysOut()
{
    static bool watching = false;
    if (watching) return;
    watching = true;
    std::atexit(RestoreMode);
    SetUnhandledExceptionFilter(OnCrash);
}

// ---------------------------------------------------------------------------------------------
// The window procedure

static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_CLOSE: Win.closeRequested = true; return 0; // the game ignores it: never closed here
    case WM_GETMINMAXINFO: {
        RECT r{0, 0, MinimumWidth, MinimumHeight};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE, 0);
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize.x = r.right - r.left;
        info->ptMinTrackSize.y = r.bottom - r.top;
        return 0;
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        // The session ends: the program goes the way a request from the console takes.
        if (w) {
            std::fprintf(stderr, "frostrally: ended by SIGTERM\n");
            EndProgramWith(128 + 15);
        }
        return 0;
    case WM_ERASEBKGND: return 1; // GL paints every pixel
    default: return DefWindowProcA(window, message, w, l);
    }
}

static bool RegisterWindowClass()
{
    if (Win.classRegistered) return true;
    // Pixel sizes are the screen's own, whatever the desktop's scaling.
    SetProcessDPIAware();
    WNDCLASSA wc{};
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = WindowClass;
    Win.classRegistered = RegisterClassA(&wc) != 0;
    return Win.classRegistered;
}

void StartEnding()
{
    CatchEndSignals();
    WatchTheWaysOut();
}

// ---------------------------------------------------------------------------------------------
// Display mode and windows

bool SetFullscreenMode(int width, int height, int bits)
{
    StartEnding();
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    Win.modeChanged = true;
    // Trusted only when the screen really has the size now.
    DEVMODEA now{};
    now.dmSize = sizeof now;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now) ||
        now.dmPelsWidth != mode.dmPelsWidth || now.dmPelsHeight != mode.dmPelsHeight) {
        RestoreMode();
        return false;
    }
    return true;
}

void HideCursor()
{
    if (Win.cursorHidden) return;
    ShowCursor(FALSE);
    Win.cursorHidden = true;
}

bool OpenAppWindow(int number, const char* title, int width, int height, WindowStyle style)
{
    if (number != 0 || Win.window) return false;
    StartEnding();
    if (!RegisterWindowClass()) {
        std::fprintf(stderr, "frostrally: cannot register the window class\n");
        EndProgramWith(1);
    }
    DWORD windowStyle = style == WindowFullscreen ? FullscreenStyle : CaptionedStyle;
    int x = 0, y = 0, w = width, h = height;
    if (style == WindowFullscreen) {
        // The whole screen: in the mode switched to, or the desktop in the mode it has; the
        // engine scales its picture to whatever size the window has.
        w = GetSystemMetrics(SM_CXSCREEN);
        h = GetSystemMetrics(SM_CYSCREEN);
    } else {
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, windowStyle, FALSE, 0);
        const int usableW = (work.right - work.left) - (frame.right - frame.left);
        const int usableH = (work.bottom - work.top) - (frame.bottom - frame.top);
        FitToUsable(width, height, usableW, usableH, &w, &h);
        RECT r{0, 0, w, h};
        AdjustWindowRectEx(&r, windowStyle, FALSE, 0);
        w = r.right - r.left;
        h = r.bottom - r.top;
        x = work.left + ((work.right - work.left) - w) / 2;
        y = work.top + ((work.bottom - work.top) - h) / 2;
    }
    Win.window = CreateWindowExA(style == WindowFullscreen ? WS_EX_TOPMOST : 0, WindowClass,
                                 title ? title : "", windowStyle, x, y, w, h, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (!Win.window) {
        std::fprintf(stderr, "frostrally: cannot open a window (error %lu)\n", GetLastError());
        EndProgramWith(1);
    }
    Win.dc = GetDC(Win.window);
    ShowWindow(Win.window, SW_SHOW);
    UpdateWindow(Win.window);
    return true;
}

void* NativeWindowOf(int number) { return number == 0 ? Win.window : nullptr; }

void QueryDrawableSize(int number, int* width, int* height)
{
    RECT r{0, 0, 0, 0};
    if (number == 0 && Win.window) GetClientRect(Win.window, &r);
    if (width) *width = r.right - r.left;
    if (height) *height = r.bottom - r.top;
}

void CloseAppWindow(int number)
{
    if (number != 0 || !Win.window) return;
    DeleteGLContext();
    if (Win.dc) ReleaseDC(Win.window, Win.dc);
    DestroyWindow(Win.window);
    Win.window = nullptr;
    Win.dc = nullptr;
}

void CloseAllWindows()
{
    CloseAppWindow(0);
    RestoreMode();
}

void FocusAppWindow(int number)
{
    if (number != 0 || !Win.window) return;
    SetForegroundWindow(Win.window);
    SetFocus(Win.window);
}

AppEvent PumpEvents()
{
    EndOnSignal();
    PollPads();
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return EventNone;
    Win.closeRequested = false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return Win.closeRequested || message.message == WM_QUIT ? EventCloseRequest : EventOther;
}

// ---------------------------------------------------------------------------------------------
// OpenGL context

void CreateGLContext(int number)
{
    if (number != 0 || !Win.window || Win.context) return;
    if (SetDrawablePixelFormat(Win.dc)) Win.context = wglCreateContext(Win.dc);
    if (!Win.context || !wglMakeCurrent(Win.dc, Win.context)) {
        // Drawing would show nothing: a game nobody can see is not left running.
        if (Win.context) wglDeleteContext(Win.context);
        Win.context = nullptr;
        std::fprintf(stderr, "frostrally: no OpenGL on this display (error %lu)\n", GetLastError());
        EndProgramWith(1);
    }
    // Setting the pixel format may make the system remake the window's drawable: its frame is
    // drawn again at once rather than at the next message that happens to ask for it.
    RedrawWindow(Win.window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    ChoosePacing();
}

void DeleteGLContext()
{
    if (!Win.context) return;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(Win.context);
    Win.context = nullptr;
}

void* GLFunction(const char* name) { return Win.context ? WglFunction(name) : nullptr; }
