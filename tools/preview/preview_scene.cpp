#include "tools/preview/preview_scene.h"

#include <filesystem>

#include "app/scene_file_load.h"
#include "data/data.h"
#include "platform/platform.h"
#include "texgen/noise.h"
#include "tools/vorn/quiet_stdout.h"

PreviewScene::PreviewScene(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        name_ = "embedded scene";
        return;
    }
    name_ = std::filesystem::path(path_).filename().string();
    watch_ = std::make_unique<FileWatch>(path_);
}

PreviewScene::~PreviewScene() {
    if (scene() == scene_.get()) setScene(nullptr);
    if (renderer() == renderer_.get()) setRenderer(nullptr);
}

bool PreviewScene::load(std::string& error) {
    // The loader's log and the build's progress are the intro's start-up
    // console, not the preview's.
    QuietStdout quiet(true);
    LoadedSceneFile file;
    if (path_.empty()) {
        file.scene = loadWholeScene(sceneBytes(), "the embedded scene", error);
        file.timeline = introTimeline();
        if (!file.scene) return false;
    } else if (!loadSceneFile(path_, file, error)) {
        return false;
    }
    // The first scene is built in the context the window came with.
    if (renderer_ && !platform::renewGLContext(error)) return false;
    auto renderer = std::make_unique<GLRenderer>(false);
    setRenderer(renderer.get());
    // The noise draws from the process's one random sequence: from its start
    // again, or a second build would have other clouds than a first.
    restartNoise();
    file.scene->build();
    setScene(file.scene.get());
    // The old scene's GL names died with its context; its records go now.
    scene_ = std::move(file.scene);
    renderer_ = std::move(renderer);
    timeline_ = std::move(file.timeline);
    ++builds_;
    return true;
}

std::optional<std::string> PreviewScene::reloadIfChanged() {
    if (!watch_ || !watch_->changed()) return std::nullopt;
    std::string error;
    if (!load(error)) return error;
    return std::string();
}
