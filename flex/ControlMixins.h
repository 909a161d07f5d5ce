#pragma once

#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "flex/Geometry.h"

namespace Brisvel {

class View;

// The focus part of a view: a view takes keyboard focus exactly when it has one, and the classic
// focus walk asks it where focus goes next. Each mix-in finds its view by a cast from itself, so
// it works only mixed into a Brisvel::View; until that view is fully built it finds none.
class CanFocus {
public:
    virtual ~CanFocus() = default;
    // [ui-thread] Where the focus indicator goes, in frame coordinates: the view's bounds moved to
    // where its backing window sits in the frame.
    virtual Geometry::RectType<float> GetFocusRect() const;
    // [ui-thread] The views focus moves to from this one; none leaves it to the classic walk.
    virtual std::shared_ptr<View> GetPreviousFocusView() { return nullptr; }
    virtual std::shared_ptr<View> GetNextFocusView() { return nullptr; }
    // [ui-thread] The view focused instead of this one when focus arrives in the direction (0 or
    // 1); none keeps it here.
    virtual std::shared_ptr<View> GetFirstFocusView(int /*direction*/) { return nullptr; }
    // [ui-thread] A walk from this view does not enter its children.
    virtual bool SkipsChildrenInFocusWalk() const { return false; }

protected:
    View* FocusView() const;
};

class CanDisable {
public:
    static constexpr uint8_t kEnabledAlpha = 255;
    static constexpr uint8_t kDisabledAlpha = 135;

    virtual ~CanDisable() = default;
    // [ui-thread] Enables or disables the backing window, which shows it dimmed while disabled;
    // disabling again only disables the window again.
    void SetEnabled(bool enabled);
};

class HasToolTip {
public:
    virtual ~HasToolTip() = default;
    // [ui-thread] The area the tip belongs to, in the view's own coordinates: its bounds.
    virtual Geometry::RectType<float> GetToolTipArea() const;
    // [ui-thread] The text the classic tool-tip logic shows for the backing window.
    void SetToolTip(const String& text);
};

// What a control is made of: focus, enabling and a tool tip.
class UIControl : public CanFocus, public CanDisable, public HasToolTip {
public:
    // [ui-thread] The backing window's tool-tip text.
    virtual String GetToolTipText() const;
    // The backing window's answer to the classic frame's container question: controls are none.
    virtual bool WantsClassicFlag() const { return false; }
    // [ui-thread] The parameters the control edits, as its backing window reports them to the
    // editor's walk for the host parameter under a point; a control of no parameter has none.
    virtual std::vector<::Controller::KVCObject*> GetControllers() const { return {}; }
};

}  // namespace Brisvel
