// loadfailure.cpp -- why the latest module load failed: recorded by the source and the loader,
// read by the tools and the game (loadfailure.h)
#include <cstdio>

#include "player/module.h"

namespace {

struct FailureState {
    LoadFailure failure;
    const char* why; // the loader's reason for NotModule
    char text[96];
};
FailureState Failure;

} // namespace

bool FailLoad(LoadFailure failure, const char* why)
{
    Failure.failure = failure;
    Failure.why = why;
    return false;
}

LoadFailure LastLoadFailure() { return Failure.failure; }

const char* LastLoadFailureText()
{
    const char* what = "";
    switch (Failure.failure) {
    case LoadFailure::None: break;
    case LoadFailure::CannotOpen: what = "cannot open"; break;
    case LoadFailure::CannotRead: what = "cannot read"; break;
    case LoadFailure::NotModule: what = "not a module"; break;
    case LoadFailure::OutOfMemory: what = "out of memory"; break;
    }
    if (Failure.why)
        std::snprintf(Failure.text, sizeof Failure.text, "%s: %s", what, Failure.why);
    else
        std::snprintf(Failure.text, sizeof Failure.text, "%s", what);
    return Failure.text;
}
