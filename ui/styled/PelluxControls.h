#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"
#include "ui/controls/OnOffButton.h"
#include "ui/palette/CorvelProperScrollBar.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/styled/PelluxSlider.h"

namespace Controller {
class BoolParam;
class FloatParam;
class KVCObject;
}  // namespace Controller

namespace UI {

struct DIBits;

// The product-styled controls that the product's creators and layout types make. Each is the
// basic control of its kind until the product's look is drawn; what the constructors are given is
// kept for it.

class PelluxPushButton : public PushButton {
public:
    // [ui-thread]
    PelluxPushButton(Frame* frame, Window* parent, const String& name, const String& caption, int option);
    String GetTypeName() const override { return "PelluxPushButton"; }
    int GetOption() const { return option_; }

private:
    int option_;
};

// What a product check box is set up with besides its label; all zero by default.
struct PelluxCheckBoxOptions {
    uint32_t flags = 0;
    uint32_t style = 0;
};

class PelluxCheckBox : public CheckBox {
public:
    // [ui-thread]
    PelluxCheckBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::BoolParam* param,
                   const PelluxCheckBoxOptions& options, int option);
    String GetTypeName() const override { return "PelluxCheckBox"; }
    const PelluxCheckBoxOptions& GetOptions() const { return options_; }

private:
    PelluxCheckBoxOptions options_;
    int option_;
};

class PelluxScrollBar : public CorvelProperScrollBar {
public:
    // [ui-thread]
    using CorvelProperScrollBar::CorvelProperScrollBar;
    String GetTypeName() const override { return "PelluxScrollBar"; }
};

class PelluxComboBox : public CorvelProperComboBox {
public:
    static constexpr const char* kDropDownArrowImage = "UI/png/Dialog/options_dropdown_arrow.png";

    // [ui-thread] Sets its appearance up at once.
    PelluxComboBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::EnumParam* param);
    String GetTypeName() const override { return "PelluxComboBox"; }
    // [ui-thread] Loads the drop-down arrow.
    void InitAppearance();
    const std::shared_ptr<DIBits>& GetArrowImage() const { return arrow_; }

private:
    std::shared_ptr<DIBits> arrow_;
};

class PelluxComboButton : public CorvelProperComboButton {
public:
    using CorvelProperComboButton::CorvelProperComboButton;
    String GetTypeName() const override { return "PelluxComboButton"; }

    // Drawn on the button; empty until set.
    std::shared_ptr<DIBits> buttonImage;
};

// What a product threshold group is built over: six values to follow (any may be missing), five
// switches and an optional number.
struct PelluxThresholdGroupOptions {
    Controller::KVCObject* references[6] = {};
    bool flags[5] = {};
    std::optional<int> extra;
};

class PelluxThresholdGroup : public Window {
public:
    // [ui-thread]
    PelluxThresholdGroup(Frame* frame, Window* parent, const String& name, const PelluxThresholdGroupOptions& options);
    String GetTypeName() const override { return "PelluxThresholdGroup"; }
    const PelluxThresholdGroupOptions& GetOptions() const { return options_; }

private:
    PelluxThresholdGroupOptions options_;
};

class PelluxOnOffButton : public OnOffButton {
public:
    // [ui-thread]
    PelluxOnOffButton(Frame* frame, Window* parent, const String& name, Controller::BoolParam* param, int first,
                      int second);
    String GetTypeName() const override { return "PelluxOnOffButton"; }
    int GetFirstOption() const { return first_; }
    int GetSecondOption() const { return second_; }

private:
    int first_;
    int second_;
};

}  // namespace UI
