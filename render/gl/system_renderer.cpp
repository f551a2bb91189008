#include "render/system_renderer.h"

#include "render/gl/gl_renderer.h"

Renderer& systemRenderer() {
    // Never released: no teardown runs (or is linked) at exit.
    static Renderer* const made = new GLRenderer(false);
    return *made;
}
