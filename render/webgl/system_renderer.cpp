#include "render/system_renderer.h"

#include "platform/web/page.h"
#include "render/webgl/webgl_renderer.h"

Renderer& systemRenderer() {
    // Never released: no teardown runs (or is linked) at exit.
    static Renderer* const made = new WebGLRenderer(platform::page::wantsClientMemory());
    return *made;
}
