#include "plugin/Plugin.h"

#include <algorithm>
#include <cstring>

#include "QxBase/Util/ResourceArchive.h"
#include "dsp/chain/Layouts/ChannelConfig.h"
#include "dsp/chain/TransformBase.h"
#include "plugin/PluginFactoryImpl.h"
#include "plugin/PluginModule.h"

Plugin::Plugin(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
               const HostProtocol::HostInfoBlock& hostInfo, float sampleRate, int32_t channelConfig,
               bool trackAllocations)
    : PluginCore(callback, hostHandle, hostText, hostInfo),
      DSP::ElementHostImpl("Plugin Processing"),
      trackAllocations_(trackAllocations),
      sampleRate_(sampleRate),
      channelConfig_(channelConfig),
      channelCount_(DSP::GetChannelCount(channelConfig))
{
    // A second open after a successful one returns at once.
    Util::ResourceArchive::Instance().Open(PluginModule::Handle(), Util::ResourceArchive::kEmbeddedName);
    if (trackAllocations_)
        allocationEntries_.reserve(kTrackedAllocationCapacity);

    SetSampleRate(sampleRate_);
    SetInitializing(true);
    transform_.reset(PluginFactoryImpl::GetInstance()->CreateTransform(*this));
    SetInitializing(false);

    // The usage report names the host; ask once while the instance is built.
    if (HostName().IsEmpty())
        GetHostName();

    constructing_.store(false);
    trackAllocations_ = false;
}

Plugin::~Plugin()
{
    suspended_.store(true);
    transform_.reset();
}

uint32_t Plugin::GetStateMessageId() const { return static_cast<uint32_t>(Definition().GetStateIdentifier()); }

// The definition's state format version doubles as the number of state slots a message may name.
uint32_t Plugin::GetStateSlotCount() const
{
    return static_cast<uint32_t>(std::max<int32_t>(0, Definition().GetStateFormatVersion()));
}

void Plugin::RecordAllocation(uint64_t entry)
{
    const Atomic::CriticalSection::ScopedLock guard(allocationLock_);
    allocationEntries_.push_back(entry);
    ++allocationCounter_;
}

int32_t Plugin::SendHostNotice() { return CallHost(kHostNotice, HostProtocol::kUIThread, nullptr); }

int32_t Plugin::SendHostFlag(bool onUIThread, bool value)
{
    uint8_t byte = value ? 1 : 0;
    return CallHost(kHostFlag, onUIThread ? HostProtocol::kUIThread : HostProtocol::kProcessingThread, &byte);
}

void Plugin::Initialize() { ready_ = true; }

void Plugin::Uninitialize() { stopSignal_.Emit(); }

int32_t Plugin::GetAllocationLog(HostProtocol::AllocationLogBlock& block)
{
    if (block.counter == nullptr || block.entrySize == nullptr || block.entryCount == nullptr)
        return HostProtocol::kNullBlock;
    const Atomic::CriticalSection::ScopedLock guard(allocationLock_);
    *block.counter = allocationCounter_;
    *block.entrySize = kAllocationEntrySize;
    *block.entryCount = static_cast<uint32_t>(allocationEntries_.size());
    block.creationAddress = creationAddress_;
    block.editorAddress = editorAddress_;
    if (block.entries == nullptr)
        return HostProtocol::kDone;
    // Never more than the wrapper has room for; what does not fit stays for its next call.
    const size_t taken = std::min<size_t>(allocationEntries_.size(), block.entryCapacity);
    if (taken > 0)
        std::memcpy(block.entries, allocationEntries_.data(), taken * sizeof(uint64_t));
    allocationEntries_.erase(allocationEntries_.begin(), allocationEntries_.begin() + static_cast<ptrdiff_t>(taken));
    // The counter counts what the wrapper has not been handed yet.
    allocationCounter_ = allocationEntries_.empty() ? 0 : std::max<int32_t>(0, allocationCounter_ - static_cast<int32_t>(taken));
    return HostProtocol::kDone;
}

void Plugin::SetSampleRateAndLayout(uint32_t, float sampleRate, int32_t channelConfig)
{
    Prepare(sampleRate, channelConfig, false);
}

void Plugin::Prepare(float sampleRate, int32_t channelConfig, bool force)
{
    if (!force && sampleRate == sampleRate_ && channelConfig == channelConfig_)
        return;
    ThreadController& threads = GetThreadController();
    // Always processing before UI, so that two preparing threads cannot hold one each.
    const Atomic::CriticalSection::ScopedLock processing(*threads.GetProcessingLock());
    const Atomic::CriticalSection::ScopedLock ui(*threads.GetUILock());
    suspended_.store(true);
    sampleRate_ = sampleRate;
    channelConfig_ = channelConfig;
    channelCount_ = DSP::GetChannelCount(channelConfig);
    suspended_.store(false);
}

int32_t Plugin::HostNotification(uint32_t, uint32_t code, uint32_t, uint64_t)
{
    if (code == kNoticeAcknowledge)
        return HostProtocol::kDone;
    // The editor text goes to the open editor; there is none without one.
    if (code == kNoticeEditorText)
        return HostProtocol::kNoEditor;
    // Neither a transform nor an editor takes other codes yet.
    return HostProtocol::kOutOfRange;
}

int32_t Plugin::DebugControl(void* args)
{
    auto* block = static_cast<HostProtocol::DebugControlBlock*>(args);
    switch (block->operation) {
    case 0:
        // The number of elements of the DSP set; there is no DSP set without a transform.
        block->count = 0;
        return HostProtocol::kDone;
    default:
        // Sub-operation 1 needs count and index to match the element map, which is empty; the
        // others reach parts of the system that are not there yet.
        return HostProtocol::kOutOfRange;
    }
}
