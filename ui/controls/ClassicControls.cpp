/*
 * Supplies the factory functions through which a canvas makes its basic controls, and installs
 * them as the process-wide default. Each factory is a lambda without captures that returns a newly
 * allocated control as the base type its callers work with, so the set holds no state and can be
 * copied freely. Frame, parent, names and parameters pass straight through to the constructors;
 * the scroll bar alone gets extra setup.
 */
#include "ui/controls/ClassicControls.h"

#include "ui/canvas/BasicWindowCreators.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/SimpleScrollBar.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Splitter.h"
#include "ui/controls/ToolTip.h"
#include "ui/core/FocusIndicator.h"

namespace UI {

namespace {

BasicWindowCreators MakeDefaultCreators()
{
    BasicWindowCreators creators;
    BasicWindowCreators::FocusIndicatorCreator focus = [](Frame* frame, Window* parent) -> FocusIndicatorBase* {
        return new FocusIndicator(frame, parent);
    };
    BasicWindowCreators::ToolTipCreator tip = [](Frame* frame, Window* parent) -> ToolTip* {
        return new SimpleToolTip(frame, parent);
    };
    BasicWindowCreators::PushButtonCreator push = [](Frame* frame, Window* parent, const String& name,
                                                     const String& caption, const String& label) -> PushButton* {
        return new SimplePushButton(frame, parent, name, caption, label);
    };
    // The parameter may be null: ComboBox then counts as unbound and waits for code to give it
    // items.
    BasicWindowCreators::ComboBoxCreator combo = [](Frame* frame, Window* parent, const String& name,
                                                    const String& label, Controller::EnumParam* param) -> ComboBox* {
        return new ComboBox(frame, parent, name, label, param);
    };
    // This one takes a host window and no parent, because a list opens in a window of its own.
    // ComboBox calls it while setting itself up, then puts the result into its scroll view.
    BasicWindowCreators::ComboBoxPopupCreator comboPopup =
        [](Native::HostWindow* host, ComboBox* box) -> ComboBoxPopup* { return new ComboBoxPopup(host, box); };
    BasicWindowCreators::CheckBoxCreator check = [](Frame* frame, Window* parent, const String& name,
                                                    const String& label) -> CheckBox* {
        return new SimpleCheckBox(frame, parent, name, label);
    };
    BasicWindowCreators::ScrollBarCreator scrollBar = [](Frame* frame, Window* parent, const String& name,
                                                         Orientation orientation) -> ScrollBar* {
        // Kept as the concrete type until the thickness is set. A vertical bar is as thick as it
        // is wide, a horizontal one as thick as it is high.
        auto* bar = new SimpleScrollBar(frame, parent, name, orientation);
        // Only the thickness is fixed: the length follows whoever places the bar.
        if (orientation == kVertical)
            bar->SetWidth(kDefaultScrollBarThickness);
        else
            bar->SetHeight(kDefaultScrollBarThickness);
        return bar;
    };
    BasicWindowCreators::SplitterCreator splitter = [](Frame* frame, Window* parent, const String& name,
                                                       Orientation orientation, bool live) -> Splitter* {
        return new SimpleSplitter(frame, parent, name, orientation, live);
    };
    BasicWindowCreators::SliderGroupCreator sliderGroup = [](Frame* frame, Window* parent, const String& name,
                                                             const String& label, Orientation orientation,
                                                             Controller::FloatParam* param) -> SliderGroupBase* {
        return new SimpleSliderGroup(frame, parent, name, label, orientation, param);
    };
    // The setters chain, so one statement fills the set before it is returned by value.
    creators.SetFocusIndicatorCreator(focus)
        .SetToolTipCreator(tip)
        .SetPushButtonCreator(push)
        .SetComboBoxCreator(combo)
        .SetComboBoxPopupCreator(comboPopup)
        .SetCheckBoxCreator(check)
        .SetScrollBarCreator(scrollBar)
        .SetSplitterCreator(splitter)
        .SetSliderGroupCreator(sliderGroup);
    return creators;
}

}  // namespace

void InstallClassicControls()
{
    SetDefaultBasicWindowCreators(MakeDefaultCreators());
}

}  // namespace UI
