// program.cpp -- the standard descriptors, the command line and the end of the program through
// the final clean-up
#include <cstdlib>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "platform/program.h"

static struct {
    int argc = 0;
    char** argv = nullptr;
    void (*cleanup)() = nullptr;
    bool ending = false;
} Program;

unsigned KeepStandardDescriptors()
{
    unsigned closed = 0;
#ifndef _WIN32
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed |= 1u << fd;
        // The lowest free descriptor: this one, since those below it are open by now.
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
#endif
    return closed;
}

void InitPlatform(int argc, char** argv)
{
    KeepStandardDescriptors();
    Program.argc = argc;
    Program.argv = argv;
}

const char* FirstArgument() { return Program.argc > 1 && Program.argv[1] ? Program.argv[1] : ""; }

void SetFinalCleanup(void (*cleanup)()) { Program.cleanup = cleanup; }

void EndProgram() { EndProgramWith(0); }

bool ProgramEnding() { return Program.ending; }

void EndProgramWith(int code)
{
    Program.ending = true;
    if (Program.cleanup) {
        // Cleared first: a clean-up that ends the program itself must not run twice.
        void (*cleanup)() = Program.cleanup;
        Program.cleanup = nullptr;
        cleanup();
    }
    std::exit(code);
}
