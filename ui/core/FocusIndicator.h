#pragma once

#include <cstdint>

#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace UI {

class Frame;

// What the frame moves over the focused window's focus rectangle; placed after the UI::Window
// base of the indicator classes.
//
// UI thread only.
class FocusIndicatorBase {
public:
    static constexpr uint32_t kMoveDurationMs = 125;

    virtual ~FocusIndicatorBase() = default;
    // The frame passes the focus rectangle through here before moving the indicator; a styled
    // indicator grows it.
    virtual void AdjustIndicatorRect(Rect&) {}

    // [ui-thread] Goes to the rectangle (frame coordinates): at once for a new focus style, while
    // the animator does not animate the indicator or when asked; otherwise it slides from where it
    // is, and a running slide stops where it is first.
    void MoveTo(const Rect& rect, int style, bool immediate);

    int GetLastStyle() const { return lastStyle_; }
    void SetLastStyle(int style) { lastStyle_ = style; }
    uint32_t GetMoveAnimation() const { return moveAnimation_; }
    bool IsMoving() const { return moving_; }
    // [ui-thread, called by the frame] The move animation was cancelled.
    void ClearMove()
    {
        moving_ = false;
        moveAnimation_ = 0;
    }

private:
    int lastStyle_ = 0;
    uint32_t moveAnimation_ = 0;
    bool moving_ = false;
    // Counts the moves begun; ids are reused, so a completion knows its move by this.
    uint64_t moveCount_ = 0;
};

// The frame's default indicator: a window that paints nothing of its own; painted indicators
// derive from it.
class FocusIndicator : public Window, public FocusIndicatorBase {
public:
    static constexpr uint32_t kDesignerMode = 4;

    // [ui-thread] Named "FocusIndicator".
    FocusIndicator(Frame* frame, Window* parent);
};

}  // namespace UI
