#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/String.h"
#include "dsp/framework/HostTransport.h"
#include "dsp/framework/ProcessingPools.h"

namespace Util {
class TaskQueue;
}

namespace DSP {

class DSPCommand;
class Element;
class RegionSplitterFactory;

// What elements need from the object that runs them: the processing lock, scratch memory and FFT
// setups, command tracking, parameter gestures, block and transport answers, latency
// notifications. The plug-in instance is the one host of all its elements; ElementHostImpl holds
// the parts of it that do not need the plug-in.
class ElementHost : public ProcessingMemoryPool, public ProcessingFFTPool {
public:
    ~ElementHost() override = default;

    // [any-thread] True while audio is being processed (and a while after the last block); a
    // command posted then waits for the processing thread instead of running at once. Advisory.
    virtual bool IsBusy() = 0;
    // [any-thread] The recursive lock that serialises element state against block processing.
    // Processing, reset and flush enter it; posting and draining only try it.
    virtual Atomic::CriticalSection& GetProcessingLock() = 0;
    // [processing-thread] The two flags the host passes with each processing call.
    virtual bool GetBlockFlag() { return false; }
    // True when the element's stream-position markers restart with this block.
    virtual bool IsNewStreamPosition() { return false; }
    // [any-thread] An element's latency changed; callers pass kind 0.
    virtual void NotifyLatencyChanged(int kind) = 0;
    // [any-thread] True while the host is built and while it re-prepares.
    virtual bool IsInitializing() = 0;
    // [any-thread] False only on the thread that is inside the current processing call.
    virtual bool IsOffProcessingThread() = 0;
    // [any-thread] True when DSP state may be changed at once instead of through a command.
    virtual bool IsDirectAccessSafe() = 0;
    // [any-thread] True while the host re-prepares, resets its processing, or is being destroyed.
    virtual bool IsReconfiguring() = 0;
    // [ui-thread] A command was posted to an element's mailbox (null arguments are ignored).
    virtual void TrackCommand(Element* element, DSPCommand* command) = 0;
    // [ui-thread] The command is finished and about to be deleted; removes the first equal pair.
    virtual void UntrackCommand(Element* element, DSPCommand* command) = 0;
    // [ui-thread] Asks for a refresh of the host's elements on its next idle pass.
    virtual void RequestDeferredRefresh() {}
    // [any-thread]
    virtual Util::TaskQueue* GetTaskQueue() = 0;
    // [any-thread] The largest block any element is given.
    virtual unsigned GetMaxBlockSize() { return 8192; }
    // [processing-thread] The running sample counter plus the sub-block offset.
    virtual uint64_t GetSampleTime() { return 0; }
    // [processing-thread] Frames into the host block of the sub-block being processed.
    virtual void SetSubBlockOffset(unsigned offset) { static_cast<void>(offset); }
    virtual unsigned GetSubBlockOffset() { return 0; }
    // [ui-thread]
    virtual bool IsEditorOpen() = 0;
    // [any-thread] What makes the band splits and filterbanks of offline region renders; null
    // where the build has none, and those renders are refused.
    virtual const RegionSplitterFactory* GetRegionSplitters() { return nullptr; }

    // [processing-thread] Transport answers of the current processing call; all absent outside
    // one.
    virtual PlayState GetPlayState() { return {}; }
    virtual std::optional<int64_t> GetSamplePosition() { return std::nullopt; }

    // [ui-thread] The user starts or ends changing an element parameter; the host tells the audio
    // host about the host parameter that carries it, when there is one.
    virtual void BeginParamGesture(Element* element, const String& paramName) = 0;
    virtual void EndParamGesture(Element* element, const String& paramName) = 0;
    // [ui-thread] An element parameter's UI-side value changed.
    virtual void NotifyParamValueChanged(Element* element, const String& paramName) = 0;

    // [processing-thread] 0 none given, 1 stopped, 2 playing, 3 recording, 4 paused.
    virtual int GetTransportState() { return 0; }
    // Beats per minute, present only above 0.
    virtual std::optional<double> GetTempo() { return std::nullopt; }
    virtual LoopRange GetLoop() { return {}; }
    virtual TimeSignature GetTimeSignature() { return {}; }
    virtual std::optional<double> GetTickPosition() { return std::nullopt; }
    virtual std::optional<double> GetAbsolutePosition() { return std::nullopt; }
    virtual std::optional<double> GetMeasurePosition() { return std::nullopt; }
    virtual std::optional<double> GetSamplesToNextBeat() { return std::nullopt; }
    virtual std::optional<double> GetSamplesToNextBar() { return std::nullopt; }
};

}  // namespace DSP
