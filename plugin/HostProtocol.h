#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "QxBase/Util/ThreadRoles.h"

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

// The thread indices of the third argument (numbered in Util/ThreadRoles.h).
using Util::kProcessingThread;
using Util::kUIThread;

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

// The selectors of PluginCoreCallback, numbered as the wrapper sends them; any other number is
// unknown.
enum class Selector : uint32_t {
    Describe = 0,
    Create = 1,
    AllocationLog = 2,
    Acknowledge3 = 3,
    Acknowledge4 = 4,
    Initialize = 5,
    Uninitialize = 6,
    Destroy = 7,
    ParameterCount = 8,
    DescribeParameters = 9,
    GetParameterValue = 10,
    SetParameterValue = 11,
    FullParameterCount = 12,
    DescribeFullParameters = 13,
    GetFullParameterValue = 14,
    SetFullParameterValue = 15,
    FindParameterAtPoint = 16,
    SetSampleRateAndLayout = 17,
    GetLatency = 18,
    GetTailLength = 19,
    RecalculateLatency = 20,
    SetProcessingActive = 21,
    ResetProcessing = 22,
    ProcessBlock = 23,
    ProcessSecondaryBlock = 24,
    TransformQuery = 25,
    TransformSetValue = 26,
    TransformNotify = 27,
    TransformRequest = 28,
    EditorCommand = 29,
    EditorKeyEvent = 30,
    EditorMouseEvent = 31,
    StateChunk = 32,
    ImportTransformData = 33,
    DefinitionQuery = 34,
    ReservedQuery = 35,
    Reserved36 = 36,
    Reserved37 = 37,
    DebugControl = 38,
    Acknowledge39 = 39,
    HostSignal = 40,
    HostNotification = 41,
};

constexpr uint32_t ToNumber(Selector selector)
{
    return static_cast<uint32_t>(selector);
}

constexpr uint32_t kSelectorCount = ToNumber(Selector::HostNotification) + 1;

// One check of a call before its operation runs. Thread tests the index by the row's ThreadRule;
// BlockInside tests the block only once the lock is held (and answers kNullBlock after leaving it).
enum class Check : uint8_t { Instance, Block, BlockInside, Thread };

// Which thread indices a selector accepts.
enum class ThreadRule : uint8_t {
    // Either host thread: an index of kHostThreadCount or more is refused.
    Either,
    Processing,
    UI,
    // The index is not tested.
    Any,
};

// The lock a selector runs under.
enum class Lock : uint8_t {
    None,
    // The lock of the thread index (ThreadController::LockOfThread).
    OfIndex,
    // The lock of the index; on the UI thread the processing lock is taken first: the operation
    // takes it inside (recalculating the latency through every element's zero-frame call), and
    // both locks are always entered processing first, UI second.
    OfIndexProcessingFirst,
    // For the selectors that accept every index (ThreadController::LockOfAnyThread).
    OfAnyIndex,
    Processing,
    UI,
};

// The checks of a selector in the order they run: the order decides which code a call with
// several faults gets.
struct CheckOrder {
    std::array<Check, 3> checks{};
    uint8_t count = 0;

    constexpr CheckOrder() = default;
    constexpr CheckOrder(Check a) : checks{a, a, a}, count(1) {}
    constexpr CheckOrder(Check a, Check b) : checks{a, b, b}, count(2) {}
    constexpr CheckOrder(Check a, Check b, Check c) : checks{a, b, c}, count(3) {}

    constexpr const Check* begin() const { return checks.data(); }
    constexpr const Check* end() const { return checks.data() + count; }
};

// One row of the selector table: what the entry checks, which thread may call, which lock it
// holds, and what the selector does.
struct SelectorRow {
    Selector selector;
    const char* name;
    CheckOrder checks;
    ThreadRule thread;
    Lock lock;
    const char* contract;
};

// [any-thread] Whether the rule lets a call on the index through.
constexpr bool IsThreadAllowed(ThreadRule rule, Util::HostThreadIndex threadIndex)
{
    switch (rule) {
    case ThreadRule::Either:
        return threadIndex < Util::kHostThreadCount;
    case ThreadRule::Processing:
        return threadIndex == Util::kProcessingThread;
    case ThreadRule::UI:
        return threadIndex == Util::kUIThread;
    case ThreadRule::Any:
        break;
    }
    return true;
}

namespace SelectorTableDetail {
constexpr Check I = Check::Instance, A = Check::Block, AIn = Check::BlockInside, T = Check::Thread;
using enum ThreadRule;
}  // namespace SelectorTableDetail

