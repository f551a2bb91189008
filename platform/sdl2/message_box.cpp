/*
 * Builds SDL's Yes/No box and reads the pressed button's id back as the answer.
 */
#include "platform/sdl2/message_box.h"

#include "platform/platform.h"

namespace platform {

namespace sdl {
SDL_MessageBoxData yesNoBox(const char* text, const char* caption) {
    // Static, so the buttons outlive the returned box data that points at them.
    static const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = caption;
    box.message = text;
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    return box;
}
}  // namespace sdl

bool askYesNo(const char* text, const char* caption) {
    const SDL_MessageBoxData box = sdl::yesNoBox(text, caption);
    int answer = sdl::kNo;
    // With no display the box cannot show: that counts as No.
    if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
    // Only the kYes id answers Yes; the Escape button's kNo, or any other id, reads as No.
    return answer == sdl::kYes;
}

}  // namespace platform
