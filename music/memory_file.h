#pragma once

#include <cstdint>
#include <span>

// A read-only file over bytes held in memory: the file hooks through which
// the embedded song (or a module read whole by a tool) reaches the loader.
struct MemoryFile {
    int32_t size;
    int32_t position;  // 0..size
    const uint8_t* data;
};

// The bytes every later memOpen opens, whatever the name; the caller keeps
// them alive while files are open. Empty until set.
void setMemoryFileBytes(std::span<const uint8_t> bytes);

// The five hooks, shaped for setFileHooks; the handle is a MemoryFile.
void* memOpen(const char* name);
void memClose(void* file);
// Copies up to count bytes from the position; fewer at the end, 0 past it.
int32_t memRead(void* destination, int32_t count, void* file);
// origin 0 absolute, 1 relative, 2 from the end; other origins do nothing.
void memSeek(void* file, int32_t offset, uint8_t origin);
int32_t memTell(void* file);
