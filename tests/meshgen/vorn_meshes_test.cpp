// `vorn meshes DIR`, run as a user runs it. Skips when the tool is not built.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/unavailable.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The built tool sits under the build tree's tools/vorn folder; Windows adds the .exe suffix.
const fs::path kTool = fs::path(VORN_BINARY_DIR) / "tools" / "vorn" / "vorn.exe";
constexpr const char* kNullDevice = "NUL";
// The command processor hands back the program's exit status as it is.
int exitStatus(int raw) { return raw; }
#else
const fs::path kTool = fs::path(VORN_BINARY_DIR) / "tools" / "vorn";
constexpr const char* kNullDevice = "/dev/null";
// On POSIX, std::system returns a wait status. WEXITSTATUS gives the exit code, and a run ended by
// a signal maps to -1, so it never passes as 0.
int exitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }
#endif

struct ToolRun {
    int status;
    std::string err;
};

ToolRun runTool(const std::string& args, const fs::path& scratch) {
    const fs::path errPath = scratch / "stderr.txt";
    // stdout goes to the null device and stderr to a file in the scratch folder, which is read
    // back after the run. args are pasted in unquoted, so an empty string runs the tool with no
    // folder argument.
    const std::string command = kTool.string() + " meshes " + args + " >" + kNullDevice + " 2>" + errPath.string();
    const int raw = std::system(command.c_str());
    std::ifstream err(errPath);
    std::stringstream text;
    text << err.rdbuf();
    return {exitStatus(raw), text.str()};
}

class VornMeshes : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kTool)) VORN_SKIP_UNAVAILABLE("the vorn tool is not built at " << kTool);
        // The process id in the name keeps test binaries running at the same time from sharing a
        // scratch folder.
        scratch_ = fs::temp_directory_path() / ("vorn_meshes_test_" + std::to_string(::getpid()));
        fs::create_directories(scratch_);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(scratch_, ignored);
    }
    fs::path scratch_;
};

}  // namespace

TEST_F(VornMeshes, WritesOneObjFilePerObjectWithEveryIndexInRange) {
    const fs::path out = scratch_ / "meshes";
    const ToolRun run = runTool(out.string(), scratch_);
    ASSERT_EQ(run.status, 0) << run.err;

    // vertices, triangles of each object of the intro's scene
    const std::pair<int, int> expected[6] = {{642, 1280}, {2525, 4800}, {162, 320},
                                             {1500, 1920}, {162, 320}, {642, 1280}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        std::ifstream obj(out / ("object" + std::to_string(i) + ".obj"));
        ASSERT_TRUE(obj) << "missing object" << i << ".obj";
        int v = 0, vn = 0, vt = 0, f = 0;
        std::string line;
        std::vector<std::string> faces;
        while (std::getline(obj, line)) {
            // rfind at position 0 is a prefix test; the trailing space keeps "v " from matching
            // "vn " and "vt " lines.
            if (line.rfind("v ", 0) == 0) ++v;
            if (line.rfind("vn ", 0) == 0) ++vn;
            if (line.rfind("vt ", 0) == 0) ++vt;
            if (line.rfind("f ", 0) == 0) {
                ++f;
                faces.push_back(line);
            }
        }
        EXPECT_EQ(v, expected[i].first);
        EXPECT_EQ(vn, v);
        EXPECT_EQ(vt, v);
        EXPECT_EQ(f, expected[i].second);
        for (const std::string& face : faces) {
            int a, b, c, a2, b2, c2, a3, b3, c3;
            // Each corner is a v/vt/vn triple; only the vertex indexes are checked, against OBJ's
            // 1-based range 1 to v.
            ASSERT_EQ(std::sscanf(face.c_str(), "f %d/%d/%d %d/%d/%d %d/%d/%d", &a, &a2, &a3, &b, &b2, &b3, &c, &c2, &c3), 9)
                << face;
            for (int index : {a, b, c}) ASSERT_TRUE(index >= 1 && index <= v) << face;
        }
    }
}

TEST_F(VornMeshes, UnusableFolderIsAnErrorNamingIt) {
    const fs::path file = scratch_ / "plain-file";
    std::ofstream(file) << "x";
    // A folder below a plain file can never be created, so the tool has to fail and name that path
    // on stderr.
    const ToolRun run = runTool((file / "sub").string(), scratch_);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find((file / "sub").string()), std::string::npos) << run.err;
}

TEST_F(VornMeshes, HelpAndMissingArgument) {
    EXPECT_EQ(runTool("--help", scratch_).status, 0);
    EXPECT_NE(runTool("", scratch_).status, 0);
}
