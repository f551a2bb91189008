#include "render/system_renderer.h"

#include "render/gl/gl_renderer.h"

namespace {

// Never released: no teardown runs (or is linked) at exit. Not a function's
// own static: only the thread that holds the context asks, so the runtime's
// thread-safe guard would buy nothing.
Renderer* made = nullptr;

}  // namespace

Renderer& systemRenderer() {
    if (made == nullptr) made = new GLRenderer(false);
    return *made;
}
