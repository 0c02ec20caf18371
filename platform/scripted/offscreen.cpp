// offscreen.cpp -- the scripted window's drawing surface on Linux: a hidden window of SDL's
// offscreen driver, which gives the same GL through EGL without any screen
#include <SDL.h>

#include <string>

#include "platform/scripted/offscreen.h"
#include "platform/sdl/sdl_video.h"

static struct {
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
} Offscreen;

static bool StartVideo()
{
    if (Offscreen.videoUp) return true;
    // The scripted back end never wants a screen: offscreen gives the same GL through EGL.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Ctrl+C and kill end a scripted run (a replay, a test) instead of becoming quit events that
    // nothing here reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A driver chosen through SDL_VIDEODRIVER may fail noisily: the reason is said once, by
    // OffscreenFailed.
    if (!InitVideoQuietly()) {
        OffscreenFailed(std::string("no offscreen video: ") + SDL_GetError());
        return false;
    }
    // Keep the GL library loaded between windows (tests open and close many): unloading it
    // takes the driver's modules with it, and the leak checker then reports the driver's
    // own lasting allocations as leaks it can no longer name.
    SDL_GL_LoadLibrary(nullptr);
    Offscreen.videoUp = true;
    return true;
}

bool OpenOffscreen(const char* title, int width, int height)
{
    if (!StartVideo()) return false;
    SetGLAttributes();
    Offscreen.window =
        SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!Offscreen.window) {
        OffscreenFailed(std::string("no window: ") + SDL_GetError());
        return false;
    }
    return true;
}

void CloseOffscreen()
{
    DeleteOffscreenContext();
    if (Offscreen.window) SDL_DestroyWindow(Offscreen.window);
    Offscreen.window = nullptr;
}

void* OffscreenHandle() { return Offscreen.window; }

bool CreateOffscreenContext()
{
    Offscreen.context = SDL_GL_CreateContext(Offscreen.window);
    if (!Offscreen.context) {
        OffscreenFailed(std::string("no GL context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(Offscreen.window, Offscreen.context);
    return true;
}

void DeleteOffscreenContext()
{
    if (!Offscreen.context) return;
    SDL_GL_MakeCurrent(Offscreen.window, nullptr);
    SDL_GL_DeleteContext(Offscreen.context);
    Offscreen.context = nullptr;
}

void* OffscreenGLFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

void SwapOffscreen() { SDL_GL_SwapWindow(Offscreen.window); }

AppEvent PollOffscreenEvent()
{
    if (!Offscreen.videoUp) return EventNone;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return EventNone;
    return ClassifyEvent(event);
}
