#include "render/system_renderer.h"

#include "platform/web/page.h"
#include "render/webgl/webgl_renderer.h"

namespace {

// Never released: no teardown runs (or is linked) at exit. Only the thread
// that holds the context asks, so no thread-safe guard is needed.
Renderer* made = nullptr;

}  // namespace

Renderer& systemRenderer() {
    if (made == nullptr) made = new WebGLRenderer(platform::page::wantsClientMemory());
    return *made;
}
