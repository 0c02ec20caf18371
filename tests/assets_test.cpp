// assets_test.cpp -- the built-in pictures and sounds: sizes and formats read from their bytes,
// black only where a picture is transparent, and what LoadAssets leaves in textures, images and
// sounds
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/image.h"
#include "platform/little_endian.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "platform/testhooks.h"
#include "tests/helpers/biquad.h"
#include "tests/helpers/gl_fixture.h"

namespace {

struct Bytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

Bytes Resource(const char* name)
{
    Bytes b;
    EXPECT_TRUE(FindResource(name, &b.data, &b.size)) << name << " is not built in";
    return b;
}

// A picture as decoded by the image facility, 0x00BBGGRR, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture ReadImage(int number)
{
    Picture p;
    QueryImageSize(number, &p.width, &p.height);
    BeginImageRead(number);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(ReadImagePixel(x, y));
    EndImageRead();
    return p;
}

constexpr int ScratchImage = 7; // an image number LoadAssets does not use

Picture DecodeResource(const char* name)
{
    Bytes b = Resource(name);
    DecodeBitmap(ScratchImage, b.data, b.size);
    Picture p = ReadImage(ScratchImage);
    ReleaseImage(ScratchImage);
    return p;
}

struct PictureEntry {
    const char* name;
    int width, height, bits;
};
const PictureEntry Pictures[] = {
    {"post.bmp", 64, 64, 8},
    {"chevron_right.bmp", 128, 128, 8},
    {"chevron_left.bmp", 128, 128, 8},
    {"keep_right.bmp", 64, 64, 8},
    {"keep_left.bmp", 64, 64, 8},
    {"sky.bmp", 128, 128, 8},
    {"tree_country1.bmp", 256, 256, 8},
    {"tree_country2.bmp", 256, 256, 8},
    {"tree_forest1.bmp", 256, 256, 8},
    {"tree_forest2.bmp", 256, 256, 8},
    {"tree_mountain1.bmp", 256, 256, 8},
    {"tree_mountain2.bmp", 256, 256, 8},
    {"ground_grass.bmp", 256, 256, 4},
    {"ground_reeds.bmp", 256, 256, 4},
    {"ground_rock.bmp", 256, 256, 4},
    {"gantry_start.bmp", 256, 256, 8},
    {"gantry_goal.bmp", 256, 256, 8},
    {"font.bmp", 608, 141, 24},
    {"car.bmp", 896, 128, 8},
    {"needle.bmp", 128, 128, 24},
    {"dial.bmp", 256, 256, 8},
};

TEST(AssetCatalogue, EveryPictureHasItsSizeAndFormat)
{
    for (const PictureEntry& e : Pictures) {
        SCOPED_TRACE(e.name);
        Bytes b = Resource(e.name);
        ASSERT_GE(b.size, 54u);
        ASSERT_EQ(std::memcmp(b.data, "BM", 2), 0);
        EXPECT_EQ(ReadLE32(b.data + 14), 40u) << "information header";
        EXPECT_EQ(static_cast<std::int32_t>(ReadLE32(b.data + 18)), e.width);
        EXPECT_EQ(std::abs(static_cast<std::int32_t>(ReadLE32(b.data + 22))), e.height);
        EXPECT_EQ(ReadLE16(b.data + 26), 1u) << "planes";
        EXPECT_EQ(static_cast<int>(ReadLE16(b.data + 28)), e.bits);
        EXPECT_EQ(ReadLE32(b.data + 30), 0u) << "uncompressed";
        std::size_t stride = (static_cast<std::size_t>(e.width) * e.bits + 31) / 32 * 4;
        EXPECT_GE(b.size, ReadLE32(b.data + 10) + stride * e.height) << "all the rows are there";

        // And the image facility reads it at that size.
        Picture p = DecodeResource(e.name);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
    }
}

struct SoundEntry {
    const char* name;
    int number;
    std::uint32_t rate, samples;
};
const SoundEntry Sounds[] = {
    {"engine.wav", EngineSound, 22883, 1958},
    {"skid.wav", SkidSound, 6982, 878},
    {"offroad.wav", OffRoadSound, 8287, 1248},
};

// The 8-bit samples of a built-in sound, centred on 0.
std::vector<int> Samples(const Bytes& b)
{
    std::vector<int> s;
    for (std::size_t i = 44; i < b.size; ++i)
        s.push_back(b.data[i] - 128);
    return s;
}

TEST(AssetCatalogue, EverySoundIs8BitMonoPcmWithItsRateAndLength)
{
    for (const SoundEntry& e : Sounds) {
        SCOPED_TRACE(e.name);
        Bytes b = Resource(e.name);
        ASSERT_EQ(b.size, 44u + e.samples) << "a 44-byte header and one byte a sample";
        ASSERT_EQ(std::memcmp(b.data, "RIFF", 4), 0);
        EXPECT_EQ(ReadLE32(b.data + 4), b.size - 8);
        ASSERT_EQ(std::memcmp(b.data + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(ReadLE32(b.data + 16), 16u);
        EXPECT_EQ(ReadLE16(b.data + 20), 1u) << "PCM";
        EXPECT_EQ(ReadLE16(b.data + 22), 1u) << "mono";
        EXPECT_EQ(ReadLE32(b.data + 24), e.rate);
        EXPECT_EQ(ReadLE32(b.data + 28), e.rate) << "bytes per second";
        EXPECT_EQ(ReadLE16(b.data + 32), 1u) << "block align";
        EXPECT_EQ(ReadLE16(b.data + 34), 8u) << "bits";
        ASSERT_EQ(std::memcmp(b.data + 36, "data", 4), 0);
        EXPECT_EQ(ReadLE32(b.data + 40), e.samples);

        // Not silence: the sound uses a good part of the 8-bit range.
        std::vector<int> s = Samples(b);
        auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GT(*hi - *lo, 128);
    }
}

TEST(AssetCatalogue, TheEngineSoundLoopsWithoutAClick)
{
    // Looping jumps from the last sample to the first; that step must be no bigger than the
    // steps the waveform takes anyway, or every loop clicks.
    std::vector<int> s = Samples(Resource("engine.wav"));
    ASSERT_EQ(s.size(), 1958u);
    std::vector<int> steps;
    for (std::size_t i = 1; i < s.size(); ++i)
        steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    int typical = steps[steps.size() * 9 / 10];
    EXPECT_LE(std::abs(s.front() - s.back()), typical);
}

// Skid and off-road restart on every frame their condition holds, and a restart is heard at the
// sound device's next update: the player hears a sound's opening over and over, cut after one
// update (1024 frames at 48 kHz under OpenAL Soft) or one frame (800 frames where restarts land
// on the frame), as a linear resampler makes it from the sample.
std::vector<double> Opening(const char* name, int frames)
{
    Bytes b = Resource(name);
    std::vector<int> s = Samples(b);
    double rate = ReadLE32(b.data + 24);
    std::vector<double> out;
    for (int i = 0; i < frames; ++i) {
        double at = i * rate / 48000;
        auto k = static_cast<std::size_t>(at);
        double f = at - static_cast<double>(k);
        out.push_back(s[k] + f * (s[k + 1] - s[k]));
    }
    return out;
}

TEST(AssetCatalogue, SkidAndOffRoadJoinWithoutAClickWhenRestartedEveryUpdateOrFrame)
{
    // A join clicks when the wave bends there more sharply than it does anywhere in the sound:
    // the second difference across the join against the 99th percentile of the sound's own.
    for (const char* name : {"skid.wav", "offroad.wav"})
        for (int period : {1024, 800}) {
            SCOPED_TRACE(std::string(name) + ", restarted every " + std::to_string(period));
            std::vector<double> one = Opening(name, period), x;
            for (int k = 0; k < 3; ++k)
                x.insert(x.end(), one.begin(), one.end());
            std::vector<double> bends;
            for (std::size_t i = 2; i < x.size(); ++i)
                bends.push_back(std::fabs(x[i] - 2 * x[i - 1] + x[i - 2]));
            double join = std::max(bends[period - 2], bends[period - 1]);
            std::sort(bends.begin(), bends.end());
            EXPECT_LE(join, bends[bends.size() * 99 / 100]);
        }
}

// Loudness as the ear weighs it (the K-weighting of loudness meters at 48 kHz: a high shelf of
// +4 dB and a high-pass under 100 Hz) of a sound's opening heard again and again.
double WeightedPower(const std::vector<double>& one)
{
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                 0.73248077421585};
    Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    double sum = 0;
    int counted = 0;
    for (int k = 0; k < 40; ++k) // 0.85 s; the first half lets the filters settle
        for (double v : one) {
            double y = highPass.Run(shelf.Run(v));
            if (k >= 20) sum += y * y, ++counted;
        }
    return sum / counted;
}

TEST(AssetCatalogue, TheOffRoadSoundIsAsLoudAsTheSkidWithinTwoDecibels)
{
    // Both play at the same volume, so what the player hears of each is its opening repeated.
    double skid = WeightedPower(Opening("skid.wav", 1024));
    double offRoad = WeightedPower(Opening("offroad.wav", 1024));
    EXPECT_NEAR(10 * std::log10(offRoad / skid), 0.0, 2.0);
}

// ---------------------------------------------------------------------------------------------
// Black is the key colour: it may appear only where a picture is transparent.

TEST(AssetCatalogue, TheSkyHasNoTransparentPixel)
{
    // It fills the screen behind everything: a black pixel would be a hole in it.
    Picture sky = DecodeResource("sky.bmp");
    EXPECT_EQ(std::count(sky.pixels.begin(), sky.pixels.end(), 0u), 0);
}

// Black pixels that cannot be reached from the edge of the picture through black pixels (eight
// neighbours): holes in an object, where a dark part turned into the key colour.
int EnclosedBlack(const Picture& p)
{
    std::vector<char> reached(p.pixels.size(), 0);
    std::vector<int> stack;
    auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
        int i = y * p.width + x;
        if (reached[i] || p.pixels[i] != 0) return;
        reached[i] = 1;
        stack.push_back(i);
    };
    for (int x = 0; x < p.width; ++x) {
        push(x, 0);
        push(x, p.height - 1);
    }
    for (int y = 0; y < p.height; ++y) {
        push(0, y);
        push(p.width - 1, y);
    }
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                push(i % p.width + dx, i / p.width + dy);
    }
    int enclosed = 0;
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        enclosed += p.pixels[i] == 0 && !reached[i];
    return enclosed;
}

