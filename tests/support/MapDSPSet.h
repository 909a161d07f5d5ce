#pragma once

#include <memory>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSPTest {

// A DSP set over one element map that both sides see, filled by the test; preparing, servicing
// and refreshing do nothing.
class MapDSPSet : public DSP::DSPSetBase {
public:
    void Prepare(float, DSP::ChannelConfig) override {}
    void ServiceMainContext() override {}
    void Refresh() override {}
    std::shared_ptr<DSP::ElementDispatcher> GetElement(const String& name) override
    {
        const auto found = elements.find(name);
        return found != elements.end() ? found->second : nullptr;
    }
    const ElementMap& GetElements() const override { return elements; }
    DSP::ElementDispatcher* FindElement(const String& name) override { return GetElement(name).get(); }
    const ElementMap& GetProcessingElements() const override { return elements; }

    ElementMap elements;
};

}  // namespace DSPTest
