#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "tools/vorn/commands.h"

// The capture runs in a program of its own, vorn-capture, built beside this
// one where FFmpeg's libraries are found: they and the hundred-odd libraries
// they load take some 20 MB in every process that links them, and the other
// commands stay small without them.
int runCapture(int argc, char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path helper = self.parent_path() / "vorn-capture";
    if (error || !std::filesystem::exists(helper, error)) {
        std::fprintf(stderr,
                     "vorn capture: not built into this vorn: FFmpeg's libraries (libavformat, libavcodec,\n"
                     "libswscale, libavutil) were not found when it was built, so there is no\n"
                     "vorn-capture beside it. Install them (on Debian: libavformat-dev libavcodec-dev\n"
                     "libswscale-dev libavutil-dev) and build again.\n");
        return 1;
    }
    const std::string program = helper.string();
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::perror(("vorn capture: cannot start " + program).c_str());
    return 1;
}
