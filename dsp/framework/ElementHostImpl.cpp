/*
 * Answers elements' questions about the processing call in progress, mostly from state that
 * BeginProcessingCall sets and EndProcessingCall partly clears. Atomics carry the busy state and
 * thread identity across threads, while the transport copy and counters are plain fields for the
 * processing thread. Between the two calls, AddProcessedFrames moves the position on after each
 * sub-block. Commands in flight are kept as plain pointer pairs, in posting order.
 */
#include "dsp/framework/ElementHostImpl.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/Element.h"

namespace DSP {

namespace {

using MaxBlockSizeEntry = unsigned (*)(ElementHostImpl*);

MaxBlockSizeEntry MaxBlockSizeOf(ElementHostImpl& host)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    // GCC's bound-member conversion looks the virtual function up in the object's own table and
    // yields its address without calling it, so two hosts can be compared by override.
    return reinterpret_cast<MaxBlockSizeEntry>(host.*(&ElementHostImpl::GetMaxBlockSize));
#pragma GCC diagnostic pop
}

// This class's own answer, taken from the first host while its constructor runs, before any
// derived class's override is in place.
std::atomic<MaxBlockSizeEntry> ownMaxBlockSize{nullptr};

}  // namespace

ElementHostImpl::ElementHostImpl(const String& lockName, const Util::TickCount& clock, unsigned maxBlockSize)
    : ElementHostImpl(std::make_shared<Atomic::CriticalSection>(lockName), clock, maxBlockSize)
{
}

ElementHostImpl::ElementHostImpl(std::shared_ptr<Atomic::CriticalSection> processingLock, const Util::TickCount& clock,
                                 unsigned maxBlockSize)
    : clock_(clock), maxBlockSize_(maxBlockSize), lock_(std::move(processingLock)), memory_("PluginMemoryPool"),
      fftPool_("PluginFFTPool")
{
    static const MaxBlockSizeEntry own = MaxBlockSizeOf(*this);
    // Each constructor stores the same value, so relaxed order is enough.
    ownMaxBlockSize.store(own, std::memory_order_relaxed);
}

bool ElementHostImpl::AnswersMaxBlockSizeFromField()
{
    return MaxBlockSizeOf(*this) == ownMaxBlockSize.load(std::memory_order_relaxed);
}

void ElementHostImpl::ReserveProcessingMemory(uint32_t bytes)
{
    // Only while no block can run: growing the stack moves it under any block handed out.
    if (IsInitializing())
        memory_.Reserve(bytes);
}

void ElementHostImpl::PrepareFFT(unsigned order)
{
    // The range test comes first because it keeps the shift valid; order 10 tests bit 1024. An
    // order outside the range goes on to Prepare.
    if (order < Util::FFTPool::kOrderCount && (fftPool_.GetPreparedMask() & (1u << order)) != 0)
        return;
    fftPool_.Prepare(order);
}

bool ElementHostImpl::IsBusy()
{
    // A call still running counts as busy however long it takes; the clock matters only between
    // calls.
    if (inCall_.load())
        return true;
    if (!busyWindow_.load())
        return false;
    // With a block begun at tick 1000, tick 3499 is still busy and tick 3500 is not.
    return Util::TickCount::Elapsed(lastBlockTick_.load(), clock_.Now()) < kBusyMilliseconds;
}

bool ElementHostImpl::IsOffProcessingThread()
{
    return !(inCall_.load() && processingThread_.load() == std::this_thread::get_id());
}

bool ElementHostImpl::IsDirectAccessSafe()
{
    // During a call other threads get false here, unless the host is initializing or
    // reconfiguring, because IsBusy is then true.
    return !IsOffProcessingThread() || IsReconfiguring() || IsInitializing() || !IsBusy();
}

void ElementHostImpl::TrackCommand(Element* element, DSPCommand* command)
{
    if (element == nullptr || command == nullptr)
        return;
    // Duplicates are kept: a pair tracked twice needs two UntrackCommand calls.
    tracked_.emplace_back(element, command);
}

void ElementHostImpl::UntrackCommand(Element* element, DSPCommand* command)
{
    const auto found = std::find(tracked_.begin(), tracked_.end(), std::make_pair(element, command));
    if (found != tracked_.end())
        tracked_.erase(found);
}

void ElementHostImpl::CancelTrackedCommands(bool finishOnElement)
{
    // A copy: an element that finishes a command may untrack it while we walk.
    const std::vector<std::pair<Element*, DSPCommand*>> pairs = tracked_;
    for (const auto& [element, command] : pairs) {
        command->Cancel();
        if (finishOnElement)
            element->FinishCancelledCommand(command);
    }
}

std::optional<double> ElementHostImpl::GetTickPosition()
{
    return transport_ ? transport_->tickPosition : std::nullopt;
}

std::optional<double> ElementHostImpl::GetAbsolutePosition()
{
    return transport_ ? transport_->absolutePosition : std::nullopt;
}

std::optional<double> ElementHostImpl::GetMeasurePosition()
{
    return transport_ ? transport_->measurePosition : std::nullopt;
}

std::optional<double> ElementHostImpl::GetSamplesToNextBeat()
{
    return Transport::GetSamplesToNextBeat(Record(), sampleRate_);
}

std::optional<double> ElementHostImpl::GetSamplesToNextBar()
{
    return transport_ ? transport_->samplesToNextBar : std::nullopt;
}

void ElementHostImpl::BeginProcessingCall(const std::optional<HostTransport>& transport, bool blockFlag,
                                          bool newStreamPosition)
{
    // Stored before inCall_, so that a thread seeing the call open never compares itself with the
    // previous call's thread.
    processingThread_.store(std::this_thread::get_id());
    lastBlockTick_.exchange(clock_.Now());
    busyWindow_.store(true);
    inCall_.store(true);
    transport_ = transport;
    blockFlag_ = blockFlag;
    newStreamPosition_ = newStreamPosition;
}

void ElementHostImpl::AddProcessedFrames(unsigned frames)
{
    sampleCounter_ += frames;
    // Only the sample position moves: 1000 becomes 1256 after 256 frames. Tick and measure
    // positions keep their values from the call's start, and an absent position stays absent.
    if (transport_ && transport_->samplePosition)
        *transport_->samplePosition += frames;
}

void ElementHostImpl::EndProcessingCall()
{
    transport_.reset();
    subBlockOffset_ = 0;
    inCall_.store(false);
}

void ElementHostImpl::StopBusy()
{
    // Leaves inCall_ alone, so a call in progress still reads as busy.
    busyWindow_.store(false);
}

}  // namespace DSP
