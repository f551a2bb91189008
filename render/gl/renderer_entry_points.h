#pragma once

#include <cstdio>

#include "render/gl/gl_extensions.h"

// An extension entry point the renderer calls. A driver that gave neither the
// extension's nor the core name gets one line on stderr, and the calls are
// skipped instead of jumping through a null pointer.
template <typename Function>
struct EntryPoint {
    const char* name = "";
    Function function = nullptr;
    bool reported = false;

    template <typename... Args>
    void operator()(Args... args) {
        if (function != nullptr) {
            function(args...);
            return;
        }
        if (!reported) {
            std::fprintf(stderr, "OpenGL entry point %s is missing: its calls are skipped\n", name);
            reported = true;
        }
    }
};

struct RendererEntryPoints {
    EntryPoint<PFNGLACTIVETEXTUREARBPROC> activeTexture;
    EntryPoint<PFNGLCLIENTACTIVETEXTUREARBPROC> clientActiveTexture;
    EntryPoint<PFNGLGENBUFFERSARBPROC> genBuffers;
    EntryPoint<PFNGLBINDBUFFERARBPROC> bindBuffer;
    EntryPoint<PFNGLBUFFERDATAARBPROC> bufferData;
    EntryPoint<PFNGLDELETEBUFFERSARBPROC> deleteBuffers;
};

// Takes each pointer loadExtensions obtained; where it left one null (it stops
// at the first missing name, so a driver without point parameters loses the
// buffer calls too), asks `lookup` for the extension name and then for the
// core name of OpenGL 1.3 (texture units) or 1.5 (buffers).
RendererEntryPoints resolveRendererEntryPoints(ProcLookup lookup);
