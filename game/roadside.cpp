// roadside.cpp -- the sprites of one segment, drawn on its farthest slice: the scenery's ground
// pictures, the traffic car, the START and GOAL gantries, the verge objects and the trees.
//
// A traffic car is placed on its segment's far slice, with its bottom edge trafficPos x scale
// below that slice's row. A segment spans far fewer rows than that in the distance, so the car
// reaches down into the rows of nearer segments, whose slices would paint over it: it sank into
// the road and vanished. It waits instead (DrawWaitingTrafficCars) until the walk comes to the
// first slice at or below its bottom edge, the slice it stands on, and is drawn just before that
// slice: only what lies in front of it covers it.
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

// Traffic cars placed on a far slice and not drawn yet (the game has two). One that finds no
// room is drawn at once.
struct WaitingCar {
    float x, y, size;
    float Bottom() const { return y + size; }
};
constexpr int MostWaiting = 8;
WaitingCar Waiting[MostWaiting];
int WaitingCount = 0;

void DrawCarNow(const WaitingCar& car)
{
    DrawSprite(Textures.car[TrafficCarPose], car.x, car.y, car.size, car.size, 0, 1.0f, 1.0f, 1.0f,
               1.0f);
}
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

void DrawTrafficCar(const Slice& s, const TrackSegment& seg, std::int32_t sliceIndex)
{
    const double scale = double(s.scale);
    const double size = TrafficCarSize * scale;
    const double pos = double(seg.trafficPos) * scale;
    const WaitingCar car{float(double(s.centreX) + seg.trafficOffset * scale),
                         float(double(s.screenY) + pos - size), float(size)};
    if (WaitingCount < MostWaiting)
        Waiting[WaitingCount++] = car;
    else
        DrawCarNow(car);
    if (float(sliceIndex) == seg.trafficPos)
        DrawPoint(RoundEven(double(s.centreX) + TrafficPointOffset * scale),
                  RoundEven(double(s.screenY) - pos), 1.0f, 1.0f, 1.0f, 1.0f, 20.0f);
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

    if (seg.trafficFlag == TrafficCarHere) DrawTrafficCar(s, seg, slice.sliceIndex);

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

void DrawWaitingTrafficCars(float row)
{
    while (WaitingCount > 0) {
        // The car standing highest on the screen first: it is the farthest.
        int next = -1;
        for (int i = 0; i < WaitingCount; ++i)
            if (Waiting[i].Bottom() <= row &&
                (next < 0 || Waiting[i].Bottom() < Waiting[next].Bottom()))
                next = i;
        if (next < 0) return;
        DrawCarNow(Waiting[next]);
        Waiting[next] = Waiting[--WaitingCount];
    }
}
