#pragma once

#include <windows.h>

namespace platform::win32 {

// Puts the desktop back as the intro found it: the display mode, the
// cursor, and the window out of sight. Safe on any thread and more than
// once; what the frame loop's shutdown undid already is left alone.
void restoreDesktop();

// Registered with SetConsoleCtrlHandler once the window layer changes the
// desktop: on Ctrl+C, Ctrl+Break or the console's close it restores the
// desktop and leaves the event to the system, which ends the process.
BOOL WINAPI consoleControlHandler(DWORD event);

}  // namespace platform::win32
