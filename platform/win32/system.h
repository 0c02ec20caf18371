// system.h -- the Windows headers as every file of the Windows edition includes them: the lean
// set, without the min and max macros, and without the FindResource macro that would rename the
// built-in resources' FindResource of platform/resources.h
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef FindResource
