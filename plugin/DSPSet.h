#pragma once

#include <memory>
#include <optional>

#include "dsp/imager/PelluxDSPSet.h"

namespace DSP {

class ElementHost;

// The product's DSP set: the family's elements and one module, the stereo imager "Stereo Imager".
class DSPSet final : public PelluxDSPSet {
public:
    // [ui-thread] Creates no element; the transform's first Prepare does.
    explicit DSPSet(ElementHost* host);
    ~DSPSet() override;

    static Config MakeConfig(ElementHost* host);
};

// The module element's factory as the product's set entry holds it: the element name, the band
// count and the stereoizer mode the module starts with.
struct CreateImagerModuleElement {
    ElementHost* host;
    String name;
    int bandCount;
    std::optional<int> stereoizerMode;

    std::shared_ptr<ElementDispatcher> operator()(float sampleRate, ChannelConfig config, LazyLoadingDSPSet& set) const;
};

}  // namespace DSP
