#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "controller/HistoryDelegate.h"

namespace TestSupport {

// An instance whose whole state is one number: its chunk is the number's four bytes. It can be
// told to refuse a chunk, as an instance does with one it cannot read.
class NumberInstance : public Util::HistoryDelegate {
public:
    uint32_t GetStateSize() override { return sizeof(value); }
    uint32_t GetStateSizeWithoutHostDefault() override { return sizeof(value); }
    uint32_t GetStateVersion() override { return 1; }
    void GetState(uint32_t size, uint8_t* buffer) override
    {
        ++captures;
        if (size == sizeof(value))
            std::memcpy(buffer, &value, sizeof(value));
    }
    bool SetState(uint32_t size, const uint8_t* data, uint32_t version) override
    {
        lastVersion = version;
        if (refuse || size != sizeof(value))
            return false;
        std::memcpy(&value, data, sizeof(value));
        return true;
    }
    void GetStateWithoutHostDefault(uint32_t size, uint8_t* buffer) override { GetState(size, buffer); }
    void NotifyHistoryActivity() override { ++changes; }

    int32_t value = 0;
    bool refuse = false;
    // NotifyHistoryActivity calls.
    int changes = 0;
    uint32_t lastVersion = 0;
    int captures = 0;
};

}  // namespace TestSupport