TEST(AssetCatalogue, BlackOnlySurroundsTheObjects)
{
    // The solid objects stand on a black surround; black inside one would be a hole the
    // scenery shows through. Trees and ground pictures have real gaps between leaves and
    // blades, and the font's letters have counters, so they are not held to this.
    for (const PictureEntry& e : Pictures) {
        std::string name = e.name;
        if (name == "font.bmp" || name.rfind("tree_", 0) == 0 || name.rfind("ground_", 0) == 0)
            continue;
        SCOPED_TRACE(e.name);
        Picture p = DecodeResource(e.name);
        EXPECT_EQ(EnclosedBlack(p), 0);
    }
    // The fault this guards against, shown on a ring with a black dot inside it.
    Picture ring{5, 5, std::vector<std::uint32_t>(25, 0)};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (i >= 1 && i <= 3 && j >= 1 && j <= 3 && !(i == 2 && j == 2))
                ring.pixels[i * 5 + j] = 0x0C0C0C;
    EXPECT_EQ(EnclosedBlack(ring), 1);
}

TEST(AssetCatalogue, DarkPartsOfObjectsAreNotTheKeyColour)
{
    // Places the catalogue describes as dark but solid: they must be near-black, not black.
    struct Probe {
        const char* name;
        int x, y, w, h; // a rectangle that lies wholly on the object
        const char* what;
    } probes[] = {
        {"chevron_right.bmp", 8, 14, 8, 8, "the board's face left of the chevrons"},
        {"chevron_left.bmp", 112, 14, 8, 8, "the board's face right of the chevrons"},
        {"car.bmp", 6 * 128 + 22, 70, 6, 16, "the left tyre, straight ahead"},
        {"car.bmp", 6 * 128 + 100, 70, 6, 16, "the right tyre, straight ahead"},
        {"car.bmp", 6 * 128 + 30, 97, 68, 6, "the shadow under the car, straight ahead"},
        {"dial.bmp", 100, 150, 20, 20, "the dial's face"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.name) + ": " + p.what);
        Picture pic = DecodeResource(p.name);
        int black = 0;
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x)
                black += pic.At(x, y) == 0;
        EXPECT_EQ(black, 0);
    }
}

