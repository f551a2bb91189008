/*
 * Silences stdout for one object's lifetime by pointing file descriptor 1 at the null device,
 * after duplicating the real one. The destructor flushes and restores it; when quiet is false,
 * saved_ stays -1 and nothing is touched.
 */
#include "tools/vorn/quiet_stdout.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {
#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif
}  // namespace

QuietStdout::QuietStdout(bool quiet) {
    if (!quiet) return;
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    int null = open(kNullDevice, O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

QuietStdout::~QuietStdout() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
}
