/*
 * Runs blocks through the base's RunBlock under this class's preset-state name, and turns relayed
 * state messages into slot updates on the host. ApplyStateMessage checks the header and passes the
 * payload to ApplyStateData, which hands the host a copy.
 */
#include "dsp/chain/PelluxTransform.h"

#include <cstring>
#include <utility>

#include "QxBase/Util/LittleEndian.h"
#include "dsp/chain/TransformHost.h"

namespace DSP {

PelluxTransform::PelluxTransform(TransformHost& host, PelluxTransformConfig config)
    : IdrelTransform(host, std::move(config)), inputMeterName_("Level Meter Input"),
      outputMeterName_("Level Meter Output"), presetStateName_("Preset State")
{
}

PelluxTransform::~PelluxTransform() = default;

void PelluxTransform::Process(unsigned frames, float* const* channels)
{
    RunBlock(frames, channels, presetStateName_);
}

bool PelluxTransform::ApplyStateMessage(int32_t, const void* message, int32_t, uint32_t messageSize)
{
    // This must come before the header reads, and it also keeps messageSize - kMessageHeaderSize
    // from wrapping below zero. A 20-byte message leaves room for 8 payload bytes.
    if (message == nullptr || messageSize < kMessageHeaderSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(message);
    const uint32_t productId = Util::LittleEndian::Read<uint32_t>(bytes);
    const uint32_t index = Util::LittleEndian::Read<uint32_t>(bytes + 4);
    const uint32_t byteCount = Util::LittleEndian::Read<uint32_t>(bytes + 8);
    const bool ownProduct = productId == GetHost().GetStateMessageId();
    // Both bounds are inclusive: 9000 and 9030 pass, 9031 passes only as the host's own id.
    const bool familyProduct = productId >= kFirstFamilyMessageId && productId <= kLastFamilyMessageId;
    if (!ownProduct && !familyProduct)
        return false;
    if (index >= GetHost().GetStateSlotCount())
        return false;
    // The message's own count must fit inside what the call says the message holds.
    if (byteCount > messageSize - kMessageHeaderSize)
        return false;
    return ApplyStateData(byteCount, bytes + kMessageHeaderSize, index);
}

bool PelluxTransform::ApplyStateData(uint32_t byteCount, const uint8_t* bytes, uint32_t index)
{
    // A count of zero skips memcpy, so bytes is not touched then.
    std::vector<uint8_t> copy(byteCount);
    if (byteCount > 0)
        std::memcpy(copy.data(), bytes, byteCount);
    return GetHost().SetStateChunk(byteCount, copy.data(), index);
}

}  // namespace DSP
