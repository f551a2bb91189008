#pragma once

#include <cstdint>
#include <memory>

// The file hooks: every byte of a module is read through the five functions
// registered here, so the loader needs no file system (the intro reads its
// song from memory).

// origin: 0 absolute, 1 relative, 2 from the end
using FileOpenHook = void* (*)(const char* name);  // handle, or null when it cannot be opened
using FileCloseHook = void (*)(void* handle);
using FileReadHook = int32_t (*)(void* destination, int32_t count, void* handle);
using FileSeekHook = void (*)(void* handle, int32_t offset, uint8_t origin);
using FileTellHook = int32_t (*)(void* handle);

struct FileHooks {
    FileOpenHook open = nullptr;
    FileCloseHook close = nullptr;
    FileReadHook read = nullptr;
    FileSeekHook seek = nullptr;
    FileTellHook tell = nullptr;
};

// Stores all five, or clears all five when any one is missing.
void setFileHooks(FileOpenHook open, FileCloseHook close, FileReadHook read, FileSeekHook seek,
                  FileTellHook tell);
// True when a complete set is registered (openAudio fails otherwise).
bool fileHooksSet();


// A file opened through the hooks: the handle the open hook returned.
struct HookedFile {
    void* handle = nullptr;
};

// Null when no hooks are registered or the open hook yields no handle.
std::unique_ptr<HookedFile> openHookedFile(const char* name);
void closeHookedFile(std::unique_ptr<HookedFile> file);
// These do nothing (and yield 0) when given no file.
int32_t readHookedFile(void* destination, int32_t count, HookedFile* file);
void seekHookedFile(HookedFile* file, int32_t offset, uint8_t origin);
int32_t tellHookedFile(HookedFile* file);
