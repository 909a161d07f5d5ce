#pragma once

#include <cstdint>

#include "dsp/layouts/ChannelConfig.h"

namespace DSP {

class ElementHost;

// What a transform reads from the plug-in instance that owns it: the instance's format, the
// element host its elements run under, and the few calls it makes back into the instance.
class TransformHost {
public:
    virtual ~TransformHost() = default;

    // [any-thread]
    virtual float GetSampleRate() const = 0;
    virtual ChannelConfig GetChannelConfig() const = 0;
    virtual unsigned GetChannelCount() const = 0;
    virtual ElementHost& GetElementHost() = 0;

    // [any-thread] The product's identity in state messages and its number of state slots.
    virtual uint32_t GetStateMessageId() const { return 0; }
    virtual uint32_t GetStateSlotCount() const { return 0; }
    // [any-thread, the host call's] Tells the host the value of its one flag (low-latency buffers).
    virtual void SendHostFlag(bool) {}
    // [any-thread, the host call's] Applies a saved state chunk of `size` bytes, saved by `version`,
    // as the host's set-state call does; true when it was applied.
    virtual bool SetStateChunk(uint32_t /*size*/, const uint8_t* /*data*/, uint32_t /*version*/) { return false; }
};

}  // namespace DSP
