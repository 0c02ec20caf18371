// race_picture_test.cpp -- whole race frames of the three sceneries, drawn with the game's own
// pictures at 800 x 600 and compared pixel for pixel, by checksum, with the frames the drawing
// code made when these checksums were taken: any change in how the engine hands the road, its
// sprites and the dashboard to the GL shows up as a changed picture.
//
// A change meant to alter the picture (another drawing order, another colour) updates the table
// from the checksums this test prints; a change meant to keep it must leave the table alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/program.h"
#include "platform/scripted/script.h"

namespace {

// Where the car is put before a frame: the frame then drives on from there with no key held.
struct Placement {
    int scenery;
    std::int32_t segment, position;
    float lateral, steer, speed;
    std::uint64_t checksum; // FNV-1a of the frame's red, green and blue bytes, top row first
};

// The start line; close behind the first traffic cars; a bend with the car off to the right,
// steering; far off to the left, where the nearest slices drift; a hill crest at speed; and the
// last segments with the goal.
constexpr Placement Placements[] = {
    {CountryRoad, 1, 0, 0, 0, 0, 0x02602edb938ef8b3},
    {CountryRoad, 17, 200, -60, -10, 80, 0xa559a9769860c124},
    {CountryRoad, 700, 150, 180, 20, 60, 0x0235a0a695d844ff},
    {CountryRoad, 2300, 40, -260, -35, 120, 0x9658a3b2958d40f0},
    {CountryRoad, 3333, 280, 40, 8, 90, 0x82682d70f6175ac4},
    {CountryRoad, 4480, 10, 0, 0, 30, 0x44c75fa6a600bfd8},
    {Forest, 1, 0, 0, 0, 0, 0xe31dd45ca83d7f73},
    {Forest, 17, 200, -60, -10, 80, 0xce9fec3e73b4adcf},
    {Forest, 700, 150, 180, 20, 60, 0x27d8f16121e5f638},
    {Forest, 2300, 40, -260, -35, 120, 0x17646e258f59ba5f},
    {Forest, 3333, 280, 40, 8, 90, 0xa305504f3750da01},
    {Forest, 4480, 10, 0, 0, 30, 0x7a6b0ca37e51d4ae},
    {Mountain, 1, 0, 0, 0, 0, 0xff983c36c71f8c84},
    {Mountain, 17, 200, -60, -10, 80, 0x9c1df10cfb0ed858},
    {Mountain, 700, 150, 180, 20, 60, 0x3fcfd5975bd2bfd9},
    {Mountain, 2300, 40, -260, -35, 120, 0x73fd910be39b893a},
    {Mountain, 3333, 280, 40, 8, 90, 0xea094db454d4a874},
    {Mountain, 4480, 10, 0, 0, 30, 0x3e40e141dc06862f},
};

std::vector<std::uint8_t> picture(800 * 600 * 4);
bool pictureTaken = false;

// Read while the finished picture is still in the back buffer, just before it is presented.
void TakePicture()
{
    ReadFramePixels(0, 0, 800, 600, picture.data());
    pictureTaken = true;
}

std::uint64_t PictureChecksum()
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (i % 4 == 3) continue; // alpha is not part of what is seen
        h = (h ^ picture[i]) * 0x100000001b3ull;
    }
    return h;
}

class RacePicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static char name[] = "race_picture_test";
        static char* argv[] = {name, nullptr};
        InitPlatform(1, argv);
        ScriptAnswerYes(false);
        StartUp();
        ScriptSetPresentHook(TakePicture);
    }
    static void TearDownTestSuite()
    {
        ScriptSetPresentHook(nullptr);
        ShutDown();
    }
};

TEST_F(RacePicture, WholeFramesKeepEveryPixel)
{
    int scenery = 0;
    for (const Placement& p : Placements) {
        if (p.scenery != scenery) {
            scenery = p.scenery;
            AllocateTrack(); // the generator fills a zeroed track
            Game.menuChoice = scenery;
            SetUpScenery();
        }
        Game.segmentIndex = p.segment;
        Game.segmentPos = p.position;
        Game.lateral = p.lateral;
        Game.steer = p.steer;
        Game.speed = p.speed;
        pictureTaken = false;
        RaceFrame();
        ASSERT_TRUE(pictureTaken);
        char actual[32];
        std::snprintf(actual, sizeof actual, "0x%016llx",
                      static_cast<unsigned long long>(PictureChecksum()));
        char wanted[32];
        std::snprintf(wanted, sizeof wanted, "0x%016llx",
                      static_cast<unsigned long long>(p.checksum));
        EXPECT_STREQ(actual, wanted) << "scenery " << p.scenery << " at segment " << p.segment;
        if (std::getenv("RACE_PICTURE_DIR")) {
            char path[512];
            std::snprintf(path, sizeof path, "%s/race_%d_%d.rgba", std::getenv("RACE_PICTURE_DIR"),
                          p.scenery, int(p.segment));
            if (std::FILE* f = std::fopen(path, "wb")) {
                std::fwrite(picture.data(), 1, picture.size(), f);
                std::fclose(f);
            }
        }
    }
}

} // namespace
