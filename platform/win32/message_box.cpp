#include <windows.h>

#include "platform/platform.h"

namespace platform {

bool askYesNo(const char* text, const char* caption) {
    // No owner window: the box stands on its own before the intro's window
    // exists. Yes is the default button (Return); `n` answers No.
    return MessageBoxA(nullptr, text, caption, MB_YESNO) == IDYES;
}

}  // namespace platform
