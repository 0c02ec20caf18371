// program.cpp -- the command line and the end of the program through the final clean-up
#include <cstdlib>

#include "platform/program.h"

static struct {
    int argc = 0;
    char** argv = nullptr;
    void (*cleanup)() = nullptr;
} Program;

void InitPlatform(int argc, char** argv)
{
    Program.argc = argc;
    Program.argv = argv;
}

const char* FirstArgument() { return Program.argc > 1 && Program.argv[1] ? Program.argv[1] : ""; }

void SetFinalCleanup(void (*cleanup)()) { Program.cleanup = cleanup; }

void EndProgram() { EndProgramWith(0); }

void EndProgramWith(int code)
{
    if (Program.cleanup) {
        // Cleared first: a clean-up that ends the program itself must not run twice.
        void (*cleanup)() = Program.cleanup;
        Program.cleanup = nullptr;
        cleanup();
    }
    std::exit(code);
}
