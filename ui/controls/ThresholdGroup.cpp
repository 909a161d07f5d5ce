/*
 * Builds a threshold control from up to three slider groups and one meter, then places them. The
 * constructor creates the children, hands the meter a display range and runs the first layout;
 * switching the automatic-geometry property runs it again. Each child comes from the canvas's
 * window factory when that knows the type, else from a built-in class. Any child pointer may stay
 * null, so the later code tests each before use.
 */
#include "ui/controls/ThresholdGroup.h"

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Slider.h"
#include "ui/controls/ThresholdMeterBase.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

ThresholdGroup::ThresholdGroup(Frame* frame, Window* parent, const String& name, const Settings& settings)
    : Window(frame, parent, name), singleColumn_(settings.SingleColumn), settings_(settings)
{
    SetDesignerMode(2);
    // Calls from this constructor reach this class's CreateSliderGroup and CreateMeter even when a
    // derived class overrides them. A derived group with its own slider groups therefore turns
    // CreateSliders off and makes them itself.
    if (settings_.CreateSliders) {
        if (settings_.HasLeftSlider)
            left_ = CreateSliderGroup(String("%1 Left Slider").Arg(name), settings_.LeftParam);
        if (settings_.HasSecondLeftSlider)
            secondLeft_ = CreateSliderGroup(String("%1 Second Left Slider").Arg(name), settings_.SecondLeftParam);
        if (settings_.HasRightSlider)
            right_ = CreateSliderGroup(String("%1 Right Slider").Arg(name), settings_.RightParam);
    }
    meter_ = CreateMeter(String("%1 Meter").Arg(name), settings_);
    // The left parameter's range wins over the right's. With neither, or with a factory meter of
    // another class, no range is set.
    Controller::FloatParam* const ranged = settings_.LeftParam != nullptr ? settings_.LeftParam : settings_.RightParam;
    if (auto* meter = dynamic_cast<ThresholdMeterBase*>(meter_); meter != nullptr && ranged != nullptr)
        meter->SetDisplayRange(ranged->GetRange());
    // In two columns the slider groups overlap the meter's strip, so the meter must lie behind
    // them.
    if (meter_ != nullptr)
        SendToBack(meter_);
    if (Signal<>* signal = GetAddedPropertySignal(AddBoolProperty(kAutoGeometry, "Bool", true)))
        signal->Connect(*this, [this] { Layout(); });
    ThresholdGroup::Layout();
}

// Callers check the canvas first; it is dereferenced here untested.
Window* ThresholdGroup::CreateByFactory(const String& typeName, const String& name)
{
    Canvas* const canvas = GetCanvas();
    String given = name;
    Quendle::DesignInterface* const design =
        canvas->GetWindowFactory().CreateWindow(typeName, GetFrame(), GetDesignInterface(), given);
    if (design == nullptr)
        return nullptr;
    design->SetDesignerMode(0);
    design->SetCreatedByLayout(false);
    return design->GetWindow();
}

Window* ThresholdGroup::CreateSliderGroup(const String& name, Controller::FloatParam* param)
{
    Canvas* const canvas = GetCanvas();
    // A known type whose creation fails gives null; the built-in group is not tried then.
    if (canvas != nullptr && canvas->GetWindowFactory().Contains(kSliderGroupType))
        return CreateByFactory(kSliderGroupType, name);
    return new SimpleSliderGroup(GetFrame(), this, name, String(""), kVertical, param);
}

Window* ThresholdGroup::CreateMeter(const String& name, const Settings& settings)
{
    Canvas* const canvas = GetCanvas();
    if (canvas != nullptr && canvas->GetWindowFactory().Contains(kMeterType))
        return CreateByFactory(kMeterType, name);
    return CreateThresholdMeter(GetFrame(), this, name, settings.MeterSource1, settings.MeterSource2,
                                settings.MeterSource3, settings.SingleColumn);
}

void ThresholdGroup::CollectSliderGroups(std::vector<Window*>& groups) const
{
    // Appends without clearing the vector, so earlier entries stay.
    for (Window* const group : {left_, right_, secondLeft_})
        if (group != nullptr)
            groups.push_back(group);
}

void ThresholdGroup::Layout()
{
    // A missing property counts as on.
    if (!GetBoolProperty(kAutoGeometry).value_or(true))
        return;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t mw = singleColumn_ ? kSingleColumnMeterWidth : kMeterWidth;
    if (meter_ != nullptr) {
        meter_->SetBounds(0, 0, mw, h);
        int32_t x = meter_->GetBounds().x1;
        // At the right edge in a single column or without a right group, centred between two
        // groups, and left at 0 beside a right group alone.
        if (singleColumn_ || right_ == nullptr)
            x = w - mw;
        else if (left_ != nullptr)
            x = w / 2 - mw / 2;
        meter_->SetPosition(x, meter_->GetBounds().y1);
    }
    // With both groups, width 100 and a 40 wide meter, k is 30: left covers x 0 to 70, right 30 to
    // 100, and both span the meter at 30 to 70.
    const int32_t k = (w - mw) / 2;
    for (Window* const group : {left_, secondLeft_})
        if (group != nullptr)
            group->SetBounds(0, 0, right_ != nullptr ? w - k : w, h - kBottomGap);
    if (right_ != nullptr) {
        if (singleColumn_) {
            // Without a left group there is nothing to stack over: the whole width.
            if (left_ != nullptr)
                right_->SetBounds(left_->GetBounds());
            else
                right_->SetBounds(0, 0, w, h - kBottomGap);
        } else {
            const int32_t x = left_ != nullptr ? k : 0;
            right_->SetBounds(x, 0, w - x, h - kBottomGap);
        }
    }
}

Slider* ThresholdGroup::SliderOf(Window* group)
{
    // The cast also turns a null group into null.
    auto* const sliders = dynamic_cast<SliderGroupBase*>(group);
    return sliders != nullptr ? sliders->GetSlider() : nullptr;
}

bool ThresholdGroup::OnLeftDown(const Point& point, uint32_t modifiers)
{
    // With the automatic layout the groups start at the top; a layout that places them lower
    // leaves room above them that still belongs to their sliders.
    if (left_ != nullptr && meter_ != nullptr) {
        const Rect& group = left_->GetBounds();
        // Stops at the meter, because the left group's own bounds reach beneath the right group.
        // If no slider is found, the right group is tried next.
        if (group.x1 < point.x && point.x < meter_->GetBounds().x1 && point.y < group.y1)
            if (Slider* slider = SliderOf(left_))
                return slider->OnLeftDown(point, modifiers);
    }
    if (right_ != nullptr) {
        const Rect& group = right_->GetBounds();
        if (group.x1 < point.x && point.x < group.x2 && point.y < group.y1)
            if (Slider* slider = SliderOf(right_))
                return slider->OnLeftDown(point, modifiers);
    }
    return false;
}

}  // namespace UI
