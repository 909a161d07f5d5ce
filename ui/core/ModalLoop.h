#pragma once

#include <functional>

// A modal loop (a message box, a menu, a file dialog, an inline field) runs the thread's messages
// until its user answers, which may be a long while. Whatever the thread holds then that the
// host's other threads need (the plug-in instance's locks, taken by the host's call that opened
// the loop) is left for the loop's run and taken again after it, so that the host's other calls
// answer meanwhile. The code after a loop re-checks that its objects live, as it must anyway: the
// loop dispatches the host's own messages, which may close the editor.
namespace UI {

// [ui-thread] Leaves what the calling thread holds for a loop; the step that takes it again.
using ModalLoopLeave = std::function<void()> (*)();

// [any-thread] Installs the process's leave (null: none); the one installed before.
ModalLoopLeave SetModalLoopLeave(ModalLoopLeave leave);

// The run of one modal loop on this thread: the thread's held locks are left for the scope.
class ModalLoopScope {
public:
    // [ui-thread]
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;

private:
    std::function<void()> takeBack_;
};

}  // namespace UI
