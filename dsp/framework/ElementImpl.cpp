#include "dsp/framework/ElementImpl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace DSP {

ElementImpl::ElementImpl(ElementHost* host, String name, float sampleRate, ChannelConfig config, Settings settings)
    : host_(host), name_(std::move(name)), sampleRate_(sampleRate), config_(config),
      channels_(GetChannelCount(config)), extraInputBuses_(settings.extraInputBuses),
      extraOutputBuses_(settings.extraOutputBuses), numInputs_(settings.numInputs),
      crossfadeSeconds_(settings.crossfadeSeconds), reportsLatency_(settings.reportsLatency)
{
    SizePointerArrays();
    ramp_ = std::make_unique<CrossfadeRamp>(channels_, RampLength(true));
    adapters_.reserve(numInputs_);
    for (unsigned i = 0; i < numInputs_; ++i)
        adapters_.push_back(MakeAdapter());
}

ElementImpl::~ElementImpl()
{
    DSPCommand* command = nullptr;
    while (lockedQueue_.Pop(command))
        Dispose(command);
    while (completionQueue_.Pop(command))
        Dispose(command);
    if (carried_ != nullptr)
        Dispose(std::exchange(carried_, nullptr));
    while (waitingHead_ != nullptr) {
        DSPCommand* next = waitingHead_->nextWaiting_;
        Dispose(waitingHead_);
        waitingHead_ = next;
    }
}

std::unique_ptr<FixedBlockAdapter> ElementImpl::MakeAdapter() const
{
    auto adapter =
        std::make_unique<FixedBlockAdapter>((extraInputBuses_ + 1) * channels_, (extraOutputBuses_ + 1) * channels_);
    adapter->Configure(host_->GetMaxBlockSize(), 0);
    return adapter;
}

void ElementImpl::SizePointerArrays()
{
    subBlockInputs_.assign(static_cast<size_t>(extraInputBuses_ + 1) * channels_, nullptr);
    subBlockSideOutputs_.assign(static_cast<size_t>(extraOutputBuses_ + 1) * channels_, nullptr);
    combinedInputs_.assign(static_cast<size_t>(extraInputBuses_ + 1) * channels_, nullptr);
    combinedOutputs_.assign(static_cast<size_t>(extraOutputBuses_ + 1) * channels_, nullptr);
}

int ElementImpl::RampLength(bool nearest) const
{
    // A single-precision product, as the ramp has always been sized: 22050 Hz x 0.01 s is
    // 220.5 in float, so the nearest integer (a new ramp) and the integer part (a resized one)
    // differ by one sample.
    const float samples = sampleRate_ * crossfadeSeconds_;
    if (!std::isfinite(samples) || samples < 1.0f)
        return 1;
    return static_cast<int>(nearest ? std::lround(samples) : static_cast<long>(samples));
}

void ElementImpl::AddChild(ElementImpl* child)
{
    if (child == nullptr)
        return;
    children_.push_back(child);
    child->parent_ = this;
}

Element* ElementImpl::GetChild(unsigned index) { return index < children_.size() ? children_[index] : nullptr; }

const Element* ElementImpl::GetChild(unsigned index) const
{
    return index < children_.size() ? children_[index] : nullptr;
}

bool ElementImpl::ReportsLatencyOnPath() const
{
    for (const ElementImpl* element = this; element != nullptr; element = element->parent_) {
        if (!element->reportsLatency_)
            return false;
    }
    return true;
}

void ElementImpl::Setup(float sampleRate, ChannelConfig config)
{
    if (!AcceptsSetup(sampleRate, config))
        return;
    if (sampleRate == sampleRate_ && config == config_)
        return;
    const unsigned channels = GetChannelCount(config);
    const bool channelsChange = channels != channels_;
    sampleRate_ = sampleRate;
    config_ = config;
    if (channelsChange)
        ramp_ = std::make_unique<CrossfadeRamp>(channels, RampLength(true));
    else
        ramp_->SetLength(RampLength(false));
    channels_ = channels;
    for (auto& adapter : adapters_) {
        std::unique_ptr<FixedBlockAdapter> replacement = MakeAdapter();
        replacement->Configure(adapter->GetLargestHostBlock(), adapter->GetBlockSizeCapacity());
        if (adapter->GetBlockSize() > 0) {
            replacement->SetBlockSize(adapter->GetBlockSize());
            replacement->MarkDirty();
            replacement->Reset();
        }
        adapter = std::move(replacement);
    }
    SizePointerArrays();
    OnSetup();
}

