// window.cpp -- the real game's window on SDL2: SDL's video, the full-screen mode, window 0
// and its OpenGL context, and the end of the program when the display goes away
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/windowsize.h"
#include "platform/program.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/video.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------------------------
// State

static struct {
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Window* fullscreenWindow = nullptr; // switched to the mode, waiting for OpenAppWindow
    SDL_GLContext context = nullptr;
    bool cursorHidden = false;
    bool displayLost = false; // the X connection is gone: no more calls that talk to it
    pid_t process = 0;        // the game's own; a message box runs in a process forked from it
} Sdl;

bool VideoUp() { return Sdl.videoUp; }
SDL_Window* GameWindow() { return Sdl.window; }

// ---------------------------------------------------------------------------------------------
// Helpers

// Xlib calls this when the connection to the X server breaks (the server ended, the
// connection was killed) and ends the process when it returns. Ending here instead, through
// the final clean-up, stops and joins the music thread before anything is destroyed; the clean-up
// makes no more X calls, and there is no mode left to restore on a server that is gone.
// The message box's process inherits the handler and leaves quietly: the game says the line.
static int OnDisplayLost(Display*)
{
    if (getpid() != Sdl.process) _exit(1);
    Sdl.displayLost = true;
    if (!ProgramEnding()) std::fprintf(stderr, "frostrally: lost the connection to the display\n");
    EndProgramWith(1);
}

// SDL has loaded libX11 for its X11 driver; the handler is set through that same library.
static void WatchForDisplayLoss()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!x11) return;
    using IOErrorHandler = int (*)(Display*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    Sdl.process = getpid();
    if (set) set(OnDisplayLost);
    dlclose(x11); // SDL still holds the library
}

// Starts SDL's video. The real game needs a screen: when SDL finds none it quietly falls back
// to a driver that shows nothing, and the player would face a game that runs invisibly.
void StartVideo()
{
    if (Sdl.videoUp) return;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool named = (x && *x) || (wayland && *wayland);
    if (!named && !std::getenv("SDL_VIDEODRIVER")) {
        // Said before SDL goes looking, so that its own probing adds nothing to the message.
        std::fprintf(stderr, "frostrally: no display: neither DISPLAY nor WAYLAND_DISPLAY is "
                             "set, and the game needs an X11 or Wayland desktop\n");
        EndProgramWith(1);
    }
    // Ctrl+C and kill end the game as usual instead of becoming close events it ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!InitVideoQuietly()) {
        std::fprintf(stderr, "frostrally: cannot open a display: %s\n", SDL_GetError());
        EndProgramWith(1);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        if (driver && asked && *asked)
            std::fprintf(stderr,
                         "frostrally: no display: SDL_VIDEODRIVER=%s shows nothing, and "
                         "the game needs an X11 or Wayland desktop\n",
                         asked);
        else if (named)
            std::fprintf(stderr, "frostrally: no display: cannot reach the desktop at %s%s\n",
                         x && *x ? "DISPLAY=" : "WAYLAND_DISPLAY=", x && *x ? x : wayland);
        else
            std::fprintf(stderr, "frostrally: no display: neither DISPLAY nor WAYLAND_DISPLAY "
                                 "is set, and the game needs an X11 or Wayland desktop\n");
        EndProgramWith(1);
    }
    Sdl.videoUp = true;
    WatchForDisplayLoss();
    CatchEndSignals();
    StartKeyWatch();
}

// Asks the window manager for a title bar and a thin border, resizing and a maximise box but no
// minimise or close box: X11 managers honour these hints; others ignore them.
// libX11 is the one SDL itself has loaded, so nothing more is linked.
static void RequestPlainFrame(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using ChangeProperty =
        int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
    auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto change = reinterpret_cast<ChangeProperty>(dlsym(x11, "XChangeProperty"));
    if (intern && change) {
        constexpr unsigned long UseFunctions = 1, UseDecorations = 2;
        constexpr unsigned long FunctionResize = 2, FunctionMove = 4, FunctionMaximize = 16;
        constexpr unsigned long DecorBorder = 2, DecorResize = 4, DecorTitle = 8;
        constexpr unsigned long DecorMaximize = 64;
        // flags, functions, decorations, input mode, status: five 32-bit items
        const long hints[5] = {
            static_cast<long>(UseFunctions | UseDecorations),
            static_cast<long>(FunctionResize | FunctionMove | FunctionMaximize),
            static_cast<long>(DecorBorder | DecorResize | DecorTitle | DecorMaximize), 0, 0};
        Display* display = info.info.x11.display;
        Atom atom = intern(display, "_MOTIF_WM_HINTS", False);
        change(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
               reinterpret_cast<const unsigned char*>(hints), 5);
    }
    dlclose(x11);
}

// The program's drawable, on a compatibility context: the engine draws with the fixed pipeline.
static void SetWindowGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SetGLAttributes();
}

// ---------------------------------------------------------------------------------------------
// Display mode and windows

