/*
 * Turns a meter value into a display colour, either at once or as a short animation spread over
 * calls. The thresholds sort the value into a zone; plain zones answer with their own colour, and
 * the four zones beside the target band use the near or far gradient. The immediate look-up picks
 * the entry by the value's place in its zone and changes no state. The animated one keeps its
 * step, direction and gradient copy between calls and falls back on lastColour, so the owner must
 * store the shown colour and value after every call.
 */
#include "dsp/meter/LevelIndicator.h"

#include <cstddef>

namespace UI {

namespace {

bool IsLow(LevelIndicator::Zone zone)
{
    return zone == LevelIndicator::Zone::kFarLow || zone == LevelIndicator::Zone::kNearLow;
}

// Picks the entry of a gradient, or nothing when the owner gave a shorter one.
LevelIndicator::Colour GradientColour(const std::vector<int32_t>& gradient, int index)
{
    if (index < 0 || index >= static_cast<int>(gradient.size()))
        return {};
    return {gradient[static_cast<std::size_t>(index)], true};
}

}  // namespace

LevelIndicator::Zone LevelIndicator::FindZone(float v) const
{
    const float* t = thresholds;
    // Checked in table order: with thresholds out of order a value can match none.
    if (v < t[kFloor])
        return Zone::kBelow;
    if (t[kFloor] <= v && v <= t[kLowerOuter])
        return Zone::kOutsideLow;
    if (t[kLowerOuter] < v && v <= t[kLowerMiddle])
        return Zone::kFarLow;
    if (t[kLowerMiddle] < v && v <= t[kLowerInner])
        return Zone::kNearLow;
    if (t[kLowerInner] < v && v <= t[kUpperInner])
        return Zone::kTarget;
    if (t[kUpperInner] < v && v <= t[kUpperMiddle])
        return Zone::kNearHigh;
    if (t[kUpperMiddle] < v && v <= t[kUpperOuter])
        return Zone::kFarHigh;
    if (v > t[kUpperOuter])
        return Zone::kOutsideHigh;
    // Each failed test above leaves v over the threshold that opens the next one, so with numeric
    // thresholds this is reached by NaN alone, which fails every comparison.
    return Zone::kNone;
}

const std::vector<int32_t>* LevelIndicator::ZoneGradient(Zone zone) const
{
    switch (zone) {
    case Zone::kFarLow:
    case Zone::kFarHigh:
        return &farGradient;
    case Zone::kNearLow:
    case Zone::kNearHigh:
        return &nearGradient;
    default:
        return nullptr;
    }
}

int LevelIndicator::GradientIndex(Zone zone, float v) const
{
    unsigned bottom = kLowerOuter;
    switch (zone) {
    case Zone::kFarLow:
        bottom = kLowerOuter;
        break;
    case Zone::kNearLow:
        bottom = kLowerMiddle;
        break;
    case Zone::kNearHigh:
        bottom = kUpperInner;
        break;
    case Zone::kFarHigh:
        bottom = kUpperMiddle;
        break;
    default:
        return 0;
    }
    const float low = thresholds[bottom];
    const float high = thresholds[bottom + 1];
    // FindZone has put v above low and at most at high, so i runs from 0 to 9. With low -20, high
    // -10 and v -15 the quotient is 4.5, cut to 4, which a low zone turns into 5. Equal bounds
    // would divide by zero.
    const int i = high == low ? 0 : static_cast<int>(9.0f * (v - low) / (high - low));
    // Low zones run their gradient from the far end, so that index 0 always lies next to the
    // outside zone.
    return IsLow(zone) ? 9 - i : i;
}

LevelIndicator::Colour LevelIndicator::ZoneColour(float value) const
{
    const Zone zone = FindZone(value);
    switch (zone) {
    case Zone::kBelow:
        return belowColour;
    case Zone::kOutsideLow:
    case Zone::kOutsideHigh:
        return outsideColour;
    case Zone::kTarget:
        return targetColour;
    case Zone::kNone:
        return {};
    default:
        // The zones left are the four that have a gradient, so ZoneGradient does not return null
        // here.
        return GradientColour(*ZoneGradient(zone), GradientIndex(zone, value));
    }
}

LevelIndicator::Colour LevelIndicator::AnimatedZoneColour(float value)
{
    Colour chosen;
    // While an animation runs the value is ignored. After the target band is entered at step 1,
    // nine further calls repeat lastColour while step climbs to 9 and is then cleared; the
    // eleventh call looks at the value again.
    if (animating) {
        if (step < 1 || step > 8) {
            step = 0;
            animating = false;
            activeGradient.clear();
        } else {
            step += stepDirection;
        }
    } else {
        const Zone zone = FindZone(value);
        switch (zone) {
        case Zone::kBelow:
            chosen = belowColour;
            break;
        case Zone::kTarget:
            chosen = targetColour;
            animating = true;
            step = 1;
            activeGradient.clear();
            break;
        case Zone::kOutsideLow:
        case Zone::kOutsideHigh:
            chosen = outsideColour;
            break;
        case Zone::kNone:
            break;
        default: {
            activeGradient = *ZoneGradient(zone);
            animating = true;
            const bool awayOrEqual = IsLow(zone) ? value <= lastValue : value >= lastValue;
            step = awayOrEqual ? 1 : kGradientLength - 1;
            break;
        }
        }
        stepDirection = animating && step != 1 ? -1 : 1;
    }
    if (animating && !activeGradient.empty()) {
        const Colour stepped = GradientColour(activeGradient, step);
        if (stepped.valid)
            return stepped;
    }
    if (chosen.valid)
        return chosen;
    return {lastColour, true};
}

}  // namespace UI