void ElementImpl::Suspend()
{
    if (++suspendCount_ != 1)
        return;
    OnSuspend();
    for (ElementImpl* child : children_)
        child->Suspend();
}

void ElementImpl::Resume()
{
    if (suspendCount_ == 0)
        suspendCount_ = 1;
    if (--suspendCount_ != 0)
        return;
    OnResume();
    for (ElementImpl* child : children_)
        child->Resume();
}

unsigned ElementImpl::GetDefaultExtraBytesSize()
{
    static_cast<void>(HasExtraBytes());
    return GetExtraBytesSize();
}

void ElementImpl::SetFixedBlockSize(unsigned blockSize)
{
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    for (auto& adapter : adapters_) {
        if (adapter->GetBlockSize() == blockSize)
            continue;
        adapter->SetBlockSize(blockSize);
        adapter->Configure(adapter->GetLargestHostBlock(), blockSize);
        adapter->MarkDirty();
        adapter->Reset();
    }
}

void ElementImpl::ResizeFixedBlockAdapters(unsigned capacity)
{
    for (auto& adapter : adapters_)
        adapter->Configure(GetMaxBlockSize(), capacity);
}

void ElementImpl::Reset()
{
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    for (auto& adapter : adapters_)
        adapter->Reset();
    if (!resetFlag_)
        OnReset();
    active_ = IsActive(0);
    resetFlag_ = true;
}

void ElementImpl::ForceReset()
{
    resetFlag_ = false;
    for (auto& adapter : adapters_)
        adapter->MarkDirty();
    Reset();
}

void ElementImpl::ResetAdapters()
{
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    for (auto& adapter : adapters_)
        adapter->Reset();
    OnResetAdapters();
}

void ElementImpl::SetCrossfadeEnabled(bool enabled)
{
    // A child is faded with its parent, never on its own.
    if (parent_ != nullptr)
        return;
    crossfadeEnabled_ = enabled;
    if (enabled)
        host_->ReserveProcessingMemory(GetProcessingMemorySize());
}

unsigned ElementImpl::GetProcessingMemorySize()
{
    unsigned children = 0;
    for (ElementImpl* child : children_)
        children = std::max(children, child->GetProcessingMemorySize());
    unsigned own = 0;
    if (crossfadeEnabled_) {
        const unsigned samples = channels_ * GetMaxBlockSize();
        own = (samples > 0 ? samples * 4 + 4 : 0) + (channels_ > 0 ? channels_ * 8 + 8 : 0);
    }
    return own + GetExtraProcessingMemorySize() + children;
}

void ElementImpl::ProcessInputInPlace(unsigned input, unsigned frames, float* const* channels)
{
    if (input == 0)
        ProcessInPlace(frames, channels);
}

void ElementImpl::ProcessInput(unsigned input, unsigned frames, float* const* channels)
{
    if (input >= numInputs_)
        return;
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    if (!DefersCommandFlush())
        FlushCommands();
    if (frames == 0 || channels == nullptr)
        return;
    const bool process = ShouldProcess();
    if (process)
        resetFlag_ = false;

    // The pieces move through the element's own pointer array, sized for its channels, so that
    // cutting a block allocates nothing.
    for (unsigned c = 0; c < channels_; ++c)
        subBlockInputs_[c] = channels[c];
    host_->SetSubBlockOffset(0);
    const unsigned largest = GetMaxBlockSize();
    unsigned done = 0;
    while (done < frames) {
        const unsigned rest = frames - done;
        const unsigned piece = largest > 0 && largest < rest ? largest : rest;
        if (process)
            ProcessInputInPlace(input, piece, subBlockInputs_.data());
        if (renderPosition_.valid && renderPosition_.advances)
            renderPosition_.samplePosition += piece;
        done += piece;
        if (piece != frames)
            host_->SetSubBlockOffset(done);
        for (unsigned c = 0; c < channels_; ++c) {
            if (subBlockInputs_[c] != nullptr)
                subBlockInputs_[c] += piece;
        }
    }
}

// ---- mailbox ----

void ElementImpl::Dispose(DSPCommand* command)
{
    host_->UntrackCommand(this, command);
    delete command;
}

