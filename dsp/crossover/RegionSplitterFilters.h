#pragma once

#include <memory>

#include "dsp/framework/RegionSplitters.h"

namespace DSP {

// The region renderer's filters as this library makes them: the read-ahead band splitter
// designed with rectangular responses shaped by a Kaiser window, and the oversampled filterbank
// with sinc-weighted Hann analysis and Kaiser synthesis. Holds no state; one serves every render
// of its host.
class RegionSplitterFilters final : public RegionSplitterFactory {
public:
    std::unique_ptr<RegionBandSplit> MakeBandSplit(unsigned channels, int sampleRate, unsigned maxBlock,
                                                   unsigned transformLength, double lowHz,
                                                   double highHz) const override;
    std::unique_ptr<RegionFilterbank> MakeFilterbank(unsigned channels, int sampleRate, unsigned frameSize,
                                                     unsigned hop) const override;
};

}  // namespace DSP
