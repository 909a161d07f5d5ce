#pragma once

#include <memory>
#include <vector>

namespace DSP {

// A per-channel linear sample buffer that keeps the last H samples (the history) in front of
// every new block: a block is appended behind the valid samples, read through the channel
// pointers and consumed again, so the reader always sees H samples of history before the new
// block. Reading a channel from position 0 after appending n samples gives the input delayed by
// exactly H; from position h, delayed by H - h. That makes it a delay line as well as a FIFO.
//
// Sizing (Setup, Configure, Reserve, SetCapacity) happens on the UI thread or while the owner
// prepares; Configure allocates nothing when Reserve made the room before. Append, Consume,
// Commit and ChannelPointers run on the processing thread without allocating.
template <typename T>
class DataTailT {
public:
    DataTailT() = default;
    virtual ~DataTailT() = default;
    DataTailT(const DataTailT&) = delete;
    DataTailT& operator=(const DataTailT&) = delete;

    // [ui-thread] channels, block capacity B and history H: every channel holds H + B zeroed
    // samples, the fill count is H (the history starts as silence). Negative counts are taken
    // as 0. Allocates only where a buffer has less room than H + B.
    void Configure(int channels, int blockCapacity, int historyLength);
    // [ui-thread] Configure that also records the sample rate of the owner.
    void Setup(int channels, int sampleRate, int blockCapacity, int historyLength);

    // [ui-thread] Room for n samples in each of `channels` buffers (and their pointers), so that
    // a later Configure up to that size allocates nothing. Contents, lengths and the channel
    // count stay.
    void Reserve(int channels, int n);

    // [ui-thread] A new block capacity keeping the history (its H samples and the fill count H;
    // with H = 0 there is nothing to keep and the buffers are cleared). A capacity that would
    // leave no room at all becomes 1.
    virtual void SetCapacity(int blockCapacity);

    // [processing-thread] Copies n samples of every source channel, from sourceOffset on, behind
    // the valid ones. Answers false and appends nothing when the block does not fit in the room
    // left (fill + n > H + B) or n is negative; n = 0 appends nothing and succeeds.
    bool Append(const T* const* sources, int n, int sourceOffset = 0);
    // [processing-thread] Counts n samples that the caller wrote in place behind the valid ones
    // as valid. False, changing nothing, when they do not fit or n is negative.
    bool Commit(int n);

    // [processing-thread] Drops n samples from the front and keeps at most H of the rest.
    // Consuming more than is held empties the buffer.
    void Consume(int n);

    // [processing-thread] One pointer per channel, offset samples into its buffer (entries of
    // zero-length buffers stay null). The array is rewritten by the next call.
    T* const* ChannelPointers(int offset);
    // [processing-thread] The start of one channel's buffer; null for an empty one.
    T* Channel(int channel) const
    {
        touched_ = true;
        return channelPointers_[static_cast<size_t>(channel)];
    }

    int GetTailLength() const { return historyLength_; }
    int GetHistoryLength() const { return historyLength_; }
    int GetFill() const { return fill_; }
    int GetBlockCapacity() const { return blockCapacity_; }
    int GetChannels() const { return channels_; }
    int GetSampleRate() const { return sampleRate_; }

private:
    struct Buffer {
        struct Deleter {
            size_t bytes = 0;
            void operator()(void* block) const;
        };
        // Zeroed storage (ZeroPages): a buffer made for a large block is not written at all until
        // it is used.
        std::unique_ptr<void, Deleter> block;
        // The block's first 64-byte boundary, so the vector routines may use their widest loads.
        T* samples = nullptr;
        int capacity = 0;
        int length = 0;
        // How many leading samples are known to be zero (while the tail is untouched).
        int zeroed = 0;
    };

    int Size() const { return historyLength_ + blockCapacity_; }
    // Makes the buffer hold at least n samples, keeping its first `keep` ones; true when it made
    // new storage, which holds zeros behind the kept samples.
    static bool Grow(Buffer& buffer, int n, int keep);
    void RefreshPointers();

    std::vector<T*> channelPointers_;
    std::vector<Buffer> buffers_;
    std::vector<T*> pointerArray_;
    int historyLength_ = 0;
    int fill_ = 0;
    int blockCapacity_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
    // Set once samples may have been written since the last Configure: the buffers' zeroed
    // counts no longer hold. Until then a Configure (a meter's set-up, then its resets while
    // its parameters settle) writes only zeros that are not there yet.
    mutable bool touched_ = false;
};

extern template class DataTailT<float>;

// The float buffer of the framework's users (transforms, crossover stages, filterbank).
using DataTail = DataTailT<float>;

// The tail kind the oversampled filterbank keeps for its stages; it behaves as DataTail.
class DataTailCirc : public DataTail {};

}  // namespace DSP
