/*
 * Keeps one set of five file callbacks and routes every open, close, read, seek and tell through
 * them. setFileHooks stores either a complete set or none, so checking the open hook alone shows
 * whether all five are present. Each wrapper first checks for a file and for registered hooks, and
 * yields null, 0 or nothing when either is missing.
 */
#include "music/file_hooks.h"

namespace {
FileHooks hooks;
}

void setFileHooks(FileOpenHook open, FileCloseHook close, FileReadHook read, FileSeekHook seek,
                  FileTellHook tell) {
    if (open && close && read && seek && tell)
        hooks = {open, close, read, seek, tell};
    else
        hooks = {};
}

bool fileHooksSet() { return hooks.open != nullptr; }

std::unique_ptr<HookedFile> openHookedFile(const char* name) {
    if (!fileHooksSet()) return nullptr;
    void* handle = hooks.open(name);
    if (!handle) return nullptr;
    auto file = std::make_unique<HookedFile>();
    file->handle = handle;
    return file;
}

void closeHookedFile(std::unique_ptr<HookedFile> file) {
    // The HookedFile itself is freed when `file` goes out of scope, whether or not the close hook
    // runs.
    if (file && fileHooksSet()) hooks.close(file->handle);
}

int32_t readHookedFile(void* destination, int32_t count, HookedFile* file) {
    if (!file || !fileHooksSet()) return 0;
    return hooks.read(destination, count, file->handle);
}

void seekHookedFile(HookedFile* file, int32_t offset, uint8_t origin) {
    if (file && fileHooksSet()) hooks.seek(file->handle, offset, origin);
}

int32_t tellHookedFile(HookedFile* file) {
    if (!file || !fileHooksSet()) return 0;
    return hooks.tell(file->handle);
}
