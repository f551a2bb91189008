#pragma once

#include <SDL.h>

namespace platform::sdl {

enum YesNoAnswer { kNo = 0, kYes = 1 };

// The Yes/No question as SDL's message box shows it: Yes first (left) and
// the default for Return, No second and answered by Escape, as a Windows
// Yes/No box lays them out. The texts must outlive the returned data.
SDL_MessageBoxData yesNoBox(const char* text, const char* caption);

}  // namespace platform::sdl