TEST(AssetCatalogue, TheFontSheetHasGlyphsUpToZAndEmptyCellsAfter)
{
    Picture sheet = DecodeResource("font.bmp");
    auto ink = [&](int code) {
        int n = code - 32, lit = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                lit += sheet.At(n % 19 * 32 + x, n / 19 * 32 + y) != 0;
        return lit;
    };
    EXPECT_EQ(ink(' '), 0);
    for (int code = 'A'; code <= 'Z'; ++code)
        EXPECT_GT(ink(code), 20) << static_cast<char>(code);
    for (int code = '0'; code <= '9'; ++code)
        EXPECT_GT(ink(code), 20) << static_cast<char>(code);
    for (int code = 91; code <= 107; ++code)
        EXPECT_EQ(ink(code), 0) << code;
}

// ---------------------------------------------------------------------------------------------
// LoadAssets on a real GL context and the null sound device

// The texels MakeTexture(0, flip, 1) makes of the size x size cell at (x0, y0) of a picture:
// column by column, so texel row r, column c is pixel (r, c) (or (size-1-r, c) mirrored), and
// black has alpha 0.
std::vector<std::uint8_t> ExpectedTexels(const Picture& p, int x0, int y0, int size, bool mirror)
{
    std::vector<std::uint8_t> t;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            std::uint32_t v = p.At(x0 + (mirror ? size - 1 - r : r), y0 + c);
            t.push_back(static_cast<std::uint8_t>(v & 255));
            t.push_back(static_cast<std::uint8_t>(v >> 8 & 255));
            t.push_back(static_cast<std::uint8_t>(v >> 16 & 255));
            t.push_back(v == 0 ? 0 : 255);
        }
    }
    return t;
}

