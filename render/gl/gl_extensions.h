#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// Entry point by name, or null; platform::glProcAddress in the program.
using ProcLookup = void* (*)(const char* name);

// True when `name` is one whole word of the space-separated `extensions`.
bool hasExtensionWord(const char* extensions, const char* name);

// True when the current context's extension string lists `name`; false
// without a current context.
bool isExtensionSupported(const char* name);

// Says once on stderr that the entry point `name` is missing.
void reportMissingEntryPoint(const char* name, bool& reported);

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
        if (function != nullptr)
            function(args...);
        else
            reportMissingEntryPoint(name, reported);
    }
};

// The entry points beyond OpenGL 1.1 that the renderer calls: texture-unit
// selection (GL_ARB_multitexture) and buffer objects
// (GL_ARB_vertex_buffer_object).
struct GLEntryPoints {
    EntryPoint<PFNGLACTIVETEXTUREARBPROC> activeTexture;
    EntryPoint<PFNGLCLIENTACTIVETEXTUREARBPROC> clientActiveTexture;
    EntryPoint<PFNGLGENBUFFERSARBPROC> genBuffers;
    EntryPoint<PFNGLBINDBUFFERARBPROC> bindBuffer;
    EntryPoint<PFNGLBUFFERDATAARBPROC> bufferData;
    EntryPoint<PFNGLDELETEBUFFERSARBPROC> deleteBuffers;
};

// Asks `lookup` once for each entry point's extension name and, where the
// driver has none, for the core name of OpenGL 1.3 (texture units) or 1.5
// (buffers).
GLEntryPoints loadEntryPoints(ProcLookup lookup);
