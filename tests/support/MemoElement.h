#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "dsp/framework/ElementDispatcher.h"

namespace TestSupport {

// A dispatcher whose extra bytes are one 32-bit memo: a buffer of any other size is neither
// written nor read, as a stored block of another format would be refused.
class MemoElement : public DSP::ElementDispatcher {
public:
    using DSP::ElementDispatcher::ElementDispatcher;

    unsigned GetExtraBytesSize() override { return sizeof(memo); }
    void WriteExtraBytes(std::span<uint8_t> buffer) override
    {
        if (buffer.size() == sizeof(memo))
            std::memcpy(buffer.data(), &memo, sizeof(memo));
    }
    void ReadExtraBytes(std::span<const uint8_t> buffer) override
    {
        if (buffer.size() == sizeof(memo))
            std::memcpy(&memo, buffer.data(), sizeof(memo));
    }

    uint32_t memo = 0;
};

}  // namespace TestSupport
