#include "render/system_renderer.h"

#include "render/webgl/webgl_renderer.h"

Renderer& systemRenderer() {
    static WebGLRenderer webglRenderer(false);
    return webglRenderer;
}
