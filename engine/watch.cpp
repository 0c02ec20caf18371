// watch.cpp -- the watcher of the drawing calls (WatchDrawing, engine.h)
#include "engine/watch.h"

namespace {
DrawingWatcher Watcher = nullptr;
}

void WatchDrawing(DrawingWatcher watcher) { Watcher = watcher; }

void Watch(const DrawingCall& call)
{
    if (Watcher) Watcher(call);
}
