#include "app/start_music.h"

#include "base/console_text.h"
#include "data/data.h"
#include "music/file_hooks.h"
#include "music/memory_file.h"
#include "music/output.h"
#include "music/song.h"

void startMusic() {
    setMemoryFileBytes(songBytes());
    setFileHooks(memOpen, memClose, memRead, memSeek, memTell);
    if (!openAudio(kMusicRate)) {
        consoleText("Error upon initialization\n");
        return;
    }
    // The name is never looked at: every file opened is the embedded song.
    std::unique_ptr<Song> song = loadSong("musdfasdf.xm", nullptr);
    if (!song) {
        consoleText("Error loading song\n");
        return;
    }
    // Plays until the process ends, so it is never freed. Held here, it stays
    // reachable after closeAudio drops the output's pointer at exit: a
    // process-lifetime record, not a leak.
    static Song* playing = nullptr;
    playing = song.release();
    playSong(playing);
}
