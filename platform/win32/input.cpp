// input.cpp -- the Windows edition's keyboard and game controllers: GetAsyncKeyState for the
// keys, XInput (loaded when the system has it) for up to four controllers, and virtual
// controllers for the tests, read through the same mapping
#include "platform/win32/system.h"

#include <xinput.h>

#include <initializer_list>

#include "platform/keyboard.h"
#include "platform/testhooks.h"
#include "platform/win32/video.h"

// ---------------------------------------------------------------------------------------------
// Constants and state

static const int KeyCodes[VirtualKeyCount] = {
    '1', '2', '3', VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN,
};

// A stick counts as pushed past half way, a trigger past a quarter of its travel.
constexpr int StickThreshold = 16384;
constexpr int TriggerThreshold = 64; // of 255
constexpr int SystemPads = XUSER_MAX_COUNT;
constexpr int MaxVirtualPads = 4;
constexpr int Pads = SystemPads + MaxVirtualPads;
// A controller port found empty is looked at again only every this many frames: asking an
// empty port costs the system far more than asking a plugged-in one.
constexpr int EmptyPortInterval = 60;

using GetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

static struct {
    bool wentDown[VirtualKeyCount] = {}; // a controller's press, latched until the key's query
    bool boxHeld[VirtualKeyCount] = {};  // held when a box closed: not counted until let go
    bool xinputTried = false;
    GetStateFunction getState = nullptr;
    int emptyWait[SystemPads] = {};
    unsigned held[Pads] = {}; // per controller, a bit per key, as of the last poll
    bool virtualPlugged[MaxVirtualPads] = {};
    XINPUT_STATE virtualState[MaxVirtualPads] = {}; // as set by the test
} Input;

// ---------------------------------------------------------------------------------------------
// Controllers

// The keys a controller holds: the same mapping as the Linux edition's. XInput's stick Y is
// positive upwards.
static unsigned KeysOf(const XINPUT_GAMEPAD& g)
{
    auto bit = [](VirtualKey k) { return 1u << k; };
    unsigned keys = 0;
    const WORD b = g.wButtons;
    if (b & XINPUT_GAMEPAD_X) keys |= bit(Key1);
    if (b & XINPUT_GAMEPAD_Y) keys |= bit(Key2);
    if (b & XINPUT_GAMEPAD_B) keys |= bit(Key3);
    if (b & (XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START)) keys |= bit(KeyReturn);
    if (b & XINPUT_GAMEPAD_BACK) keys |= bit(KeyEscape);
    if ((b & XINPUT_GAMEPAD_DPAD_LEFT) || g.sThumbLX <= -StickThreshold) keys |= bit(KeyLeft);
    if ((b & XINPUT_GAMEPAD_DPAD_RIGHT) || g.sThumbLX >= StickThreshold) keys |= bit(KeyRight);
    if ((b & XINPUT_GAMEPAD_DPAD_UP) || g.sThumbLY >= StickThreshold ||
        g.bRightTrigger >= TriggerThreshold)
        keys |= bit(KeyUp);
    if ((b & XINPUT_GAMEPAD_DPAD_DOWN) || g.sThumbLY <= -StickThreshold ||
        g.bLeftTrigger >= TriggerThreshold)
        keys |= bit(KeyDown);
    return keys;
}

static void LoadXInput()
{
    Input.xinputTried = true;
    for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"}) {
        if (HMODULE library = LoadLibraryA(name)) {
            Input.getState = reinterpret_cast<GetStateFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
            if (Input.getState) return;
            FreeLibrary(library);
        }
    }
}

// What controller `pad` holds now: 0 when it is not there.
static unsigned ReadPad(int pad)
{
    XINPUT_STATE state{};
    if (pad >= SystemPads) {
        const int v = pad - SystemPads;
        return Input.virtualPlugged[v] ? KeysOf(Input.virtualState[v].Gamepad) : 0;
    }
    if (!Input.getState) return 0;
    if (Input.emptyWait[pad] > 0) {
        Input.emptyWait[pad]--;
        return 0;
    }
    if (Input.getState(static_cast<DWORD>(pad), &state) != ERROR_SUCCESS) {
        Input.emptyWait[pad] = EmptyPortInterval;
        return 0;
    }
    return KeysOf(state.Gamepad);
}

