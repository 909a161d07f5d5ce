#include "plugin/PluginEntry.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "QxBase/Util/Exception.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"

namespace PluginEntry {

namespace {

using namespace HostProtocol;

// The checks of a selector, run in the order given. BlockInside tests the block only once the
// lock is held (and answers 5 after leaving it).
enum class Check : uint8_t { Instance, Block, BlockInside, Index01, Index0, Index1 };
enum class Lock : uint8_t { None, OfIndex, OfAnyIndex, Processing, UI };

struct Rule {
    std::array<Check, 3> checks;
    uint8_t checkCount;
    Lock lock;
};

constexpr Check I = Check::Instance, A = Check::Block, AIn = Check::BlockInside, T01 = Check::Index01,
                T0 = Check::Index0, T1 = Check::Index1;

constexpr Rule R1(Check a, Lock lock)
{
    return {{a, a, a}, 1, lock};
}
constexpr Rule R2(Check a, Check b, Lock lock)
{
    return {{a, b, b}, 2, lock};
}
constexpr Rule R3(Check a, Check b, Check c, Lock lock)
{
    return {{a, b, c}, 3, lock};
}

// Selectors 25 to 28 accept every thread index.
const std::array<Rule, kLastSelector + 1> kRules = {
    R1(A, Lock::None),                 // 0 describe
    R1(A, Lock::None),                 // 1 create
    R3(I, T01, AIn, Lock::OfIndex),    // 2 allocation log
    R2(I, T01, Lock::OfIndex),         // 3
    R2(I, T01, Lock::OfIndex),         // 4
    R2(I, T01, Lock::OfIndex),         // 5 initialize
    R2(I, T01, Lock::OfIndex),         // 6 uninitialize
    R1(I, Lock::None),                 // 7 destroy: the locks die with the instance
    R3(I, A, T01, Lock::OfIndex),      // 8
    R3(I, A, T01, Lock::OfIndex),      // 9
    R3(I, A, T01, Lock::OfIndex),      // 10
    R3(I, A, T01, Lock::OfIndex),      // 11
    R3(I, A, T01, Lock::OfIndex),      // 12
    R3(I, A, T01, Lock::OfIndex),      // 13
    R3(I, A, T01, Lock::OfIndex),      // 14
    R3(I, A, T01, Lock::OfIndex),      // 15
    R3(I, A, T01, Lock::OfIndex),      // 16
    R3(I, A, T01, Lock::OfIndex),      // 17
    R3(I, A, T01, Lock::OfIndex),      // 18
    R3(I, A, T01, Lock::OfIndex),      // 19
    R3(I, A, T01, Lock::OfIndex),      // 20
    R3(I, A, T01, Lock::OfIndex),      // 21
    R2(I, T0, Lock::Processing),       // 22
    R3(I, T0, AIn, Lock::Processing),  // 23
    R3(I, T0, AIn, Lock::Processing),  // 24
    R2(I, AIn, Lock::OfAnyIndex),      // 25
    R2(I, A, Lock::OfAnyIndex),        // 26
    R1(I, Lock::OfAnyIndex),           // 27
    R2(I, AIn, Lock::OfAnyIndex),      // 28
    R3(I, A, T1, Lock::UI),            // 29
    R3(I, A, T1, Lock::UI),            // 30
    R3(I, A, T1, Lock::UI),            // 31
    R3(I, A, T1, Lock::UI),            // 32
    R3(I, A, T1, Lock::UI),            // 33
    R3(I, A, T01, Lock::OfIndex),      // 34
    R3(I, A, T01, Lock::OfIndex),      // 35
    R3(I, A, T01, Lock::OfIndex),      // 36
    R3(I, A, T01, Lock::OfIndex),      // 37
    R3(I, A, T01, Lock::None),         // 38
    R3(I, A, T01, Lock::None),         // 39
    R1(I, Lock::None),                 // 40
    R3(I, A, T01, Lock::OfIndex),      // 41
};

template <typename T>
T Read(const void* block, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
    return value;
}

template <typename T>
void Write(void* block, size_t offset, T value)
{
    std::memcpy(static_cast<uint8_t*>(block) + offset, &value, sizeof value);
}

int32_t Create(void* args)
{
    auto& block = *static_cast<CreateBlock*>(args);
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

int32_t StateOperation(Plugin& plugin, void* args)
{
    auto& block = *static_cast<StateBlock*>(args);
    bool done = true;
    switch (block.operation) {
    case 0:
        block.size = plugin.GetStateChunkSize();
        // A state that cannot be made has no size.
        done = block.size != 0;
        break;
    case 1:
        done = plugin.GetDefaultStateChunk(block.size, block.data);
        break;
    case 2:
        done = plugin.GetStateChunk(block.size, block.data);
        plugin.ClearStillDefault();
        break;
    case 3:
        plugin.ClearStillDefault();
        done = plugin.SetStateChunk(block.size, block.data, block.extra);
        break;
    case 4: {
        bool equal = false;
        done = plugin.CompareStateChunk(block.size, block.data, block.tolerance, equal);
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

int32_t DefinitionQuery(const PluginDefinition& definition, void* args)
{
    auto& block = *static_cast<DefinitionQueryBlock*>(args);
    switch (block.operation) {
    case 0:
        block.count = static_cast<uint32_t>(definition.GetHostDataCount());
        return kDone;
    case 1:
        block.value = static_cast<uint32_t>(definition.GetHostDataFirst(block.index));
        return kDone;
    case 2:
        block.value = static_cast<uint32_t>(definition.GetHostDataSecond(block.index));
        return kDone;
    case 3: {
        if (block.text == nullptr || block.bytes == nullptr)
            return kNullBlock;
        const PluginDefinition::HostDataEntry entry = definition.GetHostDataEntry(block.index);
        // The wrapper sizes its buffers for the product's longest entry.
        std::memcpy(block.text, entry.text.CString(), entry.text.Length() + 1);
        if (!entry.bytes.empty())
            std::memcpy(block.bytes, entry.bytes.data(), entry.bytes.size());
        return kDone;
    }
    case 4:
        block.value = static_cast<uint32_t>(definition.GetHostDataValue());
        return kDone;
    case 5: {
        if (block.text == nullptr)
            return kNullBlock;
        const String text = definition.GetHostDataText();
        std::memcpy(block.text, text.CString(), text.Length() + 1);
        return kDone;
    }
    default:
        return kOutOfRange;
    }
}

// The operation of an instance selector, with the checks done and the lock held.
int32_t Run(uint32_t selector, uint32_t threadIndex, Plugin& plugin, void* args)
{
    switch (selector) {
    case 2:
        return plugin.GetAllocationLog(*static_cast<AllocationLogBlock*>(args));
    case 3:
    case 4:
    case 39:
        return kDone;
    case 5:
        plugin.Initialize();
        return kDone;
    case 6:
        plugin.Uninitialize();
        return kDone;
    case 8:
        return plugin.GetParameterCount(args);
    case 9:
        return plugin.DescribeParameters(Read<uint32_t>(args, 0), Read<void*>(args, 8));
    case 10:
        return plugin.GetParameterValue(threadIndex, args);
    case 11:
        return plugin.SetParameterValue(threadIndex, args);
    case 12:
        return plugin.GetFullParameterCount(args);
    case 13:
        return plugin.DescribeFullParameters(Read<uint32_t>(args, 0), Read<void*>(args, 8));
    case 14:
        return plugin.GetFullParameterValue(threadIndex, args);
    case 15:
        return plugin.SetFullParameterValue(threadIndex, args);
    case 16:
        return plugin.FindParameterAtPoint(args);
    case 17:
        return plugin.SetSampleRateAndLayout(threadIndex, Read<float>(args, 0), Read<int32_t>(args, 4));
    case 18:
        Write<uint32_t>(args, 0, plugin.GetLatency(threadIndex));
        return kDone;
    case 19:
        Write<uint32_t>(args, 0, plugin.GetTailLength(threadIndex));
        return kDone;
    case 20:
        Write<uint32_t>(args, 0, plugin.RecalculateLatency(threadIndex));
        return kDone;
    case 21:
        plugin.SetProcessingActive(threadIndex, Read<uint32_t>(args, 0) != 0, Read<uint32_t>(args, 4) != 0);
        return kDone;
    case 22:
        plugin.ResetProcessing();
        return kDone;
    case 23: {
        auto& block = *static_cast<HostProtocol::ProcessBlockArgs*>(args);
        if (block.frameCount == 0)
            return kDone;
        plugin.PreProcessBlock(block.hookWord, block.hookData);
        plugin.ProcessBlock(block.frameCount, reinterpret_cast<uint64_t>(block.channels), block.transport,
                            block.groupCount, block.groupChannels, block.groupChannelCounts, block.hostFlag1 != 0,
                            block.hostFlag2 != 0);
        plugin.PostProcessBlock();
        return kDone;
    }
    case 24: {
        const uint32_t frames = Read<uint32_t>(args, 0);
        if (frames != 0)
            plugin.ProcessSecondaryBlock(frames, Read<uint64_t>(args, 8), Read<uint64_t>(args, 16));
        return kDone;
    }
    case 25:
        Write<uint32_t>(args, 0, plugin.TransformQuery(Read<uint32_t>(args, 0)));
        return kDone;
    case 26:
        plugin.TransformSetValue(Read<float>(args, 0));
        return kDone;
    case 27:
        plugin.TransformNotify();
        return kDone;
    case 28: {
        auto& block = *static_cast<TransformQueryBlock*>(args);
        bool flag = block.flag != 0;
        const bool answer =
            plugin.TransformRequest(block.first, block.second, block.third, block.value, block.data, flag, block.tail);
        block.flag = flag ? 1 : 0;
        block.result = answer ? 1 : 0;
        return kDone;
    }
    case 29:
        return plugin.EditorCommand(args);
    case 30:
        plugin.EditorKeyEvent(args);
        return kDone;
    case 31:
        plugin.EditorMouseEvent(args);
        return kDone;
    case 32:
        return StateOperation(plugin, args);
    case 33: {
        auto& block = *static_cast<ImportBlock*>(args);
        if (!plugin.ImportTransformData(block.size, block.data))
            block.failed = 1;
        return kDone;
    }
    case 34:
        return DefinitionQuery(plugin.Definition(), args);
    case 35: {
        uint32_t value = 0;
        plugin.ReservedQuery(value);
        Write<uint32_t>(args, 0, value);
        return kDone;
    }
    case 36:
        return plugin.ReservedOperation36(args);
    case 37:
        return plugin.ReservedOperation37(args);
    case 38:
        return plugin.DebugControl(args);
    case 40:
        plugin.HostSignal().Emit();
        return kDone;
    case 41:
        return plugin.HostNotification(threadIndex, Read<uint32_t>(args, 0), Read<uint32_t>(args, 4),
                                       Read<uint64_t>(args, 8));
    default:
        return kUnknownSelector;
    }
}

Atomic::CriticalSection* LockFor(Lock lock, uint32_t threadIndex, Plugin& plugin)
{
    const ThreadController& threads = plugin.GetThreadController();
    switch (lock) {
    case Lock::OfIndex:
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
    if (selector > kLastSelector)
        return kUnknownSelector;

    const Rule& rule = kRules[selector];
    bool blockInside = false;
    for (uint8_t i = 0; i < rule.checkCount; ++i) {
        switch (rule.checks[i]) {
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
        case Check::Index01:
            if (threadIndex >= 2)
                return kThreadNotAllowed;
            break;
        case Check::Index0:
            if (threadIndex != kProcessingThread)
                return kThreadNotAllowed;
            break;
        case Check::Index1:
            if (threadIndex != kUIThread)
                return kThreadNotAllowed;
            break;
        }
    }

    switch (selector) {
    case 0:
        return PluginCore::DescribePlugin(*static_cast<DescriptionBlock*>(args));
    case 1:
        return Create(args);
    case 7:
        delete instance;
        return kDone;
    default:
        break;
    }

    // Selectors 17, 20 and 21 take the processing lock inside the operation (20 through every
    // element's zero-frame call); from the UI thread it is taken first here, so that both locks
    // are always entered processing first, UI second.
    std::optional<Atomic::CriticalSection::ScopedLock> processingFirst;
    if ((selector == 17 || selector == 20 || selector == 21) && threadIndex == kUIThread)
        processingFirst.emplace(*instance->GetThreadController().GetProcessingLock());
    Atomic::CriticalSection* const lock = LockFor(rule.lock, threadIndex, *instance);
    if (lock == nullptr) {
        if (blockInside && args == nullptr)
            return kNullBlock;
        return Run(selector, threadIndex, *instance, args);
    }
    const Atomic::CriticalSection::ScopedLock guard(*lock);
    if (blockInside && args == nullptr)
        return kNullBlock;
    return Run(selector, threadIndex, *instance, args);
}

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
        std::fputs("PluginCoreCallback: an operation failed\n", stderr);
    }
}

namespace {

// Building the text may itself fail; the entry must still return.
template <typename Describe>
void LogCaught(uint32_t selector, Describe&& describe) noexcept
{
    try {
        LogFailure("PluginCoreCallback", String("selector %1: ").Arg(selector) + describe());
    } catch (...) {
        std::fputs("PluginCoreCallback: an operation failed\n", stderr);
    }
}

}  // namespace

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
