/*
 * Hands its printf-style arguments on to vprintf, so all of it goes to stdout.
 */
#include "base/console_text.h"

#include <cstdarg>
#include <cstdio>

void consoleText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}
