// batch_check_test.cpp -- the batch on a picture taller than 4096 rows, and the self-check that
// FROSTRALLY_CHECK_BATCH=1 switches on: each batch drawn both ways, and the program stopped at
// the first pixel where they differ, with one line saying where.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/placement.h"
#include "tests/helpers/random_scene.h"

namespace {

constexpr int Width = 800;
constexpr int Height = 4200;

class TallPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OpenSceneDisplay("batch_check_test", Width, Height, true); }
    static void TearDownTestSuite() { CloseDisplay(); }
};

struct Count {
    int red = 0, green = 0;
};

// A red 1-pixel line of 100 pixels near the bottom, then a green box over 120 pixels of its row:
// drawn in the order they come, the green box hides the line.
Count LineUnderBox()
{
    ClearScreen();
    Begin2D();
    DrawLine(300, 4150, 400, 4150, 1, 0, 0, 1, 1);
    DrawBox(290, 4149, 120, 1, 0, 1, 0, 1);
    std::vector<std::uint8_t> row(Width * 4);
    ReadFramePixels(0, 4149, Width, 1, row.data());
    Count count;
    for (int x = 0; x < Width; ++x) {
        const std::uint8_t* p = &row[std::size_t(x) * 4];
        count.red += p[0] == 255 && p[1] == 0 && p[2] == 0;
        count.green += p[0] == 0 && p[1] == 255 && p[2] == 0;
    }
    return count;
}

TEST_F(TallPicture, RowsBelow4096KeepTheOrderTheyCameIn)
{
    const Count count = LineUnderBox();
    EXPECT_EQ(count.red, 0);
    EXPECT_EQ(count.green, 120);
}

// The placement told of a picture 4096 rows high, as the batch once assumed every picture was:
// below that it places nothing, so the line is drawn after the box. The check stops the program
// at the line's first pixel.
TEST_F(TallPicture, CheckStopsAtTheFirstDifferingPixel)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            SizePlacement(Width, 4096, FlushDrawing);
            LineUnderBox();
        },
        ::testing::ExitedWithCode(1),
        // Only what both GoogleTest's own regular expressions (Windows) and POSIX ones know: no
        // alternatives or bracket lists.
        "^batch check: pixel \\(..., 4149\\) from the top left is 255,0,0 drawn in batches "
        "but 0,255,0 drawn one by one \\(batch .+ since the display opened\\)\n$");
}

} // namespace
