// quiet.h -- keeping the sound and display libraries' own messages off the terminal
#pragma once

// Asks OpenAL Soft (unless ALSOFT_LOGLEVEL says otherwise) and ALSA, where it is installed, to
// print nothing of their own: without a sound card they would fill the terminal with lines
// about devices the game can do without. Call before the first OpenAL or audio device call.
void QuietSoundLibraries();

// Standard error goes to /dev/null until RestoreStandardError(the value returned): for calls
// into libraries that print lines of their own where the caller says what failed (libwayland
// while SDL probes for a desktop). -1 when it could not be done; RestoreStandardError(-1)
// does nothing.
int MuteStandardError();
void RestoreStandardError(int saved);
