#pragma once

#include <cstddef>
#include <cstdint>

namespace DSP {
class Element;
}

// The plug-in side of the selector protocol between a host-format wrapper and this library: the
// constants, the return codes and the argument blocks as far as the entry reads them. The wrapper
// owns every block; the library only reads and fills fields during the call. Multi-byte fields are
// little-endian and at their natural alignment, so the structures below match the byte offsets
// the wrapper uses (checked by the static_asserts).
namespace HostProtocol {

// First argument of every call, in both directions.
constexpr int32_t kMagic = 1084;
// Selectors 0 to kLastSelector exist.
constexpr uint32_t kLastSelector = 41;

constexpr uint32_t kProcessingThread = 0;
constexpr uint32_t kUIThread = 1;

// Results of PluginCoreCallback.
enum Result : int32_t {
    kDone = 0,
    kWrongMagic = 1,
    kThreadNotAllowed = 2,
    kUnknownSelector = 3,
    kNullInstance = 4,
    kNullBlock = 5,
    kOutOfRange = 6,
    kNoEditor = 7,
    // An operation failed with an exception; the entry caught and logged it instead of letting it
    // reach the wrapper.
    kOperationFailed = 8,
};

// The host's callback: magic, selector, thread index, host handle, data.
using HostCallback = int32_t (*)(int32_t, int32_t, int32_t, void*, void*);

// Head of the create block and of the description block.
struct HostInfoBlock {
    // Options of the wrapper, "|"-separated pieces such as "Lang:de".
    char optionText[1024];
    // The plug-in format the wrapper speaks (see PluginCore::GetFormatName).
    int32_t formatKind;
};
static_assert(sizeof(HostInfoBlock) == 1028);

// Selector 0.
struct DescriptionBlock {
    HostInfoBlock hostInfo;
    uint8_t* record;
};
static_assert(offsetof(DescriptionBlock, record) == 1032);

// Selector 1.
struct CreateBlock {
    HostCallback hostCallback;
    void* hostHandle;
    char hostText[2048];
    HostInfoBlock hostInfo;
    void** instanceOut;
    float sampleRate;
    int32_t channelConfig;
    uint32_t reserved;
    uint32_t trackAllocations;
};
static_assert(offsetof(CreateBlock, hostText) == 16);
static_assert(offsetof(CreateBlock, hostInfo) == 2064);
static_assert(offsetof(CreateBlock, instanceOut) == 3096);
static_assert(offsetof(CreateBlock, sampleRate) == 3104);
static_assert(offsetof(CreateBlock, channelConfig) == 3108);
static_assert(offsetof(CreateBlock, trackAllocations) == 3116);

// Selector 2. The wrapper passes the capacity of its entry buffer, so that no more entries are
// copied than it has room for.
struct AllocationLogBlock {
    int32_t* counter;
    int32_t* entrySize;
    uint32_t* entryCount;
    uint64_t* entries;
    uint64_t creationAddress;
    uint64_t editorAddress;
    // Number of 8-byte entries the buffer at `entries` can take.
    uint32_t entryCapacity;
};
static_assert(offsetof(AllocationLogBlock, entries) == 24);
static_assert(offsetof(AllocationLogBlock, creationAddress) == 32);
static_assert(offsetof(AllocationLogBlock, editorAddress) == 40);
static_assert(offsetof(AllocationLogBlock, entryCapacity) == 48);

// Selectors 23 and 24 start with the frame count; 0 means that nothing runs.
struct ProcessBlockHead {
    uint32_t frameCount;
};

// The host's transport record of every audio block (selector 23 points to it). Each value counts
// only with its valid flag; the tempo counts when above 0.
struct TransportBlock {
    double tempo;
    // 1 and 4 stopped, 2 and 3 running; anything else: no state.
    int32_t state;
    int32_t numerator;
    int32_t denominator;
    uint32_t alignment0;
    double samplePosition;
    int32_t samplePositionValid;
    uint32_t alignment1;
    int64_t valueA;
    int32_t valueAValid;
    uint32_t alignment2;
    int64_t valueB;
    int64_t valueC;
    double samplesToNextBeat;
    int64_t valueD;
    int32_t valueBValid;
    int32_t valueCValid;
    int32_t samplesToNextBeatValid;
    int32_t valueDValid;
    int32_t loopEnabled;
    int32_t loopValid;
    double loopStart;
    double loopEnd;
    int32_t loopStartValid;
    int32_t loopEndValid;
};
static_assert(sizeof(TransportBlock) == 136);
static_assert(offsetof(TransportBlock, state) == 8);
static_assert(offsetof(TransportBlock, numerator) == 12);
static_assert(offsetof(TransportBlock, denominator) == 16);
static_assert(offsetof(TransportBlock, samplePosition) == 24);
static_assert(offsetof(TransportBlock, samplePositionValid) == 32);
static_assert(offsetof(TransportBlock, valueA) == 40);
static_assert(offsetof(TransportBlock, valueAValid) == 48);
static_assert(offsetof(TransportBlock, valueB) == 56);
static_assert(offsetof(TransportBlock, valueC) == 64);
static_assert(offsetof(TransportBlock, samplesToNextBeat) == 72);
static_assert(offsetof(TransportBlock, valueD) == 80);
static_assert(offsetof(TransportBlock, valueBValid) == 88);
static_assert(offsetof(TransportBlock, valueCValid) == 92);
static_assert(offsetof(TransportBlock, samplesToNextBeatValid) == 96);
static_assert(offsetof(TransportBlock, valueDValid) == 100);
static_assert(offsetof(TransportBlock, loopEnabled) == 104);
static_assert(offsetof(TransportBlock, loopValid) == 108);
static_assert(offsetof(TransportBlock, loopStart) == 112);
static_assert(offsetof(TransportBlock, loopEnd) == 120);
static_assert(offsetof(TransportBlock, loopStartValid) == 128);
static_assert(offsetof(TransportBlock, loopEndValid) == 132);

// Most auxiliary channel groups a block carries, and most channels of a group or of the main
// buffers that are taken.
constexpr uint32_t kMaxAuxiliaryGroups = 16;
constexpr uint32_t kMaxChannels = 24;

// Selector 23.
struct ProcessBlockArgs {
    uint32_t frameCount;
    uint32_t alignment0;
    float** channels;
    TransportBlock* transport;
    // At most kMaxAuxiliaryGroups; a larger count is held to it.
    uint32_t groupCount;
    uint32_t hookWord;
    uint8_t hookData[128];
    float** groupChannels[kMaxAuxiliaryGroups];
    uint32_t groupChannelCounts[kMaxAuxiliaryGroups];
    int32_t hostFlag1;
    int32_t hostFlag2;
};
static_assert(offsetof(ProcessBlockArgs, channels) == 8);
static_assert(offsetof(ProcessBlockArgs, transport) == 16);
static_assert(offsetof(ProcessBlockArgs, groupCount) == 24);
static_assert(offsetof(ProcessBlockArgs, hookWord) == 28);
static_assert(offsetof(ProcessBlockArgs, hookData) == 32);
static_assert(offsetof(ProcessBlockArgs, groupChannels) == 160);
static_assert(offsetof(ProcessBlockArgs, groupChannelCounts) == 288);
static_assert(offsetof(ProcessBlockArgs, hostFlag1) == 352);
static_assert(offsetof(ProcessBlockArgs, hostFlag2) == 356);

// Selector 28.
struct TransformQueryBlock {
    uint32_t first;
    uint32_t second;
    uint32_t third;
    uint64_t value;
    uint8_t data[4];
    uint32_t flag;
    uint32_t result;
    uint8_t tail[4];
};
static_assert(offsetof(TransformQueryBlock, value) == 16);
static_assert(offsetof(TransformQueryBlock, data) == 24);
static_assert(offsetof(TransformQueryBlock, flag) == 28);
static_assert(offsetof(TransformQueryBlock, result) == 32);
static_assert(offsetof(TransformQueryBlock, tail) == 36);

// Selector 32.
struct StateBlock {
    uint32_t operation;
    uint8_t failed;
    uint32_t size;
    uint64_t data;
    float tolerance;
    uint32_t extra;
    uint32_t equal;
};
static_assert(offsetof(StateBlock, failed) == 4);
static_assert(offsetof(StateBlock, size) == 8);
static_assert(offsetof(StateBlock, data) == 16);
static_assert(offsetof(StateBlock, tolerance) == 24);
static_assert(offsetof(StateBlock, extra) == 28);
static_assert(offsetof(StateBlock, equal) == 32);

// Selector 33.
struct ImportBlock {
    uint8_t failed;
    uint32_t size;
    uint64_t data;
};
static_assert(offsetof(ImportBlock, size) == 4);
static_assert(offsetof(ImportBlock, data) == 8);

// Selector 34.
struct DefinitionQueryBlock {
    uint32_t operation;
    uint32_t unused;
    uint32_t count;
    uint32_t index;
    uint32_t value;
    char* text;
    uint8_t* bytes;
};
static_assert(offsetof(DefinitionQueryBlock, count) == 8);
static_assert(offsetof(DefinitionQueryBlock, index) == 12);
static_assert(offsetof(DefinitionQueryBlock, value) == 16);
static_assert(offsetof(DefinitionQueryBlock, text) == 24);
static_assert(offsetof(DefinitionQueryBlock, bytes) == 32);

// Selector 38 as far as its first two sub-operations go.
struct DebugControlBlock {
    uint32_t operation;
    uint32_t count;
    uint32_t index;
    char name[256];
    void* element;
    // Sub-operation 2: the transform's per-element reset callback, its context, and whether the
    // reset clears everything.
    void (*resetCallback)(void* context, DSP::Element* element, bool starting);
    void* resetContext;
    uint8_t fullClear;
};
static_assert(offsetof(DebugControlBlock, name) == 12);
static_assert(offsetof(DebugControlBlock, element) == 272);
static_assert(offsetof(DebugControlBlock, resetCallback) == 280);
static_assert(offsetof(DebugControlBlock, resetContext) == 288);
static_assert(offsetof(DebugControlBlock, fullClear) == 296);

// Selector 41.
struct HostNotificationBlock {
    uint32_t code;
    uint32_t size;
    uint64_t data;
};
static_assert(offsetof(HostNotificationBlock, data) == 8);

// Selectors 17 (rate and layout), 18 to 20 and 35 (one word out), 21 (two flags), 26 (a float).
struct WordsBlock {
    uint32_t first;
    uint32_t second;
};

// Size of the product description record that selector 0 fills.
constexpr size_t kDescriptionRecordSize = 6768 + 1024;

}  // namespace HostProtocol