// The selector table, one row per selector in selector order. The dispatch runs it; the tests
// walk it.
// clang-format off
inline constexpr std::array<SelectorRow, kSelectorCount> kSelectors = [] {
    using namespace SelectorTableDetail;
    using S = Selector;
    return std::array<SelectorRow, kSelectorCount>{{
        {S::Describe, "describe", {A}, Any, Lock::None,
         "Writes the product description into the wrapper's record; no instance is used."},
        {S::Create, "create", {A}, Any, Lock::None,
         "Creates an instance from the create block and stores its pointer through the block."},
        {S::AllocationLog, "allocation log", {I, T, AIn}, Either, Lock::OfIndex,
         "Hands over the allocations recorded while the instance was built and its editor opened."},
        {S::Acknowledge3, "acknowledged 3", {I, T}, Either, Lock::OfIndex, "Acknowledged; has no effect."},
        {S::Acknowledge4, "acknowledged 4", {I, T}, Either, Lock::OfIndex, "Acknowledged; has no effect."},
        {S::Initialize, "initialize", {I, T}, Either, Lock::OfIndex,
         "Tells the transform, connects the instance context and marks the instance ready."},
        {S::Uninitialize, "uninitialize", {I, T}, Either, Lock::OfIndex,
         "Tells the transform, signals the stop and flushes the analytics."},
        {S::Destroy, "destroy", {I}, Any, Lock::None,
         "Destroys the instance; no lock, since the locks die with it."},
        {S::ParameterCount, "parameter count", {I, A, T}, Either, Lock::OfIndex,
         "Answers how many host-automatable parameters there are."},
        {S::DescribeParameters, "describe parameters", {I, A, T}, Either, Lock::OfIndex,
         "Fills one description entry per automatable parameter."},
        {S::GetParameterValue, "get parameter value", {I, A, T}, Either, Lock::OfIndex,
         "Reads an automatable parameter on the side of the calling thread."},
        {S::SetParameterValue, "set parameter value", {I, A, T}, Either, Lock::OfIndex,
         "Sets an automatable parameter on the side of the calling thread."},
        {S::FullParameterCount, "full parameter count", {I, A, T}, Either, Lock::OfIndex,
         "Answers how many element parameters there are."},
        {S::DescribeFullParameters, "describe full parameters", {I, A, T}, Either, Lock::OfIndex,
         "Fills one description entry per element parameter."},
        {S::GetFullParameterValue, "get full parameter value", {I, A, T}, Either, Lock::OfIndex,
         "Reads an element parameter on the side of the calling thread."},
        {S::SetFullParameterValue, "set full parameter value", {I, A, T}, Either, Lock::OfIndex,
         "Sets an element parameter on the side of the calling thread."},
        {S::FindParameterAtPoint, "find parameter at point", {I, A, T}, Either, Lock::OfIndex,
         "Finds the host parameter under an editor point."},
        {S::SetSampleRateAndLayout, "set sample rate and layout", {I, A, T}, Either, Lock::OfIndexProcessingFirst,
         "Re-prepares the instance for a sample rate and channel configuration."},
        {S::GetLatency, "get latency", {I, A, T}, Either, Lock::OfIndex,
         "Writes the latency the thread's side reports, in samples."},
        {S::GetTailLength, "get tail length", {I, A, T}, Either, Lock::OfIndex,
         "Writes the tail length, in samples."},
        {S::RecalculateLatency, "recalculate latency", {I, A, T}, Either, Lock::OfIndexProcessingFirst,
         "Sums the latency anew and writes it, in samples."},
        {S::SetProcessingActive, "set processing active", {I, A, T}, Either, Lock::OfIndexProcessingFirst,
         "Switches processing on or off, keeping the state when asked to."},
        {S::ResetProcessing, "reset processing", {I, T}, Processing, Lock::Processing,
         "Clears what the processing holds from earlier blocks."},
        {S::ProcessBlock, "process block", {I, T, AIn}, Processing, Lock::Processing,
         "Processes one host block; a frame count of 0 does nothing."},
        {S::ProcessSecondaryBlock, "process secondary block", {I, T, AIn}, Processing, Lock::Processing,
         "Processes one secondary block; a frame count of 0 does nothing."},
        {S::TransformQuery, "transform query", {I, AIn}, Any, Lock::OfAnyIndex,
         "Replaces the block's word by the transform's answer to it."},
        {S::TransformSetValue, "transform set value", {I, A}, Any, Lock::OfAnyIndex,
         "Hands a value to the transform."},
        {S::TransformNotify, "transform notify", {I}, Any, Lock::OfAnyIndex, "Notifies the transform; takes no block."},
        {S::TransformRequest, "transform request", {I, AIn}, Any, Lock::OfAnyIndex,
         "Hands a request to the transform and writes back its flag and its answer."},
        {S::EditorCommand, "editor command", {I, A, T}, UI, Lock::UI, "Opens, closes or asks about the editor."},
        {S::EditorKeyEvent, "editor key event", {I, A, T}, UI, Lock::UI, "Hands a host key event to the editor."},
        {S::EditorMouseEvent, "editor mouse event", {I, A, T}, UI, Lock::UI,
         "Hands a host mouse event to the editor."},
        {S::StateChunk, "state chunk", {I, A, T}, UI, Lock::UI,
         "Sizes, writes, reads or compares the state chunk; a failure sets the block's failure byte."},
        {S::ImportTransformData, "import transform data", {I, A, T}, UI, Lock::UI,
         "Hands imported data to the transform; a refusal sets the block's failure byte."},
        {S::DefinitionQuery, "definition query", {I, A, T}, Either, Lock::OfIndex,
         "Answers the product definition's entry queries."},
        {S::ReservedQuery, "reserved query", {I, A, T}, Either, Lock::OfIndex, "Writes 0."},
        {S::Reserved36, "reserved 36", {I, A, T}, Either, Lock::OfIndex, "Reserved; answers out of range."},
        {S::Reserved37, "reserved 37", {I, A, T}, Either, Lock::OfIndex, "Reserved; answers out of range."},
        {S::DebugControl, "debug control", {I, A, T}, Either, Lock::None,
         "Lists the elements and installs the transform's per-element reset callback."},
        {S::Acknowledge39, "acknowledged 39", {I, A, T}, Either, Lock::None, "Acknowledged; has no effect."},
        {S::HostSignal, "host signal", {I}, Any, Lock::None, "Emits the core's host signal on the calling thread."},
        {S::HostNotification, "host notification", {I, A, T}, Either, Lock::OfIndex,
         "Hands a host notification to the instance and answers the instance's code."},
    }};
}();
// clang-format on

