/*
 * Polls a fixed list of files on a timer and signals those whose modification time differs from
 * the last look. Paths and stamps are parallel vectors, filled together in the constructor and
 * matched by index on each tick.
 */
#include "ui/core/FileChangeChecker.h"

#include <filesystem>
#include <system_error>

#include "ui/core/SimpleTimer.h"

namespace UI {

FileChangeChecker::FileChangeChecker(const std::vector<FilePath>& paths)
{
    for (const FilePath& path : paths) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(path.NativeText().Bytes()), error)) {
            paths_.push_back(path);
            stamps_.push_back(Stamp(path));
        }
    }
    timer_ = std::make_unique<SimpleTimer>([this] { Check(); }, kIntervalMs, false, nullptr, 0);
}

FileChangeChecker::~FileChangeChecker()
{
    // The callback captures this, so the timer goes before the members it reads.
    timer_.reset();
}

int64_t FileChangeChecker::Stamp(const FilePath& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(path.NativeText().Bytes()), error);
    // The -1 makes a deleted file count as changed once, and again when it returns.
    if (error)
        return -1;
    return static_cast<int64_t>(time.time_since_epoch().count());
}

void FileChangeChecker::Check()
{
    for (size_t i = 0; i < paths_.size(); ++i) {
        const int64_t stamp = Stamp(paths_[i]);
        const bool changed = stamp != stamps_[i];
        // Stored before the signal goes out, so a handler that calls Check again does not report
        // the same change twice.
        stamps_[i] = stamp;
        if (changed)
            changed_.Emit(paths_[i]);
    }
}

}  // namespace UI
