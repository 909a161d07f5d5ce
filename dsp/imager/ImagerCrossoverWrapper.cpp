/*
 * Puts a crossover wrapper together from three callbacks: one makes the imager for a band, one
 * makes the crossover that splits the signal, and one tells where a band's output channels start.
 */
#include "dsp/imager/ImagerCrossoverWrapper.h"

#include <vector>

#include "dsp/crossover/CrossOver.h"
#include "dsp/imager/Imager.h"

namespace DSP {
namespace Imager {

std::unique_ptr<CrossoverElementWrapper> MakeImagerCrossoverWrapper(ElementHost* host, float sampleRate,
                                                                    ChannelConfig config, unsigned bandCount)
{
    MultibandElementWrapper::Config chain;
    chain.bandCount = bandCount;
    return std::make_unique<CrossoverElementWrapper>(
        host, "Pellux Imager Crossover Wrapper", sampleRate, config,
        [](ElementHost* h, const String&, float rate, ChannelConfig channels) {
            return std::make_shared<Imager>(h, rate, channels, false, 1);
        },
        [](ElementHost* h, float rate, ChannelConfig channels, unsigned bands) {
            CrossOver::CrossOverSettings settings;
            settings.maxBands = bands;
            return std::make_shared<CrossOver::CrossOver>(h, rate, channels, settings);
        },
        [](ElementDispatcher& crossover, unsigned band) {
            // The output buffers are laid out flat, band after band. With two channels, band 0
            // starts at entry 0 and band 2 at entry 2 x 2 = 4.
            return static_cast<CrossOver::CrossOver&>(crossover).GetOutputBusBuffers() +
                   band * crossover.GetNumChannels();
        },
        chain, std::vector<float>{140.0f, 2000.0f, 10000.0f}, 1);
}

}  // namespace Imager
}  // namespace DSP
