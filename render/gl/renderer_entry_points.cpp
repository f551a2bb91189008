/*
 * Fills the renderer's entry points, each from the pointer already loaded, else by looking up its
 * extension name, else its core name.
 */
#include "render/gl/renderer_entry_points.h"

namespace {

template <typename Function>
EntryPoint<Function> resolve(Function loaded, const char* name, const char* coreName, ProcLookup lookup) {
    Function function = loaded;
    if (function == nullptr) {
        function = reinterpret_cast<Function>(lookup(name));
    }
    if (function == nullptr) {
        function = reinterpret_cast<Function>(lookup(coreName));
    }
    // The extension name is kept even when the core name answered, and it is the name the one
    // stderr line gives.
    return {name, function, false};
}

}  // namespace

RendererEntryPoints resolveRendererEntryPoints(ProcLookup lookup) {
    return {
        resolve(ext::glActiveTextureARB, "glActiveTextureARB", "glActiveTexture", lookup),
        resolve(ext::glClientActiveTextureARB, "glClientActiveTextureARB", "glClientActiveTexture", lookup),
        resolve(ext::glGenBuffersARB, "glGenBuffersARB", "glGenBuffers", lookup),
        resolve(ext::glBindBufferARB, "glBindBufferARB", "glBindBuffer", lookup),
        resolve(ext::glBufferDataARB, "glBufferDataARB", "glBufferData", lookup),
        resolve(ext::glDeleteBuffersARB, "glDeleteBuffersARB", "glDeleteBuffers", lookup),
    };
}
