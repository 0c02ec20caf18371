// pacer.h -- presenting at 60 frames a second, apart from the display and the clock it runs on:
// the real back end hands it SDL's swap and the steady clock, the tests a clock of their own
#pragma once

struct PacerHooks {
    double (*now)();                // seconds since some fixed moment
    void (*waitUntil)(double when); // returns at `when` (or at once when it has passed)
    bool (*setSwapInterval)(int n); // 1: swaps wait for vertical sync; false when refused
    void (*swap)();                 // presents the back buffer
};

enum Pacing { PaceUnknown, PaceProbingVsync, PaceVsync, PaceTimer };

// The game advances by the step clock, made for 60 steps a second; frames are presented at the
// same rate.
constexpr double FrameSeconds = 1.0 / 60.0;
// Vertical sync is trusted only if this many presents average at least MinVsyncFrame.
constexpr int VsyncProbeFrames = 30;
constexpr double MinVsyncFrame = 0.014;

// Decides how frames are paced, once there is a context: by vertical sync where the display runs
// at about 60 Hz and the driver accepts it (watched all along, 30 frames at a time: some drivers
// accept it and never wait), otherwise by a frame timer. Without hooks presenting does nothing.
void StartPacing(const PacerHooks* hooks, bool sixtyHertz);
// Presents the back buffer and waits as the pacing wants.
void PaceFrame();
// PaceFrame for a back end's PresentFrame: where no context came about (nothing chose a pacing),
// the drawing shows nothing but the game still runs at its pace, by the frame timer on `hooks`.
void PresentPaced(const PacerHooks* hooks);
Pacing CurrentPacing();
