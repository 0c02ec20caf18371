// traffic.cpp -- the two traffic cars: each lives in the traffic fields of the record it is in
// and travels by being copied from record to record
#include "game/game.h"

void MoveTraffic()
{
    // Nothing moves before the track exists; a trackLength beyond the array is held to it, so the
    // records read and written, i and i + 1, are always inside.
    if (!Track) return;
    int end = Game.trackLength < TrackCapacity ? Game.trackLength : TrackCapacity;
    // Upward on purpose: a car handed over to i + 1 is met again in this same call and advanced
    // once more, so it enters each record at trafficPos = its speed and the rest of the step
    // beyond 300 is dropped.
    for (int i = 1; i <= end - 1; ++i) {
        TrackSegment& t = Track[i];
        if (t.trafficFlag != TrafficCarHere) continue;
        t.trafficPos = static_cast<float>(double(t.trafficPos) + double(t.trafficSpeed));
        if (t.trafficPos < float(SegmentLength)) continue;
        if (i + 1 < end) {
            TrackSegment& next = Track[i + 1];
            next.trafficPos = 0.0f;
            next.trafficFlag = t.trafficFlag;
            next.trafficOffset = t.trafficOffset;
            next.trafficSpeed = t.trafficSpeed;
        }
        // else the car has passed the end of the track and is gone for good
        t.trafficFlag = 0;
        t.trafficOffset = 0;
        t.trafficPos = 0.0f;
        t.trafficSpeed = 0.0f;
    }
}
