#include "render/gl/gl_extensions.h"

#include <cstring>

#include "platform/platform.h"

namespace ext {
#define VORN_DEFINE_ENTRY_POINT(type, name) type name = nullptr;
VORN_GL_EXTENSION_ENTRY_POINTS(VORN_DEFINE_ENTRY_POINT)
#undef VORN_DEFINE_ENTRY_POINT
}  // namespace ext

namespace {

// One row per entry point, in list order: the loader walks the table rather
// than repeating its few instructions for each of the 41 names.
struct EntryPointSlot {
    const char* name;
    void* pointer;  // the ext:: variable
};
#define VORN_ENTRY_POINT_SLOT(type, name) {#name, &ext::name},
const EntryPointSlot kEntryPointSlots[] = {VORN_GL_EXTENSION_ENTRY_POINTS(VORN_ENTRY_POINT_SLOT)};
#undef VORN_ENTRY_POINT_SLOT

// Entry points are stored as the driver's untyped addresses; function and
// object pointers have one size and representation on every target.
void store(const EntryPointSlot& slot, void* address) {
    static_assert(sizeof address == sizeof ext::glActiveTextureARB);
    std::memcpy(slot.pointer, &address, sizeof address);
}

}  // namespace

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
    for (const EntryPointSlot& slot : kEntryPointSlots) store(slot, nullptr);
    for (const EntryPointSlot& slot : kEntryPointSlots) {
        void* address = lookup(slot.name);
        if (address == nullptr) return false;
        store(slot, address);
    }
    return true;
}

bool loadExtensions() { return loadExtensions(platform::glProcAddress); }
