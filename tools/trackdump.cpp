// trackdump.cpp -- prints the generated track of a scenery, one line per record 0..trackLength+1:
// index curve hill width stripe marking centreKind centreOffset trafficFlag trafficOffset
// trafficPos trafficSpeed leftSide rightSide treeKind1 treeKind2 treeOffset1 treeOffset2
// treeKind3 treeKind4 treeOffset3 treeOffset4
//
// usage: trackdump N   (N = 1 country road, 2 forest, 3 mountain)
#include <cstdio>

#include "game/game.h"
#include "tools/shared/number.h"
#include "tools/shared/output.h"

int main(int argc, char** argv)
{
    if (StartTool("trackdump") & 2) {
        std::fprintf(stderr, "trackdump: the standard output is closed: nowhere to print to\n");
        return 2;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: trackdump N   (scenery 1 country road, 2 forest, 3 mountain)\n");
        return 2;
    }
    int scenery = static_cast<int>(WholeArgument("trackdump", "scenery", argv[1], 1, 3));
    AllocateTrack();
    GenerateScenery(scenery);
    for (int i = 0; i <= Game.trackLength + 1; ++i) {
        const TrackSegment& t = TrackAt(i);
        std::printf("%d %.9g %.9g %d %d %d %d %d %d %d %.9g %.9g %d %d %d %d %d %d %d %d %d %d\n",
                    i, double(t.curve), double(t.hill), t.width, t.stripe, t.marking, t.centreKind,
                    t.centreOffset, t.trafficFlag, t.trafficOffset, double(t.trafficPos),
                    double(t.trafficSpeed), t.leftSide, t.rightSide, t.treeKind1, t.treeKind2,
                    t.treeOffset1, t.treeOffset2, t.treeKind3, t.treeKind4, t.treeOffset3,
                    t.treeOffset4);
    }
    ReleaseTrack();
    return FinishStdout("trackdump") ? 0 : 1;
}
