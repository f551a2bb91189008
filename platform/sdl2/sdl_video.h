#pragma once

#include <SDL.h>

#include <string>

// Shared by the SDL2 backend's files.
namespace platform::sdl {

// Brings up SDL's video subsystem once.
bool initVideo(std::string& error);

// The window of createWindow or createHiddenGLContext; null when there is none.
SDL_Window* currentWindow();

// SDL changes the display mode when a full-screen window is created: the
// mode changeDisplayMode asked for goes to the new window.
void applyRequestedDisplayMode(SDL_Window* window);

}  // namespace platform::sdl
