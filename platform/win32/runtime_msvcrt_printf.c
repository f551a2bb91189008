/* The intro built for size formats with msvcrt.dll, as a Windows program of
   its own would, instead of the 25 KB of C99 formatting code that the C++
   library asks mingw for (it turns that on for every C++ source). Here are
   the two entry points C++ code calls for printf and snprintf, handed to
   msvcrt. The intro prints integers and strings, where both agree to the
   byte; the title's %f shows six decimals of values with far fewer than 17
   significant digits, which msvcrt also gets right. */
#define __USE_MINGW_ANSI_STDIO 0
#include <stdarg.h>
#include <stdio.h>

int __cdecl __mingw_vfprintf(FILE* stream, const char* format, va_list args) {
    return vfprintf(stream, format, args);
}

/* C99's snprintf: always terminated, and the length the whole text needs. */
int __cdecl __mingw_vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    va_list measured;
    va_copy(measured, args);
    const int needed = _vscprintf(format, measured);
    va_end(measured);
    if (size > 0) {
        _vsnprintf(buffer, size, format, args);
        if (needed < 0 || (size_t)needed >= size) buffer[size - 1] = '\0';
    }
    return needed;
}
