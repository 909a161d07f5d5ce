#pragma once

#include <memory>

namespace Brisvel {

class View;
class Window;

// What a hierarchy visitor answers: 0 goes on; anything else ends the whole walk and is returned.
using VisitHierarchyControl = int;

// Mixed into a view that wants to hear about its place in the tree. Every call does nothing by
// default.
class ViewHierarchyListener {
public:
    virtual ~ViewHierarchyListener() = default;
    // [ui-thread] The view is about to enter this window, or to leave its window (empty).
    virtual void OnViewWillAttach(std::shared_ptr<Window>) {}
    // [ui-thread] The view has entered or left a window.
    virtual void OnViewAttached() {}
    virtual void OnChildAdded(const std::shared_ptr<View>&) {}
    virtual void OnChildWillBeRemoved(const std::shared_ptr<View>&) {}
    // [ui-thread] The view is about to get this parent (empty: to lose its parent).
    virtual void OnParentWillChange(std::shared_ptr<View>) {}
    virtual void OnParentChanged() {}
};

// Mixed into an ancestor that follows the keyboard focus of the views below it.
class FocusListener {
public:
    virtual ~FocusListener() = default;
    virtual void OnDescendantFocusGained(View* descendant) = 0;
    virtual void OnDescendantFocusLost(View* descendant) = 0;
};

}  // namespace Brisvel
