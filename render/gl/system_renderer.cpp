#include "render/system_renderer.h"

#include "render/gl/gl_renderer.h"

Renderer& systemRenderer() {
    static GLRenderer glRenderer(false);
    return glRenderer;
}
