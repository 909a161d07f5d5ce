/*
 * Builds a threshold control from two slider groups and a caption and ties its properties to them.
 * The constructor keeps the base class from making sliders, creates its own pair, stores it in the
 * inherited left_ and right_, and connects the properties to reactions that read the value back
 * and apply it or keep it for the getters. The children have to exist before a reaction or the
 * palette update runs, because those use the pointers unchecked.
 */
#include "ui/styled/PelluxThresholdGroup.h"

#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/Text.h"
#include "ui/styled/PelluxThresholdSliderGroup.h"

namespace UI {

namespace {

constexpr const char* kLabelColorEntry = "SliderLabelColor";

}  // namespace

ThresholdGroup::Settings PelluxThresholdGroup::WithoutSliders(Settings settings)
{
    // The settings come in by value, so the switch is cleared in a copy and the constructor's own
    // settings stay as given.
    settings.CreateSliders = false;
    return settings;
}

PelluxThresholdGroup::PelluxThresholdGroup(Frame* frame, Window* parent, const String& name, const Settings& settings)
    : ThresholdGroup(frame, parent, name, WithoutSliders(settings))
{
    auto* const left =
        new PelluxThresholdSliderGroup(frame, this, String("%1 Left Slider").Arg(name), settings.LeftParam, true);
    // The left group has its handle on the left in every case. Here SingleColumn decides: true
    // puts this handle on the left as well, false puts it on the right.
    auto* const right = new PelluxThresholdSliderGroup(frame, this, String("%1 Right Slider").Arg(name),
                                                       settings.RightParam, settings.SingleColumn);
    left_ = left;
    right_ = right;
    for (PelluxThresholdSliderGroup* group : {left, right})
        group->SetUIntProperty(SliderGroup::kInlineEditPrecision, kInlineEditPrecision);

    textLabel_ = new Text(frame, this, String("%1 Text Label").Arg(name), String(""));
    textLabel_->SetDesignerMode(0);

    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<DefaultFont>(canvas->GetPropertyTypeRegistry(), kLabelFont, DefaultFontNames());
    const auto connect = [this](const PropertyHandle& added, auto reaction) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, reaction);
    };
    connect(AddTypedProperty(kLabelFont, kLabelFont, DEFAULTFONT_NORMAL), [this] {
        textLabel_->SetFont(
            static_cast<unsigned int>(GetTypedProperty<DefaultFont>(kLabelFont).value_or(DEFAULTFONT_NORMAL)));
    });
    connect(AddStringProperty(kLabelText, "String", String("")),
            [this] { textLabel_->SetText(GetStringProperty(kLabelText).value_or(String(""))); });
    connect(AddBoolProperty(kShowRightSlider, "Bool", true),
            [this] { right_->SetVisible(GetBoolProperty(kShowRightSlider).value_or(true)); });
    // Each margin falls back to its present value, so a property that cannot be read leaves the
    // member as it was. Connecting does not read anything, hence the direct call after the two
    // connections.
    const auto readMargins = [this] {
        bottomMargin_ = GetIntProperty(kBottomMargin).value_or(bottomMargin_);
        topMargin_ = GetUIntProperty(kTopMargin).value_or(topMargin_);
    };
    connect(AddIntProperty(kBottomMargin, "Int", 3), readMargins);
    connect(AddUIntProperty(kTopMargin, "UInt", 0u), readMargins);
    readMargins();

    // A press or drag on one handle raises its group over the other, so that the moved handle
    // shows whole where the two meet.
    left->GetSlider()->MouseActivity.Connect(*this, [left, right] { Window::PlaceAbove(left, right); });
    // Both pointers are captured by value, since the locals end with the constructor while the
    // connections live on.
    right->GetSlider()->MouseActivity.Connect(*this, [left, right] { Window::PlaceAbove(right, left); });

    PelluxThresholdGroup::OnPaletteChanged();
}

PelluxThresholdSliderGroup* PelluxThresholdGroup::GetLeftThresholdGroup() const
{
    // The static cast holds because the constructor put this type into left_. Code that stores
    // another kind of group there has to change this getter too.
    return static_cast<PelluxThresholdSliderGroup*>(left_);
}

PelluxThresholdSliderGroup* PelluxThresholdGroup::GetRightThresholdGroup() const
{
    return static_cast<PelluxThresholdSliderGroup*>(right_);
}

void PelluxThresholdGroup::OnPaletteChanged()
{
    textLabel_->SetColorProperty(GetPaletteColor(kLabelColorEntry).value_or(0u));
}

}  // namespace UI
