// Our packer beside xz -9e with the x86 branch filter, on the same inputs:
// the size of each stream, and the time our decoder takes (the best of a few
// runs, wall clock and CPU). The decoder here is the stubs' own code built
// for this machine; a stub runs the same loops, built for size.
//
// usage: pack_bench [FILE...]   (default: the size builds' stripped intros)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/pack/coder.h"

namespace {

constexpr int kRuns = 3;

std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The size of xz's output for the file with these options; -1 if xz fails.
long xzSize(const std::string &path, const std::string &options) {
    std::string command = "xz " + options + " -c '" + path + "' | wc -c";
    FILE *pipe = popen(command.c_str(), "r");
    long size = -1;
    if (pipe && std::fscanf(pipe, "%ld", &size) != 1) size = -1;
    if (pipe) pclose(pipe);
    return size;
}

double cpuMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace vorn::pack;
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty()) {
        for (const char *name :
             {"build-size/packed/vorn-intro-stripped", "build-windows-size/packed/vorn-intro-stripped.exe"}) {
            std::string path = std::string(VORN_SOURCE_DIR) + "/" + name;
            if (std::filesystem::exists(path)) files.push_back(path);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "pack_bench: no inputs (build the size presets, or name files)\n");
        return 1;
    }
    const std::string xzRaw = "--format=raw --x86 --lzma2=preset=9e,lc=3,lp=0,pb=0,nice=273";
    const std::string xzFile =
        "--format=xz --check=none --x86 "
        "--lzma2=preset=9e,lc=3,lp=0,pb=0,nice=273";
    std::printf("%-34s %9s %9s %9s %9s %7s %10s %10s\n", "input", "bytes", "ours", "xz raw", "xz file", "ours/xz",
                "decode ms", "(cpu ms)");
    for (const auto &path : files) {
        auto data = readFile(path);
        auto packed = compress(data, kDefaultMasks);
        double wall = 1e9, cpu = 1e9;
        bool same = true;
        for (int run = 0; run < kRuns; run++) {
            auto start = std::chrono::steady_clock::now();
            double cpuStart = cpuMilliseconds();
            auto unpacked = decompress(packed);
            cpu = std::min(cpu, cpuMilliseconds() - cpuStart);
            wall = std::min(
                wall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            same = same && unpacked && *unpacked == data;
        }
        long raw = xzSize(path, xzRaw), file = xzSize(path, xzFile);
        std::string name = std::filesystem::path(path).filename().string();
        std::printf("%-34s %9zu %9zu %9ld %9ld %6.1f%% %10.0f %10.0f%s\n", name.c_str(), data.size(), packed.size(),
                    raw, file, raw > 0 ? 100.0 * packed.size() / raw : 0.0, wall, cpu, same ? "" : "  DECODED WRONG");
        if (!same) return 1;
    }
    std::printf(
        "\nours: vorn-pack's stream (header, masks, code); xz: %s\n(raw: "
        "no container; file: the .xz container)\n",
        xzRaw.c_str());
    return 0;
}