std::vector<std::uint8_t> TexelsOf(TextureHandle texture, int* w, int* h)
{
    QueryTextureSize(texture, w, h);
    std::vector<std::uint8_t> t(static_cast<std::size_t>(std::max(*w, 0)) * std::max(*h, 0) * 4);
    if (!t.empty()) ReadTexture(texture, t.data());
    return t;
}

// Index of the first differing texel, or -1.
long FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size()) return 0;
    auto m = std::mismatch(a.begin(), a.end(), b.begin());
    return m.first == a.end() ? -1 : static_cast<long>((m.first - a.begin()) / 4);
}

class LoadedAssets : public GLTest {
protected:
    static void TearDownTestSuite() { ReleaseAllSounds(); }
    void SetUp() override
    {
        GLTest::SetUp();
        static bool loaded = false;
        if (!loaded) {
            InitSound();
            LoadAssets();
            loaded = true;
        }
    }
};

TEST_F(LoadedAssets, EveryTextureHoldsItsPicture)
{
    struct Case {
        const char* name;
        const TextureHandle* texture;
    } cases[] = {
        {"post.bmp", &Textures.post},
        {"chevron_right.bmp", &Textures.chevronRight},
        {"chevron_left.bmp", &Textures.chevronLeft},
        {"keep_right.bmp", &Textures.keepRight},
        {"keep_left.bmp", &Textures.keepLeft},
        {"sky.bmp", &Textures.sky},
        {"tree_country1.bmp", &Textures.trees[1][CountryRoad]},
        {"tree_country2.bmp", &Textures.trees[2][CountryRoad]},
        {"tree_forest1.bmp", &Textures.trees[1][Forest]},
        {"tree_forest2.bmp", &Textures.trees[2][Forest]},
        {"tree_mountain1.bmp", &Textures.trees[1][Mountain]},
        {"tree_mountain2.bmp", &Textures.trees[2][Mountain]},
        {"ground_grass.bmp", &Textures.ground[CountryRoad]},
        {"ground_reeds.bmp", &Textures.ground[Forest]},
        {"ground_rock.bmp", &Textures.ground[Mountain]},
        {"gantry_start.bmp", &Textures.start},
        {"gantry_goal.bmp", &Textures.goal},
        {"needle.bmp", &Textures.needle},
        {"dial.bmp", &Textures.dial},
    };
    std::vector<TextureHandle> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(*c.texture, 0);
        seen.push_back(*c.texture);
        Picture p = DecodeResource(c.name);
        int w = 0, h = 0;
        std::vector<std::uint8_t> texels = TexelsOf(*c.texture, &w, &h);
        ASSERT_EQ(w, p.width);
        ASSERT_EQ(h, p.height);
        EXPECT_EQ(FirstDifference(texels, ExpectedTexels(p, 0, 0, p.width, false)), -1);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a texture is shared";
}

