// sdl_video.cpp -- the GL attributes and the event reading both window back ends share
#include "platform/sdl/sdl_video.h"

#include "platform/posix/quiet.h"

// Wraps three SDL steps and keeps no state of its own: drawable attributes, video start-up, and
// sorting events already taken from the queue.
void SetGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
}

bool InitVideoQuietly()
{
    int saved = MuteStandardError();
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Runs on failure too, so the caller's own message can be seen.
    RestoreStandardError(saved);
    return started;
}

AppEvent ClassifyEvent(const SDL_Event& event)
{
    // SDL normally follows the last window's close with SDL_QUIT, so one click can give two close
    // requests.
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        return EventCloseRequest;
    return EventOther;
}
