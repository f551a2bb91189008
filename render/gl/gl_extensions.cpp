#include "render/gl/gl_extensions.h"

#include <cstring>

#include "platform/platform.h"

namespace ext {
#define VORN_DEFINE_ENTRY_POINT(type, name) type name = nullptr;
VORN_GL_EXTENSION_ENTRY_POINTS(VORN_DEFINE_ENTRY_POINT)
#undef VORN_DEFINE_ENTRY_POINT
}  // namespace ext

bool hasExtensionWord(const char* extensions, const char* name) {
    if (extensions == nullptr || name == nullptr) {
        return false;
    }
    const size_t nameLength = std::strlen(name);
    const size_t end = std::strlen(extensions);
    // Doubled or leading spaces make empty words: they match only the empty name.
    for (size_t p = 0; p < end;) {
        const size_t wordLength = std::strcspn(extensions + p, " ");
        if (wordLength == nameLength && std::strncmp(extensions + p, name, wordLength) == 0) {
            return true;
        }
        p += wordLength + 1;
    }
    return false;
}

bool isExtensionSupported(const char* name) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return hasExtensionWord(extensions, name);
}

bool loadExtensions(ProcLookup lookup) {
    // Cleared first so that a second load (a second renderer in a tool or
    // test) leaves the names after a missing one null, as the first does.
#define VORN_CLEAR_ENTRY_POINT(type, name) ext::name = nullptr;
    VORN_GL_EXTENSION_ENTRY_POINTS(VORN_CLEAR_ENTRY_POINT)
#undef VORN_CLEAR_ENTRY_POINT

#define VORN_LOAD_ENTRY_POINT(type, name)                           \
    ext::name = reinterpret_cast<type>(lookup(#name));              \
    if (ext::name == nullptr) {                                     \
        return false;                                               \
    }
    VORN_GL_EXTENSION_ENTRY_POINTS(VORN_LOAD_ENTRY_POINT)
#undef VORN_LOAD_ENTRY_POINT
    return true;
}

bool loadExtensions() { return loadExtensions(platform::glProcAddress); }
