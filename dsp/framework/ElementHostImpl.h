#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/Util/FFTPool.h"
#include "QxBase/Util/TickCount.h"
#include "dsp/framework/ElementHost.h"
#include "dsp/framework/ProcessingMemoryStack.h"
#include "dsp/framework/RegionSplitters.h"

namespace DSP {

// The host machinery that does not depend on the audio host: scratch stack, FFT pool, processing
// lock, the list of commands in flight, the busy state, and the transport answers of the current
// processing call. The plug-in derives from it and drives it through the bracket below; what
// only the plug-in can answer (latency, gestures, editor, task queue) stays for it to give.
class ElementHostImpl : public ElementHost {
public:
    // How long after the start of the last block the host still counts as busy.
    static constexpr uint32_t kBusyMilliseconds = 2500;

    // A host of its own processing lock, named by the caller.
    explicit ElementHostImpl(const String& lockName, const Util::TickCount& clock = Util::TickCount::System(),
                             unsigned maxBlockSize = 8192);
    // A host whose processing lock is the caller's: the plug-in hands its thread controller's
    // processing critical section, so that the entry and the elements hold one recursive lock
    // and no order between two can be broken.
    explicit ElementHostImpl(std::shared_ptr<Atomic::CriticalSection> processingLock,
                             const Util::TickCount& clock = Util::TickCount::System(), unsigned maxBlockSize = 8192);

    // Scratch stack: reserving takes effect only while the host initializes.
    void ReserveProcessingMemory(uint32_t bytes) override;
    void* AllocateProcessingMemory(uint32_t bytes) override { return memory_.Allocate(bytes); }
    void FreeProcessingMemory(void* block, uint32_t bytes) override { memory_.Free(block, bytes); }
    uint32_t GetUsedProcessingMemory() override { return memory_.GetUsed(); }
    const ProcessingMemoryStack& GetMemoryStack() const { return memory_; }

    void PrepareFFT(unsigned order) override;
    const VMath::RealFFTSetup* GetFFT(unsigned order) override { return fftPool_.Get(order); }
    uint8_t* GetWorkBuffer() override { return fftPool_.GetWorkBuffer(); }
    Util::FFTPool& GetFFTPool() { return fftPool_; }

    bool IsBusy() override;
    // Final, as the two per-block answers below: an element of this host reads them without a
    // virtual call.
    Atomic::CriticalSection& GetProcessingLock() final { return *lock_; }
    bool GetBlockFlag() override { return blockFlag_; }
    bool IsNewStreamPosition() final { return newStreamPosition_; }
    bool IsInitializing() override { return initializing_.load(); }
    bool IsOffProcessingThread() override;
    bool IsDirectAccessSafe() override;
    bool IsReconfiguring() override { return reconfiguring_.load(); }
    void TrackCommand(Element* element, DSPCommand* command) override;
    void UntrackCommand(Element* element, DSPCommand* command) override;
    unsigned GetMaxBlockSize() override { return maxBlockSize_; }
    // [any-thread] True when this host's class keeps GetMaxBlockSize as it is here: an element may
    // then read the field directly.
    bool AnswersMaxBlockSizeFromField();
    unsigned GetMaxBlockSizeField() const { return maxBlockSize_; }
    uint64_t GetSampleTime() override { return sampleCounter_ + subBlockOffset_; }
    void SetSubBlockOffset(unsigned offset) final { subBlockOffset_ = offset; }
    unsigned GetSubBlockOffset() override { return subBlockOffset_; }
    const RegionSplitterFactory* GetRegionSplitters() override { return regionSplitters_.get(); }

    PlayState GetPlayState() override { return Transport::GetPlayState(Record()); }
    std::optional<int64_t> GetSamplePosition() override { return Transport::GetSamplePosition(Record()); }
    int GetTransportState() override { return Transport::GetTransportState(Record()); }
    std::optional<double> GetTempo() override { return Transport::GetTempo(Record()); }
    LoopRange GetLoop() override { return Transport::GetLoop(Record()); }
    TimeSignature GetTimeSignature() override { return Transport::GetTimeSignature(Record()); }
    std::optional<double> GetTickPosition() override;
    std::optional<double> GetAbsolutePosition() override;
    std::optional<double> GetMeasurePosition() override;
    std::optional<double> GetSamplesToNextBeat() override;
    std::optional<double> GetSamplesToNextBar() override;

    // [processing-thread] Brackets one processing call: from here the host is busy, the call's
    // thread counts as the processing thread and the transport answers come from a working copy
    // of the record (none: all absent).
    void BeginProcessingCall(const std::optional<HostTransport>& transport, bool blockFlag, bool newStreamPosition);
    // [processing-thread] After each sub-block: moves the sample counter and the working copy's
    // position on.
    void AddProcessedFrames(unsigned frames);
    // [processing-thread] Ends the call: no record, sub-block offset 0. The host stays busy for
    // kBusyMilliseconds from the call's start.
    void EndProcessingCall();
    // [ui-thread] Re-preparation or processing switched off: not busy until the next block.
    void StopBusy();
    // [processing-thread] The transform reset its elements.
    void ResetSampleCounter() { sampleCounter_ = 0; }

    void SetInitializing(bool initializing) { initializing_.store(initializing); }
    void SetReconfiguring(bool reconfiguring) { reconfiguring_.store(reconfiguring); }
    // [ui-thread] Used for the samples to the next beat when the record does not give them.
    void SetSampleRate(double sampleRate) { sampleRate_ = sampleRate; }
    // [ui-thread, while the host is set up] The filters its elements' region renders use.
    void SetRegionSplitters(std::shared_ptr<const RegionSplitterFactory> splitters)
    {
        regionSplitters_ = std::move(splitters);
    }

    // [ui-thread] Cancels every tracked command in order and, on re-preparation, hands each to
    // its element's FinishCancelledCommand; the pairs stay until their elements finish them.
    void CancelTrackedCommands(bool finishOnElement);
    const std::vector<std::pair<Element*, DSPCommand*>>& GetTrackedCommands() const { return tracked_; }

private:
    const HostTransport* Record() const { return transport_ ? &*transport_ : nullptr; }

    const Util::TickCount& clock_;
    unsigned maxBlockSize_;
    const std::shared_ptr<Atomic::CriticalSection> lock_;
    ProcessingMemoryStack memory_;
    Util::FFTPool fftPool_;
    std::vector<std::pair<Element*, DSPCommand*>> tracked_;
    std::shared_ptr<const RegionSplitterFactory> regionSplitters_;

    std::atomic<bool> inCall_{false};
    // Written by the processing thread, read by the UI thread for IsBusy.
    std::atomic<uint32_t> lastBlockTick_{0};
    std::atomic<bool> busyWindow_{false};
    std::atomic<std::thread::id> processingThread_{};
    std::atomic<bool> initializing_{false};
    std::atomic<bool> reconfiguring_{false};

    // Processing-thread state of the current call.
    std::optional<HostTransport> transport_;
    bool blockFlag_ = false;
    bool newStreamPosition_ = false;
    uint64_t sampleCounter_ = 0;
    unsigned subBlockOffset_ = 0;
    double sampleRate_ = 44100.0;
};

}  // namespace DSP
