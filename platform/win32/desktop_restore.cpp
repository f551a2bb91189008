#include "platform/win32/desktop_restore.h"

#include <csignal>

namespace platform::win32 {
namespace {

void onAbort(int) { restoreDesktop(); }

}  // namespace

void restoreDesktop() {
    undoDisplayModeChange();
    showCursorAndHideWindow();
}

BOOL WINAPI consoleControlHandler(DWORD) {
    restoreDesktop();
    // Not handled: the next handler, the system's, ends the process.
    return FALSE;
}

void guardDesktop() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(consoleControlHandler, TRUE);
    std::signal(SIGABRT, onAbort);
}

}  // namespace platform::win32
