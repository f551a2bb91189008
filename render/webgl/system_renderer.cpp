#include "render/system_renderer.h"

#include "platform/web/page.h"
#include "render/webgl/webgl_renderer.h"

Renderer& systemRenderer() {
    static WebGLRenderer webglRenderer(platform::page::wantsClientMemory());
    return webglRenderer;
}
