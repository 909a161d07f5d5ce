#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/chain/AutomatableParam.h"
#include "dsp/layouts/ChannelConfig.h"
#include "dsp/framework/ElementParam.h"
#include "dsp/framework/ElementParamValue.h"

namespace DSP {

class DSPSetBase;
class Element;
class PerformanceProfiler;
class TransformHost;

// The one object through which the plug-in drives an instance's signal processing: it prepares
// the instance's DSP set, runs blocks through it, resets its elements and keeps the table of
// host-automatable parameters. Most operations are hooks of the plug-in's calls with a neutral
// default; a concrete transform fills those it needs.
class TransformBase {
public:
    // Called around every element's reset: starting true before it, false after it.
    using ResetCallback = void (*)(void* userData, Element* element, bool starting);
    using HookValue = std::array<uint8_t, 16>;

    // [ui-thread] Keeps the list names; reads nothing until the first Prepare.
    TransformBase(TransformHost& host, std::vector<String> automatableListNames);
    virtual ~TransformBase();
    TransformBase(const TransformBase&) = delete;
    TransformBase& operator=(const TransformBase&) = delete;

    // [ui-thread] Once, right after the plug-in made the transform.
    virtual void Initialize() {}
    // [any-thread] The set the transform drives; it lives as long as the transform.
    virtual DSPSetBase& GetDSPSet() = 0;
    // [any-thread] Whether the named element's latency on that side (1 the set's elements, 0 the
    // processing ones) counts towards the reported latency.
    virtual bool CountsLatencyOf(int side, const String& elementName) = 0;
    // [any-thread, under its index's lock] The host started the instance (selector 5).
    virtual void OnHostSelector5(int32_t, int32_t, void*) {}
    // [any-thread, under its index's lock] The host stopped the instance (selector 6).
    virtual void OnHostSelector6(int32_t, int32_t, void*) {}
    // [any-thread] A notification of the plug-in core; nothing sends one yet.
    virtual void Notify() {}
    // [ui-thread] Every tick of the plug-in's UI timer.
    virtual void OnTimer() {}
    // Not called; does nothing.
    virtual void PlainHook() {}
    // [ui-thread] The host is about to take the current state (selector 32, sub-operation 2).
    virtual void OnStateRequest(int32_t, void*) {}
    // [ui-thread] A state chunk or an import was applied.
    virtual void OnStateApplied() {}
    // [any-thread, both locks held] Selector 17, before the re-preparation.
    virtual void OnBeforeReconfigure() {}
    // [any-thread, both locks held] Selector 17, after the re-preparation.
    virtual void OnAfterReconfigure() {}
    // [processing-thread] Selector 21 on the processing thread, with its first flag.
    virtual void OnHostSelector21A(bool) {}
    // [ui-thread] Selector 21 on the UI thread, with its first flag.
    virtual void OnHostSelector21B(bool) {}
    // [processing-thread] Resets every processing element in name order, through the reset
    // callback when one is installed, then forgets the frames processed.
    virtual void ResetElements();
    // [processing-thread] The end of ResetElements.
    virtual void OnElementsReset() {}
    // [processing-thread] Selector 23, before the block's sub-blocks run.
    virtual void OnBeforeBlock(int32_t, int32_t, void*) {}
    // [processing-thread] Selector 23, after the block's sub-blocks ran.
    virtual void OnAfterBlock(int32_t, int32_t, void*) {}
    // [any-thread] The latency reported instead of the summed one when the plug-in reports a
    // fixed latency, in frames.
    virtual int GetFixedLatency() { return 0; }
    // [ui-thread] One record of a state message: its bytes and its index; false when refused.
    virtual bool ApplyStateData(uint32_t, const uint8_t*, uint32_t) { return false; }
    // [ui-thread] An imported state message (selector 33); false when the transform does not take
    // it. messageSize is the byte count of the whole message as the host's call gives it, so
    // that a transform never reads past it whatever the message says of itself.
    virtual bool ApplyStateMessage(int32_t, const void* /*message*/, int32_t, uint32_t /*messageSize*/)
    {
        return false;
    }
    // [processing-thread] Selector 24 with its frame count and values.
    virtual void OnHostSelector24(int32_t, int32_t, void*) {}
    // [any-thread, under any index's lock] Selector 25: the answer to the host's word.
    virtual int32_t OnHostSelector25(int32_t, int32_t, void*) { return 0; }
    // [any-thread, under any index's lock] Selector 26: a value from the host.
    virtual void OnHostSelector26(int32_t, int32_t, void*) {}
    // [any-thread, under any index's lock] Selector 27: a notification from the host.
    virtual void OnHostSelector27(int32_t, int32_t, void*) {}
    // [any-thread, under any index's lock] Selector 28: the answer to the host's request.
    virtual bool OnHostSelector28(int32_t, int32_t, void*) { return false; }
    // [any-thread, under its index's lock] A message (selector 41) the plug-in does not handle
    // itself; false when the transform does not either.
    virtual bool HandleHostMessage(int32_t, uint32_t, uint32_t, const void*) { return false; }
    // Not called; answers true.
    virtual bool QueryHookA() { return true; }
    // Not called; answers 0.
    virtual int QueryHookB() { return 0; }
    // Not called; answers 0.
    virtual int QueryHookC() { return 0; }
    // Not called; answers sixteen zero bytes.
    virtual HookValue ValueHook() { return {}; }
    // Not called; answers false.
    virtual bool QueryHookD() { return false; }
    // Not called; answers a process-wide empty text.
    virtual const String& TextHook();
    // Not called; answers 0.
    virtual int QueryHookE() { return 0; }
    // [ui-thread, while no block runs] Installs a new profiler, sets up the buffers and the
    // elements, builds the automatable table the first time and re-binds the cached handles.
    virtual void Prepare(float sampleRate, ChannelConfig config);
    // [any-thread] Whether a preset change currently bypasses the processing.
    virtual bool IsPresetChangingBypassed() { return false; }
    // [ui-thread] Sets or clears the bypass during a preset change.
    virtual void SetPresetChangingBypass(bool) {}
    // [any-thread] Whether any bypass of the transform is on.
    virtual bool IsBypassActive() { return false; }
    // [ui-thread, while no block runs] Sizes the transform's buffers for the rate and layout
    // (from Prepare).
    virtual void SetupBuffers(float, ChannelConfig) {}
    // [processing-thread] In place on the host's buffers; never allocates.
    virtual void ProcessBlock(unsigned, float* const*) {}

