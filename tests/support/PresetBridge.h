/*
 * Builds a small two-element DSP set that preset tests can capture from. BridgeFixture hands the
 * set one factory per element and, if asked, a scope factory, then prepares it at 48 kHz in
 * stereo. Tests reach an element's variables through Element and take preset values through
 * Capture, while TableScope tells which entry a parameter belongs to.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dsp/chain/LazyDSPSetPresetInterface.h"
#include "dsp/chain/LazyLoadingDSPSet.h"
#include "dsp/chain/PresetDSPInterfaceBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/MemoElement.h"
#include "tests/support/TestElementHost.h"

namespace TestSupport {

// A DSP set of two elements, "Global" and "Stereo Imager", with a preset scope, for the preset
// bridge and what stands on it.
// Saved float, bool and enum parameters, a saved one that no preset takes, one kept nowhere
// (kind 2), and four extra bytes.
class BridgeElement : public MemoElement {
public:
    BridgeElement(DSP::ElementHost* host, String name, float sampleRate, DSP::ChannelConfig config, bool acceptsSetup)
        : MemoElement(host, std::move(name), sampleRate, config), acceptsSetup_(acceptsSetup)
    {
        AddFloatParam(0, "Width", {0.0f, 200.0f}, 100.0f, &width);
        AddBoolParam(1, "Bypass", false, &bypass);
        AddEnumParam(2, "Mode", {0u, 3u}, 1u, nullptr, &mode);
        AddFloatParam(3, "Zoom", {1.0f, 8.0f}, 1.0f, &zoom);
        AddFloatParam(4, "Meter", {0.0f, 1.0f}, 0.0f, &meter);
        // The parameter has to be registered before its info record can be changed.
        GetParamInfo("Meter").kind = 2;
        FinishParamRegistration();
    }

    // The rate and layout are ignored: the answer is fixed at construction, true for "Global" and
    // false for "Stereo Imager" in the fixture.
    bool AcceptsSetup(float, DSP::ChannelConfig) override { return acceptsSetup_; }

    float width = 0.0f;
    bool bypass = false;
    unsigned mode = 0;
    float zoom = 0.0f;
    float meter = 0.0f;

private:
    const bool acceptsSetup_;
};

// "Global" belongs to the "Settings" entry, "Stereo Imager" to "Imager"; "Zoom" is no one's.
class TableScope : public DSP::DSPSetPresetScope {
public:
    std::vector<String> GetScopeEntries() const override { return {"Imager", "Settings"}; }
    Record GetParamRecord(const String& elementName, const String& paramName) const override
    {
        // "Zoom" still names its element's entry; the false flag is what sets it apart, in both
        // elements.
        if (paramName == "Zoom")
            return {EntryOf(elementName), false};
        return {EntryOf(elementName), true};
    }
    Record GetExtraBytesRecord(const String& elementName) const override { return {EntryOf(elementName), true}; }

private:
    // Any name other than "Global" maps to "Imager", including names the set doesn't have.
    static String EntryOf(const String& elementName) { return elementName == "Global" ? "Settings" : "Imager"; }
};

// The factories capture this and the set holds the host's address, so a fixture must stay where it
// was constructed and not be moved.
struct BridgeFixture {
    explicit BridgeFixture(bool withScope = true)
    {
        DSP::LazyLoadingDSPSet::Setup setup;
        setup.entries.push_back({"Global", Maker("Global", true), {}, {}, {}, {}});
        setup.entries.push_back({"Stereo Imager", Maker("Stereo Imager", false), {}, {}, {}, {}});
        // Without a scope the factory stays empty, which lets a test cover a set that has none.
        if (withScope)
            setup.presetScopeFactory = [](DSP::LazyLoadingDSPSet&) { return std::make_unique<TableScope>(); };
        set = std::make_unique<DSP::LazyLoadingDSPSet>(&host, std::move(setup));
        set->Prepare(48000.0f, 2);
    }

    DSP::LazyLoadingDSPSet::Factory Maker(const char* name, bool acceptsSetup)
    {
        // The name is captured as a bare pointer, so it must outlive the set; the string literals
        // passed above do.
        return [name, acceptsSetup, this](float rate, DSP::ChannelConfig config, DSP::LazyLoadingDSPSet&) {
            return std::make_shared<BridgeElement>(&host, name, rate, config, acceptsSetup);
        };
    }

    // The cast holds because Maker builds nothing but BridgeElement. The name must be one of the
    // set's two, as the result is dereferenced unchecked.
    BridgeElement& Element(const char* name) { return static_cast<BridgeElement&>(*set->GetElement(name)); }
    DSP::LazyDSPSet_detail::LazyDSPSetPresetInterface& Bridge() { return *set->GetPresetInterface(); }
    Preset::PresetDSPValues Capture(std::optional<String> scopeEntry = std::nullopt,
                                    std::optional<String> element = std::nullopt)
    {
        // Starts from fresh values, so two captures can be compared without one leaking into the
        // other.
        Preset::PresetDSPValues values;
        Bridge().Capture(values, scopeEntry, element);
        return values;
    }

    // Declared before the set so that it is destroyed after it; the set and its elements are given
    // this host's address.
    DSPTest::TestHost host;
    std::unique_ptr<DSP::LazyLoadingDSPSet> set;
};

}  // namespace TestSupport
