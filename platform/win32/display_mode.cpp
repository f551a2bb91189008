#include <windows.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/win32/desktop_restore.h"

namespace platform {
namespace {

// Read by restoreDesktop on whichever thread ends the process.
std::atomic<bool> displayModeChanged{false};

}  // namespace

namespace win32 {
void undoDisplayModeChange() {
    if (displayModeChanged.exchange(false)) ChangeDisplaySettingsA(nullptr, 0);
}
}  // namespace win32

bool changeDisplayMode(int width, int height, int bitsPerPixel) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = DWORD(width);
    mode.dmPelsHeight = DWORD(height);
    mode.dmBitsPerPel = DWORD(bitsPerPixel);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    win32::guardDesktop();
    const bool changed = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
    displayModeChanged = changed;
    return changed;
}

// Back to the mode stored in the registry.
void restoreDisplayMode() {
    displayModeChanged = false;
    ChangeDisplaySettingsA(nullptr, 0);
}

}  // namespace platform