// [any-thread] The row of a selector number; null for an unknown one.
constexpr const SelectorRow* FindSelector(uint32_t selector)
{
    return selector < kSelectorCount ? &kSelectors[selector] : nullptr;
}

static_assert(
    [] {
        for (uint32_t i = 0; i < kSelectorCount; ++i) {
            if (ToNumber(kSelectors[i].selector) != i)
                return false;
        }
        return true;
    }(),
    "the selector table is in selector order");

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
static_assert(sizeof(ProcessBlockArgs) == 360);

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
static_assert(sizeof(TransformQueryBlock) == 40);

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
static_assert(sizeof(StateBlock) == 40);

// Selector 33.
struct ImportBlock {
    uint8_t failed;
    uint32_t size;
    uint64_t data;
};
static_assert(offsetof(ImportBlock, size) == 4);
static_assert(offsetof(ImportBlock, data) == 8);
static_assert(sizeof(ImportBlock) == 16);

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
static_assert(sizeof(DefinitionQueryBlock) == 40);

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
    // Sub-operation 3: the draw-frequency mode; 4: the text-only switch; 5: the drawn-area
    // callback and its context.
    int32_t hotDrawMode;
    uint8_t textOnly;
    intptr_t (*drawCallback)(void* context, intptr_t reserved, intptr_t length);
    void* drawContext;
};
static_assert(offsetof(DebugControlBlock, hotDrawMode) == 300);
static_assert(offsetof(DebugControlBlock, textOnly) == 304);
static_assert(offsetof(DebugControlBlock, drawCallback) == 312);
static_assert(offsetof(DebugControlBlock, drawContext) == 320);
static_assert(offsetof(DebugControlBlock, name) == 12);
static_assert(offsetof(DebugControlBlock, element) == 272);
static_assert(offsetof(DebugControlBlock, resetCallback) == 280);
static_assert(offsetof(DebugControlBlock, resetContext) == 288);
static_assert(offsetof(DebugControlBlock, fullClear) == 296);

