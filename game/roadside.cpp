// roadside.cpp -- the sprites of one segment, drawn on its farthest slice: the scenery's ground
// pictures, the traffic car, the START and GOAL gantries, the verge objects and the trees.
//
// A traffic car stands where its position puts it: trafficPos track units from its segment's
// near end, so it moves steadily away from the player as trafficPos grows and hands over to the
// next segment without a jump. The segment's far slice, where its sprites are drawn, lies
// farther than that, and nearer slices would paint over a car drawn there: the car waits
// instead (Waiting, DrawWaitingTrafficCars) until the walk comes to the first slice at or
// nearer than its place, the slice it stands on, and is drawn just before that slice, at that
// slice's centre and scale: only what lies in front of it covers it.
//
// Sizes and left edges are in track units; an object W x H units wide and high whose left edge
// lies u units from the road centre covers centreX + u * scale .. + W * scale across and stands
// on the slice's row. The pictures are darkened with distance (spriteShade) except the traffic
// car, which keeps its own colours. Sprite coordinates are passed unrounded.
#include "game/game.h"

// ---------------------------------------------------------------------------------------------
// Tables

namespace {

struct GroundLayout {
    int count;
    int edges[4];
    int height; // track units; the country grass shrinks with the slice instead
};

constexpr int GroundWidth = 1100;
constexpr GroundLayout GroundPictures[4] = {
    {},
    {4, {800, -1800, 2000, -3000}, 0},
    {4, {1000, -2000, 3000, -4000}, 200},
    {1, {800}, 800},
};

constexpr int TrafficCarPose = 6; // straight ahead
constexpr int TrafficCarSize = 170;
constexpr int TrafficPointOffset = 800;

constexpr int GantryWidth = 900;
constexpr int GantryHeight = 500;

struct VergeObject {
    int size;  // square, track units
    int inset; // left objects: distance of the left edge from the left road edge
};

// By SideObject: none, post, chevron board, round sign.
constexpr VergeObject Verge[4] = {{0, 0}, {100, 80}, {230, 230}, {130, 130}};

struct TreeSize {
    int picture;
    int w, h;       // groups 1 and 2
    int farW, farH; // groups 3 and 4
};

constexpr TreeSize Trees[5] = {
    {0, 0, 0, 0, 0},         {1, 500, 500, 500, 500}, {1, 530, 630, 530, 630},
    {2, 500, 600, 500, 500}, {2, 530, 630, 530, 630},
};

// ---------------------------------------------------------------------------------------------
// Helpers

struct Slice {
    float centreX, screenY, scale, shade;
};

// The traffic car as a square of TrafficCarSize units whose left edge is its offset from the
// centre, standing on the slice's row, in full tint.
void DrawCarOn(const Slice& s, std::int32_t offset)
{
    const double scale = double(s.scale);
    const double size = TrafficCarSize * scale;
    DrawSprite(Textures.car[TrafficCarPose], float(double(s.centreX) + offset * scale),
               float(double(s.screenY) - size), float(size), float(size), 0, 1.0f, 1.0f, 1.0f,
               1.0f);
}

// Whether the walk, at this slice, has come to the car's place or passed it.
bool Reached(const WaitingTrafficCar& car, const RoadSlice& slice)
{
    return slice.segment < car.segment ||
           (slice.segment == car.segment && slice.position <= car.position);
}

// Whether a lies farther along the road than b.
bool Farther(const WaitingTrafficCar& a, const WaitingTrafficCar& b)
{
    return a.segment > b.segment || (a.segment == b.segment && a.position > b.position);
}

// An object W x H whose left edge is u units from the centre, standing on the row, shaded.
void PlaceShaded(const Slice& s, TextureHandle texture, int u, int w, int h)
{
    const double scale = double(s.scale);
    DrawSprite(texture, float(double(s.centreX) + u * scale), float(double(s.screenY) - h * scale),
               float(w * scale), float(h * scale), 0, s.shade, s.shade, s.shade, 1.0f);
}

void DrawGround(const Slice& s, int scenery, std::int32_t sliceIndex)
{
    const GroundLayout& g = GroundPictures[scenery];
    const TextureHandle texture = Textures.ground[scenery];
    for (int i = 0; i < g.count; ++i) {
        if (scenery == CountryRoad) {
            // The grass height is worked in single precision; beyond slice 700 it turns
            // negative and the picture hangs upside down below the row.
            const float h = float(700 - sliceIndex) * s.scale / 3.0f;
            DrawSprite(texture, float(double(s.centreX) + g.edges[i] * double(s.scale)),
                       s.screenY - h, float(GroundWidth * double(s.scale)), h, 0, s.shade, s.shade,
                       s.shade, 1.0f);
        } else {
            PlaceShaded(s, texture, g.edges[i], GroundWidth, g.height);
        }
    }
}

// The car waits for the slice it stands on; one that finds no room stands on this slice.
void DrawTrafficCar(const Slice& s, const RoadSlice& slice, const TrackSegment& seg)
{
    if (Waiting.count < MostWaitingTrafficCars)
        Waiting.cars[Waiting.count++] = {slice.segment, seg.trafficPos, seg.trafficOffset};
    else
        DrawCarOn(s, seg.trafficOffset);
    if (float(slice.sliceIndex) == seg.trafficPos)
        DrawPoint(RoundEven(double(s.centreX) + TrafficPointOffset * double(s.scale)),
                  RoundEven(double(s.screenY) - double(seg.trafficPos) * double(s.scale)), 1.0f,
                  1.0f, 1.0f, 1.0f, 20.0f);
}

TextureHandle LeftTexture(int kind)
{
    switch (kind) {
    case Post: return Textures.post;
    case Chevron: return Textures.chevronRight;
    case RoundSign: return Textures.keepRight;
    default: return 0;
    }
}

TextureHandle RightTexture(int kind)
{
    switch (kind) {
    case Post: return Textures.post;
    case Chevron: return Textures.chevronLeft;
    case RoundSign: return Textures.keepLeft;
    default: return 0;
    }
}

void DrawTree(const Slice& s, int scenery, int kind, int u, bool far)
{
    if (kind < 1 || kind > 4) return;
    const TreeSize& t = Trees[kind];
    PlaceShaded(s, Textures.trees[t.picture][scenery], u, far ? t.farW : t.w, far ? t.farH : t.h);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The segment's sprites

void DrawRoadsideObjects(const RoadSlice& slice, float spriteShade)
{
    const int scenery = Game.scenery;
    if (scenery < CountryRoad || scenery > Mountain) return;
    const Slice s{slice.centreX, slice.screenY, slice.scale, spriteShade};
    const TrackSegment& seg = TrackAt(slice.segment);
    const std::int32_t halfWidth = slice.halfWidth;

    DrawGround(s, scenery, slice.sliceIndex);

    if (seg.trafficFlag == TrafficCarHere) DrawTrafficCar(s, slice, seg);

    if (seg.centreKind == StartGantry)
        PlaceShaded(s, Textures.start, seg.centreOffset, GantryWidth, GantryHeight);
    else if (seg.centreKind == GoalGantry)
        PlaceShaded(s, Textures.goal, seg.centreOffset, GantryWidth, GantryHeight);

    if (seg.leftSide >= Post && seg.leftSide <= RoundSign) {
        const VergeObject& v = Verge[seg.leftSide];
        PlaceShaded(s, LeftTexture(seg.leftSide), -halfWidth - v.inset, v.size, v.size);
    }
    if (seg.rightSide >= Post && seg.rightSide <= RoundSign) {
        const VergeObject& v = Verge[seg.rightSide];
        PlaceShaded(s, RightTexture(seg.rightSide), halfWidth, v.size, v.size);
    }

    DrawTree(s, scenery, seg.treeKind1, seg.treeOffset1, false);
    DrawTree(s, scenery, seg.treeKind2, -seg.treeOffset2, false);
    DrawTree(s, scenery, seg.treeKind3, seg.treeOffset3, true);
    DrawTree(s, scenery, seg.treeKind4, -seg.treeOffset4, true);
}

void DrawWaitingTrafficCars(const RoadSlice& slice)
{
    const Slice s{slice.centreX, slice.screenY, slice.scale, 1.0f};
    while (Waiting.count > 0) {
        // The farthest of the cars this slice has reached first.
        int next = -1;
        for (int i = 0; i < Waiting.count; ++i)
            if (Reached(Waiting.cars[i], slice) &&
                (next < 0 || Farther(Waiting.cars[i], Waiting.cars[next])))
                next = i;
        if (next < 0) return;
        DrawCarOn(s, Waiting.cars[next].offset);
        Waiting.cars[next] = Waiting.cars[--Waiting.count];
    }
}
