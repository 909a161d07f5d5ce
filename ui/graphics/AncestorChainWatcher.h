#pragma once

#include "controller/Signal.h"
#include "controller/Trackable.h"

namespace UI {

class Window;

// Follows a window and each of its ancestors and reports whether all of them are visible, every
// time that combined value changes (not on each Show or Hide). A new parent anywhere on the chain
// re-subscribes along the new chain. UI thread only; the watched window must outlive the watcher.
class AncestorChainWatcher : public Trackable {
public:
    explicit AncestorChainWatcher(Window* window);
    ~AncestorChainWatcher();
    AncestorChainWatcher(const AncestorChainWatcher&) = delete;
    AncestorChainWatcher& operator=(const AncestorChainWatcher&) = delete;

    // Emitted with the new combined visibility.
    Signal<bool&>& GetChangedSignal() { return changed_; }
    bool IsChainVisible() const { return visible_; }
    // [ui-thread] Drops every connection; nothing is reported after it.
    void Stop();

private:
    void Subscribe();
    void Reevaluate();

    Window* window_;
    bool visible_ = false;
    bool stopped_ = false;
    Signal<bool&> changed_;
};

}  // namespace UI
