#pragma once

namespace DSP {

// The small set-up interface of processors that are not elements (the offline band splitter):
// they are told their channel count, rate and largest block, and grow on demand.
class AudioProcessor {
public:
    virtual ~AudioProcessor() = default;

    // [ui-thread] The base only stores the three values; derived processors size their buffers.
    virtual void Setup(int channels, int sampleRate, int maxBlockSize);
    // [ui-thread] Re-runs the set-up through SetMaxBlockSize only when frames exceeds the stored
    // largest block, so a caller may call it before every block of unknown size.
    virtual void EnsureMaxBlockSize(int frames);
    virtual void Reset() {}
    // [ui-thread] Setup with the stored channels and rate and the new size.
    virtual void SetMaxBlockSize(int frames);

    int GetMaxBlockSize() const { return maxBlockSize_; }
    int GetChannels() const { return channels_; }
    int GetSampleRate() const { return sampleRate_; }

protected:
    int maxBlockSize_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
};

}  // namespace DSP
