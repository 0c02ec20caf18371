// quiet.cpp -- keeping the sound and display libraries' own messages off the terminal
#include "platform/posix/quiet.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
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

int MuteStandardError()
{
    std::fflush(stderr);
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) {
        if (null >= 0) close(null);
        if (saved >= 0) close(saved);
        return -1;
    }
    close(null);
    return saved;
}

void RestoreStandardError(int saved)
{
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}
