#include <SDL.h>

#include "platform/platform.h"

namespace platform {

bool askYesNo(const char* text, const char* caption) {
    enum { kNo = 0, kYes = 1 };
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption;
    box.message = text;
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    int answer = kNo;
    // With no display the box cannot show: that counts as No.
    if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
    return answer == kYes;
}

}  // namespace platform
