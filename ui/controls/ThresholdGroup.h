#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace Controller {
class FloatParam;
}

namespace DSP {
class ElementDispatcher;
}

namespace UI {

class Slider;

// What a threshold group is built over. The defaults are the registries' own: no parameters, no meter
// sources, three slider groups, two columns.
struct ThresholdGroupSettings {
    Controller::FloatParam* LeftParam = nullptr;
    Controller::FloatParam* RightParam = nullptr;
    Controller::FloatParam* SecondLeftParam = nullptr;
    DSP::ElementDispatcher* MeterSource1 = nullptr;
    DSP::ElementDispatcher* MeterSource2 = nullptr;
    DSP::ElementDispatcher* MeterSource3 = nullptr;
    // A 26-pixel meter at the right edge, the right slider group over the left one.
    bool SingleColumn = false;
    // Off, a derived group makes its own slider groups.
    bool CreateSliders = true;
    bool HasLeftSlider = true;
    bool HasSecondLeftSlider = true;
    bool HasRightSlider = true;
    // Carried along; the group does not read them.
    int Reserved1 = 0;
    bool Reserved2 = false;
};

// Up to three vertical slider groups (left, second left, right), each over a float parameter,
// beside a level meter, laid out by the group itself unless "Automatically Configure Geometry" is
// off. A window factory that knows "Threshold Slider Group" or "Threshold Meter" supplies those
// children instead of the built-in ones.
class ThresholdGroup : public Window {
public:
    static constexpr const char* kAutoGeometry = "Automatically Configure Geometry";
    static constexpr const char* kSliderGroupType = "Threshold Slider Group";
    static constexpr const char* kMeterType = "Threshold Meter";
    static constexpr int32_t kMeterWidth = 40;
    static constexpr int32_t kSingleColumnMeterWidth = 26;
    // The slider groups stop this far above the group's bottom.
    static constexpr int32_t kBottomGap = 5;

    using Settings = ThresholdGroupSettings;

    // [ui-thread] The settings are copied.
    ThresholdGroup(Frame* frame, Window* parent, const String& name, const Settings& settings = Settings());

    // [ui-thread] A slider group child: the factory's "Threshold Slider Group" (which is not given
    // the parameter) or a vertical SimpleSliderGroup over it.
    virtual Window* CreateSliderGroup(const String& name, Controller::FloatParam* param);
    // [ui-thread] The meter child: the factory's "Threshold Meter", or the installed meter creator's.
    virtual Window* CreateMeter(const String& name, const Settings& settings);
    // Appends the left, the right and the second-left slider group, those that exist.
    virtual void CollectSliderGroups(std::vector<Window*>& groups) const;

    String GetTypeName() const override { return "ThresholdGroup"; }
    // [ui-thread] Places the meter and the slider groups over the group's size.
    void Layout() override;
    // A press above a slider group (between its left edge and the meter, or within the right
    // group's width) goes to that group's slider.
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;

    Window* GetLeftSliderGroup() const { return left_; }
    Window* GetRightSliderGroup() const { return right_; }
    Window* GetSecondLeftSliderGroup() const { return secondLeft_; }
    Window* GetMeter() const { return meter_; }
    bool IsSingleColumn() const { return singleColumn_; }
    const Settings& GetSettings() const { return settings_; }

protected:
    // The slider of a slider-group child; null for another kind of window.
    static Slider* SliderOf(Window* group);

    Window* left_ = nullptr;
    Window* right_ = nullptr;
    Window* secondLeft_ = nullptr;
    Window* meter_ = nullptr;
    bool singleColumn_;
    Settings settings_;

private:
    // [ui-thread] A child made by the factory's type, as the group's own internal child.
    Window* CreateByFactory(const String& typeName, const String& name);
};

}  // namespace UI
