#pragma once

#include <functional>
#include <utility>

#include "ui/core/WindowRef.h"

namespace UI {

class Window;

// A walk over the windows under a point of a frame: pre-visits run parents first, post-visits
// children first (topmost child down). A result of Stop ends the walk, which then reports true.
// The frame's hit test and the controls that walk a frame include this, not the frame's header.
class WindowVisitor {
public:
    enum WindowVisitorResult : int { Continue = 0, Stop = 1 };
    virtual ~WindowVisitor() = default;
    virtual WindowVisitorResult PreVisit(Window*) { return Continue; }
    virtual WindowVisitorResult PostVisit(Window* window) = 0;
};

// The post-visit function is required: an empty one raises std::bad_function_call.
class FunctionWindowVisitor : public WindowVisitor {
public:
    using Function = std::function<WindowVisitorResult(Window*)>;
    explicit FunctionWindowVisitor(Function postVisit, Function preVisit = Function())
        : postVisit_(std::move(postVisit)), preVisit_(std::move(preVisit))
    {
    }
    WindowVisitorResult PreVisit(Window* window) override { return preVisit_ ? preVisit_(window) : Continue; }
    WindowVisitorResult PostVisit(Window* window) override { return postVisit_(window); }

private:
    Function postVisit_;
    Function preVisit_;
};

// Finds the deepest window under the point that decides the cursor (its own-cursor flag set).
class CursorWindowVisitor : public WindowVisitor {
public:
    WindowVisitorResult PreVisit(Window* window) override;
    WindowVisitorResult PostVisit(Window*) override { return found_ ? Stop : Continue; }
    // Null also when the window found was deleted during the walk.
    Window* GetFound() const { return found_.Get(); }
    // The pre-visit rule on its own, for walks that do more than look for the cursor; the
    // reference form for walks that call out to windows between visits.
    static void Remember(Window*& found, Window* visited);
    static void Remember(WindowRef& found, Window* visited);

private:
    WindowRef found_;
};

}  // namespace UI
