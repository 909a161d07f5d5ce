#include "dsp/chain/StudioTransformBase.h"

#include <cmath>
#include <utility>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/chain/TransformHost.h"
#include "dsp/framework/DelayLine.h"
#include "dsp/framework/ElementHost.h"

namespace DSP {

StudioTransformBase::StudioTransformBase(TransformHost& host, int delayMilliseconds,
                                         std::vector<String> automatableListNames)
    : Object("Studio Transform Base"), TransformBase(host, std::move(automatableListNames)),
      delayMilliseconds_(delayMilliseconds)
{
    delayFrames_ = DelayFramesFor(delayMilliseconds_, host.GetSampleRate());
    delayBuffer_ = std::make_unique<MultichannelBuffer>(GetChannelCount(host.GetChannelConfig()),
                                                        static_cast<uint32_t>(delayFrames_));
}

// The auxiliary objects and buffers go before the base's tables and profiler.
StudioTransformBase::~StudioTransformBase() = default;

int StudioTransformBase::DelayFramesFor(int milliseconds, float sampleRate)
{
    return static_cast<int>(std::ceil(static_cast<double>(milliseconds) / 1000.0 * sampleRate)) + 1;
}

void StudioTransformBase::Initialize()
{
    companion_.reset();
    companion_ = CreateCompanion();
    idleWorker_.reset();
    idleWorker_ = CreateIdleWorker();
}

void StudioTransformBase::OnTimer()
{
    if (idleWorker_)
        idleWorker_->Idle();
}

void StudioTransformBase::SetupBuffers(float sampleRate, ChannelConfig config)
{
    GetDSPSet().Prepare(sampleRate, config);

    TransformHost& host = GetHost();
    const float hostRate = host.GetSampleRate();
    delayLines_.resize(host.GetChannelCount());
    for (auto& line : delayLines_)
        line = std::make_shared<DelayLine>(hostRate, static_cast<float>(delayMilliseconds_));

    delayFrames_ = DelayFramesFor(delayMilliseconds_, sampleRate);
    const int blockCapacity = static_cast<int>(host.GetElementHost().GetMaxBlockSize());
    for (DataTail& tail : dataTails_)
        tail.Setup(static_cast<int>(GetChannelCount(config)), static_cast<int>(sampleRate), blockCapacity, 0);
    delayBuffer_ = std::make_unique<MultichannelBuffer>(host.GetChannelCount(), static_cast<uint32_t>(delayFrames_));

    if (idleWorker_) {
        idleWorker_.reset();
        idleWorker_ = CreateIdleWorker();
    }
    BuffersReadySignal.Emit();
}

void StudioTransformBase::ProcessBlock(unsigned frames, float* const* channels)
{
    // The elements' lock once for the whole block, as the host's processing entry holds it: each
    // element's own entry is then the owner's re-entry, which takes no atomic step.
    const Atomic::CriticalSection::ScopedLock processing(GetHost().GetElementHost().GetProcessingLock());
    PreProcess(frames, channels);
    Process(frames, channels);
    PostProcess(frames, channels);
}

}  // namespace DSP
