// virtualpad.cpp -- virtual game controllers on SDL's virtual joystick, for the tests of the
// controller input: buttons and axes set by the test instead of by a hand
#include "platform/sdl/video.h"
#include "platform/testhooks.h"

constexpr int MaxVirtualPads = 4;

static SDL_Joystick* VirtualPads[MaxVirtualPads] = {};

// PadControl -> SDL's controller button, or -1 for the axes.
static const int PadButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    -1,
    -1,
    -1,
    -1,
};
static const int PadAxes[] = {
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    SDL_CONTROLLER_AXIS_LEFTX,
    SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT,
    SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

static bool IsTrigger(int axis)
{
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

int PlugVirtualPad()
{
    StartPads();
    int slot = 0;
    while (slot < MaxVirtualPads && VirtualPads[slot])
        slot++;
    if (slot == MaxVirtualPads) return -1;
    // Laid out as a game controller: its buttons and axes in SDL's controller order.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return -1;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    VirtualPads[slot] = joystick;
    // A joystick axis at rest is 0, which a trigger reads as half pulled: start released.
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; axis++)
        if (IsTrigger(axis)) SDL_JoystickSetVirtualAxis(joystick, axis, -32768);
    return slot;
}

void SetVirtualPad(int pad, PadControl control, int value)
{
    if (pad < 0 || pad >= MaxVirtualPads || !VirtualPads[pad]) return;
    if (control < 0 || control >= static_cast<int>(sizeof PadButtons / sizeof PadButtons[0]))
        return;
    if (PadButtons[control] >= 0) {
        SDL_JoystickSetVirtualButton(VirtualPads[pad], PadButtons[control], value ? 1 : 0);
        return;
    }
    int axis = PadAxes[control];
    // A trigger's 0..32767 spans the whole range of the joystick axis under it.
    int raw = IsTrigger(axis) ? value * 2 - 32768 : value;
    if (raw < -32768) raw = -32768;
    if (raw > 32767) raw = 32767;
    SDL_JoystickSetVirtualAxis(VirtualPads[pad], axis, static_cast<Sint16>(raw));
}

void UnplugVirtualPad(int pad)
{
    if (pad < 0 || pad >= MaxVirtualPads || !VirtualPads[pad]) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(VirtualPads[pad]);
    SDL_JoystickClose(VirtualPads[pad]);
    VirtualPads[pad] = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            return;
        }
}
