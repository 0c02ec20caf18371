// builtin_music.h -- the game's built-in music module as the resource table holds it
#pragma once

#include <cstddef>
#include <cstdint>

struct Music {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Finds "music.xm" among the built-in resources; a failure of the current test when it is not
// there (data then stays null).
Music BuiltInMusic();
