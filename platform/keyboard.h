// keyboard.h -- the keys the game reads (and the game controllers that stand for them)
#pragma once

enum VirtualKey {
    Key1,
    Key2,
    Key3,
    KeyReturn,
    KeyEscape,
    KeyLeft,
    KeyRight,
    KeyUp,
    KeyDown,
    VirtualKeyCount
};
// Non-zero when the key is down now or went down since the previous query of that key. On the
// real game's back end a game controller (any number, plugged in at any time) stands for the
// keys as well: D-pad and left stick the arrows, right trigger Up, left trigger Down, A and
// Start Return, Back Escape, X, Y and B the keys 1, 2 and 3.
int QueryKey(VirtualKey key);
// Presses made before now no longer count: every key's went-down-since-the-last-query report is
// cleared; a key held now still counts.
void ForgetKeyPresses();
