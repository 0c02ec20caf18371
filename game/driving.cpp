// driving.cpp -- the driving model: keys, speed, position along and across the track, bends,
// slopes, drag, the off-road penalty, the oil temperature, the car's sounds and its pose
//
// The state is float; every update is computed in double and stored back as float, and the
// fractional constants are the floats nearest to their decimal values (0.994f, not 0.994), so
// that a race replays the same frame for frame.
#include "game/game.h"
#include "platform/keyboard.h"
#include "platform/sound.h"

// ---------------------------------------------------------------------------------------------
// Constants

namespace {

constexpr double TopSpeed = 150;
constexpr double Throttle = 0.8f;
constexpr double Brake = 0.2f;
constexpr double SteerDivisor = 23;
constexpr double SteerStep = 1.5f;
constexpr double BendDivisor = 20;
constexpr double LateralLimit = 150;
constexpr double OffRoadLimit = 120;
constexpr double OffRoadFactor = 0.98f;
constexpr double SlopeStep = 0.2f;
constexpr double DragFactor = 0.994f;
constexpr double OilCooling = 0.1f;
constexpr double OilHeatSpeed = 125;
constexpr double OilHeatDivisor = 250;
constexpr double OilWarning = 100;
constexpr double OilWarningLoss = 0.05f;
constexpr double OilSeizure = 145;
constexpr double SkidSpeed = 110;
constexpr double SkidSteer = 20;
constexpr double EngineHzPerSpeed = 250;
constexpr double EngineHzBase = 8000;
constexpr double SteerDecay = 0.94f;
constexpr int PoseDivisor = 5;
constexpr int CentrePose = 6;
constexpr float CarX = 318, CarY = 450, CarSize = 170;

// ---------------------------------------------------------------------------------------------
// Helpers

float Store(double value) { return static_cast<float>(value); }

int EngineFrequency(float speed)
{
    return RoundEven(double(speed) * EngineHzPerSpeed + EngineHzBase);
}

// Every pressed key applies, so opposite keys cancel. The sideways moves use last frame's speed.
void ApplyKeys(GameState& g)
{
    if (QueryKey(KeyLeft)) {
        g.lateral = Store(double(g.lateral) - double(g.speed) / SteerDivisor);
        g.steer = Store(double(g.steer) - SteerStep);
    }
    if (QueryKey(KeyRight)) {
        g.lateral = Store(double(g.lateral) + double(g.speed) / SteerDivisor);
        g.steer = Store(double(g.steer) + SteerStep);
    }
    if (QueryKey(KeyUp)) g.speed = Store(double(g.speed) + Throttle);
    if (QueryKey(KeyDown)) g.speed = Store(double(g.speed) - Brake);

    if (g.speed > TopSpeed) g.speed = Store(TopSpeed);
    if (g.speed < 0) g.speed = 0;
}

// Along the track; the distance counter grows by the current speed once per segment passed.
// Standing at position 0 backs the car into the previous segment, except at the very start;
// past the last segment the car starts over (lateral, steer, oil and traffic stay).
void Advance(GameState& g)
{
    g.segmentPos = RoundEven(double(g.segmentPos) + double(g.speed));
    if (g.segmentPos >= SegmentLength) {
        g.segmentPos -= SegmentLength;
        g.segmentIndex += 1;
        g.distance = RoundEven(double(g.distance) + double(g.speed));
    }
    if (g.segmentPos <= 0) {
        if (g.segmentIndex <= 2) {
            g.segmentPos = 0;
            g.segmentIndex = 0;
        } else {
            g.segmentPos += SegmentLength;
            g.segmentIndex -= 1;
        }
    }
    if (g.segmentIndex > g.trackLength) {
        g.segmentIndex = 1;
        g.segmentPos = 0;
        g.speed = 0;
        g.distance = 0;
    }
}

// Bend drift: only the sign of the bend counts; a left bend pushes the car right. Then the
// sideways limits and the off-road penalty; the sound restarts on every such frame.
void DriftSideways(GameState& g, const TrackSegment& here)
{
    if (here.curve < 0)
        g.lateral = Store(double(g.lateral) + double(g.speed) / BendDivisor);
    else if (here.curve > 0)
        g.lateral = Store(double(g.lateral) - double(g.speed) / BendDivisor);

    if (g.lateral > LateralLimit) g.lateral = Store(LateralLimit);
    if (g.lateral < -LateralLimit) g.lateral = Store(-LateralLimit);
    if (g.lateral > OffRoadLimit) {
        g.speed = Store(double(g.speed) * OffRoadFactor);
        StartSound(OffRoadSound, false);
    }
    if (g.lateral < -OffRoadLimit) {
        g.speed = Store(double(g.speed) * OffRoadFactor);
        StartSound(OffRoadSound, false);
    }
}

// Slope: a falling segment speeds the car up, a climbing one slows it. Then drag.
void Roll(GameState& g, const TrackSegment& here)
{
    if (here.hill < 0)
        g.speed = Store(double(g.speed) + SlopeStep);
    else if (here.hill > 0)
        g.speed = Store(double(g.speed) - SlopeStep);
    g.speed = Store(double(g.speed) * DragFactor);
}

// The oil heats only above 125, warns above 100 and seizes the engine above 145 until it has
// cooled. Fast with the wheel turned hard, the tyres squeal.
void HeatOilAndSkid(GameState& g)
{
    g.oilTemp = Store(double(g.oilTemp) - OilCooling);
    if (g.speed > SkidSpeed && (g.steer > SkidSteer || g.steer < -SkidSteer))
        StartSound(SkidSound, false);
    if (g.speed > OilHeatSpeed)
        g.oilTemp = Store(double(g.oilTemp) + double(g.speed) / OilHeatDivisor);
    if (g.oilTemp > OilWarning) g.speed = Store(double(g.speed) - OilWarningLoss);
    if (g.oilTemp > OilSeizure) g.speed = 0;
    if (g.oilTemp < 0) g.oilTemp = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Operations

void DriveCar()
{
    GameState& g = Game;
    ApplyKeys(g);
    Advance(g);
    const TrackSegment& here = TrackAt(g.segmentIndex);
    DriftSideways(g, here);
    Roll(g, here);
    HeatOilAndSkid(g);
    // The engine's pitch follows the speed.
    SetSoundFrequency(EngineSound, EngineFrequency(g.speed));
}

void StartEngineSound()
{
    // The pitch first: the first frame's would reach the sound device a mixing update late,
    // after the sound had begun at its recorded rate.
    SetSoundFrequency(EngineSound, EngineFrequency(Game.speed));
    StartSound(EngineSound, true);
}

void DecaySteering() { Game.steer = Store(double(Game.steer) * SteerDecay); }

void DrawCar()
{
    // Held steering keeps |steer| below 23.5, so only poses 2..10 occur; the clamp only guards
    // the table against a steer set from outside.
    int pose = static_cast<int>(Game.steer) / PoseDivisor + CentrePose;
    if (pose < 0) pose = 0;
    if (pose > CarPoses - 1) pose = CarPoses - 1;
    DrawSprite(Textures.car[pose], CarX, CarY, CarSize, CarSize, 0, 1, 1, 1, 1);
}
