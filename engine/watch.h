// watch.h -- inside the engine: telling the watcher of the drawing calls (watch.cpp) of a call
#pragma once

#include "engine/engine.h"

// Tells the watcher WatchDrawing set of the call, when there is one.
void Watch(const DrawingCall& call);
