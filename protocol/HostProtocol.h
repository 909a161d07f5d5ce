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
// static_asserts). Each selector's thread and lock are given beside it; the checks the library
// runs before each operation, and their order, are the library's own (plugin/SelectorTable.h).
// Numbers of the protocol are written by these names, on both sides: never bare.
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
// unknown. Beside each: the thread indices it accepts ([ui-thread or processing-thread]: kUIThread
// or kProcessingThread, any other index is refused; [any-thread]: the index is not tested) and the
// instance's lock that the call holds ("the caller's": the lock of the index it came with; "the
// processing lock, then the caller's": from the UI thread both, always in that order). The
// library's selector table (plugin/SelectorTable.h) says the same, and a test holds the two
// together.
enum class Selector : uint32_t {
    Describe = 0,                 // [any-thread] no lock
    Create = 1,                   // [any-thread] no lock
    AllocationLog = 2,            // [ui-thread or processing-thread] under the caller's lock
    Acknowledge3 = 3,             // [ui-thread or processing-thread] under the caller's lock
    Acknowledge4 = 4,             // [ui-thread or processing-thread] under the caller's lock
    Initialize = 5,               // [ui-thread or processing-thread] under the caller's lock
    Uninitialize = 6,             // [ui-thread or processing-thread] under the caller's lock
    Destroy = 7,                  // [any-thread] no lock
    ParameterCount = 8,           // [ui-thread or processing-thread] under the caller's lock
    DescribeParameters = 9,       // [ui-thread or processing-thread] under the caller's lock
    GetParameterValue = 10,       // [ui-thread or processing-thread] under the caller's lock
    SetParameterValue = 11,       // [ui-thread or processing-thread] under the caller's lock
    FullParameterCount = 12,      // [ui-thread or processing-thread] under the caller's lock
    DescribeFullParameters = 13,  // [ui-thread or processing-thread] under the caller's lock
    GetFullParameterValue = 14,   // [ui-thread or processing-thread] under the caller's lock
    SetFullParameterValue = 15,   // [ui-thread or processing-thread] under the caller's lock
    FindParameterAtPoint = 16,    // [ui-thread or processing-thread] under the caller's lock
    SetSampleRateAndLayout = 17,  // [ui-thread or processing-thread] under the processing lock, then the caller's
    GetLatency = 18,              // [ui-thread or processing-thread] under the caller's lock
    GetTailLength = 19,           // [ui-thread or processing-thread] under the caller's lock
    RecalculateLatency = 20,      // [ui-thread or processing-thread] under the processing lock, then the caller's
    SetProcessingActive = 21,     // [ui-thread or processing-thread] under the processing lock, then the caller's
    ResetProcessing = 22,         // [processing-thread] under the processing lock
    ProcessBlock = 23,            // [processing-thread] under the processing lock
    ProcessSecondaryBlock = 24,   // [processing-thread] under the processing lock
    TransformQuery = 25,          // [any-thread] under the UI lock on the UI index, else the processing lock
    TransformSetValue = 26,       // [any-thread] under the UI lock on the UI index, else the processing lock
    TransformNotify = 27,         // [any-thread] under the UI lock on the UI index, else the processing lock
    TransformRequest = 28,        // [any-thread] under the UI lock on the UI index, else the processing lock
    EditorCommand = 29,           // [ui-thread] under the UI lock
    EditorKeyEvent = 30,          // [ui-thread] under the UI lock
    EditorMouseEvent = 31,        // [ui-thread] under the UI lock
    StateChunk = 32,              // [ui-thread] under the UI lock
    ImportTransformData = 33,     // [ui-thread] under the UI lock
    DefinitionQuery = 34,         // [ui-thread or processing-thread] under the caller's lock
    ReservedQuery = 35,           // [ui-thread or processing-thread] under the caller's lock
    Reserved36 = 36,              // [ui-thread or processing-thread] under the caller's lock
    Reserved37 = 37,              // [ui-thread or processing-thread] under the caller's lock
    DebugControl = 38,            // [ui-thread or processing-thread] no lock
    Acknowledge39 = 39,           // [ui-thread or processing-thread] no lock
    HostSignal = 40,              // [any-thread] no lock
    HostNotification = 41,        // [ui-thread or processing-thread] under the caller's lock
};

