// image_test.cpp -- numbered images: BMP decoding, failures, rectangle copies, pixel reading
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/image.h"
#include "tests/helpers/bmp_writer.h"

namespace {

struct Size {
    int w, h;
};
Size SizeOf(int number)
{
    Size s{-1, -1};
    QueryImageSize(number, &s.w, &s.h);
    return s;
}

std::vector<std::uint32_t> PixelsOf(int number)
{
    const Size s = SizeOf(number);
    std::vector<std::uint32_t> out;
    BeginImageRead(number);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            out.push_back(ReadImagePixel(x, y));
    EndImageRead();
    return out;
}

void Decode(int number, const std::vector<std::uint8_t>& bmp)
{
    DecodeBitmap(number, bmp.data(), bmp.size());
}

// 3 x 2 with six different colours: odd width makes every row need padding in every depth.
const BmpPicture SixColours{3, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0x010000, 0x000000, 0x123456}};

class ImageTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseAllImages(); }
};

// ---------------------------------------------------------------------------------------------
// Decoding

TEST_F(ImageTest, DecodesEveryDepthAndRowOrderTopRowFirst)
{
    struct Case {
        int bits;
        bool topDown;
    };
    for (const Case c : {Case{4, false}, Case{4, true}, Case{8, false}, Case{8, true},
                         Case{24, false}, Case{24, true}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, top-down " << c.topDown);
        Decode(5, WriteBmp(SixColours, c.bits, c.topDown));
        const Size s = SizeOf(5);
        EXPECT_EQ(s.w, 3);
        EXPECT_EQ(s.h, 2);
        EXPECT_EQ(PixelsOf(5), SixColours.pixels);
    }
}

// Written out byte by byte, so that a byte-order mistake shared by the writer and the reader
// cannot hide: a 24-bit 2 x 2 picture stored bottom row first, pixels blue, green, red.
TEST_F(ImageTest, HandMadeBitmapGivesRedInTheLowByte)
{
    const std::vector<std::uint8_t>
        bmp =
            {
                'B',  'M',  70,   0,    0,    0,    0, 0, 0, 0, 54,   0,    0,    0, // file header
                40,   0,    0,    0,    2,    0,    0, 0, 2, 0, 0,    0,    1,    0,
                24,   0, // 2 x 2, 24 bits
                0,    0,    0,    0,    16,   0,    0, 0, 0, 0, 0,    0,    0,    0,
                0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0x01, 0x02, 0x03, 0x10,
                0x20, 0x30, 0,    0,                      // bottom row + padding
                0xAA, 0xBB, 0xCC, 0x00, 0x00, 0x00, 0, 0, // top row + padding
            };
    Decode(1, bmp);
    const std::vector<std::uint32_t> expected = {0xAABBCC, 0x000000, 0x010203, 0x102030};
    EXPECT_EQ(PixelsOf(1), expected);
}

TEST_F(ImageTest, DecodingReplacesTheImageOfThatNumberAndLeavesOthers)
{
    Decode(3, WriteBmp(SixColours, 24));
    Decode(-7, WriteBmp(BmpPicture{1, 1, {0x00ABCD}}, 8));
    Decode(INT_MAX, WriteBmp(BmpPicture{2, 1, {0x0000FF, 0x000001}}, 4));
    Decode(3, WriteBmp(BmpPicture{1, 4, {1, 2, 3, 4}}, 8));
    EXPECT_EQ(SizeOf(3).w, 1);
    EXPECT_EQ(SizeOf(3).h, 4);
    EXPECT_EQ(PixelsOf(3), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(PixelsOf(-7), std::vector<std::uint32_t>{0x00ABCD});
    EXPECT_EQ(PixelsOf(INT_MAX), (std::vector<std::uint32_t>{0x0000FF, 0x000001}));
}

// Every prefix of a valid picture is a truncated file: none may decode, none may read past
// the end (each prefix sits in a buffer of exactly its own size for the address sanitizer).
TEST_F(ImageTest, EveryTruncationFailsCleanlyAndRemovesTheImage)
{
    for (int bits : {4, 8, 24}) {
        const std::vector<std::uint8_t> whole = WriteBmp(SixColours, bits);
        for (std::size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(testing::Message() << bits << " bits, first " << n << " bytes");
            Decode(9, WriteBmp(SixColours, 24));
            const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + n);
            DecodeBitmap(9, prefix.empty() ? nullptr : prefix.data(), prefix.size());
            EXPECT_EQ(SizeOf(9).w, 0);
            EXPECT_EQ(SizeOf(9).h, 0);
        }
    }
}

TEST_F(ImageTest, CorruptHeadersFailCleanly)
{
    struct Case {
        const char* what;
        int at;
        std::uint32_t value;
        int bits;
        bool oneByte = false;
    };
    const Case cases[] = {
        {"not BM", 0, 'X', 24, true},
        {"zero width", BmpOffset::Width, 0, 24},
        {"zero height", BmpOffset::Height, 0, 8},
        {"huge width", BmpOffset::Width, 0x7FFFFFFF, 24},
        {"huge height", BmpOffset::Height, 0x7FFFFFFF, 8},
        {"most negative height", BmpOffset::Height, 0x80000000, 24},
        {"negative width", BmpOffset::Width, 0xFFFFFFFD, 24},
        {"pixels past the end", BmpOffset::PixelOffset, 100000, 24},
        {"pixel offset near 4 GiB", BmpOffset::PixelOffset, 0xFFFFFFF0, 8},
        {"header size past the end", BmpOffset::InfoSize, 0x10000000, 24},
        {"unknown depth", BmpOffset::BitsPerPixel, 7, 8, true},
        {"unknown compression", BmpOffset::Compression, 77, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bmp = WriteBmp(SixColours, c.bits);
        if (c.oneByte)
            bmp[static_cast<std::size_t>(c.at)] = static_cast<std::uint8_t>(c.value);
        else
            PutLE32(bmp, c.at, c.value);
        Decode(4, WriteBmp(SixColours, 24));
        Decode(4, bmp);
        EXPECT_EQ(SizeOf(4).w, 0);
        EXPECT_EQ(SizeOf(4).h, 0);
    }
}

// A BMP file written byte by byte: the file header, an info header (40 bytes) or the old core
// header (12 bytes, a palette of three-byte entries, as many as the depth can index), the
// palette given as 0x00BBGGRR, the pixels.
std::vector<std::uint8_t> HandMade(int w, int h, int bits, std::uint32_t compression,
                                   const std::vector<std::uint32_t>& palette,
                                   const std::vector<std::uint8_t>& pixels, bool core = false)
{
    std::vector<std::uint8_t> b;
    auto put = [&b](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t entry = core ? 3 : 4;
    const std::uint32_t offset =
        14 + (core ? 12 : 40) + entry * static_cast<std::uint32_t>(palette.size());
    b.push_back('B');
    b.push_back('M');
    put(offset + static_cast<std::uint32_t>(pixels.size()), 4);
    put(0, 4);
    put(offset, 4);
    if (core) {
        put(12, 4), put(w, 2), put(h, 2), put(1, 2), put(bits, 2);
    } else {
        put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(bits, 2), put(compression, 4);
        put(static_cast<std::uint32_t>(pixels.size()), 4), put(2835, 4), put(2835, 4);
        put(static_cast<std::uint32_t>(palette.size()), 4), put(0, 4);
    }
    for (std::uint32_t c : palette) {
        b.push_back(static_cast<std::uint8_t>(c >> 16)); // blue, green, red
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c));
        if (!core) b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// The other layouts a BMP file may have: run lengths (runs, indexes as they stand, a move, the
// ends of a row and of the picture; pixels no run reaches keep colour 0), the core header, 1
// and 32 bits. A run that indexes past the palette, runs without their end and a depth that is
// not read give no image.
TEST_F(ImageTest, RunLengthsCoreHeadersAndOtherDepths)
{
    constexpr std::uint32_t A = 0x0000FF, B = 0x00FF00, C = 0x123456;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bmp;
        Size size;
        std::vector<std::uint32_t> pixels; // top row first
    };
    const Case cases[] = {
        {"8-bit runs",
         HandMade(4, 3, 8, 1, {A, B, C},
                  {1, 1, 0, 3, 1, 2, 0, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1}), // the bottom row first
         {4, 3},
         {A, C, A, A, A, A, A, A, B, B, C, A}},
        {"4-bit runs",
         HandMade(6, 1, 4, 2, {A, B, C}, {3, 0x12, 0, 3, 0x20, 0x10, 0, 1}),
         {6, 1},
         {B, C, B, C, A, B}},
        {"core header",
         HandMade(3, 1, 4, 0, {A, B, C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x20, 0x10, 0, 0},
                  true),
         {3, 1},
         {C, A, B}},
        {"1 bit", HandMade(3, 1, 1, 0, {A, B}, {0xA0, 0, 0, 0}), {3, 1}, {B, A, B}},
        {"32 bits, the fourth byte unused",
         HandMade(2, 1, 32, 0, {}, {0x11, 0x22, 0x33, 0x99, 0x44, 0x55, 0x66, 0}),
         {2, 1},
         {0x112233, 0x445566}},
        {"a run past the palette", HandMade(2, 1, 8, 1, {A}, {2, 1, 0, 1}), {0, 0}, {}},
        {"runs without an end", HandMade(2, 2, 8, 1, {A, B}, {2, 1, 0, 0}), {0, 0}, {}},
        {"16 bits", HandMade(1, 1, 16, 0, {}, {0xFF, 0x7F, 0, 0}), {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decode(7, WriteBmp(SixColours, 24));
        Decode(7, c.bmp);
        EXPECT_EQ(SizeOf(7).w, c.size.w);
        EXPECT_EQ(SizeOf(7).h, c.size.h);
        EXPECT_EQ(PixelsOf(7), c.pixels);
    }
}

// An 8-bit picture whose pixel indexes a colour beyond its two-entry palette.
TEST_F(ImageTest, IndexOutsideThePaletteFails)
{
    std::vector<std::uint8_t> bmp = WriteBmp(BmpPicture{2, 1, {0x0000FF, 0x00FF00}}, 8);
    bmp[static_cast<std::size_t>(BmpOffset::Palette + 2 * 4)] = 5; // first pixel byte
    Decode(2, bmp);
    EXPECT_EQ(SizeOf(2).w, 0);
}

TEST_F(ImageTest, NothingDecodesFromNoData)
{
    Decode(6, WriteBmp(SixColours, 24));
    DecodeBitmap(6, nullptr, 100);
    EXPECT_EQ(SizeOf(6).w, 0);
}

// ---------------------------------------------------------------------------------------------
// Rectangle copies

// A 4 x 3 source whose pixel (x, y) is 0x10 * y + x + 1, so every pixel tells where it came from.
BmpPicture Numbered()
{
    BmpPicture p{4, 3, {}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p.pixels.push_back(static_cast<std::uint32_t>(0x10 * y + x + 1));
    return p;
}

TEST_F(ImageTest, CopyTakesTheRectangleAndClipsToTheSource)
{
    struct Case {
        const char* what;
        int x, y, w, h;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, {0x12, 0x13, 0x22, 0x23}},
        {"whole", 0, 0, 4, 3, Numbered().pixels},
        {"over the right and bottom edges", 3, 2, 2, 2, {0x24, 0, 0, 0}},
        {"over the left and top edges", -1, -1, 2, 2, {0, 0, 0, 0x01}},
        {"entirely outside", 10, 0, 2, 1, {0, 0}},
        {"far outside, no overflow", INT_MAX - 1, INT_MAX - 1, 2, 1, {0, 0}},
    };
    Decode(999, WriteBmp(Numbered(), 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopyImageRect(999, 1000, c.x, c.y, c.w, c.h);
        EXPECT_EQ(SizeOf(1000).w, c.w);
        EXPECT_EQ(SizeOf(1000).h, c.h);
        EXPECT_EQ(PixelsOf(1000), c.expected);
    }
    EXPECT_EQ(PixelsOf(999), Numbered().pixels) << "the source is left as it was";
}

TEST_F(ImageTest, CopyOntoItselfAndFromNothing)
{
    Decode(8, WriteBmp(Numbered(), 24));
    CopyImageRect(8, 8, 2, 1, 2, 2);
    EXPECT_EQ(PixelsOf(8), (std::vector<std::uint32_t>{0x13, 0x14, 0x23, 0x24}));

    CopyImageRect(12345, 8, 0, 0, 3, 1); // no image 12345: a black 3 x 1 image
    EXPECT_EQ(PixelsOf(8), (std::vector<std::uint32_t>{0, 0, 0}));

    for (const Size empty : {Size{0, 5}, Size{5, 0}, Size{-2, 3}, Size{1 << 20, 1 << 20}}) {
        Decode(8, WriteBmp(Numbered(), 24));
        CopyImageRect(8, 8, 0, 0, empty.w, empty.h);
        EXPECT_EQ(SizeOf(8).w, 0) << empty.w << " x " << empty.h << " leaves no image";
    }
}

// A picture that finds no memory is not made (and replaces the old one with nothing), like one
// that does not decode: 256 MB wanted with 64 MB of address space to spare.
TEST_F(ImageTest, NoMemoryForAPictureLeavesNoImage)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than any limit leaves";
#elif defined(_WIN32)
    GTEST_SKIP() << "Windows has no limit on a process's address space to set";
#else
    // An 8192 x 8192 run-length picture: a few bytes, 256 MB decoded.
    std::vector<std::uint8_t> big(14 + 40 + 4 + 2, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            big[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    big[0] = 'B';
    big[1] = 'M';
    put(10, 14 + 40 + 4, 4); // pixels after one palette entry
    put(14, 40, 4);
    put(18, 8192, 4);
    put(22, 8192, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(30, 1, 4); // run-length, 8 bits
    put(46, 1, 4); // one colour
    big[59] = 1;   // end of the picture
    Decode(6, WriteBmp(Numbered(), 24));
    Decode(7, WriteBmp(Numbered(), 24));

    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    ASSERT_GT(pages, 0);
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &was), 0);
    rlimit tight = was;
    tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                     (rlim_t{64} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    Decode(6, big);
    CopyImageRect(7, 7, 0, 0, 8192, 8192);
    setrlimit(RLIMIT_AS, &was);

    EXPECT_EQ(SizeOf(6).w, 0) << "the decoded picture";
    EXPECT_EQ(SizeOf(7).w, 0) << "the copied rectangle";
    // with the memory there, the same calls make the pictures
    Decode(6, big);
    EXPECT_EQ(SizeOf(6).w, 8192);
    CopyImageRect(6, 7, 0, 0, 8192, 8192);
    EXPECT_EQ(SizeOf(7).h, 8192);
#endif
}

// ---------------------------------------------------------------------------------------------
// Pixel reading

TEST_F(ImageTest, ReadingOutsideTheImageOrOutsideAPhaseGivesBlack)
{
    Decode(1, WriteBmp(BmpPicture{2, 2, {0x11, 0x22, 0x33, 0x44}}, 24));
    EXPECT_EQ(ReadImagePixel(0, 0), 0u) << "no phase open";
    BeginImageRead(1);
    EXPECT_EQ(ReadImagePixel(1, 1), 0x44u);
    for (const Size at : {Size{-1, 0}, Size{0, -1}, Size{2, 0}, Size{0, 2}, Size{INT_MIN, 0}})
        EXPECT_EQ(ReadImagePixel(at.w, at.h), 0u) << at.w << ", " << at.h;
    EndImageRead();
    EXPECT_EQ(ReadImagePixel(1, 1), 0u) << "phase closed";

    BeginImageRead(77); // no such image
    EXPECT_EQ(ReadImagePixel(0, 0), 0u);
    EndImageRead();
}

TEST_F(ImageTest, ReleasingOrReplacingTheImageBeingRead)
{
    Decode(1, WriteBmp(BmpPicture{1, 1, {0x55}}, 24));
    BeginImageRead(1);
    Decode(1, WriteBmp(BmpPicture{1, 1, {0x66}}, 24));
    EXPECT_EQ(ReadImagePixel(0, 0), 0x66u) << "the phase reads the new image";
    ReleaseImage(1);
    EXPECT_EQ(ReadImagePixel(0, 0), 0u) << "released under the reader";
    Decode(1, WriteBmp(BmpPicture{1, 1, {0x77}}, 24));
    EXPECT_EQ(ReadImagePixel(0, 0), 0x77u) << "decoded again while the phase is open";
    ReleaseAllImages();
    EXPECT_EQ(ReadImagePixel(0, 0), 0u);
    EndImageRead();
}

TEST_F(ImageTest, ReleaseRemovesOneOrAll)
{
    Decode(1, WriteBmp(SixColours, 8));
    Decode(2, WriteBmp(SixColours, 8));
    ReleaseImage(1);
    ReleaseImage(31337); // nothing there: no effect
    EXPECT_EQ(SizeOf(1).w, 0);
    EXPECT_EQ(SizeOf(2).w, 3);
    ReleaseAllImages();
    EXPECT_EQ(SizeOf(2).w, 0);
    EXPECT_EQ(SizeOf(2).h, 0);
}

} // namespace
