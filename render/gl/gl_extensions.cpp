#include "render/gl/gl_extensions.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

void* lookUp(const char* name, const char* coreName, ProcLookup lookup) {
    void* address = lookup(name);
    return address != nullptr ? address : lookup(coreName);
}

template <typename Function>
EntryPoint<Function> resolve(const char* name, const char* coreName, ProcLookup lookup) {
    void* address = lookUp(name, coreName, lookup);
    // Entry points come as the driver's untyped addresses; function and
    // object pointers have one size and representation on every target.
    Function function = nullptr;
    static_assert(sizeof address == sizeof function);
    std::memcpy(&function, &address, sizeof address);
    return {name, function, false};
}

}  // namespace

void reportMissingEntryPoint(const char* name, bool& reported) {
    if (reported) return;
    std::fprintf(stderr, "OpenGL entry point %s is missing: its calls are skipped\n", name);
    reported = true;
}

bool hasExtensionWord(const char* extensions, const char* name) {
    if (extensions == nullptr || name == nullptr) {
        return false;
    }
    const std::string_view wanted(name);
    const std::string_view all(extensions);
    // Words end at a space or at the end; doubled or leading spaces make
    // empty words, which match only the empty name.
    size_t start = 0;
    for (size_t p = 0; p <= all.size(); ++p) {
        if (p < all.size() && all[p] != ' ') continue;
        if (start < all.size() && all.substr(start, p - start) == wanted) return true;
        start = p + 1;
    }
    return false;
}

bool isExtensionSupported(const char* name) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return hasExtensionWord(extensions, name);
}

GLEntryPoints loadEntryPoints(ProcLookup lookup) {
    return {
        resolve<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB", "glActiveTexture", lookup),
        resolve<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB", "glClientActiveTexture", lookup),
        resolve<PFNGLGENBUFFERSARBPROC>("glGenBuffersARB", "glGenBuffers", lookup),
        resolve<PFNGLBINDBUFFERARBPROC>("glBindBufferARB", "glBindBuffer", lookup),
        resolve<PFNGLBUFFERDATAARBPROC>("glBufferDataARB", "glBufferData", lookup),
        resolve<PFNGLDELETEBUFFERSARBPROC>("glDeleteBuffersARB", "glDeleteBuffers", lookup),
    };
}
