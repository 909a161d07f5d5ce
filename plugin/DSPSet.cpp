/*
 * Describes the product's one module, the imager, to the base class. MakeConfig fills a config
 * whose entry carries the factory that builds a PelluxImager when called, and the constructor
 * hands that config on. MakeConfig runs before the base is constructed, so it must not rely on an
 * instance.
 */
#include "plugin/DSPSet.h"

#include "dsp/imager/PelluxImager.h"

namespace DSP {

namespace {
const char* const kImagerName = "Stereo Imager";
constexpr uint32_t kImagerSlot = static_cast<uint32_t>(ProductElementQuickAccessIndex::Imager);
}  // namespace

std::shared_ptr<ElementDispatcher> CreateImagerModuleElement::operator()(float sampleRate, ChannelConfig config,
                                                                         LazyLoadingDSPSet&) const
{
    return std::make_shared<PelluxImager>(host, name, sampleRate, config, bandCount, stereoizerMode);
}

PelluxDSPSet::Config DSPSet::MakeConfig(ElementHost* host)
{
    Config config;
    config.channelOps = true;
    config.snapshot = false;
    ElementEntry imager;
    imager.name = kImagerName;
    imager.factory = CreateImagerModuleElement{host, kImagerName, 1, 1};
    imager.options = {kImagerSlot, true};
    config.moduleEntries.push_back(std::move(imager));
    // The same constant names the entry, the built element and its place in the order, so a rename
    // reaches all three.
    config.moduleOrder = {String(kImagerName)};
    config.presetStateSize = 0;
    config.streamerFlag = true;
    return config;
}

DSPSet::DSPSet(ElementHost* host) : PelluxDSPSet(host, MakeConfig(host))
{
}

DSPSet::~DSPSet() = default;

}  // namespace DSP
