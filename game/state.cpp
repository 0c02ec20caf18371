// state.cpp -- the race's global state: GameState, the track array with its zero record, and the
// traffic cars waiting to be drawn
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/game.h"

GameState Game;
TrackSegment* Track = nullptr;
const TrackSegment ZeroSegment{};
WaitingTraffic Waiting;

void AllocateTrack()
{
    if (!Track)
        Track = static_cast<TrackSegment*>(std::calloc(TrackCapacity, sizeof(TrackSegment)));
    else
        std::memset(Track, 0, TrackCapacity * sizeof(TrackSegment));
    Game.trackLength = 1;
    Game.scenery = CountryRoad;
}

void ReleaseTrack()
{
    std::free(Track);
    Track = nullptr;
}

void ResetGameState()
{
    Game = GameState{};
    Waiting = WaitingTraffic{};
    if (Track) std::memset(Track, 0, TrackCapacity * sizeof(TrackSegment));
}

std::int32_t RoundEven(double value)
{
    // nearbyint rounds in the current mode, which is to nearest with ties to even
    return static_cast<std::int32_t>(std::nearbyint(value));
}
