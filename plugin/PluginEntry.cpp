/*
 * Carries a host's selector call from its raw argument block to the Plugin method that answers it,
 * and turns the outcome into a protocol code. GuardedDispatch wraps Dispatch, which checks the
 * call against the selector's row, handles describing, creating and destroying itself, and for the
 * rest opens a HostCall, takes the row's lock and hands over to Run. Run picks the operation,
 * unpacks its block and stores results in the host's memory. The order of scopes in Dispatch
 * matters: the HostCall comes before the locks, so that work left for its end runs once they are
 * released.
 */
#include "plugin/PluginEntry.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "QxBase/Util/Exception.h"
#include "plugin/Plugin.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"
#include "plugin/SelectorTable.h"
#include "protocol/HostProtocol.h"

namespace PluginEntry {

namespace {

using namespace HostProtocol;

// Every block is read and written through its structure in HostProtocol.h. The wrapper lays the
// blocks out at natural alignment, so the larger ones are used in place.
template <typename Block>
Block& BlockOf(void* args)
{
    return *static_cast<Block*>(args);
}

// The blocks of a few words are copied in and out instead: hosts keep them in plain byte arrays
// that promise no alignment.
template <typename Block>
Block LoadBlock(const void* args)
{
    // Block must be trivially copyable, since memcpy overwrites its bytes. Changes to this copy do
    // not reach the host; results go back through StoreBlock.
    Block block;
    std::memcpy(&block, args, sizeof block);
    return block;
}

// Writes the whole Block, so the caller must have filled every field and not just the one that
// changed.
template <typename Block>
void StoreBlock(void* args, const Block& block)
{
    std::memcpy(args, &block, sizeof block);
}

// The answer has two parts: the code, and the pointer stored through instanceOut. A refused rate
// stores null there; if CreatePlugin throws, nothing has been stored and the host's variable keeps
// its old value.
int32_t Create(void* args)
{
    auto& block = BlockOf<CreateBlock>(args);
    if (block.instanceOut == nullptr)
        return kNullBlock;
    // Refused before anything is built: the transform sizes its buffers by the rate.
    if (!Plugin::IsUsableSampleRate(block.sampleRate)) {
        *block.instanceOut = nullptr;
        return kOutOfRange;
    }
    const String hostText(block.hostText, static_cast<uint32_t>(sizeof block.hostText));
    Plugin* const plugin = PluginFactoryImpl::GetInstance()->CreatePlugin(
        block.hostCallback, block.hostHandle, hostText, block.hostInfo, block.sampleRate, block.channelConfig,
        block.reserved, block.trackAllocations != 0);
    *block.instanceOut = plugin;
    return kDone;
}

// A known operation that fails still answers kDone and sets failed to 1; an unknown operation code
// answers kOutOfRange and leaves failed alone. Success does not write failed either, so whatever
// the host put there before the call stays.
int32_t StateOperation(Plugin& plugin, void* args)
{
    auto& block = BlockOf<StateBlock>(args);
    bool done = true;
    switch (block.operation) {
    case kStateSize:
        block.size = plugin.GetStateChunkSize();
        // A state that cannot be made has no size.
        done = block.size != 0;
        break;
    case kStateDefaultChunk:
        done = plugin.GetDefaultStateChunk(block.size, block.data);
        break;
    case kStateChunk:
        done = plugin.GetStateChunk(block.size, block.data);
        // Runs whether or not the chunk could be made, because done is not looked at until after
        // the switch.
        plugin.ClearStillDefault();
        break;
    case kStateSetChunk:
        // Cleared before the attempt, so the mark is gone even when SetStateChunk fails or throws.
        plugin.ClearStillDefault();
        done = plugin.SetStateChunk(block.size, block.data, block.extra);
        break;
    case kStateCompare: {
        bool equal = false;
        done = plugin.CompareStateChunk(block.size, block.data, block.tolerance, equal);
        // After a failed comparison equal keeps the host's value, and only failed carries the
        // outcome.
        if (done)
            block.equal = equal ? 1 : 0;
        break;
    }
    default:
        return kOutOfRange;
    }
    if (!done)
        block.failed = 1;
    return kDone;
}

// Failures are told by the code alone here: kNullBlock when an output pointer that the operation
// needs is null, kOutOfRange for an unknown operation.
int32_t DefinitionQuery(const PluginDefinition& definition, void* args)
{
    auto& block = BlockOf<DefinitionQueryBlock>(args);
    switch (block.operation) {
    case kDefinitionCount:
        block.count = static_cast<uint32_t>(definition.GetHostDataCount());
        return kDone;
    case kDefinitionFirst:
        block.value = static_cast<uint32_t>(definition.GetHostDataFirst(block.index));
        return kDone;
    case kDefinitionSecond:
        block.value = static_cast<uint32_t>(definition.GetHostDataSecond(block.index));
        return kDone;
    case kDefinitionEntry: {
        if (block.text == nullptr || block.bytes == nullptr)
            return kNullBlock;
        const PluginDefinition::HostDataEntry entry = definition.GetHostDataEntry(block.index);
        // The wrapper sizes its buffers for the product's longest entry.
        std::memcpy(block.text, entry.text.CString(), entry.text.Length() + 1);
        // An empty container may give a null data(), which memcpy must not be handed even for zero
        // bytes.
        if (!entry.bytes.empty())
            std::memcpy(block.bytes, entry.bytes.data(), entry.bytes.size());
        return kDone;
    }
    case kDefinitionValue:
        block.value = static_cast<uint32_t>(definition.GetHostDataValue());
        return kDone;
    case kDefinitionText: {
        if (block.text == nullptr)
            return kNullBlock;
        const String text = definition.GetHostDataText();
        // The terminator is copied too: a text of 4 characters writes 5 bytes.
        std::memcpy(block.text, text.CString(), text.Length() + 1);
        return kDone;
    }
    default:
        return kOutOfRange;
    }
}

// The operation of an instance selector, with the checks done and the lock held.
int32_t Run(Selector selector, uint32_t threadIndex, Plugin& plugin, void* args)
{
    using S = Selector;
    // Methods that return a code decide the answer themselves; the others are followed by kDone.
    // args is used without a null test, so each case that reads it relies on the Block or
    // BlockInside check made in Dispatch.
    switch (selector) {
    case S::AllocationLog:
        return plugin.GetAllocationLog(BlockOf<AllocationLogBlock>(args));
    case S::Acknowledge3:
    case S::Acknowledge4:
    case S::Acknowledge39:
        return kDone;
    case S::Initialize:
        plugin.Initialize();
        return kDone;
    case S::Uninitialize:
        plugin.Uninitialize();
        return kDone;
    case S::ParameterCount:
        return plugin.GetHostParameterSelectors().GetParameterCount(args);
    case S::DescribeParameters: {
        const auto block = LoadBlock<DescribeParametersBlock>(args);
        return plugin.GetHostParameterSelectors().DescribeParameters(block.count, block.entries);
    }
    case S::GetParameterValue:
        return plugin.GetHostParameterSelectors().GetParameterValue(threadIndex, args);
    case S::SetParameterValue:
        return plugin.GetHostParameterSelectors().SetParameterValue(threadIndex, args);
    case S::FullParameterCount:
        return plugin.GetHostParameterSelectors().GetFullParameterCount(args);
    case S::DescribeFullParameters: {
        const auto block = LoadBlock<DescribeParametersBlock>(args);
        return plugin.GetHostParameterSelectors().DescribeFullParameters(block.count, block.entries);
    }
    case S::GetFullParameterValue:
        return plugin.GetHostParameterSelectors().GetFullParameterValue(threadIndex, args);
    case S::SetFullParameterValue:
        return plugin.GetHostParameterSelectors().SetFullParameterValue(threadIndex, args);
    case S::FindParameterAtPoint:
        return plugin.FindParameterAtPoint(args);
    case S::SetSampleRateAndLayout: {
        const auto block = LoadBlock<SampleRateAndLayoutBlock>(args);
        return plugin.SetSampleRateAndLayout(threadIndex, block.sampleRate, block.channelConfig);
    }
    case S::GetLatency:
        StoreBlock(args, WordBlock{plugin.GetLatency(threadIndex)});
        return kDone;
    case S::GetTailLength:
        StoreBlock(args, WordBlock{plugin.GetTailLength(threadIndex)});
        return kDone;
    case S::RecalculateLatency:
        StoreBlock(args, WordBlock{plugin.RecalculateLatency(threadIndex)});
        return kDone;
    case S::SetProcessingActive: {
        const auto block = LoadBlock<ProcessingActiveBlock>(args);
        plugin.SetProcessingActive(threadIndex, block.active != 0, block.keepState != 0);
        return kDone;
    }
    case S::ResetProcessing:
        plugin.ResetProcessing();
        return kDone;
    case S::ProcessBlock: {
        // Only the head is read at first, as a copy: a block of 0 frames is answered before the
        // full structure is used, and neither the pre nor the post step runs. This needs
        // ProcessBlockHead to match the start of the full block.
        if (LoadBlock<ProcessBlockHead>(args).frameCount == 0)
            return kDone;
        auto& block = BlockOf<ProcessBlockArgs>(args);
        plugin.PreProcessBlock(block.hookWord, block.hookData);
        plugin.ProcessBlock(block.frameCount, reinterpret_cast<uint64_t>(block.channels), block.transport,
                            block.groupCount, block.groupChannels, block.groupChannelCounts, block.hostFlag1 != 0,
                            block.hostFlag2 != 0);
        plugin.PostProcessBlock();
        return kDone;
    }
    case S::ProcessSecondaryBlock: {
        if (LoadBlock<ProcessBlockHead>(args).frameCount == 0)
            return kDone;
        const auto block = LoadBlock<SecondaryBlockArgs>(args);
        plugin.ProcessSecondaryBlock(block.frameCount, block.first, block.second);
        return kDone;
    }
    case S::TransformQuery: {
        // One word is both question and answer: it is copied out before the call and overwritten
        // with the result.
        StoreBlock(args, WordBlock{plugin.TransformQuery(LoadBlock<WordBlock>(args).value)});
        return kDone;
    }
    case S::TransformSetValue:
        plugin.TransformSetValue(LoadBlock<TransformValueBlock>(args).value);
        return kDone;
    case S::TransformNotify:
        plugin.TransformNotify();
        return kDone;
    case S::TransformRequest: {
        auto& block = BlockOf<TransformQueryBlock>(args);
        // The local bool stands between the block's number and the request, which may change it.
        // It goes back as 1 or 0, so an incoming 5 that is left unchanged returns as 1.
        bool flag = block.flag != 0;
        const bool answer =
            plugin.TransformRequest(block.first, block.second, block.third, block.value, block.data, flag, block.tail);
        block.flag = flag ? 1 : 0;
        block.result = answer ? 1 : 0;
        return kDone;
    }
    case S::EditorCommand:
        return plugin.EditorCommand(args);
    case S::EditorKeyEvent:
        plugin.EditorKeyEvent(args);
        return kDone;
    case S::EditorMouseEvent:
        plugin.EditorMouseEvent(args);
        return kDone;
    case S::StateChunk:
        return StateOperation(plugin, args);
    case S::ImportTransformData: {
        auto& block = BlockOf<ImportBlock>(args);
        if (!plugin.ImportTransformData(block.size, block.data))
            block.failed = 1;
        return kDone;
    }
    case S::DefinitionQuery:
        return DefinitionQuery(plugin.Definition(), args);
    case S::ReservedQuery: {
        uint32_t value = 0;
        plugin.ReservedQuery(value);
        StoreBlock(args, WordBlock{value});
        return kDone;
    }
    case S::Reserved36:
        return plugin.ReservedOperation36(args);
    case S::Reserved37:
        return plugin.ReservedOperation37(args);
    case S::DebugControl:
        return plugin.DebugControl(args);
    case S::HostSignal:
        plugin.HostSignal().Emit();
        return kDone;
    case S::HostNotification: {
        const auto block = LoadBlock<HostNotificationBlock>(args);
        return plugin.HostNotification(threadIndex, block.code, block.size, block.data);
    }
    // Dispatch answers these three before it reaches Run. They are listed, and there is no
    // default, so that a compiler that checks enum switches can point out a new selector without a
    // case.
    case S::Describe:
    case S::Create:
    case S::Destroy:
        break;
    }
    return kUnknownSelector;
}

// Null means that the call runs without this lock. OfIndexProcessingFirst gives the same lock as
// OfIndex; the processing lock that goes before it is taken in Dispatch.
Atomic::CriticalSection* LockFor(Lock lock, uint32_t threadIndex, Plugin& plugin)
{
    const ThreadController& threads = plugin.GetThreadController();
    switch (lock) {
    case Lock::OfIndex:
    case Lock::OfIndexProcessingFirst:
        return threads.LockOfThread(threadIndex);
    case Lock::OfAnyIndex:
        return &threads.LockOfAnyThread(threadIndex);
    case Lock::Processing:
        return threads.GetProcessingLock().get();
    case Lock::UI:
        return threads.GetUILock().get();
    case Lock::None:
        break;
    }
    return nullptr;
}

}  // namespace

int32_t Dispatch(int32_t magic, uint32_t selector, uint32_t threadIndex, Plugin* instance, void* args)
{
    if (magic != kMagic)
        return kWrongMagic;
    const SelectorRow* const row = FindSelector(selector);
    if (row == nullptr)
        return kUnknownSelector;

    bool blockInside = false;
    // The row's order decides which code wins: if it lists Instance before Block, a call with both
    // pointers null answers kNullInstance. BlockInside is only noted here and tested once the lock
    // is held.
    for (const Check check : row->checks) {
        switch (check) {
        case Check::Instance:
            if (instance == nullptr)
                return kNullInstance;
            break;
        case Check::Block:
            if (args == nullptr)
                return kNullBlock;
            break;
        case Check::BlockInside:
            blockInside = true;
            break;
        case Check::Thread:
            if (!IsThreadAllowed(row->thread, threadIndex))
                return kThreadNotAllowed;
            break;
        }
    }

    // These run without a HostCall or a lock from here: Create has no instance yet, and Destroy
    // must not leave a guard on a lock of the instance it ends.
    switch (row->selector) {
    case Selector::Describe:
        return PluginCore::DescribePlugin(BlockOf<DescriptionBlock>(args));
    case Selector::Create:
        return Create(args);
    case Selector::Destroy:
        Plugin::Destroy(instance);
        return kDone;
    default:
        break;
    }

    // Around the locks: what waits for them to go runs when they have, and the call's end may end
    // the instance.
    const Plugin::HostCall call(*instance);
    // On the UI index the processing lock is taken before the index's own, the same order in which
    // PluginHostCall takes locks again after a modal loop. Reversing it in one place could
    // deadlock two threads.
    std::optional<Atomic::CriticalSection::ScopedLock> processingFirst;
    if (row->lock == Lock::OfIndexProcessingFirst && threadIndex == kUIThread)
        processingFirst.emplace(*instance->GetThreadController().GetProcessingLock());
    // Declared last, so it is released first: then processingFirst goes, and the HostCall ends
    // after both.
    std::optional<Atomic::CriticalSection::ScopedLock> guard;
    if (Atomic::CriticalSection* const lock = LockFor(row->lock, threadIndex, *instance))
        guard.emplace(*lock);
    // A null block is reported only now, so such a call has already waited for the lock.
    if (blockInside && args == nullptr)
        return kNullBlock;
    return Run(row->selector, threadIndex, *instance, args);
}

// Line breaks and tabs become blanks and blanks at the end are dropped, so "failed\r\n" is logged
// as "failed" on one line.
void LogFailure(const char* entry, const String& what) noexcept
{
    try {
        std::string line = std::string(entry) + ": " + what.Bytes();
        for (char& c : line) {
            if (c == '\n' || c == '\r' || c == '\t')
                c = ' ';
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        line += '\n';
        std::fputs(line.c_str(), stderr);
    } catch (...) {
        // Building the line can throw, for example when memory runs out, and an exception leaving
        // a noexcept function ends the process. A literal needs no allocation.
        std::fputs("PluginCoreCallback: an operation failed\n", stderr);
    }
}

namespace {

// Building the text may itself fail; the entry must still return.
template <typename Describe>
void LogCaught(uint32_t selector, Describe&& describe) noexcept
{
    // The text comes as a callable so that it is built inside this try. For selector 7 and the
    // text "bad" the line reads "PluginCoreCallback: selector 7: bad".
    try {
        LogFailure("PluginCoreCallback", String("selector %1: ").Arg(selector) + describe());
    } catch (...) {
        std::fputs("PluginCoreCallback: an operation failed\n", stderr);
    }
}

}  // namespace

// By the time a handler runs, unwinding has released Dispatch's locks and ended its HostCall, so
// the logging holds none of them. Results the operation had already written to the host's block
// are not undone.
int32_t GuardedDispatch(int32_t magic, uint32_t selector, uint32_t threadIndex, Plugin* instance, void* args) noexcept
{
    try {
        return Dispatch(magic, selector, threadIndex, instance, args);
    } catch (const Exception::Base& exception) {
        LogCaught(selector, [&] { return exception.Description(); });
    } catch (const std::exception& exception) {
        LogCaught(selector, [&] { return String(exception.what()); });
    } catch (...) {
        LogCaught(selector, [] { return String("unknown exception"); });
    }
    return kOperationFailed;
}

}  // namespace PluginEntry
