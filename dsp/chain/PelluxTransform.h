#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/chain/IdrelTransform.h"

namespace DSP {

// The family transform the products derive from: the block order of its base with its own
// preset-state name, and the state messages the host relays from other instances.
//
// A state message, little-endian: u32 product id, u32 slot index, u32 byte count n, then n bytes
// of state data.
class PelluxTransform : public IdrelTransform {
public:
    static constexpr uint32_t kMessageHeaderSize = 12;
    // Ids of the family's other products whose state messages this transform also accepts.
    static constexpr uint32_t kFirstFamilyMessageId = 9000;
    static constexpr uint32_t kLastFamilyMessageId = 9030;

    PelluxTransform(TransformHost& host, PelluxTransformConfig config);
    ~PelluxTransform() override;

    // [processing-thread]
    void Process(unsigned frames, float* const* channels) override;
    // [any-thread, the host call's] False for a null or short message, a message whose byte count
    // runs past messageSize, a foreign product id or a slot index out of range; then nothing
    // changes.
    bool ApplyStateMessage(int32_t, const void* message, int32_t, uint32_t messageSize) override;
    // [any-thread, the host call's] Hands a copy of the bytes to the instance's state setter.
    bool ApplyStateData(uint32_t byteCount, const uint8_t* bytes, uint32_t index) override;

    const String& GetInputMeterName() const { return inputMeterName_; }
    const String& GetOutputMeterName() const { return outputMeterName_; }
    const String& GetPresetStateName() const { return presetStateName_; }

private:
    const String inputMeterName_;
    const String outputMeterName_;
    const String presetStateName_;
};

}  // namespace DSP
