#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controller/Object.h"
#include "controller/Signal.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/DataTail.h"

namespace DSP {

class DelayLine;
class MultichannelBuffer;

// An auxiliary object a concrete transform may keep beside itself; this system makes none.
class TransformCompanion {
public:
    virtual ~TransformCompanion() = default;
};

// Work a concrete transform does on the UI timer's ticks.
class TransformIdleWorker {
public:
    virtual ~TransformIdleWorker() = default;
    // [ui-thread]
    virtual void Idle() = 0;
};

// The implementation base of the product's transforms: a block is the concrete transform's
// pre-process, process and post-process steps, in that order, on the host's buffers in place.
// It also keeps timed-delay buffers sized for the instance, which this system's processing does
// not read.
class StudioTransformBase : public Object, public TransformBase {
public:
    // [ui-thread] Sizes the delay buffer from the host's current format; creates no element and
    // reads no resource.
    StudioTransformBase(TransformHost& host, int delayMilliseconds, std::vector<String> automatableListNames);
    ~StudioTransformBase() override;

    // ---- TransformBase ----
    void Initialize() override;
    void OnHostSelector5(int32_t, int32_t, void*) override { HostSelector5Signal.Emit(); }
    void OnTimer() override;
    void OnStateRequest(int32_t, void*) override { StateRequestSignal.Emit(); }
    void OnElementsReset() override { resetMarker_ = true; }
    int GetFixedLatency() override { return fixedLatency_; }
    bool IsPresetChangingBypassed() override { return presetChangingBypass_; }
    void SetPresetChangingBypass(bool bypass) override { presetChangingBypass_ = bypass; }
    bool IsBypassActive() override { return IsPresetChangingBypassed(); }
    // [ui-thread, while no block runs] Prepares the set, then sizes the delays and tails for the
    // host's format.
    void SetupBuffers(float sampleRate, ChannelConfig config) override;
    // [processing-thread]
    void ProcessBlock(unsigned frames, float* const* channels) override;

    // ---- the concrete transform's part ----
    virtual bool StudioQueryA() = 0;
    virtual bool StudioQueryB() { return true; }
    // [processing-thread]
    virtual void PreProcess(unsigned, float* const*) {}
    // [processing-thread]
    virtual void PostProcess(unsigned, float* const*) {}
    virtual void StudioHook() = 0;
    // [processing-thread]
    virtual void Process(unsigned frames, float* const* channels) = 0;
    // [ui-thread] Owned by the transform; null for none.
    virtual std::unique_ptr<TransformCompanion> CreateCompanion() = 0;
    virtual std::unique_ptr<TransformIdleWorker> CreateIdleWorker() = 0;

    int GetDelayMilliseconds() const { return delayMilliseconds_; }
    // ceil(delay milliseconds / 1000 * sample rate) + 1.
    int GetDelayFrames() const { return delayFrames_; }
    const MultichannelBuffer& GetDelayBuffer() const { return *delayBuffer_; }
    const std::vector<std::shared_ptr<DelayLine>>& GetDelayLines() const { return delayLines_; }
    TransformCompanion* GetCompanion() const { return companion_.get(); }
    TransformIdleWorker* GetIdleWorker() const { return idleWorker_.get(); }
    // True from construction and after every reset of the elements.
    bool GetResetMarker() const { return resetMarker_; }

    Signal<> StateRequestSignal;
    Signal<> HostSelector5Signal;
    Signal<> BuffersReadySignal;

private:
    static int DelayFramesFor(int milliseconds, float sampleRate);

    std::array<DataTail, 2> dataTails_;
    std::unique_ptr<MultichannelBuffer> delayBuffer_;
    std::unique_ptr<TransformCompanion> companion_;
    std::unique_ptr<TransformIdleWorker> idleWorker_;
    std::vector<std::shared_ptr<DelayLine>> delayLines_;
    int fixedLatency_ = 0;
    int delayFrames_ = 0;
    bool resetMarker_ = true;
    bool presetChangingBypass_ = false;
    const int delayMilliseconds_;
};

}  // namespace DSP
