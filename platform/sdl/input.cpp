// input.cpp -- the SDL back end's events, keyboard and game controllers: the keys the game reads,
// from the keyboard or any plugged-in controller, latched by an event watch so that no press
// between two frames is lost
#include <initializer_list>

#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/video.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------------------------
// Constants and state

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

// A stick counts as pushed past half way, a trigger past a quarter of its travel.
constexpr int StickThreshold = 16384;
constexpr int TriggerThreshold = 8192;
constexpr int MaxPads = 8;

struct PadAxis {
    SDL_GameControllerAxis axis;
    int sign; // the direction that counts: -1 left or up, +1 right, down or pulled
};

// What stands for each key on a controller: up to two buttons and up to two axes.
struct PadKey {
    SDL_GameControllerButton buttons[2];
    PadAxis axes[2];
};

constexpr SDL_GameControllerButton NoButton = SDL_CONTROLLER_BUTTON_INVALID;
constexpr PadAxis NoAxis = {SDL_CONTROLLER_AXIS_INVALID, 0};

static const PadKey PadKeys[VirtualKeyCount] = {
    {{SDL_CONTROLLER_BUTTON_X, NoButton}, {NoAxis, NoAxis}},                    // Key1
    {{SDL_CONTROLLER_BUTTON_Y, NoButton}, {NoAxis, NoAxis}},                    // Key2
    {{SDL_CONTROLLER_BUTTON_B, NoButton}, {NoAxis, NoAxis}},                    // Key3
    {{SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START}, {NoAxis, NoAxis}}, // KeyReturn
    {{SDL_CONTROLLER_BUTTON_BACK, NoButton}, {NoAxis, NoAxis}},                 // KeyEscape
    {{SDL_CONTROLLER_BUTTON_DPAD_LEFT, NoButton}, {{SDL_CONTROLLER_AXIS_LEFTX, -1}, NoAxis}},
    {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, NoButton}, {{SDL_CONTROLLER_AXIS_LEFTX, 1}, NoAxis}},
    {{SDL_CONTROLLER_BUTTON_DPAD_UP, NoButton}, // KeyUp: also the right trigger, to accelerate
     {{SDL_CONTROLLER_AXIS_LEFTY, -1}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1}}},
    {{SDL_CONTROLLER_BUTTON_DPAD_DOWN, NoButton}, // KeyDown: also the left trigger, to brake
     {{SDL_CONTROLLER_AXIS_LEFTY, 1}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1}}},
};

static struct {
    bool wentDown[VirtualKeyCount] = {}; // latched by the event watch until the key's query
    bool padsUp = false;                 // SDL's game controller subsystem is running
    bool padsChanged = false;            // a controller came or went: look again
    bool watching = false;               // WatchEvents is SDL's event watch
    SDL_GameController* pads[MaxPads] = {};
} Input;

// ---------------------------------------------------------------------------------------------
// Internal helpers

static void Latch(SDL_Scancode code)
{
    for (int k = 0; k < VirtualKeyCount; k++)
        for (SDL_Scancode c : KeyScancodes[k])
            if (c != SDL_SCANCODE_UNKNOWN && c == code) Input.wentDown[k] = true;
}

static void LatchButton(int button)
{
    for (int k = 0; k < VirtualKeyCount; k++)
        for (SDL_GameControllerButton b : PadKeys[k].buttons)
            if (b != NoButton && b == button) Input.wentDown[k] = true;
}

// Sees every event as SDL queues it, however few the game takes out of the queue, so that a key
// or button that went down and up again between two frames is still latched.
static int WatchEvents(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
        if (!event->key.repeat) Latch(event->key.keysym.scancode);
        break;
    case SDL_CONTROLLERBUTTONDOWN: LatchButton(event->cbutton.button); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: Input.padsChanged = true; break;
    default: break;
    }
    return 0;
}

static void Watch()
{
    if (Input.watching) return;
    SDL_AddEventWatch(WatchEvents, nullptr);
    Input.watching = true;
}

// Closes the controllers that went away and opens every one not yet open.
static void RefreshPads()
{
    Input.padsChanged = false;
    for (SDL_GameController*& pad : Input.pads)
        if (pad && !SDL_GameControllerGetAttached(pad)) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (!SDL_IsGameController(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool open = false;
        for (SDL_GameController* pad : Input.pads)
            if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id)
                open = true;
        if (open) continue;
        for (SDL_GameController*& pad : Input.pads)
            if (!pad) {
                pad = SDL_GameControllerOpen(i);
                break;
            }
    }
}

static bool PadHolds(SDL_GameController* pad, const PadKey& key)
{
    for (SDL_GameControllerButton b : key.buttons)
        if (b != NoButton && SDL_GameControllerGetButton(pad, b)) return true;
    for (const PadAxis& a : key.axes) {
        if (a.axis == SDL_CONTROLLER_AXIS_INVALID) continue;
        bool trigger =
            a.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        int value = SDL_GameControllerGetAxis(pad, a.axis) * a.sign;
        if (value >= (trigger ? TriggerThreshold : StickThreshold)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Operations

void StartPads()
{
    if (Input.padsUp) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    // Sticks, triggers and sensors are read as states: their stream of events stays out of the
    // queue, which the game empties one event a frame.
    for (Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_CONTROLLERAXISMOTION,
                        SDL_CONTROLLERSENSORUPDATE, SDL_CONTROLLERTOUCHPADMOTION,
                        SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADUP, SDL_SENSORUPDATE})
        SDL_EventState(type, SDL_IGNORE);
    Input.padsUp = true;
    Watch();
    RefreshPads();
}

void StartKeyWatch()
{
    // The game looks at no event but the keys: keep the rest out of the queue.
    for (Uint32 type :
         {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT,
          SDL_TEXTEDITING, SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYMAPCHANGED})
        SDL_EventState(type, SDL_IGNORE);
    SDL_StopTextInput();
    Watch();
    StartPads();
}

void StopKeyWatch()
{
    if (Input.watching) SDL_DelEventWatch(WatchEvents, nullptr);
    Input.watching = false;
    if (!Input.padsUp) return;
    for (SDL_GameController*& pad : Input.pads)
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Input.padsUp = false;
}

AppEvent PumpEvents()
{
    EndOnSignal();
    if (!VideoUp() && !Input.padsUp) return EventNone;
    // Pumping every frame keeps the key and controller states current however many events
    // wait in the queue.
    SDL_PumpEvents();
    if (Input.padsChanged) RefreshPads();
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
    for (SDL_GameController* pad : Input.pads)
        if (pad && PadHolds(pad, PadKeys[key])) result |= 1;
    if (Input.wentDown[key]) result |= 2;
    Input.wentDown[key] = false;
    return result;
}

void ForgetKeyPresses()
{
    // The state is pumped first, so that a press still in SDL's queue is forgotten too.
    if (VideoUp() || Input.padsUp) SDL_PumpEvents();
    for (bool& latched : Input.wentDown)
        latched = false;
}
