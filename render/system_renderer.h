#pragma once

#include "render/renderer.h"

// The renderer of the system the program was built for (GLRenderer on the
// desktop, WebGLRenderer in the browser), made on the first call, with the
// context current, and kept until the process ends.
Renderer& systemRenderer();
