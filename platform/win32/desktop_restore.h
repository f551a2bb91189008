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

// Ctrl+C, Ctrl+Break, closing the console and abort (out of memory, a
// library check) end the process without a return from main: before the
// first change to the desktop, this makes each of them restore it first.
void guardDesktop();

// restoreDesktop's parts, each kept by the file that made the change; safe
// on any thread.
void undoDisplayModeChange();     // display_mode.cpp
void showCursorAndHideWindow();   // window.cpp

}  // namespace platform::win32
