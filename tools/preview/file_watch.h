#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Notices that a file was saved: polled (every few tens of milliseconds), it
// compares the file's modification time and size with the last look. Where
// the file system keeps times in whole seconds (Windows through the C
// runtime) a save of the same size within the same second changes neither,
// so while the time is that recent the content is compared as well.
class FileWatch {
public:
    // The file as it is now counts as seen.
    explicit FileWatch(std::string path);

    // True when the file differs from the last look (written, replaced,
    // removed or made); each change is reported once.
    bool changed();
    const std::string& path() const { return path_; }

private:
    struct Look {
        bool exists = false;
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        bool recent = false;        // written within the coarsest clock's tick
        uint64_t contentHash = 0;   // only while recent
        bool operator==(const Look& other) const;
    };
    Look look() const;

    std::string path_;
    Look last_;
};
