#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// The extension entry points beyond OpenGL 1.1, in the order the loader asks
// for them. Only texture-unit selection and the buffer-object calls are used;
// the rest are loaded for completeness.
#define VORN_GL_EXTENSION_ENTRY_POINTS(X)                      \
    X(PFNGLMULTITEXCOORD1DARBPROC, glMultiTexCoord1dARB)        \
    X(PFNGLMULTITEXCOORD1DVARBPROC, glMultiTexCoord1dvARB)      \
    X(PFNGLMULTITEXCOORD1FARBPROC, glMultiTexCoord1fARB)        \
    X(PFNGLMULTITEXCOORD1FVARBPROC, glMultiTexCoord1fvARB)      \
    X(PFNGLMULTITEXCOORD1IARBPROC, glMultiTexCoord1iARB)        \
    X(PFNGLMULTITEXCOORD1IVARBPROC, glMultiTexCoord1ivARB)      \
    X(PFNGLMULTITEXCOORD1SARBPROC, glMultiTexCoord1sARB)        \
    X(PFNGLMULTITEXCOORD1SVARBPROC, glMultiTexCoord1svARB)      \
    X(PFNGLMULTITEXCOORD2DARBPROC, glMultiTexCoord2dARB)        \
    X(PFNGLMULTITEXCOORD2DVARBPROC, glMultiTexCoord2dvARB)      \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)        \
    X(PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB)      \
    X(PFNGLMULTITEXCOORD2IARBPROC, glMultiTexCoord2iARB)        \
    X(PFNGLMULTITEXCOORD2IVARBPROC, glMultiTexCoord2ivARB)      \
    X(PFNGLMULTITEXCOORD2SARBPROC, glMultiTexCoord2sARB)        \
    X(PFNGLMULTITEXCOORD2SVARBPROC, glMultiTexCoord2svARB)      \
    X(PFNGLMULTITEXCOORD3DARBPROC, glMultiTexCoord3dARB)        \
    X(PFNGLMULTITEXCOORD3DVARBPROC, glMultiTexCoord3dvARB)      \
    X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB)        \
    X(PFNGLMULTITEXCOORD3FVARBPROC, glMultiTexCoord3fvARB)      \
    X(PFNGLMULTITEXCOORD3IARBPROC, glMultiTexCoord3iARB)        \
    X(PFNGLMULTITEXCOORD3IVARBPROC, glMultiTexCoord3ivARB)      \
    X(PFNGLMULTITEXCOORD3SARBPROC, glMultiTexCoord3sARB)        \
    X(PFNGLMULTITEXCOORD3SVARBPROC, glMultiTexCoord3svARB)      \
    X(PFNGLMULTITEXCOORD4DARBPROC, glMultiTexCoord4dARB)        \
    X(PFNGLMULTITEXCOORD4DVARBPROC, glMultiTexCoord4dvARB)      \
    X(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB)        \
    X(PFNGLMULTITEXCOORD4FVARBPROC, glMultiTexCoord4fvARB)      \
    X(PFNGLMULTITEXCOORD4IARBPROC, glMultiTexCoord4iARB)        \
    X(PFNGLMULTITEXCOORD4IVARBPROC, glMultiTexCoord4ivARB)      \
    X(PFNGLMULTITEXCOORD4SARBPROC, glMultiTexCoord4sARB)        \
    X(PFNGLMULTITEXCOORD4SVARBPROC, glMultiTexCoord4svARB)      \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)            \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB) \
    X(PFNGLPOINTPARAMETERFARBPROC, glPointParameterfARB)        \
    X(PFNGLPOINTPARAMETERFVARBPROC, glPointParameterfvARB)      \
    X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB)                  \
    X(PFNGLBINDBUFFERARBPROC, glBindBufferARB)                  \
    X(PFNGLBUFFERDATAARBPROC, glBufferDataARB)                  \
    X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB)            \
    X(PFNGLGETBUFFERPARAMETERIVARBPROC, glGetBufferParameterivARB)

// Process-wide pointers, null until loadExtensions sets them. They live in a
// namespace because gl.h already declares some of these names as functions.
namespace ext {
#define VORN_DECLARE_ENTRY_POINT(type, name) extern type name;
VORN_GL_EXTENSION_ENTRY_POINTS(VORN_DECLARE_ENTRY_POINT)
#undef VORN_DECLARE_ENTRY_POINT
}  // namespace ext

// Entry point by name, or null; platform::glProcAddress in the program.
using ProcLookup = void* (*)(const char* name);

// True when `name` is one whole word of the space-separated `extensions`.
bool hasExtensionWord(const char* extensions, const char* name);

// True when the current context's extension string lists `name`; false
// without a current context.
bool isExtensionSupported(const char* name);

// Fetches the entry points in list order and stops at the first one missing,
// leaving it and all later ones null. True when every one was obtained.
bool loadExtensions(ProcLookup lookup);
bool loadExtensions();
