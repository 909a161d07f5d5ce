/*
 * Holds the meter base class and the one process-wide creator that decides which meter a threshold
 * group gets. CreateThresholdMeter asks that creator first and otherwise builds the base, so its
 * callers always get a meter.
 */
#include "ui/controls/ThresholdMeterBase.h"

#include <utility>

namespace UI {

namespace {

ThresholdMeterCreator& InstalledCreator()
{
    // Constructed empty on first use, so a creator can be installed even during static
    // initialisation.
    static ThresholdMeterCreator creator;
    return creator;
}

}  // namespace

ThresholdMeterBase::ThresholdMeterBase(Frame* frame, Window* parent, const String& name,
                                       DSP::ElementDispatcher* source1, DSP::ElementDispatcher* source2,
                                       DSP::ElementDispatcher* source3, bool singleColumn)
    : Window(frame, parent, name), sources_{source1, source2, source3}, singleColumn_(singleColumn)
{
}

void ThresholdMeterBase::SetDisplayRange(const value_range<float>& range)
{
    // Repaints even when the range is unchanged.
    displayRange_ = range;
    InvalidateWhole();
}

void SetThresholdMeterCreator(ThresholdMeterCreator creator)
{
    InstalledCreator() = std::move(creator);
}

ThresholdMeterBase* CreateThresholdMeter(Frame* frame, Window* parent, const String& name,
                                         DSP::ElementDispatcher* source1, DSP::ElementDispatcher* source2,
                                         DSP::ElementDispatcher* source3, bool singleColumn)
{
    // Calling an empty std::function throws, hence the test; a creator that returns null also
    // leads to the base.
    if (const ThresholdMeterCreator& creator = InstalledCreator())
        if (ThresholdMeterBase* meter = creator(frame, parent, name, source1, source2, source3, singleColumn))
            return meter;
    return new ThresholdMeterBase(frame, parent, name, source1, source2, source3, singleColumn);
}

}  // namespace UI
