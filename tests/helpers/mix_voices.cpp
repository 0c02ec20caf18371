// mix_voices.cpp -- every active voice mixed over any number of frames (see mix_voices.h)
#include "tests/helpers/mix_voices.h"

#include <cstring>

#include "player/module.h"
#include "player/song.h"

void MixVoices(std::int64_t* destination, int count)
{
    std::int32_t partial[2 * BlockFrames];
    for (int done = 0; done < count; done += BlockFrames) {
        int run = count - done < BlockFrames ? count - done : BlockFrames;
        std::memset(partial, 0, sizeof partial);
        MixVoicesInto(partial, destination + 2 * done, run);
        FoldPartial(destination + 2 * done, partial, 2 * run);
    }
}
