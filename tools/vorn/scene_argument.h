#pragma once

#include "scene/source/scene_file.h"
#include "tools/args/args.h"

// --scene FILE, as the commands that read a scene take it.
args::Option sceneOption(const char*& path);

// The scene a command works on: the file given with --scene (bytes or
// source, through readSceneFile), or the embedded scene when `path` is null.
// False after printing the file's error to stderr.
bool readSceneArgument(const char* command, const char* path, SceneFile& scene);
