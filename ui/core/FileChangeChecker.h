#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/FilePath.h"
#include "controller/Signal.h"

namespace UI {

class SimpleTimer;

// Watches files for changes of their modification time: every kIntervalMs the creating thread's
// timer stamps each file and the change signal names every file whose stamp differs from the last
// one. Only files that exist when the checker is made are watched. UI thread only.
class FileChangeChecker {
public:
    static constexpr uint32_t kIntervalMs = 100;

    // [ui-thread]
    explicit FileChangeChecker(const std::vector<FilePath>& paths);
    ~FileChangeChecker();
    FileChangeChecker(const FileChangeChecker&) = delete;
    FileChangeChecker& operator=(const FileChangeChecker&) = delete;

    const Signal<FilePath>& GetChangeSignal() const { return changed_; }
    const std::vector<FilePath>& GetPaths() const { return paths_; }

    // [ui-thread] The timer's tick.
    void Check();

    // The file's modification time as a number; -1 when it cannot be read.
    static int64_t Stamp(const FilePath& path);

private:
    Signal<FilePath> changed_;
    std::vector<FilePath> paths_;
    std::vector<int64_t> stamps_;
    std::unique_ptr<SimpleTimer> timer_;
};

}  // namespace UI
