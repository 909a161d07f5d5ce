#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/Edit.h"
#include "ui/controls/ToolTip.h"

namespace Controller {
class EnumParam;
}

namespace UI {

// The product's combo box; it looks like the plain one until the product's look is drawn.
class CorvelProperComboBox : public ComboBox {
public:
    // [ui-thread] Without a parameter the box binds a private one.
    CorvelProperComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                         Controller::EnumParam* param);

    String GetTypeName() const override { return "CorvelProperComboBox"; }
};

// The product's drop-down list: its outline, fill and highlight come from the palette, read before
// it is first shown.
class CorvelProperComboBoxPopup : public ComboBoxPopup {
public:
    static constexpr const char* kBorderEntry = "ComboBoxPopupFrameColor";
    static constexpr const char* kFillEntry = "ComboBoxPopupUnselectedColor";
    static constexpr const char* kHighlightEntry = "ComboBoxPopupSelectedColor";

    using ComboBoxPopup::ComboBoxPopup;

    // [ui-thread] An entry the palette lacks keeps the list's colour.
    void OnPaletteChanged() override;
    String GetTypeName() const override { return "CorvelProperComboBoxPopup"; }

    bool HasReadPalette() const { return readPalette_; }

private:
    bool readPalette_ = false;
};

// The product's small button that opens a menu beside a field.
class CorvelProperComboButton : public PushButton {
public:
    // [ui-thread]
    CorvelProperComboButton(Frame* frame, Window* parent, const String& name);

    String GetTypeName() const override { return "CorvelProperComboButton"; }
};

// The product's edit field.
class CorvelEditBox : public Edit {
public:
    // [ui-thread] The integer and the flag are the product's options, kept as given.
    CorvelEditBox(Frame* frame, Window* parent, const String& name, const String& text, int option, bool flag);

    String GetTypeName() const override { return "CorvelEditBox"; }
    int GetOption() const { return option_; }
    bool GetFlag() const { return flag_; }

private:
    int option_;
    bool flag_;
};

// The product's tool tip, painted as the simple one until the product's look is drawn.
class CorvelToolTip : public SimpleToolTip {
public:
    // [ui-thread]
    explicit CorvelToolTip(Frame* frame) : SimpleToolTip(frame) {}
};

}  // namespace UI