TEST_F(LoadedAssets, CarPosesAreTheStripFramesThenTheirMirrorImages)
{
    Picture strip = DecodeResource("car.bmp");
    ASSERT_EQ(strip.width, 7 * 128);
    struct Pose {
        int pose, frame;
        bool mirrored;
    } poses[] = {
        {0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, false},
        {5, 5, false}, {6, 6, false}, {7, 6, true},  {8, 5, true},  {9, 4, true},
        {10, 3, true}, {11, 2, true}, {12, 1, true},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE("pose " + std::to_string(p.pose));
        int w = 0, h = 0;
        std::vector<std::uint8_t> texels = TexelsOf(Textures.car[p.pose], &w, &h);
        ASSERT_EQ(w, 128);
        ASSERT_EQ(h, 128);
        EXPECT_EQ(FirstDifference(texels, ExpectedTexels(strip, p.frame * 128, 0, 128, p.mirrored)),
                  -1);
    }
    // The straight-ahead view is not symmetric to the texel, so pose 7 really is a mirror image
    // and not a second copy of pose 6 (which would make the check above prove nothing).
    EXPECT_NE(FirstDifference(ExpectedTexels(strip, 6 * 128, 0, 128, false),
                              ExpectedTexels(strip, 6 * 128, 0, 128, true)),
              -1);
}

TEST_F(LoadedAssets, SheetImageHoldsTheCarStripAndWorkImageTheDial)
{
    Picture strip = DecodeResource("car.bmp");
    Picture dial = DecodeResource("dial.bmp");
    Picture sheet = ReadImage(SheetImage);
    Picture work = ReadImage(WorkImage);
    EXPECT_EQ(sheet.width, 896);
    EXPECT_EQ(sheet.height, 128);
    EXPECT_TRUE(sheet.pixels == strip.pixels);
    EXPECT_EQ(work.width, 256);
    EXPECT_EQ(work.height, 256);
    EXPECT_TRUE(work.pixels == dial.pixels);
}

TEST_F(LoadedAssets, SoundsOneToThreeAreLoadedAtAQuarterVolume)
{
    for (const SoundEntry& e : Sounds) {
        SCOPED_TRACE(e.name);
        int rate = 0, channels = 0, bits = 0, frames = 0;
        ASSERT_TRUE(QuerySoundFormat(e.number, &rate, &channels, &bits, &frames));
        EXPECT_EQ(rate, static_cast<int>(e.rate));
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(bits, 8);
        EXPECT_EQ(frames, static_cast<int>(e.samples));
        float gain = -1;
        bool playing = true;
        ASSERT_TRUE(QuerySoundState(e.number, &gain, nullptr, &playing, nullptr));
        EXPECT_FLOAT_EQ(gain, 0.25f);
        EXPECT_FALSE(playing) << "nothing plays before the race starts";
    }
}

TEST_F(LoadedAssets, FontOneIsCutFromTheSheet)
{
    // Cells of 32 pixels, 19 to a row, from code 32 on.
    Picture sheet = DecodeResource("font.bmp");
    for (char code : {' ', '0', 'A', 'M', 'Z', '['}) {
        SCOPED_TRACE(std::string("code ") + code);
        int n = code - 32;
        TextureHandle glyph = GlyphTable[1 * FontCodes + code];
        ASSERT_NE(glyph, 0);
        int w = 0, h = 0;
        std::vector<std::uint8_t> texels = TexelsOf(glyph, &w, &h);
        ASSERT_EQ(w, 32);
        ASSERT_EQ(h, 32);
        EXPECT_EQ(
            FirstDifference(texels, ExpectedTexels(sheet, n % 19 * 32, n / 19 * 32, 32, false)),
            -1);
    }
}

} // namespace
