#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dsp/chain/LazyLoadingDSPSet.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/TestElementHost.h"

namespace DSPTest {

// An element with the parameter names the product's automation lists refer to, and a few more
// to cover every description: a float with a unit, a bool, an enumeration with names and one
// with an empty range. It notes the blocks and resets that reach it.
class AutomatableElement : public DSP::ElementDispatcher {
public:
    AutomatableElement(DSP::ElementHost* host, String name, float sampleRate, DSP::ChannelConfig config,
                       int generationNumber, std::vector<std::string>* journal)
        : DSP::ElementDispatcher(host, name, sampleRate, config), generation(generationNumber), journal_(journal)
    {
        AddBoolParam(0, "Global Bypass", false, &globalBypass);
        AddBoolParam(1, "Enable Stereoizer", true, &enableStereoizer);
        AddFloatParam(2, "Stereoizer Delay", {0.0f, 20.0f}, 10.0f, &stereoizerDelay);
        GetParamInfo("Stereoizer Delay").text = "ms";
        GetParamInfo("Stereoizer Delay").flag = true;
        GetParamInfo("Stereoizer Delay").code = 7;
        AddFloatParam(3, "Band 1 Width Percent", {0.0f, 200.0f}, 100.0f, &width);
        AddEnumParam(4, "Mode", {1u, 3u}, 2u, kModeNames, &mode);
        AddEnumParam(5, "Backwards", {3u, 1u}, 0u, nullptr, &backwards);
        FinishParamRegistration();
    }

    bool AcceptsSetup(float, DSP::ChannelConfig) override { return false; }
    void Reset() override { Note("reset"); }
    void ForceReset() override { Note("force reset"); }
    void Process(unsigned frames, float* const* channels) override
    {
        ++blocks;
        lastFrames = frames;
        lastChannels = channels;
    }

    const int generation;
    bool globalBypass = false;
    bool enableStereoizer = false;
    float stereoizerDelay = 0.0f;
    float width = 0.0f;
    unsigned mode = 0;
    unsigned backwards = 0;
    int blocks = 0;
    unsigned lastFrames = 0;
    float* const* lastChannels = nullptr;

private:
    static constexpr const char* kModeNames[] = {"Left", "Mid", "Right", nullptr};

    void Note(const char* what)
    {
        if (journal_ != nullptr)
            journal_->push_back(std::string(what) + " " + GetName().CString());
    }

    std::vector<std::string>* const journal_;
};

// A lazily loading set of the two elements the product's lists name, both re-created by every
// preparation, so that a second preparation shows whether a cached handle is stale.
struct AutomatableSet {
    explicit AutomatableSet(std::vector<const char*> names = {"Global", "Stereo Imager"})
    {
        DSP::LazyLoadingDSPSet::Setup setup;
        for (const char* name : names)
            setup.entries.push_back({name, Maker(name), {}, {}, {}, {}});
        set = std::make_unique<DSP::LazyLoadingDSPSet>(&host, std::move(setup));
    }

    DSP::LazyLoadingDSPSet::Factory Maker(const char* name)
    {
        return [this, name](float rate, DSP::ChannelConfig config, DSP::LazyLoadingDSPSet&) {
            return std::make_shared<AutomatableElement>(&host, name, rate, config, ++generations, &journal);
        };
    }

    AutomatableElement* Element(const char* name)
    {
        return static_cast<AutomatableElement*>(set->GetElement(name).get());
    }

    TestHost host;
    std::atomic<int> generations{0};
    std::vector<std::string> journal;
    std::unique_ptr<DSP::LazyLoadingDSPSet> set;
};

}  // namespace DSPTest
