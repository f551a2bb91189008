// vorn meshes DIR: builds every object of the embedded scene without a
// renderer and writes each as a Wavefront OBJ file, in object space and
// before any animation.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "meshgen/object_geometry.h"
#include "scene/scene_loader.h"
#include "tools/vorn/commands.h"
#include "tools/vorn/scene_argument.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn meshes [--scene FILE] DIR\n\n"
                 "Builds the objects of the embedded scene (or of FILE: scene bytes or source)\n"
                 "and writes each as Wavefront OBJ\n"
                 "(v, vn, vt, f; object space, before animation) into DIR as object0.obj,\n"
                 "object1.obj, ... in the scene's object order. DIR is created if missing.\n"
                 "The scene loader's start-up log goes to standard output.\n");
}

// OBJ indices count from 1. A vertex has a normal or texture coordinate only
// when the list holds one for every vertex (a Box has no texture
// coordinates), so each face corner names the same index in every list.
bool writeObj(const SceneObject& object, int32_t position, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "vorn meshes: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // A list of another length than the vertices is left out whole. For example, 24 vertices with
    // 24 normals and no texture coordinates give v and vn lines only, and faces such as "f 1//1
    // 2//2 3//3".
    const int32_t vertexCount = object.vertices.count();
    const bool hasNormals = object.normals.count() == vertexCount;
    const bool hasTexCoords = object.texCoords.count() == vertexCount;

    // The header comment names the list position, the object's id and material, and the counts.
    std::fprintf(file, "# vorn: object %d (id %d, material %d), %d vertices, %d triangles\n", position,
                 object.id, object.materialId, vertexCount, object.faces.count());
    std::fprintf(file, "o object%d\n", position);
    // Nine significant digits give back every float exactly.
    for (const auto& v : object.vertices) std::fprintf(file, "v %.9g %.9g %.9g\n", v->x, v->y, v->z);
    if (hasNormals) {
        for (const auto& n : object.normals) std::fprintf(file, "vn %.9g %.9g %.9g\n", n->x, n->y, n->z);
    }
    if (hasTexCoords) {
        for (const auto& t : object.texCoords) std::fprintf(file, "vt %.9g %.9g\n", t->u, t->v);
    }
    // Face corners count from 0 and are written one higher, with the same number in every list. A
    // face (0, 1, 2) with normals and texture coordinates is written "f 1/1/1 2/2/2 3/3/3".
    for (const auto& f : object.faces) {
        std::fprintf(file, "f");
        for (int32_t corner : {f->a, f->b, f->c}) {
            const int32_t i = corner + 1;
            if (hasTexCoords && hasNormals) {
                std::fprintf(file, " %d/%d/%d", i, i, i);
            } else if (hasNormals) {
                std::fprintf(file, " %d//%d", i, i);
            } else if (hasTexCoords) {
                std::fprintf(file, " %d/%d", i, i);
            } else {
                std::fprintf(file, " %d", i);
            }
        }
        std::fprintf(file, "\n");
    }
    // Write errors are checked once, at the end: ferror covers any failed fprintf, and fclose
    // covers the last flush. Either one gives false.
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) {
        std::fprintf(stderr, "vorn meshes: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int runMeshes(int argc, char** argv) {
    const char* dirArgument = nullptr;
    const char* scenePath = nullptr;
    const args::CommandLine line("vorn meshes", usage, {sceneOption(scenePath)}, {args::required(dirArgument)});
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;
    SceneFile sceneFile;
    if (!readSceneArgument("meshes", scenePath, sceneFile)) return 1;

    const std::filesystem::path dir = dirArgument;
    std::error_code error;
    // create_directories also makes missing parents, and an existing folder is no error;
    // is_directory then refuses a path that is something other than a folder.
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir, error)) {
        std::fprintf(stderr, "vorn meshes: cannot use %s as the output folder: %s\n", dirArgument,
                     error ? error.message().c_str() : "it is not a directory");
        return 1;
    }

    const OperationRegistry registry;
    const std::vector<uint8_t>& bytes = sceneFile.bytes;
    SceneLoadProblems problems;
    // A scene with any recorded problem, even only skipped unknown records, is refused rather than
    // written in part.
    std::unique_ptr<Scene> scene = loadScene(registry, bytes.data(), int32_t(bytes.size()), &problems);
    if (!scene || problems.any()) {
        std::fprintf(stderr, "vorn meshes: %s did not load cleanly\n", scenePath ? scenePath : "the embedded scene");
        return 1;
    }

    for (int32_t i = 0; i < scene->objects.count(); ++i) {
        SceneObject& object = *scene->objects[i];
        // Each object's operations are run here, with no renderer, before its vertex, normal,
        // texture coordinate and face lists are read by writeObj.
        runOperations(object);
        // Files are named by position in the object list, not by id; generic_string writes the
        // path with forward slashes.
        const std::string path = (dir / ("object" + std::to_string(i) + ".obj")).generic_string();
        // The first file that fails ends the command with status 1; files already written stay in
        // place.
        if (!writeObj(object, i, path)) return 1;
        std::printf("wrote %s: %d vertices, %d triangles\n", path.c_str(), object.vertices.count(),
                    object.faces.count());
    }
    return 0;
}
