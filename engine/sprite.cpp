// sprite.cpp -- sprites: textured, alpha-tested quads, optionally distorted
//
// A sprite sets the GL state it needs right before its geometry (or the batch does, when it draws
// what it has collected) and switches texturing and the alpha test off again afterwards, so no
// caller has to know what the last drawing operation left.
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/watch.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// The four corners top-left, top-right, bottom-right, bottom-left of a sprite for one effect.
// S and C follow EffectAngle, one degree per frame.
void EffectCorners(int effect, float x, float y, float w, float h, Corner out[4])
{
    const double radians = Engine.effectAngle * 0.017453292;
    const float S = static_cast<float>(std::sin(radians));
    const float C = static_cast<float>(std::cos(radians));
    const float x2 = x + w;
    const float y2 = y + h;
    switch (effect) {
    case 1: // corners wobble by up to 8 pixels
        out[0] = {x + S, y + 8 * C};
        out[1] = {x2 - 8 * C, y - S};
        out[2] = {x2 + S, y2 - 8 * C};
        out[3] = {x - 8 * S, y2 + 8 * C};
        break;
    case 2: // spins about the vertical line through x
        out[0] = {x + S * w / 2, y};
        out[1] = {x - S * w / 2, y};
        out[2] = {x - S * w / 2, y2};
        out[3] = {x + S * w / 2, y2};
        break;
    case 3: // spins about the horizontal line through y
        out[0] = {x, y + S * h / 2};
        out[1] = {x2, y + S * h / 2};
        out[2] = {x2, y - S * h / 2};
        out[3] = {x, y - S * h / 2};
        break;
    case 4: // the top edge sways by 50 C, the bottom edge by 50 S
        out[0] = {x + 50 * C, y};
        out[1] = {x2 + 50 * C, y};
        out[2] = {x2 + 50 * S, y2};
        out[3] = {x + 50 * S, y2};
        break;
    case 5: // corners jiggle by up to 20 pixels
        out[0] = {x + 20 * S, y + 20 * C};
        out[1] = {x2 + 20 * C, y + 20 * C};
        out[2] = {x2 + 20 * C, y2 + 20 * S};
        out[3] = {x + 20 * S, y2 + 20 * S};
        break;
    case 6: // fixed trapezoid, wider at the top
        out[0] = {x - w / 4, y};
        out[1] = {x2 + w / 4, y};
        out[2] = {x2, y2};
        out[3] = {x, y2};
        break;
    case 7: // fixed trapezoid, wider at the bottom
        out[0] = {x, y};
        out[1] = {x2, y};
        out[2] = {x2 + w / 4, y2};
        out[3] = {x - w / 4, y2};
        break;
    case 8: // top corners move by w S and w C, bottom corners by h C and h S
        out[0] = {x + w * S, y};
        out[1] = {x2 + w * C, y};
        out[2] = {x2 + h * C, y2};
        out[3] = {x + h * S, y2};
        break;
    case 99: {
        // The sprite turned 45 degrees clockwise about its centre, computed here because a GL
        // rotation is not allowed between glBegin and glEnd.
        const float cx = x + w / 2, cy = y + h / 2;
        const float k = static_cast<float>(std::sqrt(0.5));
        const Corner plain[4] = {{x, y}, {x2, y}, {x2, y2}, {x, y2}};
        for (int i = 0; i < 4; ++i) {
            const float dx = plain[i].x - cx, dy = plain[i].y - cy;
            out[i] = {cx + (dx - dy) * k, cy + (dx + dy) * k};
        }
        break;
    }
    default: // 0 and every unknown effect: the plain quad
        out[0] = {x, y};
        out[1] = {x2, y};
        out[2] = {x2, y2};
        out[3] = {x, y2};
        break;
    }
}

} // namespace

void DrawSprite(TextureHandle texture, float x, float y, float w, float h, int effect, float r,
                float g, float b, float a)
{
    Corner corner[4];
    EffectCorners(effect, x, y, w, h, corner);
    // The texture is stored transposed (texture.cpp): s runs down the picture, t across it.
    static constexpr Corner TexCoord[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

    static constexpr float White[4] = {1, 1, 1, 1}; // the current colour a sprite leaves behind
    const float colour[4] = {r, g, b, a};
    Watch({.kind = DrawingCall::Sprite,
           .texture = texture,
           .effect = effect,
           .x = x,
           .y = y,
           .w = w,
           .h = h,
           .rgba = {r, g, b, a}});
    if (BatchTakes()) {
        BatchSprite(texture, corner, TexCoord, colour, White);
        return;
    }
    FlushDrawing();
    glAlphaFunc(GL_GREATER, 0.1f);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBegin(GL_QUADS);
    glColor4fv(colour);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(TexCoord[i].x, TexCoord[i].y);
        glVertex2f(corner[i].x, corner[i].y);
    }
    glEnd();
    glColor4fv(White);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
