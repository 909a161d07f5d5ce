#pragma once

#include <cstdint>

#include "protocol/HostProtocol.h"

// The host parameter selectors (8 to 15) as the core hands them on: `args` is the selector's
// argument block (HostParameterBlocks.h), thread indices are as the entry passes them, and each
// answers the selector's code. The entry holds the lock of the thread index around every call.
class HostParameterSelectors {
public:
    virtual ~HostParameterSelectors() = default;

    // [any-thread, the index's] Selectors 8 and 12: the list's size.
    virtual int32_t GetParameterCount(void* args) const = 0;
    virtual int32_t GetFullParameterCount(void* args) const = 0;
    // [ui-thread] Selectors 9 and 13: fills `count` entries at `entries`.
    virtual int32_t DescribeParameters(uint32_t count, void* entries) const = 0;
    virtual int32_t DescribeFullParameters(uint32_t count, void* entries) const = 0;
    // [any-thread, the index's] Selectors 10 and 14: a value as the host's float.
    virtual int32_t GetParameterValue(uint32_t threadIndex, void* args) const = 0;
    virtual int32_t GetFullParameterValue(uint32_t threadIndex, void* args) const = 0;
    // [any-thread, the index's] Selectors 11 and 15: sets a value from the host's float.
    virtual int32_t SetParameterValue(uint32_t threadIndex, void* args) = 0;
    virtual int32_t SetFullParameterValue(uint32_t threadIndex, void* args) = 0;
};

// The parameters of a core that shows the host none: every selector answers 6 and touches
// nothing, the block included.
class NoHostParameters final : public HostParameterSelectors {
public:
    int32_t GetParameterCount(void*) const override { return HostProtocol::kOutOfRange; }
    int32_t GetFullParameterCount(void*) const override { return HostProtocol::kOutOfRange; }
    int32_t DescribeParameters(uint32_t, void*) const override { return HostProtocol::kOutOfRange; }
    int32_t DescribeFullParameters(uint32_t, void*) const override { return HostProtocol::kOutOfRange; }
    int32_t GetParameterValue(uint32_t, void*) const override { return HostProtocol::kOutOfRange; }
    int32_t GetFullParameterValue(uint32_t, void*) const override { return HostProtocol::kOutOfRange; }
    int32_t SetParameterValue(uint32_t, void*) override { return HostProtocol::kOutOfRange; }
    int32_t SetFullParameterValue(uint32_t, void*) override { return HostProtocol::kOutOfRange; }
};
