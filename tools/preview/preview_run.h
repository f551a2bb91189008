#pragma once

#include <string>

// `vorn preview`: a window that plays a scene along its timeline with a song,
// and shows a saved scene or song at the same moment.
struct PreviewOptions {
    std::string scenePath;  // empty: the scene held in the program
    std::string songPath;   // empty: the song held in the program
    double startSeconds = 0;
};

// Files are looked at every 25 ms: a save shows within a tenth of a second
// with a build of some 20 ms and a frame or two.
inline constexpr double kPreviewLookSeconds = 0.025;
// Frames at most 100 per second: no faster than a screen shows them, and the
// rest of the machine keeps a core.
inline constexpr double kPreviewFrameSeconds = 0.010;

// Runs until Esc or the window's close button; the exit status: 0, or 1 when
// the window, the scene or the song cannot be had at the start (said on
// stderr).
int runPreview(const PreviewOptions& options);

// The window's title: "vorn preview — NAME — 12.3 s — playing", after the
// first line of an error, if any, with the folder of the file NAME dropped.
std::string previewTitle(const std::string& name, double seconds, bool playing, const std::string& error);
