#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vmath/RealFFTSetup.h"

namespace DSP {

// STFT analysis and weighted overlap-add synthesis of multichannel audio: frames of N samples
// every H samples, each windowed and transformed by a real FFT into the packed CCS layout (N + 2
// floats, N / 2 + 1 complex bins). Analysis followed by synthesis gives the input back delayed by
// N - H (the overlap), where the windows' overlap-added product is 1: the windows are scaled so
// that sum(analysis * synthesis) = H, whose overlap-added mean is 1.
//
// The owner sets the channel count and the sample rate, then SetFrame (which prepares); the
// configuring calls allocate. Analyze and Synthesize neither lock nor allocate; one thread at a
// time uses the filterbank.
class OversampledFilterbank {
public:
    enum WindowKind : int {
        // Hann analysis and synthesis.
        kHann = -1,
        // Sinc-weighted Hann analysis, Kaiser (beta 14) synthesis.
        kSincHannKaiser = -2,
    };

    OversampledFilterbank();
    ~OversampledFilterbank();
    OversampledFilterbank(const OversampledFilterbank&) = delete;
    OversampledFilterbank& operator=(const OversampledFilterbank&) = delete;

    // [ui-thread, not while processing] Read by the next SetFrame or Prepare.
    void SetChannelCount(uint32_t channels) { channelCount_ = channels; }
    void SetSampleRate(int sampleRate) { sampleRate_ = sampleRate; }

    // [ui-thread, not while processing] Frame size N (a power of two, at least 2), hop H
    // (1 <= H <= N) and window kind; prepares when the channel count is set. False, keeping the
    // frame it had, for anything else or when the transform cannot be made. The transform is
    // made again only when N changes.
    bool SetFrame(uint32_t frameSize, uint32_t hop, int windowKind);
    // [ui-thread, not while processing] Zeroed history and overlap buffers for the channel count,
    // the bin edges and the latency. Nothing without a frame.
    void Prepare();
    // [processing-thread] Zeroes the history and overlap buffers.
    void Reset();

    // [processing-thread] inputs: one pointer per channel to n samples (n a multiple of H; a
    // remainder makes no frame, yet its samples enter the history). Writes n / H frames per
    // channel, frame j of channel c at frames[c] + j * FrameStride().
    void Analyze(const float* const* inputs, uint32_t n, float* const* frames);
    // [processing-thread] The inverse: n / H frames per channel into n output samples.
    void Synthesize(const float* const* frames, uint32_t n, float* const* outputs);

    uint32_t GetChannelCount() const { return channelCount_; }
    int GetSampleRate() const { return sampleRate_; }
    uint32_t GetFrameSize() const { return frameSize_; }
    uint32_t GetHop() const { return hop_; }
    uint32_t GetOverlap() const { return frameSize_ - hop_; }
    // Samples of delay of analysis followed by synthesis; set by Prepare.
    uint32_t GetLatency() const { return latency_; }
    // Floats of one CCS frame.
    uint32_t FrameStride() const { return frameSize_ + 2; }
    const std::vector<float>& GetAnalysisWindow() const { return windows_->analysis; }
    const std::vector<float>& GetSynthesisWindow() const { return windows_->synthesis; }
    // Per bin k = 0 .. N / 2, in Hz: (k -+ 0.5) fs / N, the first from 0 and the last up to fs / 2.
    const std::vector<float>& GetBinLowerEdges() const { return lowerEdges_; }
    const std::vector<float>& GetBinUpperEdges() const { return upperEdges_; }

    struct Windows {
        std::vector<float> analysis;
        std::vector<float> synthesis;
    };

private:
    uint32_t channelCount_ = 0;
    int sampleRate_ = 0;
    uint32_t frameSize_ = 0;
    uint32_t hop_ = 0;
    uint32_t latency_ = 0;
    std::unique_ptr<VMath::RealFFTSetup> fft_;
    std::vector<uint8_t> fftWork_;
    std::vector<float> time_;
    // One pair per frame size, hop and kind, shared by every filter bank of the process.
    std::shared_ptr<const Windows> windows_ = std::make_shared<const Windows>();
    // Per channel, N - H samples each.
    std::vector<std::vector<float>> history_;
    std::vector<std::vector<float>> overlap_;
    std::vector<float> lowerEdges_;
    std::vector<float> upperEdges_;
};

}  // namespace DSP
