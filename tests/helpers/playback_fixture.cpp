// playback_fixture.cpp -- the shared start and end of the playback tests
#include "tests/helpers/playback_fixture.h"

#include "player/player.h"

int PlayFromMemory(const std::vector<std::uint8_t>& module, std::uint32_t flags)
{
    return PlayModule(module.data(), static_cast<std::uint32_t>(module.size()),
                      ModuleInMemory | flags);
}

void PlaybackFixture::SetUp()
{
    StopModule();
    ResetWaveDouble();
    ResumeModule();
    SetModuleVolume(25);
}

void PlaybackFixture::TearDown() { StopModule(); }
