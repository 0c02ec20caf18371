// quiet.h -- keeping the sound libraries' own messages off the terminal
#pragma once

// Asks OpenAL Soft (unless ALSOFT_LOGLEVEL says otherwise) and ALSA, where it is installed, to
// print nothing of their own: without a sound card they would fill the terminal with lines
// about devices the game can do without. Call before the first OpenAL or audio device call.
void QuietSoundLibraries();
