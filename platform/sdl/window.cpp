// window.cpp -- the real game's window on SDL2: SDL's video, the full-screen mode, window 0
// and its OpenGL context
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/sdl_video.h"
#include "platform/platform.h"
#include "platform/sdl/video.h"

// ---------------------------------------------------------------------------------------------
// State

static struct {
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Window* fullscreenWindow = nullptr; // switched to the mode, waiting for OpenAppWindow
    SDL_GLContext context = nullptr;
    bool cursorHidden = false;
} Sdl;

bool VideoUp() { return Sdl.videoUp; }
SDL_Window* GameWindow() { return Sdl.window; }

// ---------------------------------------------------------------------------------------------
// Helpers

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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "frostrally: cannot open a display: %s\n", SDL_GetError());
        EndProgramWith(1);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        if (named)
            std::fprintf(stderr, "frostrally: no display: cannot reach the desktop at %s%s\n",
                         x && *x ? "DISPLAY=" : "WAYLAND_DISPLAY=", x && *x ? x : wayland);
        else
            std::fprintf(stderr, "frostrally: no display: neither DISPLAY nor WAYLAND_DISPLAY "
                                 "is set, and the game needs an X11 or Wayland desktop\n");
        EndProgramWith(1);
    }
    Sdl.videoUp = true;
    StartKeyWatch();
}

// Asks the window manager for a title bar and a thin border with no boxes (no minimize,
// maximize or close) and no resizing: X11 managers honour these hints; others ignore them.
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
        constexpr unsigned long FunctionMove = 4;
        constexpr unsigned long DecorBorder = 2, DecorTitle = 8;
        // flags, functions, decorations, input mode, status: five 32-bit items
        const long hints[5] = {static_cast<long>(UseFunctions | UseDecorations),
                               static_cast<long>(FunctionMove),
                               static_cast<long>(DecorBorder | DecorTitle), 0, 0};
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
    // Not resizable: the client area stays width x height. Hidden until the frame hints are
    // set, since managers read them when the window is first shown.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style == WindowFullscreen) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    Sdl.window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!Sdl.window) {
        std::fprintf(stderr, "frostrally: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    if (style == WindowCaptioned) RequestPlainFrame(Sdl.window);
    SDL_ShowWindow(Sdl.window);
    return true;
}

void* NativeWindowOf(int number) { return number == 0 ? Sdl.window : nullptr; }

void CloseAppWindow(int number)
{
    if (number != 0 || !Sdl.window) return;
    SDL_DestroyWindow(Sdl.window);
    Sdl.window = nullptr;
}

void CloseAllWindows()
{
    CloseAppWindow(0);
    if (Sdl.fullscreenWindow) {
        SDL_DestroyWindow(Sdl.fullscreenWindow);
        Sdl.fullscreenWindow = nullptr;
    }
    if (Sdl.videoUp) {
        // Leaving video also puts the screen back into the mode it had.
        StopKeyWatch();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
        std::fprintf(stderr, "frostrally: no OpenGL context: %s\n", SDL_GetError());
        return;
    }
    SDL_GL_MakeCurrent(Sdl.window, Sdl.context);
    ChoosePacing();
}

void DeleteGLContext()
{
    if (!Sdl.context) return;
    SDL_GL_DeleteContext(Sdl.context);
    Sdl.context = nullptr;
}
