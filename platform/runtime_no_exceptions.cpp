// The intro built for size has no exceptions, yet the C++ library's
// allocation functions and its containers' error paths throw: linked from
// the static runtime (Windows) they bring the unwinder, the exception classes
// and the demangler of the terminate handler, a quarter of the program; from
// the shared one (Linux) they are all the program asks of it, and with them
// here the library is not loaded at all. The same failures end the process
// at once, as an exception that nothing catches would, with a line saying
// why.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "vorn-intro: %s\n", what);
    std::abort();
}

void* allocate(std::size_t bytes) {
    void* memory = std::malloc(bytes == 0 ? 1 : bytes);
    if (memory == nullptr) fail("out of memory");
    return memory;
}

}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

// What the library's headers call where they would throw.
namespace std {

void __throw_bad_alloc() { fail("out of memory"); }
void __throw_bad_array_new_length() { fail("array too long"); }
void __throw_length_error(const char* what) { fail(what); }
void __throw_logic_error(const char* what) { fail(what); }
void __throw_out_of_range_fmt(const char* format, ...) { fail(format); }

}  // namespace std

// What a call of a pure virtual function lands on (a vtable of an abstract
// class points here).
extern "C" void __cxa_pure_virtual() { fail("pure virtual function called"); }