bool SetFullscreenMode(int width, int height, int bits)
{
    StartVideo();
    // SDL reports no error when a mode cannot be set (a virtual screen keeps its size): ask
    // for the exact mode first, then check what the window really got.
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    want.format = bits == 32 ? SDL_PIXELFORMAT_RGB888 : 0;
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(0, &want, &closest) || closest.w != width ||
        closest.h != height || (bits == 32 && SDL_BYTESPERPIXEL(closest.format) != 4))
        return false;

    // The switch needs a window; it becomes window 0 when the game opens it.
    SetWindowGLAttributes();
    SDL_Window* window = SDL_CreateWindow(
        "", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!window) return false;
    int w = 0, h = 0;
    SDL_DisplayMode current{};
    bool ok = SDL_SetWindowDisplayMode(window, &closest) == 0 &&
              SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    if (ok) {
        SDL_ShowWindow(window);
        SDL_PumpEvents();
        SDL_GetWindowSize(window, &w, &h);
        ok = w == width && h == height &&
             SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &current) == 0 &&
             current.w == width && current.h == height;
    }
    if (!ok) {
        SDL_DestroyWindow(window);
        return false;
    }
    Sdl.fullscreenWindow = window;
    return true;
}

void HideCursor()
{
    if (Sdl.cursorHidden) return;
    SDL_ShowCursor(SDL_DISABLE);
    Sdl.cursorHidden = true;
}

bool OpenAppWindow(int number, const char* title, int width, int height, WindowStyle style)
{
    if (number != 0 || Sdl.window) return false;
    StartVideo();
    if (style == WindowFullscreen && Sdl.fullscreenWindow) {
        Sdl.window = Sdl.fullscreenWindow;
        Sdl.fullscreenWindow = nullptr;
        SDL_SetWindowTitle(Sdl.window, title ? title : "");
        SDL_ShowWindow(Sdl.window);
        return true;
    }
    SetWindowGLAttributes();
    // Hidden until the frame hints are set, since managers read them when the window is first
    // shown. Full screen without the mode switch covers the desktop in the mode it has; the
    // engine scales its picture to whatever size the window has.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    flags |= style == WindowFullscreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int w = width, h = height;
    SDL_Rect desktop{};
    if (style == WindowFullscreen && SDL_GetDisplayBounds(0, &desktop) == 0) {
        // Made as large as the desktop from the start: without a window manager to act on the
        // full-screen request below, the window would otherwise keep its first size.
        x = desktop.x;
        y = desktop.y;
        w = desktop.w;
        h = desktop.h;
    }
    SDL_Rect usable{};
    if (style == WindowCaptioned && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        FitToUsable(width, height, usable.w, usable.h, &w, &h);
    Sdl.window = SDL_CreateWindow(title ? title : "", x, y, w, h, flags);
    if (!Sdl.window) {
        // Typically a screen without OpenGL (no GLX, or only an 8-bit visual).
        std::fprintf(stderr, "frostrally: cannot open an OpenGL window on this display: %s\n",
                     SDL_GetError());
        EndProgramWith(1);
    }
    if (style == WindowCaptioned) {
        SDL_SetWindowMinimumSize(Sdl.window, MinimumWidth, MinimumHeight);
        RequestPlainFrame(Sdl.window);
    }
    SDL_ShowWindow(Sdl.window);
    // A window manager puts a full-screen window above its panels.
    if (style == WindowFullscreen)
        SDL_SetWindowFullscreen(Sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

void* NativeWindowOf(int number) { return number == 0 ? Sdl.window : nullptr; }

void QueryDrawableSize(int number, int* width, int* height)
{
    int w = 0, h = 0;
    if (number == 0 && Sdl.window && !Sdl.displayLost) SDL_GL_GetDrawableSize(Sdl.window, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void CloseAppWindow(int number)
{
    if (number != 0 || !Sdl.window) return;
    if (!Sdl.displayLost) SDL_DestroyWindow(Sdl.window);
    Sdl.window = nullptr;
}

void CloseAllWindows()
{
    CloseAppWindow(0);
    if (Sdl.displayLost) {
        // Nothing of SDL's video can be taken down without talking to the server.
        Sdl.fullscreenWindow = nullptr;
        if (Sdl.videoUp) StopKeyWatch();
        Sdl.videoUp = false;
        return;
    }
    if (Sdl.fullscreenWindow) {
        SDL_DestroyWindow(Sdl.fullscreenWindow);
        Sdl.fullscreenWindow = nullptr;
    }
    if (Sdl.videoUp) {
        // Destroying the full-screen window has put the screen back into the mode it had.
        // SDL's video itself stays up until the process ends: leaving it would unload the GL
        // driver, whose lasting allocations the leak checker would then report as lost.
        StopKeyWatch();
        Sdl.videoUp = false;
    }
}

void FocusAppWindow(int number)
{
    if (number == 0 && Sdl.window) SDL_RaiseWindow(Sdl.window);
}

// ---------------------------------------------------------------------------------------------
// OpenGL context

void CreateGLContext(int number)
{
    if (number != 0 || !Sdl.window || Sdl.context) return;
    Sdl.context = SDL_GL_CreateContext(Sdl.window);
    if (!Sdl.context) {
        // Drawing would show nothing: a game nobody can see is not left running.
        std::fprintf(stderr, "frostrally: no OpenGL on this display: %s\n", SDL_GetError());
        EndProgramWith(1);
    }
    SDL_GL_MakeCurrent(Sdl.window, Sdl.context);
    ChoosePacing();
}

void DeleteGLContext()
{
    if (!Sdl.context) return;
    if (!Sdl.displayLost) SDL_GL_DeleteContext(Sdl.context);
    Sdl.context = nullptr;
}

void* GLFunction(const char* name) { return Sdl.context ? SDL_GL_GetProcAddress(name) : nullptr; }
