#pragma once

#include <memory>

#include "dsp/crossover/CrossoverElementWrapper.h"

namespace DSP {
namespace Imager {

// [ui-thread] The crossover wrapper as the imager module runs it: a four-band-capable Analog
// crossover with the default cutoffs 140, 2000 and 10000 Hz, band-active mode, and a one-band
// stereo imager per band.
std::unique_ptr<CrossoverElementWrapper> MakeImagerCrossoverWrapper(ElementHost* host, float sampleRate,
                                                                    ChannelConfig config, unsigned bandCount);

}  // namespace Imager
}  // namespace DSP
