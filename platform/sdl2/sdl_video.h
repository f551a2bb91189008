#pragma once

#include <string>

// Shared by the SDL2 backend's files: brings up SDL's video subsystem once.
namespace platform::sdl {
bool initVideo(std::string& error);
}