// Selector 29.
struct EditorBlock {
    uint32_t operation;
    uint32_t alignment0;
    uint64_t parentWindow;
    uint32_t firstValue;
    uint32_t secondValue;
    int32_t width;
    int32_t height;
    uint32_t cleared;
    uint32_t hostWindowValue;
    uint32_t frameFlag;
    uint32_t message;
    uint32_t messageArgument1;
    uint32_t messageArgument2;
    uint32_t messageResult;
    uint32_t answer;
    uint64_t hostWindow;
    uint32_t trackAllocations;
    uint32_t alignment1;
};
static_assert(offsetof(EditorBlock, parentWindow) == 8);
static_assert(offsetof(EditorBlock, firstValue) == 16);
static_assert(offsetof(EditorBlock, width) == 24);
static_assert(offsetof(EditorBlock, cleared) == 32);
static_assert(offsetof(EditorBlock, hostWindowValue) == 36);
static_assert(offsetof(EditorBlock, frameFlag) == 40);
static_assert(offsetof(EditorBlock, message) == 44);
static_assert(offsetof(EditorBlock, messageResult) == 56);
static_assert(offsetof(EditorBlock, answer) == 60);
static_assert(offsetof(EditorBlock, hostWindow) == 64);
static_assert(offsetof(EditorBlock, trackAllocations) == 72);

// Selector 16.
struct PointBlock {
    int32_t x;
    int32_t y;
    uint32_t parameterIndex;
    uint32_t found;
};
static_assert(sizeof(PointBlock) == 16);

// Selector 30.
struct KeyBlock {
    uint32_t kind;
    uint32_t key;
    uint8_t character;
    uint32_t modifiers;
    uint32_t repeat;
    uint32_t handled;
};
static_assert(offsetof(KeyBlock, character) == 8);
static_assert(offsetof(KeyBlock, modifiers) == 12);
static_assert(offsetof(KeyBlock, repeat) == 16);
static_assert(offsetof(KeyBlock, handled) == 20);

// Selector 31.
struct MouseBlock {
    int32_t x;
    int32_t y;
    float dx;
    float dy;
    uint32_t kind;
    uint32_t flags;
    uint32_t useCursorPosition;
    uint32_t handled;
};
static_assert(offsetof(MouseBlock, kind) == 16);
static_assert(offsetof(MouseBlock, useCursorPosition) == 24);
static_assert(offsetof(MouseBlock, handled) == 28);

// Host callback selector 15: the parameters under a mouse event.
struct ParameterGroupNoticeBlock {
    static constexpr uint32_t kMaxIndices = 32;
    uint32_t mode;
    uint32_t secondary;
    uint32_t flag16;
    uint32_t flag8;
    uint32_t flag64;
    uint32_t flag32;
    uint32_t indices[kMaxIndices];
    uint32_t count;
    uint32_t result;
};
static_assert(offsetof(ParameterGroupNoticeBlock, indices) == 24);
static_assert(offsetof(ParameterGroupNoticeBlock, count) == 152);
static_assert(sizeof(ParameterGroupNoticeBlock) == 160);

// Selector 41.
struct HostNotificationBlock {
    uint32_t code;
    uint32_t size;
    uint64_t data;
};
static_assert(offsetof(HostNotificationBlock, size) == 4);
static_assert(offsetof(HostNotificationBlock, data) == 8);
static_assert(sizeof(HostNotificationBlock) == 16);

// Selector 17.
struct SampleRateAndLayoutBlock {
    float sampleRate;
    int32_t channelConfig;
};
static_assert(offsetof(SampleRateAndLayoutBlock, channelConfig) == 4);
static_assert(sizeof(SampleRateAndLayoutBlock) == 8);

// Selectors 18 to 20 and 35 write one word; 25 reads it and writes its answer over it.
struct WordBlock {
    uint32_t value;
};
static_assert(sizeof(WordBlock) == 4);

// Selector 21: each flag counts when non-zero.
struct ProcessingActiveBlock {
    uint32_t active;
    uint32_t keepState;
};
static_assert(offsetof(ProcessingActiveBlock, keepState) == 4);
static_assert(sizeof(ProcessingActiveBlock) == 8);

// Selector 26.
struct TransformValueBlock {
    float value;
};
static_assert(sizeof(TransformValueBlock) == 4);

// Selectors 23 and 24 start with the frame count; 0 means that nothing runs, and nothing past the
// head is read.
struct ProcessBlockHead {
    uint32_t frameCount;
};
static_assert(sizeof(ProcessBlockHead) == 4);

// Selector 24.
struct SecondaryBlockArgs {
    uint32_t frameCount;
    uint32_t alignment0;
    uint64_t first;
    uint64_t second;
};
static_assert(offsetof(SecondaryBlockArgs, first) == 8);
static_assert(offsetof(SecondaryBlockArgs, second) == 16);
static_assert(sizeof(SecondaryBlockArgs) == 24);

// Size of the product description record that selector 0 fills.
constexpr size_t kDescriptionRecordSize = 6768 + 1024;

}  // namespace HostProtocol
