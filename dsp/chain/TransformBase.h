#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/chain/AutomatableParam.h"
#include "dsp/chain/Layouts/ChannelConfig.h"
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
    virtual DSPSetBase& GetDSPSet() = 0;
    // [any-thread] Whether the named element's latency on that side (1 the set's elements, 0 the
    // processing ones) counts towards the reported latency.
    virtual bool CountsLatencyOf(int side, const String& elementName) = 0;
    virtual void OnHostSelector5(int32_t, int32_t, void*) {}
    virtual void OnHostSelector6(int32_t, int32_t, void*) {}
    virtual void Notify() {}
    // [ui-thread] Every tick of the plug-in's UI timer.
    virtual void OnTimer() {}
    virtual void PlainHook() {}
    virtual void OnStateRequest(int32_t, void*) {}
    virtual void OnStateApplied() {}
    virtual void OnBeforeReconfigure() {}
    virtual void OnAfterReconfigure() {}
    // [processing-thread]
    virtual void OnHostSelector21A(bool) {}
    // [ui-thread]
    virtual void OnHostSelector21B(bool) {}
    // [processing-thread] Resets every processing element in name order, through the reset
    // callback when one is installed, then forgets the frames processed.
    virtual void ResetElements();
    virtual void OnElementsReset() {}
    // [processing-thread]
    virtual void OnBeforeBlock(int32_t, int32_t, void*) {}
    virtual void OnAfterBlock(int32_t, int32_t, void*) {}
    virtual int GetFixedLatency() { return 0; }
    virtual bool ApplyStateData(uint32_t, const uint8_t*, uint32_t) { return false; }
    // messageSize is the byte count of the whole message as the host's call gives it, so that
    // a transform never reads past it whatever the message says of itself.
    virtual bool ApplyStateMessage(int32_t, const void* /*message*/, int32_t, uint32_t /*messageSize*/)
    {
        return false;
    }
    // [processing-thread]
    virtual void OnHostSelector24(int32_t, int32_t, void*) {}
    virtual int32_t OnHostSelector25(int32_t, int32_t, void*) { return 0; }
    virtual void OnHostSelector26(int32_t, int32_t, void*) {}
    virtual void OnHostSelector27(int32_t, int32_t, void*) {}
    virtual bool OnHostSelector28(int32_t, int32_t, void*) { return false; }
    // A message the plug-in does not handle itself; false when the transform does not either.
    virtual bool HandleHostMessage(int32_t, uint32_t, uint32_t, const void*) { return false; }
    virtual bool QueryHookA() { return true; }
    virtual int QueryHookB() { return 0; }
    virtual int QueryHookC() { return 0; }
    virtual HookValue ValueHook() { return {}; }
    virtual bool QueryHookD() { return false; }
    virtual const String& TextHook();
    virtual int QueryHookE() { return 0; }
    // [ui-thread, while no block runs] Installs a new profiler, sets up the buffers and the
    // elements, builds the automatable table the first time and re-binds the cached handles.
    virtual void Prepare(float sampleRate, ChannelConfig config);
    virtual bool IsPresetChangingBypassed() { return false; }
    virtual void SetPresetChangingBypass(bool) {}
    virtual bool IsBypassActive() { return false; }
    virtual void SetupBuffers(float, ChannelConfig) {}
    // [processing-thread] In place on the host's buffers; never allocates.
    virtual void ProcessBlock(unsigned, float* const*) {}

    // [ui-thread for side 1; processing-thread for side 0] Side 1 finds the element parameter
    // now; side 0 uses the handle bound at the last Prepare. Float 0 for an index past the table.
    ElementParamValue GetAutomatableParam(unsigned int side, size_t index);
    // [ui-thread for side 1; processing-thread for side 0] True when the value changed; false for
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
