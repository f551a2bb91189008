// The Linux intro built for size calls its shared libraries through a table
// of its own (made by cmake/size.cmake from cmake/size_imports.txt): one jump
// per function through a slot, the slots filled here, by the first of the
// program's constructors, before anything calls them. The linker then
// records only the few functions this needs, not a symbol, version and
// relocation per function.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Each library's name followed by its functions' names and an empty one; an
// empty library name ends the list. One slot per function, in that order.
extern const char vorn_import_names[];
extern void* vorn_import_slots[];

static void* found(void* library_or_function) {
    if (library_or_function == NULL) {
        fprintf(stderr, "vorn-intro: %s\n", dlerror());
        _exit(1);
    }
    return library_or_function;
}

// 101: the first priority a program may give.
__attribute__((constructor(101))) static void load_imports(void) {
    void** slot = vorn_import_slots;
    for (const char* name = vorn_import_names; *name != '\0'; ++name) {
        void* library = found(dlopen(name, RTLD_LAZY));
        while (*(name += strlen(name) + 1) != '\0') *slot++ = found(dlsym(library, name));
    }
}
