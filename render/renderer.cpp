/*
 * Keeps the process's one Renderer pointer; renderer() returns null before setRenderer.
 */
#include "render/renderer.h"

namespace {
Renderer* current = nullptr;
}

void setRenderer(Renderer* r) { current = r; }
Renderer* renderer() { return current; }
