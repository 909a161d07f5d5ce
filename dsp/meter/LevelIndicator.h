#pragma once

#include <cstdint>
#include <vector>

namespace UI {

// The colour look-ups of a meter readout ("Peak Level Indicator"): the readout's value falls in
// one of the zones around a target band, and each zone has a plain colour or a ten-colour
// gradient. The owning meter window sets the thresholds and colours, calls one look-up per
// readout update and writes the colour and the value it showed back into lastColour and
// lastValue. Everything here runs on the UI thread.
class LevelIndicator {
public:
    // A 32-bit 0xAARRGGBB colour, or none.
    struct Colour {
        int32_t colour = 0;
        bool valid = false;
        bool operator==(const Colour&) const = default;
    };

    // The thresholds, in increasing order of the zones they bound.
    enum Threshold : unsigned {
        kFloor = 0,
        kLowerOuter,
        kLowerMiddle,
        kLowerInner,
        kUpperInner,
        kUpperMiddle,
        kUpperOuter,
        kThresholdCount
    };
    // From the bottom; a zone is closed at its top, so a value on a threshold belongs to the zone
    // below it (the floor itself already counts as outside).
    enum class Zone { kBelow, kOutsideLow, kFarLow, kNearLow, kTarget, kNearHigh, kFarHigh, kOutsideHigh, kNone };

    // Gradients hold this many colours; the step of an animation runs over them.
    static constexpr int kGradientLength = 10;

    float thresholds[kThresholdCount] = {};
    Colour belowColour;
    Colour outsideColour;
    Colour targetColour;
    std::vector<int32_t> nearGradient;
    std::vector<int32_t> farGradient;

    bool animating = false;
    int32_t step = 0;
    int32_t stepDirection = 1;
    // A copy of the gradient being stepped through; empty when none.
    std::vector<int32_t> activeGradient;

    int32_t lastColour = 0;
    float lastValue = 0.0f;

    // [ui-thread] The zone of a value, the zones checked from the bottom. Even with thresholds out
    // of order every number lands in one; kNone is the answer for a value that is no number.
    Zone FindZone(float value) const;
    // [ui-thread] The colour of the value's zone at once; invalid for a value in no zone.
    Colour ZoneColour(float value) const;
    // [ui-thread] The stepping version: entering a gradient zone walks its gradient over
    // successive calls, from the end nearer the target band or from the far end depending on the
    // direction the value moved; entering the target band holds the target colour for a while.
    Colour AnimatedZoneColour(float value);

private:
    // The gradient of a gradient zone (null for the others) and the index of the value's colour
    // in it.
    const std::vector<int32_t>* ZoneGradient(Zone zone) const;
    int GradientIndex(Zone zone, float value) const;
};

}  // namespace UI
