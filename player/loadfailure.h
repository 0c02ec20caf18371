// loadfailure.h -- why the latest module load failed, for the tools and game to tell the user.
#pragma once

#include <cstdint>

enum class LoadFailure : std::uint8_t {
    None,        // the latest load succeeded (or none was tried)
    CannotOpen,  // no such file or resource, or no source given
    CannotRead,  // opened, but its bytes cannot be read in order and sought (a folder, a pipe)
    NotModule,   // read, and rejected by the loader
    OutOfMemory, // the song's structures could not be allocated
};

// What failed in the latest load (LoadSong or PlayModule).
LoadFailure LastLoadFailure();
// The same as a line of text: "cannot open", "cannot read", "out of memory", or "not a module:"
// and the loader's reason, such as "not a module: channel count outside 1..64". Empty after a
// load that succeeded.
const char* LastLoadFailureText();
