#include "tools/preview/preview_scene.h"

#include <filesystem>

#include "app/scene_file_load.h"
#include "data/data.h"
#include "scene/scene_uploads.h"
#include "texgen/noise.h"
#include "tools/vorn/quiet_stdout.h"

namespace {

// Every texture and buffer the scene's build made.
void releaseGL(const Scene& built, GLRenderer& renderer) {
    for (const auto& texture : built.textures) renderer.deleteTexture(texture->textureHandle);
    for (const auto& object : built.objects) {
        for (int32_t buffer : {object->positionBuffer, object->normalBuffer, object->texCoordBuffer0,
                               object->texCoordBuffer1, object->indexBuffer})
            renderer.deleteBuffer(buffer);
    }
}

}  // namespace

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
    if (renderer_) {
        releaseGL(*scene_, *renderer_);
        GLRenderer::returnToStartState();
    } else {
        GLRenderer::keepStartState();
    }
    auto renderer = std::make_unique<GLRenderer>(false);
    setRenderer(renderer.get());
    // The noise draws from the process's one random sequence: from its start
    // again, or a second build would have other clouds than a first.
    restartNoise();
    buildScene(*file.scene, *renderer);
    setScene(file.scene.get());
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
