// assets.cpp -- the built-in pictures and sounds become the race's textures, font 1 and sounds 1 to 3
//
// LoadAssets runs once at start-up, with the display open. Pictures go through the image
// facility's numbered images (WorkImage for single pictures, SheetImage for the car strip and
// the font sheet) and MakeTexture; nothing is checked, so a picture that is missing leaves an
// empty texture and a sound that does not load stays silent.
#include "game/game.h"
#include "platform/image.h"
#include "platform/resources.h"
#include "platform/sound.h"

RaceTextures Textures;

namespace {

constexpr int CarFrame = 128;   // the car strip holds seven 128 x 128 views
constexpr int SoundVolume = 25; // a quarter of the recorded amplitude, about -12 dB

struct Resource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

Resource Find(const char* name)
{
    Resource r;
    if (!FindResource(name, &r.data, &r.size)) {
        r.data = nullptr;
        r.size = 0;
    }
    return r;
}

// Decodes a built-in picture into image `number`. A missing one leaves no image there, so the
// texture made from it is empty instead of a copy of the picture before.
void DecodeResource(int number, const char* name)
{
    Resource r = Find(name);
    if (r.data)
        DecodeBitmap(number, r.data, r.size);
    else
        ReleaseImage(number);
}

TextureHandle PictureTexture(const char* name)
{
    DecodeResource(WorkImage, name);
    return MakeTexture(KeyBlack, NoFlip, LinearFilter);
}

void LoadResourceSound(int number, const char* name)
{
    Resource r = Find(name);
    LoadSound(number, r.data, r.size);
}

} // namespace

void LoadAssets()
{
    // Signs and the sky.
    Textures.post = PictureTexture("post.bmp");
    Textures.chevronRight = PictureTexture("chevron_right.bmp");
    Textures.chevronLeft = PictureTexture("chevron_left.bmp");
    Textures.keepRight = PictureTexture("keep_right.bmp");
    Textures.keepLeft = PictureTexture("keep_left.bmp");
    Textures.sky = PictureTexture("sky.bmp");

    // Two trees per scenery, indexed [picture][scenery]; the work image is let go after each.
    const char* trees[3][4] = {
        {},
        {nullptr, "tree_country1.bmp", "tree_forest1.bmp", "tree_mountain1.bmp"},
        {nullptr, "tree_country2.bmp", "tree_forest2.bmp", "tree_mountain2.bmp"},
    };
    for (int scenery = CountryRoad; scenery <= Mountain; ++scenery) {
        for (int picture = 1; picture <= 2; ++picture) {
            Textures.trees[picture][scenery] = PictureTexture(trees[picture][scenery]);
            ReleaseImage(WorkImage);
        }
    }

    // Ground pictures of the three sceneries, then the gantries.
    Textures.ground[CountryRoad] = PictureTexture("ground_grass.bmp");
    Textures.ground[Forest] = PictureTexture("ground_reeds.bmp");
    Textures.ground[Mountain] = PictureTexture("ground_rock.bmp");
    Textures.start = PictureTexture("gantry_start.bmp");
    Textures.goal = PictureTexture("gantry_goal.bmp");

    // Font 1 from its sheet, in 32-pixel cells; it leaves the sheet in SheetImage.
    Resource font = Find("font.bmp");
    LoadFont(1, font.data, static_cast<std::uint32_t>(font.size), NoFlip, 32);

    // The three sounds, all at a quarter of their amplitude.
    LoadResourceSound(EngineSound, "engine.wav");
    LoadResourceSound(SkidSound, "skid.wav");
    LoadResourceSound(OffRoadSound, "offroad.wav");
    SetSoundVolume(EngineSound, SoundVolume);
    SetSoundVolume(SkidSound, SoundVolume);
    SetSoundVolume(OffRoadSound, SoundVolume);

    // The car: frames 0..6 of the strip as poses 0..6 (hard left to straight ahead), then
    // frames 6 down to 1 mirrored as poses 7..12 (straight ahead to hard right). Frame 0 is
    // never mirrored, so the strip's two ends are not each other's image.
    DecodeResource(SheetImage, "car.bmp");
    for (int frame = 0; frame <= 6; ++frame) {
        CopyImageRect(SheetImage, WorkImage, frame * CarFrame, 0, CarFrame, CarFrame);
        Textures.car[frame] = MakeTexture(KeyBlack, NoFlip, LinearFilter);
    }
    for (int k = 1; k <= 6; ++k) {
        CopyImageRect(SheetImage, WorkImage, (7 - k) * CarFrame, 0, CarFrame, CarFrame);
        Textures.car[6 + k] = MakeTexture(KeyBlack, MirrorLeftRight, LinearFilter);
    }

    // The gauge: needle and dial.
    Textures.needle = PictureTexture("needle.bmp");
    Textures.dial = PictureTexture("dial.bmp");
}
