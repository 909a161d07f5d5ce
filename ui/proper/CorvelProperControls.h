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
    // [ui-thread] The label and the parameter are kept for the product's look and binding.
    CorvelProperComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                         Controller::EnumParam* param);

    String GetTypeName() const override { return "CorvelProperComboBox"; }
    const String& GetLabel() const { return label_; }
    Controller::EnumParam* GetParam() const { return param_; }

private:
    String label_;
    Controller::EnumParam* param_;
};

// The product's drop-down list: its colours come from the palette, read before it is first shown.
class CorvelProperComboBoxPopup : public ComboBoxPopup {
public:
    static constexpr const char* kBackgroundEntry = "ComboBoxPopupUnselectedColor";
    static constexpr const char* kTextEntry = "ComboBoxPopupTextColor";
    static constexpr const char* kHighlightEntry = "ComboBoxPopupSelectedColor";
    static constexpr uint32_t kDefaultBackground = 0xFF2A2A2Au;
    static constexpr uint32_t kDefaultText = 0xFFBCBCBCu;
    static constexpr uint32_t kDefaultHighlight = 0xFF4A4A4Au;

    using ComboBoxPopup::ComboBoxPopup;

    // [ui-thread]
    void OnPaletteChanged() override;
    String GetTypeName() const override { return "CorvelProperComboBoxPopup"; }

    bool HasReadPalette() const { return readPalette_; }
    uint32_t GetBackgroundColor() const { return background_; }
    uint32_t GetTextColor() const { return text_; }
    uint32_t GetHighlightColor() const { return highlight_; }

private:
    bool readPalette_ = false;
    uint32_t background_ = kDefaultBackground;
    uint32_t text_ = kDefaultText;
    uint32_t highlight_ = kDefaultHighlight;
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
