/*
 * Keeps a set of replaceable factory functions for basic controls, plus one process-wide default
 * set that other code can read or replace. The setters take over the caller's function object and
 * return the set for chaining. The default set is built on first use with only a focus indicator
 * creator, so a control whose creator was never installed can't be made from it.
 */
#include "ui/canvas/BasicWindowCreators.h"

#include <utility>

#include "ui/core/FocusIndicator.h"

namespace UI {

namespace {

// Moves the creator into the slot and empties the source. A moved-from object isn't guaranteed to
// be empty, so null is assigned explicitly. Passing an empty creator clears the slot.
template <typename F>
void MoveInto(F& slot, F& creator)
{
    slot = std::move(creator);
    creator = nullptr;
}

// The set is a function-local static, built at the first call, so it is ready even when other
// static initialisers ask for it.
BasicWindowCreators& DefaultSet()
{
    // The core's own control: the focus indicator; the layers above install the rest.
    static BasicWindowCreators creators = [] {
        BasicWindowCreators core;
        // A named variable is needed because the setter takes a non-const reference, which a
        // lambda can't bind to directly.
        BasicWindowCreators::FocusIndicatorCreator focus = [](Frame* frame, Window* parent) -> FocusIndicatorBase* {
            return new FocusIndicator(frame, parent);
        };
        core.SetFocusIndicatorCreator(focus);
        return core;
    }();
    return creators;
}

}  // namespace

const BasicWindowCreators& DefaultBasicWindowCreators()
{
    return DefaultSet();
}

void SetDefaultBasicWindowCreators(const BasicWindowCreators& creators)
{
    // Replaces the whole set rather than merging: slots empty in the given set become empty in the
    // default, the focus indicator's included. References obtained earlier from
    // DefaultBasicWindowCreators see the new contents, as the object stays the same.
    DefaultSet() = creators;
}

// Lets go of the creators in a fixed order, the slider group's first and the focus indicator's
// last.
BasicWindowCreators::~BasicWindowCreators()
{
    sliderGroup = nullptr;
    splitter = nullptr;
    edit = nullptr;
    checkBox = nullptr;
    comboBoxPopup = nullptr;
    comboBox = nullptr;
    scrollBar = nullptr;
    pushButton = nullptr;
    toolTip = nullptr;
    focusIndicator = nullptr;
}

// The caller's variable is null afterwards, here as in the other setters, so installing one
// creator in two sets needs a copy made beforehand.
BasicWindowCreators& BasicWindowCreators::SetFocusIndicatorCreator(FocusIndicatorCreator& creator)
{
    MoveInto(focusIndicator, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetToolTipCreator(ToolTipCreator& creator)
{
    MoveInto(toolTip, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetPushButtonCreator(PushButtonCreator& creator)
{
    MoveInto(pushButton, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetScrollBarCreator(ScrollBarCreator& creator)
{
    MoveInto(scrollBar, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetComboBoxCreator(ComboBoxCreator& creator)
{
    MoveInto(comboBox, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetComboBoxPopupCreator(ComboBoxPopupCreator& creator)
{
    MoveInto(comboBoxPopup, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetCheckBoxCreator(CheckBoxCreator& creator)
{
    MoveInto(checkBox, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetSplitterCreator(SplitterCreator& creator)
{
    MoveInto(splitter, creator);
    return *this;
}

BasicWindowCreators& BasicWindowCreators::SetSliderGroupCreator(SliderGroupCreator& creator)
{
    MoveInto(sliderGroup, creator);
    return *this;
}

// Gives null when no scroll bar creator is installed, so callers must check the result before
// using it.
ScrollBar* BasicWindowCreators::CreateScrollBar(Frame* frame, Window* parent, const String& name,
                                                Orientation orientation) const
{
    return scrollBar ? scrollBar(frame, parent, name, orientation) : nullptr;
}

}  // namespace UI
