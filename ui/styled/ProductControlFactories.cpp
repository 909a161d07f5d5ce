/*
 * Builds the product's set of window creators, keeps one for the whole process and copies part of
 * it into canvases. MakeProductCreators gathers the creators in a local set,
 * InstallProductControlFactories assigns that to the static one, and ProductControlFactories hands
 * it out read-only. A canvas then takes over three of the creators, so the static set has to be
 * filled before a canvas is served. The creators capture nothing; what they need arrives as
 * arguments on each call.
 */
#include "ui/styled/ProductControlFactories.h"

#include "ui/canvas/Canvas.h"
#include "ui/skin/CorvelProperFocusIndicator.h"
#include "ui/skin/CorvelSplitter.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/styled/PelluxControls.h"

namespace UI {

namespace {

// Returned by mutable reference so that the install function can assign to it; callers outside see
// it through the const accessor. The first call builds the set empty, so asking early works but
// yields no product creators.
BasicWindowCreators& ProductSet()
{
    // Destroyed when the library unloads; canvases hold copies of their own.
    static BasicWindowCreators set;
    return set;
}

BasicWindowCreators MakeProductCreators()
{
    BasicWindowCreators creators;
    BasicWindowCreators::FocusIndicatorCreator focus = [](Frame* frame, Window* parent) -> FocusIndicatorBase* {
        return new CorvelProperFocusIndicator(frame, parent);
    };
    // The parent goes unused: a tool tip is built from the frame alone.
    BasicWindowCreators::ToolTipCreator tip = [](Frame* frame, Window*) -> ToolTip* {
        return new CorvelToolTip(frame);
    };
    // The last string a caller passes is dropped, so it has no effect on a product button.
    BasicWindowCreators::PushButtonCreator push = [](Frame* frame, Window* parent, const String& name,
                                                     const String& caption, const String&) -> PushButton* {
        return new PelluxPushButton(frame, parent, name, caption, 0);
    };
    BasicWindowCreators::ScrollBarCreator scrollBar = [](Frame* frame, Window* parent, const String& name,
                                                         Orientation orientation) -> ScrollBar* {
        return new PelluxScrollBar(frame, parent, name, orientation);
    };
    BasicWindowCreators::ComboBoxCreator combo = [](Frame* frame, Window* parent, const String& name,
                                                    const String& label, Controller::EnumParam* param) -> ComboBox* {
        return new CorvelProperComboBox(frame, parent, name, label, param);
    };
    BasicWindowCreators::ComboBoxPopupCreator popup = [](Native::HostWindow* host, ComboBox* box) -> ComboBoxPopup* {
        auto* list = new CorvelProperComboBoxPopup(host, box);
        // The highlight follows the pointer before any button is pressed.
        list->SetWantsHoverMoves(true);
        // It is shown before any palette refresh reaches it.
        list->OnPaletteChanged();
        return list;
    };
    BasicWindowCreators::CheckBoxCreator check = [](Frame* frame, Window* parent, const String& name,
                                                    const String& label) -> CheckBox* {
        return new PelluxCheckBox(frame, parent, name, label, nullptr, PelluxCheckBoxOptions{}, 0);
    };
    BasicWindowCreators::SplitterCreator splitter = [](Frame* frame, Window* parent, const String& name,
                                                       Orientation orientation, bool live) -> Splitter* {
        auto* line = new CorvelSplitter(frame, parent, name, orientation, live);
        // Locked: later bounds move and widen the line but keep it one pixel high.
        line->SetHeight(1);
        return line;
    };
    BasicWindowCreators::SliderGroupCreator sliderGroup = [](Frame* frame, Window* parent, const String& name,
                                                             const String& label, Orientation orientation,
                                                             Controller::FloatParam* param) -> SliderGroupBase* {
        return new PelluxSliderGroup(frame, parent, name, label, orientation, param);
    };
    creators.SetFocusIndicatorCreator(focus)
        .SetToolTipCreator(tip)
        .SetPushButtonCreator(push)
        .SetScrollBarCreator(scrollBar)
        .SetComboBoxCreator(combo)
        .SetComboBoxPopupCreator(popup)
        .SetCheckBoxCreator(check);
    creators.edit = [](Frame* frame, Window* parent, const String& name, const String& text) -> Edit* {
        return new CorvelEditBox(frame, parent, name, text, 0, false);
    };
    creators.SetSplitterCreator(splitter).SetSliderGroupCreator(sliderGroup);
    return creators;
}

}  // namespace

void InstallProductControlFactories()
{
    // The set is assigned in place, so a reference obtained earlier from ProductControlFactories
    // stays valid and shows the new creators.
    ProductSet() = MakeProductCreators();
}

const BasicWindowCreators& ProductControlFactories()
{
    return ProductSet();
}

void InstallProductCreatorsIntoCanvas(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    const BasicWindowCreators& product = ProductControlFactories();
    BasicWindowCreators& own = canvas->GetBasicWindowCreators();
    // Copies, so a later refill of the product set does not reach this canvas. Copying from a set
    // that was never filled would replace the canvas's own three creators with empty ones, which
    // is why the install has to come first.
    own.focusIndicator = product.focusIndicator;
    own.scrollBar = product.scrollBar;
    own.comboBoxPopup = product.comboBoxPopup;
}

}  // namespace UI
