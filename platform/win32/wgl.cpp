// wgl.cpp -- the pixel format of every drawable and the look-up of GL functions on WGL
#include "platform/win32/wgl.h"

#include <cstdint>

bool SetDrawablePixelFormat(HDC dc)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(dc, &pfd);
    return format != 0 && SetPixelFormat(dc, format, &pfd);
}

// wglGetProcAddress gives what lies beyond GL 1.1 (some drivers answer 1, 2, 3 or -1 for
// "none"); opengl32.dll itself exports GL 1.1.
void* WglFunction(const char* name)
{
    PROC f = wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(f);
    if (value != 0 && value != 1 && value != 2 && value != 3 && value != -1)
        return reinterpret_cast<void*>(f);
    static HMODULE gl = GetModuleHandleA("opengl32.dll");
    return gl ? reinterpret_cast<void*>(GetProcAddress(gl, name)) : nullptr;
}
