// window.cpp -- the real game's window facility on SDL2: message boxes, the full-screen mode,
// window 0 with its OpenGL context, presenting at 60 frames a second, events and the keyboard
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/platform.h"

// ---------------------------------------------------------------------------------------------
// Constants and state

using Clock = std::chrono::steady_clock;

// The game advances one step per presented frame and was made for a 60 Hz display.
constexpr double FrameSeconds = 1.0 / 60.0;
// Vertical sync is trusted only if this many presents average at least MinVsyncFrame.
constexpr int VsyncProbeFrames = 30;
constexpr double MinVsyncFrame = 0.014;

static const SDL_Scancode KeyScancodes[VirtualKeyCount][2] = {
    {SDL_SCANCODE_1, SDL_SCANCODE_UNKNOWN},       // Key1
    {SDL_SCANCODE_2, SDL_SCANCODE_UNKNOWN},       // Key2
    {SDL_SCANCODE_3, SDL_SCANCODE_UNKNOWN},       // Key3
    {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}, // KeyReturn: both Return keys
    {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},  // KeyEscape
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},    // KeyLeft
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},   // KeyRight
    {SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},      // KeyUp
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},    // KeyDown
};

enum Pacing { PaceUnknown, PaceProbingVsync, PaceVsync, PaceTimer };

static struct {
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Window* fullscreenWindow = nullptr; // switched to the mode, waiting for OpenAppWindow
    SDL_GLContext context = nullptr;
    bool cursorHidden = false;
    bool wentDown[VirtualKeyCount] = {}; // latched by the event watch until the key's query
    Pacing pacing = PaceUnknown;
    int probeFrames = 0;
    Clock::time_point probeStart;
    Clock::time_point nextFrame;
} Sdl;

// ---------------------------------------------------------------------------------------------
// Helpers

// Sees every event as SDL queues it, however few the game takes out of the queue, so that a key
// that went down and up again between two frames is still latched.
static int WatchEvents(void*, SDL_Event* event)
{
    if (event->type != SDL_KEYDOWN || event->key.repeat) return 0;
    for (int k = 0; k < VirtualKeyCount; k++)
        for (SDL_Scancode code : KeyScancodes[k])
            if (code != SDL_SCANCODE_UNKNOWN && event->key.keysym.scancode == code)
                Sdl.wentDown[k] = true;
    return 0;
}

// Starts SDL's video. The real game needs a screen: when SDL finds none it quietly falls back
// to a driver that shows nothing, and the player would face a game that runs invisibly.
static void StartVideo()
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
    // The game looks at no event but the keys: keep the rest out of the queue.
    for (Uint32 type :
         {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT,
          SDL_TEXTEDITING, SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYMAPCHANGED})
        SDL_EventState(type, SDL_IGNORE);
    SDL_StopTextInput();
    SDL_AddEventWatch(WatchEvents, nullptr);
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

static void SetGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
}

static int ShowBox(Uint32 flags, const char* caption, const char* text,
                   const SDL_MessageBoxButtonData* buttons, int count)
{
    SDL_MessageBoxData box{};
    box.flags = flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr; // no owner window
    box.title = caption;
    box.message = text;
    box.numbuttons = count;
    box.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    return pressed;
}

// Decides how frames are paced, once the context exists: by vertical sync where the display
// runs at about 60 Hz and the driver accepts it, otherwise by the frame timer.
static void ChoosePacing()
{
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(Sdl.window);
    bool sixty = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
                 mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
    if (sixty && SDL_GL_SetSwapInterval(1) == 0) {
        Sdl.pacing = PaceProbingVsync;
        Sdl.probeFrames = 0;
        Sdl.probeStart = Clock::now();
    } else {
        SDL_GL_SetSwapInterval(0);
        Sdl.pacing = PaceTimer;
        Sdl.nextFrame = Clock::now();
    }
}

// Waits for the next 1/60 s boundary: sleeps most of the way, then yields until it is reached.
static void WaitForFrameTime()
{
    using namespace std::chrono;
    const auto frame = duration_cast<Clock::duration>(duration<double>(FrameSeconds));
    Sdl.nextFrame += frame;
    auto now = Clock::now();
    if (now >= Sdl.nextFrame) {
        // Late (a slow frame, or the window was dragged): start counting from now rather than
        // racing to catch up.
        if (now - Sdl.nextFrame > frame) Sdl.nextFrame = now;
        return;
    }
    auto early = Sdl.nextFrame - microseconds(1500);
    if (now < early) std::this_thread::sleep_until(early);
    while (Clock::now() < Sdl.nextFrame)
        std::this_thread::yield();
}

// ---------------------------------------------------------------------------------------------
// Message boxes

void ShowInfoBox(const char* caption, const char* text)
{
    StartVideo();
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "OK"},
    };
    ShowBox(SDL_MESSAGEBOX_INFORMATION, caption, text, ok, 1);
}

bool AskYesNo(const char* caption, const char* text)
{
    StartVideo();
    // Return answers Yes and Escape No, as with the system's own question boxes.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    return ShowBox(SDL_MESSAGEBOX_INFORMATION, caption, text, buttons, 2) == 1;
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
    SetGLAttributes();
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
    SetGLAttributes();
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
        SDL_DelEventWatch(WatchEvents, nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Sdl.videoUp = false;
    }
}

// ---------------------------------------------------------------------------------------------
// OpenGL context and presenting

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

void PresentFrame()
{
    if (!Sdl.window) return;
    SDL_GL_SwapWindow(Sdl.window);
    switch (Sdl.pacing) {
    case PaceProbingVsync:
        // Some drivers accept a swap interval and never wait: watch the first frames.
        if (++Sdl.probeFrames == VsyncProbeFrames) {
            std::chrono::duration<double> spent = Clock::now() - Sdl.probeStart;
            if (spent.count() / VsyncProbeFrames >= MinVsyncFrame) {
                Sdl.pacing = PaceVsync;
            } else {
                SDL_GL_SetSwapInterval(0);
                Sdl.pacing = PaceTimer;
                Sdl.nextFrame = Clock::now();
            }
        }
        break;
    case PaceUnknown:
        // No context came about: the drawing shows nothing, but the game still runs at its pace.
        Sdl.pacing = PaceTimer;
        Sdl.nextFrame = Clock::now();
        break;
    case PaceTimer: WaitForFrameTime(); break;
    case PaceVsync: break;
    }
}

void YieldProcessor() { std::this_thread::yield(); }

void FocusAppWindow(int number)
{
    if (number == 0 && Sdl.window) SDL_RaiseWindow(Sdl.window);
}

// ---------------------------------------------------------------------------------------------
// Events and keyboard

AppEvent PumpEvents()
{
    if (!Sdl.videoUp) return EventNone;
    // Pumping every frame keeps the key states current however many events wait in the queue.
    SDL_PumpEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1)
        return EventNone;
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        return EventCloseRequest;
    return EventOther;
}

int QueryKey(VirtualKey key)
{
    if (key < 0 || key >= VirtualKeyCount) return 0;
    int result = 0;
    if (Sdl.videoUp) {
        const Uint8* state = SDL_GetKeyboardState(nullptr);
        for (SDL_Scancode code : KeyScancodes[key])
            if (code != SDL_SCANCODE_UNKNOWN && state[code]) result |= 1;
    }
    if (Sdl.wentDown[key]) result |= 2;
    Sdl.wentDown[key] = false;
    return result;
}
