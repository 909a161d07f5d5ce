#pragma once

#include <functional>
#include <vector>

class Plugin;

// One call of the host on an instance on this thread, from the entry's dispatch, around the
// call's locks. At the end of the instance's outermost call on this thread it runs what waited for
// the locks to go (Plugin::RunOutsideLocks), then ends the instance when selector 7 came while the
// call ran. The calls of a thread, on every instance, are kept on one list of the thread's: the
// modal-loop leave walks it.
class PluginHostCall {
public:
    explicit PluginHostCall(Plugin& plugin);
    ~PluginHostCall();
    PluginHostCall(const PluginHostCall&) = delete;
    PluginHostCall& operator=(const PluginHostCall&) = delete;

    // [any-thread] The instance's outermost host call that the calling thread is inside; null
    // outside one.
    static PluginHostCall* OutermostOf(const Plugin& plugin);
    // [ui-thread] The process's modal-loop leave (UI::SetModalLoopLeave): every level of the
    // instance locks that the calling thread's host calls hold, on every instance, is left for
    // the loop; the step returned takes them again.
    static std::function<void()> LeaveLocksForLoop();

    // [the call's thread, outermost call] Runs the step when the call ends, after its locks have
    // gone and after the steps handed over before it.
    void RunAtEnd(std::function<void()> step);
    // [the call's thread, outermost call] Ends the instance when the call ends; the steps that
    // waited for its end are dropped.
    void DestroyInstanceAtEnd();

private:
    Plugin& plugin_;
    // Kept on this thread's list of calls (a list of fixed length: the processing thread's
    // calls allocate nothing); one nested deeper than the list holds is never the outermost.
    bool listed_ = false;
    // The outermost call's alone: what waits for its locks to go, and an end of the instance.
    std::vector<std::function<void()>> outsideLocks_;
    bool destroyAfter_ = false;
};
