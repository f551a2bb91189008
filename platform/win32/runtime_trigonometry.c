/* Linked into every Windows program (see platform/CMakeLists.txt), in place
 * of the static runtime's sin, cos and sincos (which the compiler makes of a
 * sin and a cos of one angle). Those run on the x87 unit, whose
 * reduction by a 66-bit pi is off near multiples of pi/2 (cos(pi/2) comes
 * out as 0x1.1a6p-54 instead of 0x1.1a62633145c07p-54), so meshes would
 * differ from the Linux build's in their last digits. The system's C
 * runtime (msvcrt.dll) reduces exactly, as glibc does. */
#include <windows.h>

typedef double (*UnaryFunction)(double);

static UnaryFunction systemFunction(const char* name) {
    return (UnaryFunction)(void*)GetProcAddress(GetModuleHandleA("msvcrt.dll"), name);
}

double sin(double x) {
    static UnaryFunction function;
    if (!function) function = systemFunction("sin");
    return function(x);
}

double cos(double x) {
    static UnaryFunction function;
    if (!function) function = systemFunction("cos");
    return function(x);
}

void sincos(double x, double* s, double* c) {
    *s = sin(x);
    *c = cos(x);
}
