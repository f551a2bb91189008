#pragma once

#include <cstdint>
#include <memory>

// The loader's open file: the handle the registered open hook returned.
struct SongStream {
    void* handle = nullptr;
};

// Null when no hooks are registered or the open hook yields no handle.
std::unique_ptr<SongStream> openStream(const char* name);
void closeStream(std::unique_ptr<SongStream> stream);
// These do nothing (and yield 0) when given no stream.
int32_t readStream(void* destination, int32_t count, SongStream* stream);
void seekStream(SongStream* stream, int32_t offset, uint8_t origin);
int32_t tellStream(SongStream* stream);
