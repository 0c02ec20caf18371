// target.cpp -- the offscreen picture: the display's width x height drawn into a framebuffer
// object whenever the window's drawable has another size, and scaled to the window on
// presenting with its aspect kept and black bars beside it. The game keeps drawing one fixed
// picture; lines and points scale with everything else.
#include "engine/target.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------------------------
// State

static struct {
    bool tried = false; // the framebuffer object was asked for on this context
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    bool inUse = false; // the frame being drawn goes into the framebuffer object
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
} Target;

// ---------------------------------------------------------------------------------------------
// Helpers

template <typename F>
static bool Load(F* f, const char* name)
{
    *f = reinterpret_cast<F>(GLFunction(name));
    return *f != nullptr;
}

// Makes the framebuffer object once per context: colour without alpha, as the window has, so
// what is read back is the same; a 16-bit depth buffer, as the window has.
static void MakeTarget()
{
    Target.tried = true;
    bool loaded = Load(&Target.genFramebuffers, "glGenFramebuffers") &&
                  Load(&Target.bindFramebuffer, "glBindFramebuffer") &&
                  Load(&Target.deleteFramebuffers, "glDeleteFramebuffers") &&
                  Load(&Target.genRenderbuffers, "glGenRenderbuffers") &&
                  Load(&Target.bindRenderbuffer, "glBindRenderbuffer") &&
                  Load(&Target.deleteRenderbuffers, "glDeleteRenderbuffers") &&
                  Load(&Target.renderbufferStorage, "glRenderbufferStorage") &&
                  Load(&Target.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                  Load(&Target.checkFramebufferStatus, "glCheckFramebufferStatus") &&
                  Load(&Target.blitFramebuffer, "glBlitFramebuffer");
    // Without framebuffer objects (a driver older than GL 3.0) the picture goes straight into
    // the window, unscaled.
    if (!loaded) return;
    Target.genRenderbuffers(1, &Target.colour);
    Target.bindRenderbuffer(GL_RENDERBUFFER, Target.colour);
    Target.renderbufferStorage(GL_RENDERBUFFER, GL_RGB8, Engine.displayWidth, Engine.displayHeight);
    Target.genRenderbuffers(1, &Target.depth);
    Target.bindRenderbuffer(GL_RENDERBUFFER, Target.depth);
    Target.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, Engine.displayWidth,
                               Engine.displayHeight);
    Target.bindRenderbuffer(GL_RENDERBUFFER, 0);
    Target.genFramebuffers(1, &Target.framebuffer);
    Target.bindFramebuffer(GL_FRAMEBUFFER, Target.framebuffer);
    Target.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   Target.colour);
    Target.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   Target.depth);
    bool complete = Target.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    Target.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        ReleaseFrameTarget();
        Target.tried = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Operations

void ChooseFrameTarget()
{
    if (!Engine.contextOpen) return;
    int w = 0, h = 0;
    QueryDrawableSize(0, &w, &h);
    bool scaled = w > 0 && h > 0 && (w != Engine.displayWidth || h != Engine.displayHeight);
    if (scaled && !Target.tried) MakeTarget();
    bool use = scaled && Target.framebuffer != 0;
    if (use == Target.inUse) return;
    Target.bindFramebuffer(GL_FRAMEBUFFER, use ? Target.framebuffer : 0);
    Target.inUse = use;
}

void ScaleTargetToWindow()
{
    if (!Target.inUse) return;
    int w = 0, h = 0;
    QueryDrawableSize(0, &w, &h);
    if (w <= 0 || h <= 0) return;
    const int pw = Engine.displayWidth, ph = Engine.displayHeight;
    double scale = std::min(static_cast<double>(w) / pw, static_cast<double>(h) / ph);
    int dw = static_cast<int>(std::lround(pw * scale));
    int dh = static_cast<int>(std::lround(ph * scale));
    int x = (w - dw) / 2, y = (h - dh) / 2;

    Target.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The bars: the whole window black, then the picture over its middle.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    Target.bindFramebuffer(GL_READ_FRAMEBUFFER, Target.framebuffer);
    Target.blitFramebuffer(0, 0, pw, ph, x, y, x + dw, y + dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Drawing and reading go on in the picture; the window's buffer is only presented.
    Target.bindFramebuffer(GL_FRAMEBUFFER, Target.framebuffer);
}

unsigned ReadBufferOfFrame() { return Target.inUse ? GL_COLOR_ATTACHMENT0 : GL_BACK; }

void ReleaseFrameTarget()
{
    if (Engine.contextOpen && Target.framebuffer) {
        Target.bindFramebuffer(GL_FRAMEBUFFER, 0);
        Target.deleteFramebuffers(1, &Target.framebuffer);
        Target.deleteRenderbuffers(1, &Target.colour);
        Target.deleteRenderbuffers(1, &Target.depth);
    }
    Target = {};
}
