#pragma once

#include <array>
#include <cstdint>

#include "QxBase/Util/ThreadRoles.h"
#include "protocol/HostProtocol.h"

// The library's side of each selector: what the entry checks before the operation runs, which
// thread may call, and which lock the call holds.
namespace HostProtocol {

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

}  // namespace HostProtocol
