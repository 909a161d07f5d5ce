#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "controller/HistoryDelegate.h"

namespace ShellTest {

// An instance whose whole state is one number: its chunk is the number's four bytes. It can be
// told to refuse a chunk, as an instance does with one it cannot read.
class NumberInstance : public Util::HistoryDelegate {
public:
    uint32_t GetHistoryChunkSize() override { return sizeof(value); }
    uint32_t GetHistoryDefaultChunkSize() override { return sizeof(value); }
    uint32_t GetHistoryRecordCount() override { return 1; }
    bool WriteHistoryChunk(uint32_t size, uint8_t* buffer) override
    {
        if (size != sizeof(value))
            return false;
        std::memcpy(buffer, &value, sizeof(value));
        return true;
    }
    bool SetHistoryChunk(uint32_t size, const uint8_t* data) override
    {
        if (refuse || size != sizeof(value))
            return false;
        std::memcpy(&value, data, sizeof(value));
        return true;
    }
    bool WriteHistoryDefaultChunk(uint32_t size, uint8_t* buffer) override
    {
        const int32_t zero = 0;
        if (size != sizeof(zero))
            return false;
        std::memcpy(buffer, &zero, sizeof(zero));
        return true;
    }
    void HistoryChanged() override { ++changes; }

    int32_t value = 0;
    bool refuse = false;
    int changes = 0;
};

}  // namespace ShellTest
