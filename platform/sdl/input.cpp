// input.cpp -- the SDL back end's events and keyboard: the keys the game reads, latched by an
// event watch so that no press between two frames is lost
#include <initializer_list>

#include "platform/common/sdl_video.h"
#include "platform/platform.h"
#include "platform/sdl/video.h"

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

static bool WentDown[VirtualKeyCount] = {}; // latched by the event watch until the key's query

// Sees every event as SDL queues it, however few the game takes out of the queue, so that a key
// that went down and up again between two frames is still latched.
static int WatchEvents(void*, SDL_Event* event)
{
    if (event->type != SDL_KEYDOWN || event->key.repeat) return 0;
    for (int k = 0; k < VirtualKeyCount; k++)
        for (SDL_Scancode code : KeyScancodes[k])
            if (code != SDL_SCANCODE_UNKNOWN && event->key.keysym.scancode == code)
                WentDown[k] = true;
    return 0;
}

void StartKeyWatch()
{
    // The game looks at no event but the keys: keep the rest out of the queue.
    for (Uint32 type :
         {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT,
          SDL_TEXTEDITING, SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYMAPCHANGED})
        SDL_EventState(type, SDL_IGNORE);
    SDL_StopTextInput();
    SDL_AddEventWatch(WatchEvents, nullptr);
}

void StopKeyWatch() { SDL_DelEventWatch(WatchEvents, nullptr); }

AppEvent PumpEvents()
{
    if (!VideoUp()) return EventNone;
    // Pumping every frame keeps the key states current however many events wait in the queue.
    SDL_PumpEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1)
        return EventNone;
    return ClassifyEvent(event);
}

int QueryKey(VirtualKey key)
{
    if (key < 0 || key >= VirtualKeyCount) return 0;
    int result = 0;
    if (VideoUp()) {
        const Uint8* state = SDL_GetKeyboardState(nullptr);
        for (SDL_Scancode code : KeyScancodes[key])
            if (code != SDL_SCANCODE_UNKNOWN && state[code]) result |= 1;
    }
    if (WentDown[key]) result |= 2;
    WentDown[key] = false;
    return result;
}