void ElementImpl::AppendWaiting(DSPCommand* command)
{
    command->nextWaiting_ = nullptr;
    if (waitingTail_ != nullptr)
        waitingTail_->nextWaiting_ = command;
    else
        waitingHead_ = command;
    waitingTail_ = command;
}

bool ElementImpl::MoveWaitingIntoQueue()
{
    while (waitingHead_ != nullptr) {
        if (!lockedQueue_.Push(waitingHead_))
            return false;
        DSPCommand* next = std::exchange(waitingHead_->nextWaiting_, nullptr);
        waitingHead_ = next;
        if (waitingHead_ == nullptr)
            waitingTail_ = nullptr;
    }
    return true;
}

void ElementImpl::Requeue(DSPCommand* command)
{
    // Behind any that already wait, so that their order holds.
    if (MoveWaitingIntoQueue() && lockedQueue_.Push(command))
        return;
    AppendWaiting(command);
}

bool ElementImpl::PostCommand(DSPCommand* command)
{
    if (command == nullptr)
        return false;
    host_->TrackCommand(this, command);
    const bool queueOpen = MoveWaitingIntoQueue();
    if (queueOpen && !host_->IsBusy()) {
        Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock(), Atomic::CriticalSection::ScopedLock::Try);
        if (lock.IsEntered()) {
            // Earlier commands first, so that the order of posting is kept.
            FlushCommands();
            command->SetPending(command->ExecuteLocked());
            if (command->IsPending())
                command->SetPending(command->Execute());
            if (command->IsPending())
                Requeue(command);
            else
                Dispose(command);
            return true;
        }
    }
    if (queueOpen && lockedQueue_.Push(command))
        return true;
    // Queue A cannot grow: the change is refused as a whole, and the caller is told.
    Dispose(command);
    return false;
}

void ElementImpl::FlushCommands()
{
    for (ElementImpl* child : children_)
        child->FlushCommands();
    if (carried_ != nullptr) {
        if (!completionQueue_.TryPush(carried_))
            return;
        carried_ = nullptr;
    }
    DSPCommand* command = nullptr;
    // A command leaves queue A only while queue B has room, so that nothing is lost or allocated
    // here; whatever stays runs at the next flush, after a drain made room. (The size seen from
    // this side can only overstate what B holds.)
    while (completionQueue_.GetSize() < kCompletionSlots) {
        if (!lockedQueue_.Pop(command)) {
            OnCommandsFlushed();
            return;
        }
        if (command->IsPending())
            command->SetPending(command->ExecuteLocked());
        if (!completionQueue_.TryPush(command)) {
            carried_ = command;
            return;
        }
    }
}

// The completion step of a drain: a cancelled command is done; a pending one runs Execute, which
// answers whether it must circulate once more.
bool ElementImpl::RunCompletion(DSPCommand* command)
{
    if (command->IsCancelled())
        command->SetPending(false);
    if (command->IsPending())
        command->SetPending(command->Execute());
    return command->IsPending();
}

void ElementImpl::DrainCommands()
{
    DSPCommand* command = nullptr;
    while (completionQueue_.Pop(command)) {
        if (RunCompletion(command))
            Requeue(command);
        else
            Dispose(command);
    }

    if (!host_->IsBusy()) {
        Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock(), Atomic::CriticalSection::ScopedLock::Try);
        if (lock.IsEntered()) {
            // Linked through the commands themselves: setting aside never allocates.
            DSPCommand* asideHead = nullptr;
            DSPCommand* asideTail = nullptr;
            const auto setAside = [&](DSPCommand* pending) {
                pending->nextWaiting_ = nullptr;
                (asideTail != nullptr ? asideTail->nextWaiting_ : asideHead) = pending;
                asideTail = pending;
            };
            // One whose locked step already ran only waits for its completion.
            if (carried_ != nullptr) {
                command = std::exchange(carried_, nullptr);
                if (RunCompletion(command))
                    setAside(command);
                else
                    Dispose(command);
            }
            while (lockedQueue_.Pop(command)) {
                if (command->IsPending())
                    command->SetPending(command->ExecuteLocked());
                if (RunCompletion(command))
                    setAside(command);
                else
                    Dispose(command);
            }
            while (asideHead != nullptr) {
                DSPCommand* next = std::exchange(asideHead->nextWaiting_, nullptr);
                Requeue(asideHead);
                asideHead = next;
            }
        }
    }

    for (ElementImpl* child : children_)
        child->DrainCommands();
    OnCommandsDrained();
}

}  // namespace DSP
