#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "QxBase/Util/ThreadRoles.h"

namespace DSP {
class Element;
}

// The selector protocol between a host-format wrapper and this library, as both sides speak it: the
// magic, the return codes, the selectors and their sub-operations, the argument blocks of the
// library's entry and of the host's callback. The wrapper owns every block; the library only reads
// and fills fields during the call. Multi-byte fields are little-endian and at their natural
// alignment, so the structures below match the byte offsets the wrapper uses (checked by the
// static_asserts). The library's dispatch rules for each selector are its own (plugin/).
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

// Editor sizes, wherever the protocol carries one (the description record's editor size, selector
// 29's sub-operations 9 and 10, host selector 11), are in the editor's points: the units of its
// layout, which are pixels at display scale 1. A host that shows the editor at another scale
// (kPictureScale) makes its window the size times that scale, and tells the editor a size of its
// window divided by it: a size stored at one scale comes back as the same size at another.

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
constexpr size_t kDescriptionRecordSize = 7792;

// ---- the description record ----

// Byte offsets of the fields of the description record that selector 0 fills (kDescriptionRecordSize
// bytes, no alignment of its own): 4-byte integers, words and flags, runs of them, and texts of the
// given sizes with their terminating NUL.
namespace DescriptionRecord {
constexpr size_t kCompanyName = 0;
constexpr size_t kCompanyNameSize = 64;
constexpr size_t kCompanyFullName = 64;
constexpr size_t kCompanyFullNameSize = 256;
constexpr size_t kBundleIdentifierPrefix = 320;
constexpr size_t kBundleIdentifierPrefixSize = 256;
constexpr size_t kProductCode = 576;
constexpr size_t kProductCodeSize = 64;
constexpr size_t kProductName = 640;
constexpr size_t kProductNameSize = 64;
constexpr size_t kProductNameWithVersion = 704;
constexpr size_t kProductNameWithVersionSize = 256;
constexpr size_t kVersionText = 960;
constexpr size_t kVersionTextSize = 64;
constexpr size_t kVersionNumber = 1024;
constexpr size_t kBuildNumber = 1028;
constexpr size_t kStateIdentifier = 1032;
constexpr size_t kStateFormatVersion = 1036;
constexpr size_t kHostFormatFlags = 1040;
constexpr size_t kHostIntegers = 1056;
constexpr size_t kHostFeatureFlags = 1068;
constexpr size_t kHostEditorFlag = 1136;
constexpr size_t kAlternativeEditorSize = 1140;
constexpr size_t kProductNumber = 1144;
constexpr size_t kFirstHostIntegerZero = 1148;
constexpr size_t kHostEditorInteger = 1156;
constexpr size_t kHostEditorTrailingFlag = 1160;
constexpr size_t kEditorWidth = 1164;
constexpr size_t kEditorHeight = 1168;
constexpr size_t kHelpPathOverride = 1172;
constexpr size_t kHelpPathOverrideSize = 1024;
constexpr size_t kHostHelpInteger = 2196;
constexpr size_t kHostProductCode = 2200;
constexpr size_t kHostProductCodeSize = 64;
constexpr size_t kProductFourCC = 2316;
constexpr size_t kHostCodeInteger = 2320;
constexpr size_t kCompanyNameVariants = 2324;
constexpr size_t kCompanyNameVariantsSize = 1024;
constexpr size_t kCompanyFourCC = 3348;
constexpr size_t kProductNameVariants = 3352;
constexpr size_t kProductNameVariantsSize = 1024;
constexpr size_t kHostExtraText = 4376;
constexpr size_t kHostExtraTextSize = 1024;
constexpr size_t kHostProductFourCC = 6424;
constexpr size_t kHostBufferInteger = 6428;
constexpr size_t kHostFlags = 6432;
constexpr size_t kHostZeroIntegers = 6476;
constexpr size_t kHostZeroIntegersTail = 6516;
constexpr size_t kHostClosingFlag = 6548;
constexpr size_t kHostOptionText = 6552;
constexpr size_t kHostOptionTextSize = 64;
constexpr size_t kDisplayName = 6616;
constexpr size_t kDisplayNameSize = 64;
constexpr size_t kAudioUnitType = 6680;
constexpr size_t kAudioUnitCompanyFourCC = 6684;
constexpr size_t kAudioUnitProductFourCC = 6688;
constexpr size_t kToolWindowName = 6692;
constexpr size_t kToolWindowNameSize = 64;
constexpr size_t kHostCompanyFourCC = 6756;
constexpr size_t kHostSecondProductFourCC = 6760;
constexpr size_t kHostFinalInteger = 6764;
constexpr size_t kMapFilePath = 6768;
constexpr size_t kMapFilePathSize = 1024;
static_assert(kMapFilePath + kMapFilePathSize == kDescriptionRecordSize);
}  // namespace DescriptionRecord

