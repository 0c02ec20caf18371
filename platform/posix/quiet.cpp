// quiet.cpp -- keeping the sound libraries' own messages off the terminal
#include "platform/posix/quiet.h"

#include <dlfcn.h>

#include <cstdlib>

// ALSA's error handler: takes everything, says nothing.
static void Silent(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibraries()
{
    static bool done = false;
    if (done) return;
    done = true;
    // OpenAL Soft reads its log level once, when it is first used.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // ALSA has no such setting, only a handler. Both OpenAL Soft and SDL load the library under
    // this name, so the handler set here is theirs too; the library stays loaded for them.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(Silent);
}
