#pragma once

#include <cstdint>
#include <functional>

#include "QxBase/Util/String.h"

namespace Controller {
class EnumParam;
class FloatParam;
}  // namespace Controller

namespace UI {

namespace Native {
class HostWindow;
}

class CheckBox;
class ComboBox;
class ComboBoxPopup;
class Edit;
class FocusIndicatorBase;
class Frame;
class PushButton;
class ScrollBar;
class SliderGroupBase;
class Splitter;
class ToolTip;
class Window;

enum Orientation : int { kHorizontal = 0, kVertical = 1 };

// How thick the default set's scroll bars are across their axis.
constexpr int32_t kDefaultScrollBarThickness = 12;

// The creators of the few controls that the window core and other controls make for themselves,
// so that a product can restyle them: one function per slot, empty until set. Each creator
// allocates the control with the given arguments and returns it; the control attaches itself only
// as its constructor does with the parent. UI thread only.
class BasicWindowCreators {
public:
    using FocusIndicatorCreator = std::function<FocusIndicatorBase*(Frame*, Window*)>;
    using ToolTipCreator = std::function<ToolTip*(Frame*, Window*)>;
    using PushButtonCreator =
        std::function<PushButton*(Frame*, Window*, const String& name, const String&, const String&)>;
    using ScrollBarCreator = std::function<ScrollBar*(Frame*, Window*, const String& name, Orientation)>;
    using ComboBoxCreator =
        std::function<ComboBox*(Frame*, Window*, const String& name, const String&, Controller::EnumParam*)>;
    using ComboBoxPopupCreator = std::function<ComboBoxPopup*(Native::HostWindow*, ComboBox*)>;
    using CheckBoxCreator = std::function<CheckBox*(Frame*, Window*, const String& name, const String& label)>;
    using EditCreator = std::function<Edit*(Frame*, Window*, const String& name, const String& text)>;
    using SplitterCreator = std::function<Splitter*(Frame*, Window*, const String& name, Orientation, bool)>;
    using SliderGroupCreator = std::function<SliderGroupBase*(Frame*, Window*, const String& name, const String& label,
                                                              Orientation, Controller::FloatParam*)>;

    BasicWindowCreators() = default;
    BasicWindowCreators(const BasicWindowCreators&) = default;
    BasicWindowCreators& operator=(const BasicWindowCreators&) = default;
    // The slots go from the last to the first.
    ~BasicWindowCreators();

    // Each moves the function in, leaves the argument empty and returns the set, so that the
    // setters chain.
    BasicWindowCreators& SetFocusIndicatorCreator(FocusIndicatorCreator& creator);
    BasicWindowCreators& SetToolTipCreator(ToolTipCreator& creator);
    BasicWindowCreators& SetPushButtonCreator(PushButtonCreator& creator);
    BasicWindowCreators& SetScrollBarCreator(ScrollBarCreator& creator);
    BasicWindowCreators& SetComboBoxCreator(ComboBoxCreator& creator);
    BasicWindowCreators& SetComboBoxPopupCreator(ComboBoxPopupCreator& creator);
    BasicWindowCreators& SetCheckBoxCreator(CheckBoxCreator& creator);
    BasicWindowCreators& SetSplitterCreator(SplitterCreator& creator);
    BasicWindowCreators& SetSliderGroupCreator(SliderGroupCreator& creator);

    // [ui-thread] The scroll bar of slot 4; null while that slot is empty.
    ScrollBar* CreateScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation) const;

    FocusIndicatorCreator focusIndicator;
    ToolTipCreator toolTip;
    PushButtonCreator pushButton;
    ScrollBarCreator scrollBar;
    ComboBoxCreator comboBox;
    ComboBoxPopupCreator comboBoxPopup;
    CheckBoxCreator checkBox;
    // Assigned directly: it has no setter.
    EditCreator edit;
    SplitterCreator splitter;
    SliderGroupCreator sliderGroup;
};

// [any-thread] The process-wide set that every canvas copies as it is made: the core's focus
// indicator, and what the classic controls installed (InstallClassicControls,
// ui/controls/ClassicControls.h): the simple tool tip, the simple push button, the plain combo box
// and its list, the simple check box, the simple scroll bar (flat, 12 thick), the simple splitter
// and the simple slider group.
const BasicWindowCreators& DefaultBasicWindowCreators();
// [ui-thread] Replaces that set; canvases made before keep their copies.
void SetDefaultBasicWindowCreators(const BasicWindowCreators& creators);

}  // namespace UI
