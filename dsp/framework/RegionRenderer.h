#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "dsp/framework/Region.h"
#include "dsp/framework/RegionRenderSource.h"
#include "dsp/framework/RegionSplitters.h"

namespace DSP {

class ElementImpl;

// How one piece of a region is rendered: a full-band rectangle changes every frequency and is
// faded in and out in time; a band-limited rectangle changes only its band (through a band
// split); any other polygon changes the bins it covers (through a filterbank mask).
enum class RegionRenderMode { Plain, Band, Mask };

// Renders one piece of a region through an element on the rendering thread, inside the
// element's processing lock, which ProcessRegion holds for the whole render.
class RegionRenderer {
public:
    // Plain for an element that does not change the audio.
    static RegionRenderMode ChooseMode(const Region& region, float sampleRate, bool modifiesAudio);
    // The band split and the filterbank mask need the filters of the element's host; without
    // them a render that needs them fails before it reads or writes anything.
    static bool IsModeAvailable(RegionRenderMode mode, const RegionSplitterFactory* splitters)
    {
        return mode == RegionRenderMode::Plain || splitters != nullptr;
    }

    // Samples of the time fade: the region's fade, at most half its length.
    static uint64_t FadeSamples(const Region& region, float sampleRate);
    // The smallest power of two, at least 8, not below seconds x 0.7 x rate.
    static uint64_t TransformSize(float seconds, float sampleRate);
    // The source samples that rendering the region reads and writes: its time range widened by
    // what its fades (or the filterbank's hops) reach, inside [0, sourceLength).
    static Region::TimeRange PaddedRange(const Region& region, float sampleRate, uint64_t sourceLength);
    // Dry share of the k-th of F samples of the fade into the processed signal; the fade out of
    // it mirrors this (1 minus the weight).
    static float FadeInDryWeight(uint64_t k, uint64_t fadeSamples);

    explicit RegionRenderer(ElementImpl& element) : element_(element) {}

    // [any-thread, the offline render's] Renders one piece; progress goes from progressStart to
    // progressEnd. False when the mode is not available or its filters cannot be made, when the
    // source refuses a read or a write or hands side data of more channels than a view holds, or
    // when the render is cancelled; samples written before stay written.
    bool Render(RegionRenderSource& source, const Region& region, double progressStart, double progressEnd,
                const String& label);

private:
    ElementImpl& element_;
};

}  // namespace DSP
