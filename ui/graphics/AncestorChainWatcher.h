#pragma once

#include <vector>

#include "controller/Signal.h"
#include "controller/Trackable.h"

namespace UI {

class Window;

// Tells its owner whether a window is effectively visible: the window and every ancestor up to the
// top of its tree have their visible flag set. It follows each window of the chain (its show and
// hide, and a move to another parent, which relinks the chain above the moved window) and emits
// only when the combined value changes. UI thread only; the watched window must outlive the
// watcher, which disconnects everything when it goes.
class AncestorChainWatcher {
public:
    // [ui-thread] Links the whole chain; the state starts as the chain is (a first change to false
    // reaches nobody, as nothing is connected yet).
    explicit AncestorChainWatcher(Window* window);
    ~AncestorChainWatcher();
    AncestorChainWatcher(const AncestorChainWatcher&) = delete;
    AncestorChainWatcher& operator=(const AncestorChainWatcher&) = delete;

    // Emitted with the new effective visibility.
    Signal<bool>& GetChangedSignal() { return visibilityChanged_; }
    bool IsChainVisible() const { return effectivelyVisible_; }
    // [ui-thread] Drops every link; nothing is reported after it.
    void Stop();

private:
    // One window of the chain; destroying it disconnects both of its slots.
    struct Link {
        qx_signal_detail::ScopedConnection parentChanged;
        qx_signal_detail::ScopedConnection visibility;
        Window* window = nullptr;
    };

    void SubscribeChain();
    // Links `from` and each of its ancestors, after the links there are.
    void LinkFrom(Window* from);
    // `window` of the chain moved: its former ancestors stop counting, its new ones are linked.
    void OnChainChanged(Window* window);
    void Recompute();

    // The slots below are tied to it: none of them runs once the watcher is gone.
    Trackable aliveToken_;
    Signal<bool> visibilityChanged_;
    Window* window_;
    // From the watched window upwards.
    std::vector<Link> links_;
    bool effectivelyVisible_ = true;
};

}  // namespace UI
