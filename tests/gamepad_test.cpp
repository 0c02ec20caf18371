// gamepad_test.cpp -- game controllers through the key queries of the real game's back end: a
// virtual controller plugged in while the game runs, its buttons, D-pad, stick and triggers
// read as the keys, presses latched between frames, two controllers at once, unplugging
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/testhooks.h"
#include "platform/window.h"

namespace {

constexpr VirtualKey NoKey = VirtualKeyCount;

const char* KeyName(int key)
{
    static const char* const names[] = {"1",    "2",     "3",  "Return", "Escape",
                                        "Left", "Right", "Up", "Down",   "none"};
    return names[key];
}

// Every key's query at once (each query also clears that key's latch): a bit per held key.
unsigned KeysSeen()
{
    unsigned seen = 0;
    for (int k = 0; k < VirtualKeyCount; k++)
        if (QueryKey(static_cast<VirtualKey>(k))) seen |= 1u << k;
    return seen;
}

unsigned Only(VirtualKey key) { return key == NoKey ? 0u : 1u << key; }

class Gamepad : public ::testing::Test {
protected:
    void SetUp() override
    {
        pad = PlugVirtualPad();
        ASSERT_GE(pad, 0) << "SDL made no virtual controller";
        PumpEvents(); // the controller arrives as an event and is opened then
        KeysSeen();
    }
    void TearDown() override
    {
        if (pad >= 0) UnplugVirtualPad(pad);
        PumpEvents();
        KeysSeen();
    }
    int pad = -1;
};

struct Control {
    PadControl control;
    int pressed; // the value that presses or pushes it
    VirtualKey key;
};

// The controller's keys; a stick or trigger moved only a little counts for nothing.
const Control Controls[] = {
    {PadUp, 1, KeyUp},
    {PadDown, 1, KeyDown},
    {PadLeft, 1, KeyLeft},
    {PadRight, 1, KeyRight},
    {PadStickX, -32768, KeyLeft},
    {PadStickX, 32767, KeyRight},
    {PadStickY, -32768, KeyUp},
    {PadStickY, 32767, KeyDown},
    {PadStickX, -9000, NoKey},
    {PadStickY, 9000, NoKey},
    {PadRightTrigger, 32767, KeyUp},
    {PadLeftTrigger, 32767, KeyDown},
    {PadRightTrigger, 3000, NoKey},
    {PadA, 1, KeyReturn},
    {PadStart, 1, KeyReturn},
    {PadBack, 1, KeyEscape},
    {PadX, 1, Key1},
    {PadY, 1, Key2},
    {PadB, 1, Key3},
};

TEST_F(Gamepad, EachControlIsItsKeyWhileHeldAndNothingOnceLetGo)
{
    for (const Control& c : Controls) {
        SCOPED_TRACE("control " + std::to_string(c.control) + " at " + std::to_string(c.pressed) +
                     ", wanted key " + KeyName(c.key));
        SetVirtualPad(pad, c.control, c.pressed);
        PumpEvents();
        EXPECT_EQ(KeysSeen(), Only(c.key));
        // Still held a frame later: the state, not only the latch.
        PumpEvents();
        EXPECT_EQ(KeysSeen(), Only(c.key));
        SetVirtualPad(pad, c.control, 0);
        PumpEvents();
        EXPECT_EQ(KeysSeen(), 0u);
    }
}

TEST_F(Gamepad, ButtonPressedAndLetGoBetweenTwoQueriesIsLatched)
{
    SetVirtualPad(pad, PadA, 1);
    PumpEvents();
    SetVirtualPad(pad, PadA, 0);
    PumpEvents();
    EXPECT_EQ(QueryKey(KeyReturn), 2); // not held any more, but went down since the last query
    EXPECT_EQ(QueryKey(KeyReturn), 0);
}

TEST_F(Gamepad, TwoControllersAtOnceAndUnplugging)
{
    int second = PlugVirtualPad();
    ASSERT_GE(second, 0);
    PumpEvents();
    SetVirtualPad(pad, PadRightTrigger, 32767);
    SetVirtualPad(second, PadLeft, 1);
    PumpEvents();
    EXPECT_EQ(KeysSeen(), Only(KeyUp) | Only(KeyLeft));
    // Unplugged while held: its keys are let go.
    UnplugVirtualPad(second);
    PumpEvents();
    EXPECT_EQ(KeysSeen(), Only(KeyUp));
    UnplugVirtualPad(pad);
    pad = -1;
    PumpEvents();
    EXPECT_EQ(KeysSeen(), 0u);
    // Plugged in again later: read again.
    pad = PlugVirtualPad();
    ASSERT_GE(pad, 0);
    PumpEvents();
    SetVirtualPad(pad, PadB, 1);
    PumpEvents();
    EXPECT_EQ(KeysSeen(), Only(Key3));
}

} // namespace