constexpr uint32_t ToNumber(Selector selector)
{
    return static_cast<uint32_t>(selector);
}

constexpr uint32_t kSelectorCount = ToNumber(Selector::HostNotification) + 1;

// The host's callback: magic, selector, thread index, host handle, data.
using HostCallback = int32_t (*)(int32_t, int32_t, int32_t, void*, void*);

// The plug-in formats a wrapper speaks (HostInfoBlock::formatKind), in PluginCore::GetFormatName's
// order; any other number names no format ("?").
enum FormatKind : int32_t {
    kFormatStandalone = 0,
    kFormatDirectX = 1,
    kFormatVST = 2,
    kFormatRTAS = 3,
    kFormatAudioSuite = 4,
    kFormatTDM = 5,
    kFormatAAXNative = 6,
    kFormatAAXAudioSuite = 7,
    kFormatAAXTI = 8,
    kFormatAudioUnit = 9,
    kFormatMAS = 10,
    kFormatVST3 = 11,
};
constexpr int32_t kFormatKindCount = kFormatVST3 + 1;

// The channel codes of the create block and of selector 17 (DSP::ChannelConfig's numbering) for the
// layouts a host of this stereo product sends.
enum ChannelCode : int32_t {
    kChannelMono = 0,
    kChannelStereo = 1,
    kChannelMidSide = 2,
};

// Head of the create block and of the description block.
struct HostInfoBlock {
    // Options of the wrapper, "|"-separated pieces such as "Lang:de".
    char optionText[1024];
    // The plug-in format the wrapper speaks (FormatKind).
    int32_t formatKind;
};
static_assert(sizeof(HostInfoBlock) == 1028);

// Selector 0.
struct DescriptionBlock {
    // The option text's last byte is set to NUL; the format kind picks the editor size.
    HostInfoBlock hostInfo;
    // The wrapper's record of kDescriptionRecordSize bytes (DescriptionRecord), filled by the call.
    uint8_t* record;
};
static_assert(offsetof(DescriptionBlock, record) == 1032);

