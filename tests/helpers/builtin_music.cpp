// builtin_music.cpp -- finding the built-in music module for the tests
#include "tests/helpers/builtin_music.h"

#include <gtest/gtest.h>

#include "platform/resources.h"

Music BuiltInMusic()
{
    Music m;
    EXPECT_TRUE(FindResource("music.xm", &m.data, &m.size));
    return m;
}
