/*
 * Cuts the passing audio into 256-frame pieces for two independent streams. The raw stream copies
 * straight into a pooled result that is held across calls until full; the min/max stream gathers a
 * chunk in the element's own buffers and takes a result only once the chunk is complete. Each
 * keeps its own fill position, so call sizes need not match the block size and the two need not be
 * in step.
 */
#include "dsp/meter/AudioStreamer.h"

#include <algorithm>
#include <utility>

#include "platform/vmath/Stats.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace Meter {
namespace AudioStreamer {

uint32_t AudioResult::GetSize() const
{
    // Two channels of 256 samples give 72 + 2 x (24 + 1024) = 2168.
    uint32_t size = 72;
    for (const std::vector<float>& samples : channels)
        size += 24 + 4 * static_cast<uint32_t>(samples.size());
    return size;
}

uint32_t MinMaxResult::GetSize() const
{
    return 112 + 4 * static_cast<uint32_t>(minima.size() + maxima.size());
}

AudioStreamer::AudioStreamer(ElementHost* host, float sampleRate, ChannelConfig config, String name)
    : ElementDispatcher(host, std::move(name), sampleRate, config)
{
    FinishParamRegistration();
    // Sized once here, so that gathering a chunk on the processing thread only copies.
    chunkBuffers_.assign(GetNumChannels(), std::vector<float>(kChunkBufferSamples, 0.0f));
    rawDelegate_ = std::make_unique<MeterResultDelegate<AudioResult>>(
        this, "Raw Audio Stream", [this](AudioResult* result) { SetupAudioResult(result); });
    // The held block belongs to the pool: it must be out of the element's hands before the pool is
    // issued again.
    rawDelegate_->SetTakeBackHook([this] {
        heldRaw_ = nullptr;
        rawFillPosition_ = 0;
    });
    minMaxDelegate_ = std::make_unique<MeterResultDelegate<MinMaxResult>>(
        this, GetName() + "MinMax Stream", [this](MinMaxResult* result) { SetupMinMaxResult(result); });
}

AudioStreamer::~AudioStreamer()
{
    // The held result lives in the raw delegate's pool, so the pointer goes first. The delegates
    // end in the body, while the members their callbacks reach through this still exist.
    heldRaw_ = nullptr;
    minMaxDelegate_.reset();
    rawDelegate_.reset();
}

void AudioStreamer::SetupAudioResult(AudioResult* result)
{
    result->channels.resize(GetNumChannels());
    // StreamRawAudio writes up to kBlockFrames samples per channel without checking the length, so
    // each channel must have that size before it is filled.
    for (std::vector<float>& channel : result->channels)
        channel.assign(kBlockFrames, 0.0f);
}

void AudioStreamer::SetupMinMaxResult(MinMaxResult* result)
{
    result->minima.resize(GetNumChannels());
    result->maxima.resize(GetNumChannels());
}

void AudioStreamer::OnReset()
{
    if (heldRaw_ != nullptr) {
        for (std::vector<float>& channel : heldRaw_->channels)
            VMath::Zero32f(channel.data(), static_cast<int>(std::min<size_t>(channel.size(), kBlockFrames)));
    }
    for (std::vector<float>& buffer : chunkBuffers_)
        VMath::Zero32f(buffer.data(), static_cast<int>(buffer.size()));
    // Both counts restart so that no block or chunk joins samples from before and after the reset.
    rawFillPosition_ = 0;
    chunkFill_ = 0;
}

void AudioStreamer::ProcessInPlace(unsigned frames, float* const* channels)
{
    StreamRawAudio(frames, channels);
    StreamMinMax(frames, channels);
}

void AudioStreamer::StreamRawAudio(unsigned frames, float* const* channels)
{
    // Nothing is held on the first call, after the pool was taken back, or when the last acquire
    // gave nothing. If there is still no result, this call's frames are left out of the stream.
    if (heldRaw_ == nullptr) {
        heldRaw_ = rawDelegate_->AcquireResult();
        rawFillPosition_ = 0;
        if (heldRaw_ == nullptr)
            return;
    }
    const size_t channelCount = std::min<size_t>(GetNumChannels(), heldRaw_->channels.size());
    unsigned offset = 0;
    while (frames > 0) {
        // With 100 frames already held, a call of 600 copies 156, 256 and 188: two blocks are
        // submitted and the third is left at position 188.
        const unsigned k = std::min(frames, kBlockFrames - rawFillPosition_);
        for (size_t c = 0; c < channelCount; ++c)
            VMath::Copy32f(channels[c] + offset, heldRaw_->channels[c].data() + rawFillPosition_, static_cast<int>(k));
        rawFillPosition_ += k;
        offset += k;
        frames -= k;
        if (rawFillPosition_ == kBlockFrames) {
            rawFillPosition_ = 0;
            heldRaw_->frames = kBlockFrames;
            // The member is cleared before the result is handed over, so the element never keeps a
            // pointer to a submitted block. By now offset is the frame just past the block's end
            // within this call.
            rawDelegate_->SubmitResult(std::exchange(heldRaw_, nullptr), {offset, true});
            heldRaw_ = rawDelegate_->AcquireResult();
            // The rest of the call is dropped; the position is already 0, so a later block starts
            // clean.
            if (heldRaw_ == nullptr)
                return;
        }
    }
}

void AudioStreamer::StreamMinMax(unsigned frames, float* const* channels)
{
    if (!minMaxDelegate_->HasSubscribers()) {
        // A chunk begun before the stream stopped would join audio from far apart.
        chunkFill_ = 0;
        return;
    }
    unsigned offset = 0;
    while (offset < frames) {
        // With 200 frames kept from earlier calls, the first copy takes 56. That chunk is stamped
        // at 56 - 256 = -200, before this call's start, which is why offset is widened to a signed
        // type there.
        const unsigned k = std::min(frames - offset, kBlockFrames - chunkFill_);
        for (size_t c = 0; c < chunkBuffers_.size(); ++c)
            VMath::Copy32f(channels[c] + offset, chunkBuffers_[c].data() + chunkFill_, static_cast<int>(k));
        chunkFill_ += k;
        offset += k;
        if (chunkFill_ < kBlockFrames)
            return;  // the chunk goes on in the next call
        // Emptied before the acquire, so that a chunk without a result is dropped and the next one
        // starts from nothing.
        chunkFill_ = 0;
        MinMaxResult* const result = minMaxDelegate_->AcquireResult();
        if (result == nullptr)
            return;
        const size_t channelCount = std::min({chunkBuffers_.size(), result->minima.size(), result->maxima.size()});
        for (size_t c = 0; c < channelCount; ++c) {
            float minimum = 0.0f;
            float maximum = 0.0f;
            // A failed search reports 0 for both values instead of whatever it left behind.
            if (VMath::MinMax32f(chunkBuffers_[c].data(), kBlockFrames, &minimum, &maximum) != VMath::Status::kNoError)
                minimum = maximum = 0.0f;
            result->minima[c] = minimum;
            result->maxima[c] = maximum;
        }
        result->frames = kBlockFrames;
        // Stamped at the chunk's first frame, which may lie in an earlier call.
        result->time = minMaxDelegate_->TimeAt(static_cast<int64_t>(offset) - kBlockFrames);
        result->timeSet = true;
        minMaxDelegate_->SubmitResult(result);
    }
}

}  // namespace AudioStreamer
}  // namespace Meter
}  // namespace DSP