// Selector 1.
struct CreateBlock {
    // The host's callback (HostSelector); required: creating asks the host for its name.
    HostCallback hostCallback;
    // Passed back unchanged in every call of the host's callback.
    void* hostHandle;
    // A NUL-terminated text that the instance keeps.
    char hostText[2048];
    HostInfoBlock hostInfo;
    // Where the new instance's pointer is stored; nothing is stored when the creation fails.
    void** instanceOut;
    // In Hz.
    float sampleRate;
    // The layout of the audio (ChannelCode).
    int32_t channelConfig;
    // Ignored.
    uint32_t reserved;
    // Non-zero: allocations are recorded while the instance is built (selector 2 hands them over).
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
    // Receives the instance's allocation counter.
    int32_t* counter;
    // Receives the size word of the record (200).
    int32_t* entrySize;
    // Receives the number of 8-byte entries.
    uint32_t* entryCount;
    // The entry buffer; null leaves the record as it is, else it is copied here and emptied.
    uint64_t* entries;
    // Receive the code addresses recorded when the instance was built and when its editor was last
    // opened with tracking.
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
    // In beats per minute.
    double tempo;
    // 1 and 4 stopped, 2 and 3 running; anything else: no state.
    int32_t state;
    // The time signature; it counts when both are non-zero.
    int32_t numerator;
    int32_t denominator;
    uint32_t alignment0;
    // The sample position of the block's first frame.
    double samplePosition;
    int32_t samplePositionValid;
    uint32_t alignment1;
    // Host values A to D: handed to the elements as they are (DSP::ElementHost's transport values),
    // never read by the library itself.
    int64_t valueA;
    int32_t valueAValid;
    uint32_t alignment2;
    int64_t valueB;
    int64_t valueC;
    // Frames from the block's start to the next beat; without it, worked out from the position.
    double samplesToNextBeat;
    int64_t valueD;
    int32_t valueBValid;
    int32_t valueCValid;
    int32_t samplesToNextBeatValid;
    int32_t valueDValid;
    // The loop is on when loopValid and loopEnabled are both set; loopValid alone: known to be off.
    int32_t loopEnabled;
    int32_t loopValid;
    // Where the loop starts and ends.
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
    // Frames in the block; 0: nothing runs.
    uint32_t frameCount;
    uint32_t alignment0;
    // One buffer per channel of the layout, processed in place.
    float** channels;
    // The host's transport record of this block; may be null.
    TransportBlock* transport;
    // Auxiliary channel groups: at most kMaxAuxiliaryGroups; a larger count is held to it.
    uint32_t groupCount;
    // The word and the bytes handed to the transform's pre-block hook.
    uint32_t hookWord;
    uint8_t hookData[128];
    // Each auxiliary group's channel buffers (may be null) and its channel count.
    float** groupChannels[kMaxAuxiliaryGroups];
    uint32_t groupChannelCounts[kMaxAuxiliaryGroups];
    // The elements' block flags 1 and 2 (DSP::ElementHost::GetHostFlag1/2); non-zero: set.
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

// Selector 28: a request handed to the transform as it is (this product's transform declines it).
struct TransformQueryBlock {
    // The request's three words and its value, passed on unread.
    uint32_t first;
    uint32_t second;
    uint32_t third;
    uint64_t value;
    // Handed on as a pointer to these bytes.
    uint8_t data[4];
    // In and out: non-zero goes in as true; comes back as 0 or 1.
    uint32_t flag;
    // The transform's answer, 0 or 1.
    uint32_t result;
    // Handed on as a pointer to these bytes.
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
    // StateOperation.
    uint32_t operation;
    // Set to 1 by a failed operation; never cleared by the library.
    uint8_t failed;
    // The chunk's size: written by kStateSize, read by the others.
    uint32_t size;
    // The address of the chunk's bytes.
    uint64_t data;
    // kStateCompare: how far two parameter values may differ and still be equal.
    float tolerance;
    // kStateSetChunk: the chunk's version, handed to the restore.
    uint32_t extra;
    // kStateCompare: 1 when the chunk equals the instance's state, else 0.
    uint32_t equal;
};
static_assert(offsetof(StateBlock, failed) == 4);
static_assert(offsetof(StateBlock, size) == 8);
static_assert(offsetof(StateBlock, data) == 16);
static_assert(offsetof(StateBlock, tolerance) == 24);
static_assert(offsetof(StateBlock, extra) == 28);
static_assert(offsetof(StateBlock, equal) == 32);
static_assert(sizeof(StateBlock) == 40);

// Selector 33: data the host imported, for the transform.
struct ImportBlock {
    // Set to 1 when the transform refuses the data.
    uint8_t failed;
    // The data's size in bytes and its address.
    uint32_t size;
    uint64_t data;
};
static_assert(offsetof(ImportBlock, size) == 4);
static_assert(offsetof(ImportBlock, data) == 8);
static_assert(sizeof(ImportBlock) == 16);

// Selector 34: the product definition's entries (this product defines none).
struct DefinitionQueryBlock {
    // DefinitionOperation.
    uint32_t operation;
    uint32_t unused;
    // Written by kDefinitionCount: the number of entries.
    uint32_t count;
    // The entry that kDefinitionFirst, kDefinitionSecond and kDefinitionEntry ask about.
    uint32_t index;
    // Written by kDefinitionFirst, kDefinitionSecond and kDefinitionValue.
    uint32_t value;
    // The host's buffers, with room for the longest text and byte block of its product; written by
    // kDefinitionEntry (both) and kDefinitionText (the text).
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
    // DebugOperation.
    uint32_t operation;
    // kDebugElementCount writes the number of elements; kDebugElement reads it back and answers
    // kOutOfRange unless it still holds.
    uint32_t count;
    // kDebugElement: the element asked about, in the set's map order.
    uint32_t index;
    // kDebugElement writes the element's name and pointer.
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
    // EditorOperation.
    uint32_t operation;
    uint32_t alignment0;
    // kEditorOpen: the host's window that the editor's window is made a child of.
    uint64_t parentWindow;
    // kEditorOpen and kEditorMove: the editor window's position in the parent, x then y.
    uint32_t firstValue;
    uint32_t secondValue;
    // kEditorResize: the new size; kEditorClampSize: in, and out held to the editor's limits.
    int32_t width;
    int32_t height;
    // Set to 0 by kEditorClear.
    uint32_t cleared;
    // kEditorOpen: the host window's option flag (non-zero: set).
    uint32_t hostWindowValue;
    // kEditorOpen: a flag the host keeps for the frame; this editor has no use for it.
    uint32_t frameFlag;
    // kEditorHostMessage: the window message and its two arguments.
    uint32_t message;
    uint32_t messageArgument1;
    uint32_t messageArgument2;
    // kEditorHostMessage: 1 when the editor handled the message, else 0.
    uint32_t messageResult;
    // kEditorIsMainWindow's answer; set to 1 by kEditorClear.
    uint32_t answer;
    // kEditorGetHostWindow: the editor's native window, or the parent without one.
    uint64_t hostWindow;
    // kEditorOpen: non-zero records the allocations of the opening (selector 2).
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
    // A point of the editor, in its points.
    int32_t x;
    int32_t y;
    // Out: the host parameter under it, and 1 when there is one (else 0).
    uint32_t parameterIndex;
    uint32_t found;
};
static_assert(sizeof(PointBlock) == 16);

// Selector 30: a key event the host hands to the editor's frame.
struct KeyBlock {
    // UI::Frame::KeyEventKind: down, up or a typed character.
    uint32_t kind;
    // The virtual key code.
    uint32_t key;
    // The typed character, if any.
    uint8_t character;
    // The modifier keys held.
    uint32_t modifiers;
    // Non-zero: an auto-repeat of a key held down.
    uint32_t repeat;
    // Out: 1 when the editor used the key, else 0.
    uint32_t handled;
};
static_assert(offsetof(KeyBlock, character) == 8);
static_assert(offsetof(KeyBlock, modifiers) == 12);
static_assert(offsetof(KeyBlock, repeat) == 16);
static_assert(offsetof(KeyBlock, handled) == 20);

// Selector 31: a mouse event the host hands to the editor's frame.
struct MouseBlock {
    // The point, in the editor's points.
    int32_t x;
    int32_t y;
    // The wheel's amounts (UI::Frame::kWheelNotch a notch).
    float dx;
    float dy;
    // UI::Frame::MouseEventKind.
    uint32_t kind;
    // UI::Frame::Modifier bits: the buttons and modifier keys held.
    uint32_t flags;
    // Non-zero: the point is taken from the cursor's position instead of x and y.
    uint32_t useCursorPosition;
    // Out: 1 when the editor used the event, else 0.
    uint32_t handled;
};
static_assert(offsetof(MouseBlock, kind) == 16);
static_assert(offsetof(MouseBlock, useCursorPosition) == 24);
static_assert(offsetof(MouseBlock, handled) == 28);

// Host callback selector 15: the parameters under a mouse event.
struct ParameterGroupNoticeBlock {
    static constexpr uint32_t kMaxIndices = 32;
    // 0 for a button going down, 2 for one going up, 1 for a move.
    uint32_t mode;
    // 1 for the right button's events and for a move without the left button, else 0.
    uint32_t secondary;
    // The event's flags 16 (Shift), 8 (Ctrl), 64 (Alt) and 32, each as it stands there (or 0).
    uint32_t flag16;
    uint32_t flag8;
    uint32_t flag64;
    uint32_t flag32;
    // The automatable indices of the parameters under the event; `count` of them.
    uint32_t indices[kMaxIndices];
    uint32_t count;
    // Written by the host: non-zero when it took the event over.
    uint32_t result;
};
static_assert(offsetof(ParameterGroupNoticeBlock, indices) == 24);
static_assert(offsetof(ParameterGroupNoticeBlock, count) == 152);
static_assert(sizeof(ParameterGroupNoticeBlock) == 160);

// Selector 41.
struct HostNotificationBlock {
    // What is notified; codes nobody accepts answer kOutOfRange.
    uint32_t code;
    // The notification's bytes: their number and their address.
    uint32_t size;
    uint64_t data;
};
static_assert(offsetof(HostNotificationBlock, size) == 4);
static_assert(offsetof(HostNotificationBlock, data) == 8);
static_assert(sizeof(HostNotificationBlock) == 16);

// Selector 17.
struct SampleRateAndLayoutBlock {
    // In Hz.
    float sampleRate;
    // ChannelCode.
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
    // Whether the host processes from now on.
    uint32_t active;
    // Whether what the elements hold from earlier blocks stays.
    uint32_t keepState;
};
static_assert(offsetof(ProcessingActiveBlock, keepState) == 4);
static_assert(sizeof(ProcessingActiveBlock) == 8);

// Selector 26.
struct TransformValueBlock {
    // Handed to the transform as it is.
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
    // Frames in the block; 0: nothing runs.
    uint32_t frameCount;
    uint32_t alignment0;
    // Handed to the transform's secondary block hook as they are (it does nothing in this product).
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

// Selectors 8 and 12.
struct ParameterCountBlock {
    // Out: the number of automatable (8) or element (12) parameters.
    int32_t count;
};
static_assert(sizeof(ParameterCountBlock) == 4);

// Selectors 9 and 13.
struct DescribeParametersBlock {
    // How many entries the buffer at `entries` has room for.
    uint32_t count;
    // ParameterDescription (9) or FullParameterDescription (13) entries, one per parameter.
    void* entries;
};
static_assert(offsetof(DescribeParametersBlock, count) == 0);
static_assert(offsetof(DescribeParametersBlock, entries) == 8);
static_assert(sizeof(DescribeParametersBlock) == 16);

// Selectors 10, 11, 14 and 15: the value goes out for 10 and 14, in for 11 and 15.
struct ParameterValueBlock {
    // The parameter's index in the automatable (10, 11) or the element (14, 15) list.
    uint32_t index;
    // The value in the range its description gives (an enumeration's index, a switch's 0 or 1).
    float value;
};
static_assert(offsetof(ParameterValueBlock, index) == 0);
static_assert(offsetof(ParameterValueBlock, value) == 4);
static_assert(sizeof(ParameterValueBlock) == 8);

// Selector 16: the host parameter under an editor point.
struct ParameterPointBlock {
    // A point of the editor, in its points.
    int32_t x;
    int32_t y;
    // Out: the host parameter under it, and 1 when there is one (else 0).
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
    // The display name, translated when the product's translator is on.
    char name[kParameterNameSize];
    // The description's second text.
    char text[kParameterTextSize];
    // Enumerations: the value texts joined by TAB.
    char valueTexts[kParameterValueTextsSize];
    // 0 float, 1 switch, 2 enumeration.
    int32_t kind;
    // How the description stores the value.
    int32_t storage;
    // 1; the same again in the next field.
    int32_t automatable;
    int32_t automatableAgain;
    // 0.
    int32_t reserved;
    // The range and the default: a switch's 0 to 1, an enumeration's first to last index.
    float minimum;
    float maximum;
    float defaultValue;
    // The description's flag, 0 or 1.
    int32_t flag;
    // The display code: up to kParameterLastCode as it is, any above as kParameterCodeOther.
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
    // As in ParameterDescription.
    uint8_t hostArea[kParameterHostAreaSize];
    char name[kParameterNameSize];
    char text[kParameterTextSize];
    char valueTexts[kParameterValueTextsSize];
    int32_t kind;
    int32_t storage;
    // 1 when the parameter is also in the automatable list, else 0; the same again in the next.
    int32_t automatable;
    int32_t automatableAgain;
    int32_t reserved;
    // Its index in the automatable list; written only for a parameter that is there.
    uint32_t automatableIndex;
    // As in ParameterDescription.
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
    // ParameterEvent.
    uint32_t kind;
    // The parameter's automatable index.
    uint32_t index;
    // kValueChanged: the new value.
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
    // The host's name: its length in bytes and its text, read to that length.
    uint32_t length;
    uint32_t unused;
    const char* text;
    // The host's version; 0: not known.
    float version;
    uint32_t padding;
};
static_assert(offsetof(HostNameBlock, text) == 8);
static_assert(offsetof(HostNameBlock, version) == 16);
static_assert(sizeof(HostNameBlock) == 24);

// Host selector 21.
struct HostRequestBlock {
    // What is asked for (kReinstantiateRequest).
    uint32_t code;
    // Always 0.
    uint32_t zero;
    // Always 0.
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
