/*
 * Creates a width × height framebuffer object with an RGBA8 colour and a 16-bit depth
 * renderbuffer, leaves it bound as the drawing target, and returns its name, or 0 with a reason in
 * `error`.
 */
#include "platform/native/offscreen_framebuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/platform.h"

namespace platform::native {

uint32_t bindOffscreenFramebuffer(int width, int height, std::string& error) {
    // The framebuffer entry points are looked up through glProcAddress; if any of the seven is
    // missing, nothing is created.
    auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(glProcAddress("glGenFramebuffers"));
    auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(glProcAddress("glBindFramebuffer"));
    auto genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(glProcAddress("glGenRenderbuffers"));
    auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(glProcAddress("glBindRenderbuffer"));
    auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(glProcAddress("glRenderbufferStorage"));
    auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(glProcAddress("glFramebufferRenderbuffer"));
    auto status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(glProcAddress("glCheckFramebufferStatus"));
    if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !storage || !attach ||
        !status) {
        error = "the GL driver offers no framebuffer objects";
        return 0;
    }
    // buffers[0] becomes the colour attachment and buffers[1] the depth attachment.
    GLuint buffers[2];
    genRenderbuffers(2, buffers);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    GLuint framebuffer = 0;
    genFramebuffers(1, &framebuffer);
    // The bind is left in place, so all later drawing in this context goes to these renderbuffers
    // and not to the window.
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    if (status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "cannot set up an offscreen framebuffer";
        return 0;
    }
    // The viewport is set to cover the whole renderbuffer size, matching the storage allocated
    // above.
    glViewport(0, 0, width, height);
    return framebuffer;
}

}  // namespace platform::native
