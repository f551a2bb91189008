/* Linked into every Windows program (see platform/CMakeLists.txt), in place
 * of the static runtime's sin, cos and sincos (which the compiler makes of a
 * sin and a cos of one angle). Those run on the x87 unit, whose
 * reduction by a 66-bit pi is off near multiples of pi/2 (cos(pi/2) comes
 * out as 0x1.1a6p-54 instead of 0x1.1a62633145c07p-54), so meshes would
 * differ from the Linux build's in their last digits. The system's C
 * runtime (msvcrt.dll) reduces exactly, as glibc does. */
#include <windows.h>

typedef double (*UnaryFunction)(double);

static UnaryFunction systemSin, systemCos;

static double callSystem(UnaryFunction* function, const char* name, double x) {
    if (!*function) *function = (UnaryFunction)(void*)GetProcAddress(GetModuleHandleA("msvcrt.dll"), name);
    return (*function)(x);
}

double sin(double x) { return callSystem(&systemSin, "sin", x); }

double cos(double x) { return callSystem(&systemCos, "cos", x); }

/* Through the pointers, not by calling sin and cos: the optimiser turns a
 * sin and a cos of one angle into a call of sincos, this very function,
 * which then calls itself until the stack runs out. */
void sincos(double x, double* s, double* c) {
    *s = callSystem(&systemSin, "sin", x);
    *c = callSystem(&systemCos, "cos", x);
}
