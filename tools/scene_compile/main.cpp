// vorn-scene-compile IN OUT: the build's step from a scene source to the
// bytes the intro embeds (what `vorn scene bytes` does, without the rest of
// the tool and its libraries). IN may also be scene bytes, copied as they are.
// An error in the source is printed as FILE:LINE:COLUMN with the line and a
// caret, and OUT is not written.
#include <cstdio>
#include <cstring>
#include <string>

#include "scene/source/scene_file.h"

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: vorn-scene-compile IN OUT\n\nCompiles the scene source IN into the scene bytes OUT.\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorn-scene-compile IN OUT\n");
        return 2;
    }
    SceneFile scene;
    std::string error;
    if (!readSceneFile(argv[1], scene, error) || !writeFileWhole(argv[2], scene.bytes, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
