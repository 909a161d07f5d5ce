#pragma once

#include <memory>
#include <vector>

namespace DSP {

// A per-channel sample FIFO that keeps the last `tail length` samples between blocks: a block is
// appended behind the held samples, read through ChannelPointers and consumed again, so the
// reader always sees L samples of history before the new block. Set up on the UI thread; Append,
// Consume and ChannelPointers run on the processing thread without allocating.
class DataTail {
public:
    DataTail() = default;
    virtual ~DataTail() = default;
    DataTail(const DataTail&) = delete;
    DataTail& operator=(const DataTail&) = delete;

    // [ui-thread] Sizes every channel to tailLength + blockCapacity zeroed samples and sets the
    // fill to tailLength, so the tail starts as L zeros. Negative counts are taken as 0.
    void Setup(int channels, int sampleRate, int blockCapacity, int tailLength);

    // [ui-thread] A new block capacity keeping the held tail (when L > 0; with L = 0 there is
    // nothing to keep and the contents are dropped). A capacity that would leave no room at all
    // becomes 1.
    virtual void SetCapacity(int blockCapacity);

    // [processing-thread] Copies n samples of every source channel, from sourceOffset on, behind
    // the held samples. Answers false and appends nothing when the block does not fit in the
    // room left (fill + n > L + capacity) or n is negative; n = 0 appends nothing and succeeds.
    bool Append(const float* const* source, int n, int sourceOffset);

    // [processing-thread] Drops n samples from the front and keeps at most L of the rest.
    // Consuming more than is held empties the tail.
    void Consume(int n);

    // [processing-thread] One pointer per channel, offset samples into its buffer (entries of
    // zero-length buffers stay null). The array is rewritten by the next call.
    float* const* ChannelPointers(int offset);

    int GetTailLength() const { return tailLength_; }
    int GetFill() const { return fill_; }
    int GetBlockCapacity() const { return blockCapacity_; }
    int GetChannels() const { return channels_; }
    int GetSampleRate() const { return sampleRate_; }

private:
    struct Buffer {
        struct Deleter {
            void operator()(float* block) const;
        };
        std::unique_ptr<float, Deleter> samples;
        int length = 0;
    };

    int Size() const { return tailLength_ + blockCapacity_; }

    std::vector<float*> channelPointers_;
    std::vector<Buffer> buffers_;
    std::vector<float*> pointerArray_;
    int tailLength_ = 0;
    int fill_ = 0;
    int blockCapacity_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
};

// The tail kind the oversampled filterbank keeps for its stages; it behaves as DataTail.
class DataTailCirc : public DataTail {};

}  // namespace DSP
