// texture.cpp -- textures from the numbered image WorkImage, with colour-key transparency
//
// The texel buffer is filled column by column (outer loop over x, inner over y) and uploaded
// W wide and H high, so a square picture is stored transposed: s runs down the picture and t
// across it. The quad drawers give their corners texture coordinates to match.
#include "engine/engine.h"
#include "platform/image.h"

#include <GL/gl.h>
#include <GL/glext.h> // the cube-map names: a GL 1.1 gl.h lacks them
#include <GL/glu.h>

#include <cstddef>
#include <vector>

namespace {

// Walks WorkImage in the order that `flip` selects and returns its texels, red, green, blue,
// alpha. Flips other than 0..3 leave the buffer all zero: a fully transparent black texture.
std::vector<std::uint8_t> BuildTexels(int width, int height, std::uint32_t keyColour, int flip)
{
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * 4, 0);
    if (flip < NoFlip || flip > MirrorBoth) return texels;
    const bool mirrorX = flip == MirrorLeftRight || flip == MirrorBoth;
    const bool mirrorY = flip == MirrorTopBottom || flip == MirrorBoth;
    std::size_t at = 0;
    BeginImageRead(WorkImage);
    for (int i = 0; i < width; ++i) {
        const int x = mirrorX ? width - 1 - i : i;
        for (int j = 0; j < height; ++j) {
            const int y = mirrorY ? height - 1 - j : j;
            const std::uint32_t c = ReadImagePixel(x, y);
            texels[at++] = static_cast<std::uint8_t>(c & 255);
            texels[at++] = static_cast<std::uint8_t>((c >> 8) & 255);
            texels[at++] = static_cast<std::uint8_t>((c >> 16) & 255);
            texels[at++] = c == keyColour ? 0 : 255; // all 32 bits: (0, 0, 1) is not black
        }
    }
    EndImageRead();
    return texels;
}

TextureHandle NewBoundTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    return static_cast<TextureHandle>(name);
}

} // namespace

TextureHandle MakeTexture(std::uint32_t keyColour, int flip, int filter)
{
    int width = 0, height = 0;
    QueryImageSize(WorkImage, &width, &height);
    const std::vector<std::uint8_t> texels = BuildTexels(width, height, keyColour, flip);
    const void* data = texels.empty() ? nullptr : texels.data();

    if (filter >= FirstCubeFace && filter < FirstCubeFace + CubeFaces) {
        // One face of whichever cube map is bound; no texture of our own, so no handle.
        const GLenum face =
            static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (filter - FirstCubeFace));
        glTexImage2D(face, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP);
        return 0;
    }
    switch (filter) {
    case NearestFilter:
    case LinearFilter: {
        const TextureHandle texture = NewBoundTexture();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        const GLint mode = filter == NearestFilter ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        return texture;
    }
    case MipmapFilter: {
        // Internal format 3 (RGB) drops alpha, and with it the key: keyed pixels show opaque.
        const TextureHandle texture = NewBoundTexture();
        if (data)
            gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        return texture;
    }
    default: return 0;
    }
}

void QueryTextureSize(TextureHandle texture, int* width, int* height)
{
    GLint previous = 0, w = 0, h = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    *width = w;
    *height = h;
}

void ReadTexture(TextureHandle texture, std::uint8_t* rgba)
{
    GLint previous = 0, packAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}