    // [any-thread, the side's] Side 1 finds the element parameter
    // now; side 0 uses the handle bound at the last Prepare. Float 0 for an index past the table.
    ElementParamValue GetAutomatableParam(unsigned int side, size_t index);
    // [any-thread, the side's] True when the value changed; false for
    // an index past the table, a parameter that does not exist, a value of another kind or the
    // current value.
    bool SetAutomatableParam(unsigned int side, size_t index, const ElementParamValue& value);
    const std::vector<AutomatableParam>& GetAutomatableParams() const { return automatableParams_; }
    const std::vector<String>& GetAutomatableListNames() const { return automatableListNames_; }

    // [ui-thread] Takes ownership; the previous profiler leaves the monitor and is deleted.
    void SetProfiler(std::unique_ptr<PerformanceProfiler> profiler);
    void ClearProfiler();
    PerformanceProfiler* GetProfiler() const { return profiler_.get(); }

    // [ui-thread] The host installs these through the plug-in.
    void SetResetCallback(ResetCallback callback, void* userData, bool forceReset);

    // [processing-thread]
    void AddFramesProcessed(uint64_t frames) { framesProcessed_ += frames; }
    uint64_t GetFramesProcessed() const { return framesProcessed_; }

    TransformHost& GetHost() const { return host_; }

    Signal<> PrepareBeginSignal;
    Signal<> PrepareEndSignal;

protected:
    // [ui-thread] A list line that could not become a host parameter. There is no developer log,
    // so by default the text goes nowhere.
    virtual void OnAutomatableParamSkipped(const String& message);

private:
    const ElementParamVariant& HandleFor(unsigned int side, size_t index, ElementParamVariant& lookedUp);

    ResetCallback resetCallback_ = nullptr;
    void* resetUserData_ = nullptr;
    bool forceReset_ = false;
    std::unique_ptr<PerformanceProfiler> profiler_;
    TransformHost& host_;
    uint64_t framesProcessed_ = 0;
    std::vector<String> automatableListNames_;
    std::vector<AutomatableParam> automatableParams_;
    std::vector<ElementParamVariant> cachedHandles_;
};

}  // namespace DSP
