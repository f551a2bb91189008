/* A process that has drawn with OpenGL ends while Mesa's shader cache
   thread, a native thread of the lowest priority, is still to be joined.
   wineserver kills a process that still runs half a second after it
   disconnected, so under load (stress -c 2) a run that ended well now and
   then ends by SIGKILL instead of status 0; with MESA_SHADER_CACHE_DISABLE
   set it does not. The runs start with an empty cache (MESA_SHADER_CACHE_DIR
   of their own), so that the cache thread has work at exit. Nothing of ours is in this program: a window, a WGL
   context, a clear, and the return from main. */
#include <windows.h>
#include <GL/gl.h>

int main(void) {
    HWND window = CreateWindowA("STATIC", "exit after gl", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format;
    ZeroMemory(&format, sizeof format);
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &format), &format);
    HGLRC context = wglCreateContext(dc);
    wglMakeCurrent(dc, context);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    /* A lit, fogged triangle: the driver compiles shaders for it, and with
       an empty cache its cache thread has them to write. */
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_FOG);
    glBegin(GL_TRIANGLES);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    SwapBuffers(dc);
    glFinish();
    return 0;
}
