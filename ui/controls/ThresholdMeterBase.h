#pragma once

#include <functional>

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"
#include "ui/core/Window.h"

namespace DSP {
class ElementDispatcher;
}

namespace UI {

// The level and gain-reduction meter beside a threshold group's sliders, as the group sees it: a
// window with a display range. The meters' layer, above this one, derives the drawing meter from
// it and installs its creator; until one is installed the group makes this base, which draws
// nothing.
class ThresholdMeterBase : public Window {
public:
    // [ui-thread] Any source may be null (the registries pass none); the range starts at -130..0.
    ThresholdMeterBase(Frame* frame, Window* parent, const String& name, DSP::ElementDispatcher* source1,
                       DSP::ElementDispatcher* source2, DSP::ElementDispatcher* source3, bool singleColumn);

    String GetTypeName() const override { return "ThresholdMeterBase"; }

    const value_range<float>& GetDisplayRange() const { return displayRange_; }
    // [ui-thread] Repaints.
    void SetDisplayRange(const value_range<float>& range);

    DSP::ElementDispatcher* GetSource(int index) const { return index >= 0 && index < 3 ? sources_[index] : nullptr; }
    bool IsSingleColumn() const { return singleColumn_; }

private:
    DSP::ElementDispatcher* sources_[3];
    bool singleColumn_;
    value_range<float> displayRange_{-130.0f, 0.0f};
};

// Makes the meter of a threshold group: (frame, parent, name, the three sources, single column).
using ThresholdMeterCreator = std::function<ThresholdMeterBase*(
    Frame*, Window*, const String&, DSP::ElementDispatcher*, DSP::ElementDispatcher*, DSP::ElementDispatcher*, bool)>;

// [ui-thread] The meters' layer installs its creator in its registration (UI::RegisterMeterTypes);
// an empty creator brings the base back.
void SetThresholdMeterCreator(ThresholdMeterCreator creator);
// [ui-thread] The installed creator's meter, or the base without one.
ThresholdMeterBase* CreateThresholdMeter(Frame* frame, Window* parent, const String& name,
                                         DSP::ElementDispatcher* source1, DSP::ElementDispatcher* source2,
                                         DSP::ElementDispatcher* source3, bool singleColumn);

}  // namespace UI
