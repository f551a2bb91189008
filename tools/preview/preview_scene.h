#pragma once

#include <memory>
#include <optional>
#include <string>

#include "render/gl/gl_renderer.h"
#include "scene/scene.h"
#include "scene/timeline.h"
#include "tools/preview/file_watch.h"

// The scene a preview shows, built in the current GL context and published
// with setScene. From a file it is watched: a saved file is read, loaded and
// built again; the old scene's textures and buffers are given back and the
// context returns to the state it had when new, so that the new scene draws
// as it would in a process of its own. A file that does not read, compile or
// load leaves the last good scene showing.
class PreviewScene {
public:
    // An empty path takes the scene held in the program, along the intro's
    // timeline, and never reloads.
    explicit PreviewScene(std::string path);
    ~PreviewScene();
    PreviewScene(const PreviewScene&) = delete;
    PreviewScene& operator=(const PreviewScene&) = delete;

    // Loads and builds the scene in the context current now; false with the
    // reader's or loader's message.
    bool load(std::string& error);
    // Loads and builds the scene again when its file was saved. The message
    // of a failed load, or empty when the new scene was built; null when
    // nothing changed.
    std::optional<std::string> reloadIfChanged();

    const Timeline& timeline() const { return timeline_; }
    // How many scenes were built: a new one shows from the next frame.
    int builds() const { return builds_; }
    // What the title calls it: the file's name, or "embedded scene".
    const std::string& name() const { return name_; }

private:
    std::string path_;
    std::string name_;
    std::unique_ptr<FileWatch> watch_;
    std::unique_ptr<GLRenderer> renderer_;
    std::unique_ptr<Scene> scene_;
    Timeline timeline_;
    int builds_ = 0;
};
