#pragma once

// The frame's keyboard side: the focus window and the pending focus, the focus chain and its Tab
// walk, the focus indicator, and key dispatch. The frame owns one and forwards its focus and key
// calls here.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "controller/Signal.h"

namespace Quendle {
class CanFocus;
}

namespace UI {

class FocusIndicatorBase;
class Frame;
class Window;

// UI thread only.
class FrameFocus {
public:
    explicit FrameFocus(Frame& frame) : frame_(frame) {}
    // The helper of the frame, for a caller that holds only the frame pointer; null for null.
    static FrameFocus* Of(Frame* frame);
    FrameFocus(const FrameFocus&) = delete;
    FrameFocus& operator=(const FrameFocus&) = delete;

    void SetFocusWindow(Window* window);
    Window* GetFocusWindow() const { return focusedWindow_; }
    Window* GetPendingFocus() const { return pendingFocus_; }
    Signal<Window*>& GetFocusSignal() { return focusSignal_; }
    void SetFocusTo(uint32_t direction, Quendle::CanFocus* focusable);
    void SetFocusChain(const std::vector<Window*>& windows);
    const std::vector<Window*>& GetFocusChain() const;
    void SetUseFocusChain(bool use) { useFocusChain_ = use; }
    bool GetUseFocusChain() const { return useFocusChain_; }
    void MoveFocus(bool forward);
    void OnHostFocusLost();

    void ShowFocusIndicator();
    bool IsFocusIndicatorShown() const { return focusIndicatorShown_; }
    void SetFocusIndicatorAutoHide(bool autoHide) { focusIndicatorAutoHide_ = autoHide; }
    // [ui-thread, canvas tick] Hides the indicator once the timeout has passed.
    void CheckFocusIndicatorTimeout();
    void UpdateFocusIndicator(bool immediate);
    FocusIndicatorBase* GetFocusIndicator() const { return focusIndicator_; }
    Window* GetFocusIndicatorWindow() const { return focusIndicatorWindow_; }
    // A new indicator for every attachment, made hidden by the canvas's factory: the old one goes
    // with its window.
    void MakeFocusIndicator();
    // The focus indicator stays the topmost top-level window.
    void KeepFocusIndicatorOnTop();

    // Emitted on every Tab key press, with true for Shift+Tab.
    Signal<bool>& GetTabSignal() { return tabSignal_; }
    // While on (the default), Tab and Shift+Tab move the keyboard focus to the next or previous
    // focusable window and go no further; off, they travel on like any other key, to the focused
    // window and its ancestors, for a tree that walks its focus itself.
    void SetTabFocusWalkEnabled(bool enabled) { tabFocusWalk_ = enabled; }
    bool IsTabFocusWalkEnabled() const { return tabFocusWalk_; }

    bool HandleKey(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat);
    bool DispatchKeyEvent(uint32_t kind, Window* window, uint32_t key, char16_t character, uint32_t modifiers,
                          bool repeat);

    // A window joined the frame: it joins the end of the focus chain. Constant time, and so is
    // leaving it: a layout may make a frame of many thousand windows, each joining and leaving.
    void AddToFocusChain(Window* window);
    void RemoveFromFocusChain(Window* window);
    // A window leaves the frame: the indicator, when it is that window, is forgotten.
    void ForgetFocusIndicator(Window* window);
    // A window leaves the frame: the focus or pending focus on it or a descendant goes.
    void ForgetFocus(Window* window);

private:
    // The chain without the places that windows left, and each window's places in it again.
    void CompactFocusChain() const;
    // The Tab walk: along the focus chain, or the window tree's walk without one.
    void MoveFocusByTab(bool backward);
    bool HandleKeyEvent(uint32_t kind, uint32_t key, char16_t character, uint32_t modifiers, bool repeat,
                        bool& consumedByShortcut);

    Frame& frame_;
    Signal<bool> tabSignal_;
    Signal<Window*> focusSignal_;
    FocusIndicatorBase* focusIndicator_ = nullptr;
    // The same object as a window, kept apart: while the window is destroyed its indicator part
    // is gone already, and no cast may reach it.
    Window* focusIndicatorWindow_ = nullptr;
    Window* focusedWindow_ = nullptr;
    Window* pendingFocus_ = nullptr;
    // Left places are null until the next compaction: removing stays constant time, and the
    // chain is read compacted. A window is at more than one place when a set chain names it twice.
    mutable std::vector<Window*> focusChain_;
    mutable std::unordered_multimap<Window*, std::size_t> chainPlaces_;
    mutable std::size_t chainHoles_ = 0;
    bool useFocusChain_ = true;
    bool tabFocusWalk_ = true;
    bool focusIndicatorShown_ = false;
    bool focusIndicatorAutoHide_ = true;
    uint32_t focusIndicatorTime_ = 0;
};

}  // namespace UI