// ---- the parameter selectors 8 to 16 and the description entries of 9 and 13 ----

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

// ---- sub-operations ----

// Selector 29's operations (EditorBlock::operation).
enum EditorOperation : uint32_t {
    kEditorOpen = 0,
    kEditorClose = 1,
    // Acknowledged; they have no effect.
    kEditorAcknowledge2 = 2,
    kEditorAcknowledge3 = 3,
    kEditorAcknowledge4 = 4,
    // Answers whether the editor is the product's main window.
    kEditorIsMainWindow = 5,
    kEditorGetHostWindow = 6,
    // A window message the host forwards to the editor.
    kEditorHostMessage = 7,
    kEditorMove = 8,
    kEditorResize = 9,
    // Holds a size to the editor's limits.
    kEditorClampSize = 10,
    // Clears the block's cleared word and answers 1.
    kEditorClear = 11,
};

// Selector 32's operations (StateBlock::operation).
enum StateOperation : uint32_t {
    kStateSize = 0,
    kStateDefaultChunk = 1,
    kStateChunk = 2,
    kStateSetChunk = 3,
    kStateCompare = 4,
};

// Selector 34's operations (DefinitionQueryBlock::operation).
enum DefinitionOperation : uint32_t {
    kDefinitionCount = 0,
    kDefinitionFirst = 1,
    kDefinitionSecond = 2,
    kDefinitionEntry = 3,
    kDefinitionValue = 4,
    kDefinitionText = 5,
};

// Selector 38's operations (DebugControlBlock::operation).
enum DebugOperation : uint32_t {
    kDebugElementCount = 0,
    kDebugElement = 1,
    kDebugResetCallback = 2,
    kDebugHotDrawMode = 3,
    kDebugTextOnly = 4,
    kDebugDrawCallback = 5,
};

// ---- the host's callback ----

// The selectors of the host's callback, as the library sends them.
enum HostSelector : int32_t {
    kHostParameterEvent = 1,
    kHostSetLatency = 2,
    kHostNotice = 3,
    kHostLeaveUICode = 4,
    kHostEnterUICode = 5,
    kHostCanResizeWindow = 10,
    kHostResizeWindow = 11,
    kHostGetName = 13,
    kHostParameterGroupNotice = 15,
    kHostFlag = 17,
    kHostRequest = 21,
};

// What a host answers for a selector it does not serve.
constexpr int32_t kHostNotHandled = 1;

// Parameter event kinds of host selector 1.
enum ParameterEvent : uint32_t { kGestureBegin = 0, kValueChanged = 1, kGestureEnd = 2 };

// Host selector 1.
struct ParameterEventBlock {
    uint32_t kind;
    uint32_t index;
    float value;
};
static_assert(offsetof(ParameterEventBlock, index) == 4);
static_assert(offsetof(ParameterEventBlock, value) == 8);
static_assert(sizeof(ParameterEventBlock) == 12);

// Host selector 2: the latency in samples.
struct LatencyBlock {
    uint32_t samples;
};
static_assert(sizeof(LatencyBlock) == 4);

// Host selectors 10 and 17 take one byte.
struct ByteBlock {
    uint8_t value;
};
static_assert(sizeof(ByteBlock) == 1);

// Host selector 11.
struct ResizeBlock {
    int32_t width;
    int32_t height;
};
static_assert(offsetof(ResizeBlock, height) == 4);
static_assert(sizeof(ResizeBlock) == 8);

// Host selector 13: the host fills all three fields when it answers 0.
struct HostNameBlock {
    uint32_t length;
    uint32_t unused;
    const char* text;
    float version;
    uint32_t padding;
};
static_assert(offsetof(HostNameBlock, text) == 8);
static_assert(offsetof(HostNameBlock, version) == 16);
static_assert(sizeof(HostNameBlock) == 24);

// Host selector 21.
struct HostRequestBlock {
    uint32_t code;
    uint32_t zero;
    uint64_t value;
};
static_assert(offsetof(HostRequestBlock, value) == 8);
static_assert(sizeof(HostRequestBlock) == 16);

// The request code of host selector 21 that asks the wrapper to make the instance anew.
constexpr uint32_t kReinstantiateRequest = 0x800523BB;

// ---- the headless picture ----

// The registered window message through which a headless host of the library's process sets the
// editor's display scale (wParam kPictureScale, lParam the scale in percent; the host window takes
// the editor's size at that scale) and writes what the editor presented to a PNG file (wParam
// kPictureWrite, lParam the path as a NUL-terminated text). The editor answers 1 when done.
constexpr const char* kPictureMessageName = "RiDurir_WM_QX_HEADLESS_PICTURE";
enum PictureRequest : uint32_t { kPictureScale = 0, kPictureWrite = 1 };

}  // namespace HostProtocol
