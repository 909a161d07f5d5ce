#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "dsp/framework/ElementParamData.h"
#include "tests/support/ParamTestElement.h"

namespace DSPTest {

inline const char* const kModeNames[] = {"Analog", "Digital", "Hybrid"};

// The info record of a parameter persisted as kind says (0 state, 1 registry, 2 nowhere).
inline DSP::ElementParamInfo InfoOfKind(int kind)
{
    DSP::ElementParamInfo info;
    info.kind = kind;
    return info;
}

// An element with one parameter of every type saved with the state, one kept in the registry and
// one kept nowhere, a parameter version and extra bytes that the test sets; it notes what state
// reading does to it.
class SavedStateElement : public ParamTestElement {
public:
    explicit SavedStateElement(DSP::ElementHost* host, String name = "Stereo Imager")
        : ParamTestElement(host, std::move(name))
    {
        AddFloat("Width", &width, {0.0f, 1.0f}, 0.25f);
        AddBool("Bypass", &bypass, false);
        AddEnum("Mode", &mode, {0, 2}, 1, kModeNames);
        AddFloat("Global FPS", &fps, {1.0f, 120.0f}, 30.0f, InfoOfKind(1));
        AddEnum("Num Cutoffs", &cutoffs, {0, 3}, 2, nullptr, InfoOfKind(2));
    }

    // DSP-side copies.
    float width = 0.25f;
    bool bypass = false;
    unsigned int mode = 1;
    float fps = 30.0f;
    unsigned int cutoffs = 2;

    int version = 0;
    std::vector<uint8_t> extra;
    std::vector<uint8_t> defaultExtra;
    // What an upgrade does to the record; counted in upgrades.
    std::function<void(DSP::ElementParamData&)> upgrade;
    int upgrades = 0;
    // Suspend depth seen by each set, and what ReadExtraBytes was given (reads counts the calls).
    std::vector<int> depthAtSets;
    std::vector<uint8_t> readExtra;
    int reads = 0;
    int suspends = 0;
    int resumes = 0;
    // A set of this name throws, as an element that fails half way would.
    String throwOn;

    int GetParamVersion() override { return version; }
    void UpgradeParams(DSP::ElementParamData& data) override
    {
        ++upgrades;
        if (upgrade)
            upgrade(data);
    }
    unsigned GetExtraBytesSize() override { return static_cast<unsigned>(extra.size()); }
    void WriteExtraBytes(std::span<uint8_t> buffer) override { std::copy(extra.begin(), extra.end(), buffer.begin()); }
    bool HasExtraBytes() override { return !defaultExtra.empty(); }
    unsigned GetDefaultExtraBytesSize() override { return static_cast<unsigned>(defaultExtra.size()); }
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override
    {
        std::copy(defaultExtra.begin(), defaultExtra.end(), buffer.begin());
    }
    void ReadExtraBytes(std::span<const uint8_t> buffer) override
    {
        ++reads;
        readExtra.assign(buffer.begin(), buffer.end());
    }
    void SetParamValue(unsigned int side, const String& name, const DSP::ElementParamValue& value) override
    {
        depthAtSets.push_back(suspends - resumes);
        if (!throwOn.IsNull() && name == throwOn)
            throw std::runtime_error("refused");
        ParamTestElement::SetParamValue(side, name, value);
    }

    float UIWidth() const { return GetFloatValue(DSP::kUISide, "Width"); }
    bool UIBypass() const { return GetBoolValue(DSP::kUISide, "Bypass"); }
    unsigned int UIMode() const { return GetEnumValue(DSP::kUISide, "Mode"); }
    float UIFps() const { return GetFloatValue(DSP::kUISide, "Global FPS"); }
    unsigned int UICutoffs() const { return GetEnumValue(DSP::kUISide, "Num Cutoffs"); }

protected:
    void OnSuspend() override { ++suspends; }
    void OnResume() override { ++resumes; }
};

}  // namespace DSPTest
