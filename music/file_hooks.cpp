#include "music/song.h"
#include "music/song_stream.h"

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

std::unique_ptr<SongStream> openStream(const char* name) {
    if (!fileHooksSet()) return nullptr;
    void* handle = hooks.open(name);
    if (!handle) return nullptr;
    auto stream = std::make_unique<SongStream>();
    stream->handle = handle;
    return stream;
}

void closeStream(std::unique_ptr<SongStream> stream) {
    if (stream && fileHooksSet()) hooks.close(stream->handle);
}

int32_t readStream(void* destination, int32_t count, SongStream* stream) {
    if (!stream || !fileHooksSet()) return 0;
    return hooks.read(destination, count, stream->handle);
}

void seekStream(SongStream* stream, int32_t offset, uint8_t origin) {
    if (stream && fileHooksSet()) hooks.seek(stream->handle, offset, origin);
}

int32_t tellStream(SongStream* stream) {
    if (!stream || !fileHooksSet()) return 0;
    return hooks.tell(stream->handle);
}
