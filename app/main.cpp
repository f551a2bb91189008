// The intro: asks for full screen, opens the window, builds the scene, starts
// the music and runs the frame loop for 30 seconds.
#include <cstdio>

#include "app/gl_interface.h"
#include "app/intro.h"
#include "app/start_music.h"
#include "base/console_text.h"
#include "music/output.h"
#include "platform/audio_device.h"
#include "platform/platform.h"
#include "render/system_renderer.h"

int main() {
    bool fullscreen = platform::askYesNo("Fullscreen?", "Vorn intro system.");
    glInterface gl;
    // Without a window and a context nothing below can work: say so and stop.
    if (!gl.init(800, 600, fullscreen)) return 1;
    consoleText("before renderer");
    // Everything made here lives until the process ends and is never
    // released, so no teardown code runs (or is linked) at exit.
    setRenderer(&systemRenderer());
    consoleText("afternew renderer");
    gl.setRenderCallback(new Intro);
    consoleText("after set render func");
    std::fflush(stdout);
    setAudioDevice(&platform::systemAudioDevice());
    startMusic();
    gl.run();
    // The output thread is ended before the process tears down its globals:
    // left running it would mix from freed memory.
    closeAudio();
    return 0;
}
