#pragma once

#include <cstddef>
#include <cstdint>

// The argument blocks of the host-parameter selectors 8 to 16 and the description entries that
// selectors 9 and 13 fill, as the wrapper lays them out. Little-endian, natural alignment; the
// static_asserts hold the byte offsets the wrapper uses.
namespace HostProtocol {

// Selectors 8 and 12: the number of host parameters.
struct ParameterCountBlock {
    int32_t count;
};
static_assert(sizeof(ParameterCountBlock) == 4);

// Selectors 9 and 13: room for `count` entries at `entries`.
struct DescribeParametersBlock {
    uint32_t count;
    void* entries;
};
static_assert(offsetof(DescribeParametersBlock, count) == 0);
static_assert(offsetof(DescribeParametersBlock, entries) == 8);
static_assert(sizeof(DescribeParametersBlock) == 16);

// Selectors 10, 11, 14 and 15: the value goes out for 10 and 14, in for 11 and 15.
struct ParameterValueBlock {
    uint32_t index;
    float value;
};
static_assert(offsetof(ParameterValueBlock, index) == 0);
static_assert(offsetof(ParameterValueBlock, value) == 4);
static_assert(sizeof(ParameterValueBlock) == 8);

// Selector 16: the host parameter under an editor point.
struct ParameterPointBlock {
    int32_t x;
    int32_t y;
    uint32_t index;
    uint32_t found;
};
static_assert(offsetof(ParameterPointBlock, y) == 4);
static_assert(offsetof(ParameterPointBlock, index) == 8);
static_assert(offsetof(ParameterPointBlock, found) == 12);

// Text fields of a description entry, with their terminating NUL.
constexpr size_t kParameterNameSize = 1024;
constexpr size_t kParameterTextSize = 1024;
constexpr size_t kParameterValueTextsSize = 2048;
// The head of an entry belongs to the wrapper; the library never writes it.
constexpr size_t kParameterHostAreaSize = 256;

// Enumeration codes above this one reach the host as kParameterCodeOther.
constexpr int32_t kParameterLastCode = 24;
constexpr int32_t kParameterCodeOther = 25;

// Selector 9: one entry per automatable parameter.
struct ParameterDescription {
    uint8_t hostArea[kParameterHostAreaSize];
    char name[kParameterNameSize];
    char text[kParameterTextSize];
    // Enumerations: the value texts joined by TAB.
    char valueTexts[kParameterValueTextsSize];
    int32_t kind;
    int32_t storage;
    int32_t automatable;
    int32_t automatableAgain;
    int32_t reserved;
    float minimum;
    float maximum;
    float defaultValue;
    int32_t flag;
    int32_t code;
};
static_assert(offsetof(ParameterDescription, name) == 256);
static_assert(offsetof(ParameterDescription, text) == 1280);
static_assert(offsetof(ParameterDescription, valueTexts) == 2304);
static_assert(offsetof(ParameterDescription, kind) == 4352);
static_assert(offsetof(ParameterDescription, storage) == 4356);
static_assert(offsetof(ParameterDescription, automatable) == 4360);
static_assert(offsetof(ParameterDescription, automatableAgain) == 4364);
static_assert(offsetof(ParameterDescription, reserved) == 4368);
static_assert(offsetof(ParameterDescription, minimum) == 4372);
static_assert(offsetof(ParameterDescription, maximum) == 4376);
static_assert(offsetof(ParameterDescription, defaultValue) == 4380);
static_assert(offsetof(ParameterDescription, flag) == 4384);
static_assert(offsetof(ParameterDescription, code) == 4388);
static_assert(sizeof(ParameterDescription) == 4392);

// Selector 13: one entry per element parameter; it also tells where the parameter sits in the
// automatable list.
struct FullParameterDescription {
    uint8_t hostArea[kParameterHostAreaSize];
    char name[kParameterNameSize];
    char text[kParameterTextSize];
    char valueTexts[kParameterValueTextsSize];
    int32_t kind;
    int32_t storage;
    int32_t automatable;
    int32_t automatableAgain;
    int32_t reserved;
    // Written only for a parameter that is in the automatable list.
    uint32_t automatableIndex;
    float minimum;
    float maximum;
    float defaultValue;
    int32_t flag;
    int32_t code;
};
static_assert(offsetof(FullParameterDescription, name) == 256);
static_assert(offsetof(FullParameterDescription, text) == 1280);
static_assert(offsetof(FullParameterDescription, valueTexts) == 2304);
static_assert(offsetof(FullParameterDescription, kind) == 4352);
static_assert(offsetof(FullParameterDescription, storage) == 4356);
static_assert(offsetof(FullParameterDescription, automatable) == 4360);
static_assert(offsetof(FullParameterDescription, automatableAgain) == 4364);
static_assert(offsetof(FullParameterDescription, reserved) == 4368);
static_assert(offsetof(FullParameterDescription, automatableIndex) == 4372);
static_assert(offsetof(FullParameterDescription, minimum) == 4376);
static_assert(offsetof(FullParameterDescription, maximum) == 4380);
static_assert(offsetof(FullParameterDescription, defaultValue) == 4384);
static_assert(offsetof(FullParameterDescription, flag) == 4388);
static_assert(offsetof(FullParameterDescription, code) == 4392);
static_assert(sizeof(FullParameterDescription) == 4396);

}  // namespace HostProtocol
