#include "plugin/PluginHostCall.h"

#include <array>
#include <cstddef>
#include <memory>

#include "QxBase/Util/CriticalSection.h"
#include "plugin/Plugin.h"
#include "plugin/ThreadController.h"

namespace {

// The host calls that the thread is inside, outermost first. One thread-local object, so that a
// call finds both the list and its length through one look-up of the thread's block.
constexpr size_t kListedCalls = 64;
struct ThreadCalls {
    std::array<PluginHostCall*, kListedCalls> calls{};
    size_t count = 0;
};
thread_local ThreadCalls callsOfThisThread;

}  // namespace

PluginHostCall::PluginHostCall(Plugin& plugin) : plugin_(plugin)
{
    ThreadCalls& thread = callsOfThisThread;
    if (thread.count < kListedCalls) {
        thread.calls[thread.count++] = this;
        listed_ = true;
    }
}

PluginHostCall::~PluginHostCall()
{
    if (!listed_)
        return;
    // Most calls leave nothing to run: the list of the thread's calls is then not even walked.
    const bool outermost = !outsideLocks_.empty() && OutermostOf(plugin_) == this;
    // A step may open a loop that runs the host's calls on the instance and hands back more.
    while (outermost && !outsideLocks_.empty() && !destroyAfter_) {
        const std::function<void()> step = std::move(outsideLocks_.front());
        outsideLocks_.erase(outsideLocks_.begin());
        try {
            step();
        } catch (...) {
            // Nothing crosses the entry; the call's own answer stands.
        }
    }
    --callsOfThisThread.count;
    if (destroyAfter_)
        delete &plugin_;
}

// What the thread's calls hold is left while a modal loop runs on it (the editor's box, menu or
// field that a host's call opened), so that the host's calls from its other threads answer
// meanwhile; taken again, processing lock before UI lock and outermost call first, after it.
std::function<void()> PluginHostCall::LeaveLocksForLoop()
{
    struct Left {
        std::shared_ptr<Atomic::CriticalSection> lock;
        unsigned levels = 0;
    };
    std::vector<Left> left;
    const ThreadCalls& thread = callsOfThisThread;
    for (size_t i = thread.count; i-- > 0;) {
        const ThreadController& threads = thread.calls[i]->plugin_.GetThreadController();
        // An instance with several calls on the stack gives up its levels at its innermost one.
        for (const std::shared_ptr<Atomic::CriticalSection>& lock :
             {threads.GetUILock(), threads.GetProcessingLock()}) {
            if (const unsigned levels = lock->LeaveAll())
                left.push_back(Left{lock, levels});
        }
    }
    if (left.empty())
        return {};
    return [left = std::move(left)] {
        for (auto it = left.rbegin(); it != left.rend(); ++it)
            it->lock->EnterAgain(it->levels);
    };
}

PluginHostCall* PluginHostCall::OutermostOf(const Plugin& plugin)
{
    const ThreadCalls& thread = callsOfThisThread;
    for (size_t i = 0; i < thread.count; ++i) {
        if (&thread.calls[i]->plugin_ == &plugin)
            return thread.calls[i];
    }
    return nullptr;
}

void PluginHostCall::RunAtEnd(std::function<void()> step)
{
    outsideLocks_.push_back(std::move(step));
}

void PluginHostCall::DestroyInstanceAtEnd()
{
    destroyAfter_ = true;
    outsideLocks_.clear();
}