void PollPads()
{
    // A key held since a box closed is the box's until it is let go; a press after that, before
    // the key's next query, counts.
    for (int k = 0; k < VirtualKeyCount; k++) {
        if (!Input.boxHeld[k]) continue;
        const SHORT state = GetAsyncKeyState(KeyCodes[k]);
        if (state & 0x8000) continue;
        Input.boxHeld[k] = false;
        if (state & 1) Input.wentDown[k] = true;
    }
    if (!Input.xinputTried) LoadXInput();
    for (int pad = 0; pad < Pads; pad++) {
        const unsigned now = ReadPad(pad);
        const unsigned pressed = now & ~Input.held[pad];
        for (int k = 0; k < VirtualKeyCount; k++)
            if (pressed & (1u << k)) Input.wentDown[k] = true;
        Input.held[pad] = now;
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

int QueryKey(VirtualKey key)
{
    if (key < 0 || key >= VirtualKeyCount) return 0;
    // Any non-zero answer counts: the high bit is the key held now, the low bit a press since
    // the previous query of that key.
    const SHORT state = GetAsyncKeyState(KeyCodes[key]);
    int result = 0;
    if (Input.boxHeld[key] && !(state & 0x8000)) Input.boxHeld[key] = false;
    if (!Input.boxHeld[key]) {
        if (state & 0x8000) result |= 1;
        if (state & 1) result |= 2;
    }
    for (unsigned held : Input.held)
        if (held & (1u << key)) result |= 1;
    if (Input.wentDown[key]) result |= 2;
    Input.wentDown[key] = false;
    return result;
}

void ForgetKeyPresses()
{
    // Each query of a key clears its press report: one for every key drains them all.
    for (int code : KeyCodes)
        GetAsyncKeyState(code);
    for (bool& latched : Input.wentDown)
        latched = false;
}

void ForgetBoxKeys()
{
    ForgetKeyPresses();
    for (int k = 0; k < VirtualKeyCount; k++)
        Input.boxHeld[k] = (GetAsyncKeyState(KeyCodes[k]) & 0x8000) != 0;
}

// ---------------------------------------------------------------------------------------------
// Virtual controllers: XInput states that the test sets

int PlugVirtualPad()
{
    for (int v = 0; v < MaxVirtualPads; v++)
        if (!Input.virtualPlugged[v]) {
            Input.virtualPlugged[v] = true;
            Input.virtualState[v] = XINPUT_STATE{};
            return v;
        }
    return -1;
}

void SetVirtualPad(int pad, PadControl control, int value)
{
    if (pad < 0 || pad >= MaxVirtualPads || !Input.virtualPlugged[pad]) return;
    XINPUT_GAMEPAD& g = Input.virtualState[pad].Gamepad;
    static const WORD Buttons[] = {
        XINPUT_GAMEPAD_A,          XINPUT_GAMEPAD_B,         XINPUT_GAMEPAD_X,
        XINPUT_GAMEPAD_Y,          XINPUT_GAMEPAD_BACK,      XINPUT_GAMEPAD_START,
        XINPUT_GAMEPAD_DPAD_UP,    XINPUT_GAMEPAD_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_LEFT,
        XINPUT_GAMEPAD_DPAD_RIGHT,
    };
    auto axis = [](int v) {
        return static_cast<SHORT>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    };
    auto trigger = [](int v) {
        return static_cast<BYTE>(v <= 0 ? 0 : v >= 32767 ? 255 : v * 255 / 32767);
    };
    switch (control) {
    case PadStickX: g.sThumbLX = axis(value); break;
    case PadStickY: g.sThumbLY = axis(-1 - value); break; // the tests' +Y is down, XInput's up
    case PadLeftTrigger: g.bLeftTrigger = trigger(value); break;
    case PadRightTrigger: g.bRightTrigger = trigger(value); break;
    default:
        if (control >= 0 && control < PadStickX) {
            if (value)
                g.wButtons = static_cast<WORD>(g.wButtons | Buttons[control]);
            else
                g.wButtons = static_cast<WORD>(g.wButtons & ~Buttons[control]);
        }
        break;
    }
}

void UnplugVirtualPad(int pad)
{
    if (pad >= 0 && pad < MaxVirtualPads) Input.virtualPlugged[pad] = false;
}
