#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Win {

// [any-thread] Runs the program (found on PATH by name, started without a shell, with no input)
// to its end and gives what it wrote to its standard output, at most maxBytes of it. Nothing when
// the program cannot be found or started, or does not end with status 0.
std::optional<std::string> ReadProgramOutput(const std::string& name, const std::vector<std::string>& arguments,
                                             std::size_t maxBytes = 65536);

// A program run as ReadProgramOutput runs it, on a thread of its own, so that the caller's thread
// goes on (a UI thread keeps pumping its messages while a desktop dialog's process runs).
class ProgramRun {
public:
    // [any-thread] Starts the program; `ended` is called on the run's thread once the program has
    // ended or could not start (to wake the caller's loop), after which IsDone is true.
    ProgramRun(const std::string& name, const std::vector<std::string>& arguments, std::size_t maxBytes,
               std::function<void()> ended);
    // Stops the program if it still runs, and waits for the run's thread: a stopped program ends
    // at once.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // [any-thread]
    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    // [any-thread] Asks the program to end (SIGTERM); it is then answered as failed.
    void Stop();
    // [any-thread, once IsDone] What ReadProgramOutput would have given.
    const std::optional<std::string>& GetOutput() const { return output_; }

private:
    void Run(const std::string& name, const std::vector<std::string>& arguments, std::size_t maxBytes);

    std::function<void()> ended_;
    std::mutex mutex_;
    // The running child, 0 before it started and once it was waited for: a pid is signalled only
    // while it is still this program's.
    pid_t child_ = 0;
    bool stopped_ = false;
    std::optional<std::string> output_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace Win
