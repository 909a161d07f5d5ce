#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <boost/function.hpp>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"
#include "dsp/meter/DataStreamResult.h"
#include "ui/graphics/gl/FrameRateController.h"
#include "views/meters/MeterUI.h"

// The receiving end of a smooth meter window: the most recent samples of each named stream of a
// data-stream result delegate, kept so that each animation step can take out as many frames as
// the time since the last one, at a rate that keeps the backlog near 50 ms. What would overflow,
// and everything while the window cannot be seen, goes to the window in step-sized chunks for
// analysis without drawing.
namespace UI {
namespace SmoothDataStreamMeterUI {

// Stream views by stream name. Views handed out point into the FIFO's buffers and stay valid only
// until its next append: use them at once, keep no reference.
using StreamViews = std::map<String, DSP::MultichannelBufferView<float>>;
using OverflowConsumer = boost::function<void(const StreamViews&)>;

// Half away from zero, limited to the 32-bit range; NaN gives 0.
int32_t RoundFrames(double value);

// A bounded FIFO of frames per named stream, all streams moving together. The written count is
// the first stream's frame count, the backlog the written count less the read position; frames
// before the read position are taken and go at the next append. Buffers are sized for the
// capacity once per channel layout; appends move frames within them and reads hand out views.
class StreamFifo {
public:
    // [ui-thread] One empty stream per name; a negative capacity counts as 0.
    StreamFifo(int32_t capacity, const std::vector<String>& streamNames);

    // [ui-thread] The frames 0 .. n - 1 of the incoming views (n = the first view's frame count):
    // a hidden write, or one that would overflow, first makes room, handing chunks of `chunk`
    // frames to the consumer until at most max(target, chunk) frames are pending; then the rest
    // is appended. An empty map writes nothing.
    void Write(const StreamViews& incoming, bool hidden, int32_t target, int32_t chunk,
               const OverflowConsumer& consumer);
    // [ui-thread] At most n unread frames of every stream, from the read position on, which
    // advances by the first stream's count. Views into the buffers, valid until the next append.
    const StreamViews& Read(int32_t n);
    // [ui-thread] Appends `count` frames of the incoming views from `first` on, dropping the
    // oldest unread frames, then the oldest incoming ones, beyond the capacity. Nothing when the
    // views differ in frame count. A stream that the views lack is skipped; a stream whose channel
    // count changes starts empty. The number of frames discarded.
    int32_t Append(const StreamViews& incoming, int32_t first, int32_t count);

    int32_t Backlog() const { return WrittenCount() - readPosition_; }
    int32_t WrittenCount() const;
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetReadPosition() const { return readPosition_; }
    const std::map<String, DSP::MultichannelBuffer>& GetStreams() const { return streams_; }

private:
    void MakeRoom(const StreamViews& incoming, int32_t& first, int32_t& remaining, int32_t target, int32_t chunk,
                  const OverflowConsumer& consumer);

    int32_t capacity_;
    std::map<String, DSP::MultichannelBuffer> streams_;
    int32_t readPosition_ = 0;
    // Read's answer, one entry per stream, kept so that a read allocates nothing.
    StreamViews read_;
};

// The data-stream receiver of a smooth meter window: the FIFO behind the mix-in, and the rate
// controller that the window's animation steps run.
class Impl : public MeterUI<DSP::Meter::DataStreamResult> {
public:
    static constexpr float kCapacitySeconds = 0.3f;
    static constexpr float kTargetSeconds = 0.05f;
    // Without a frame rate service, the animation is taken to step this often per second.
    static constexpr float kDefaultAnimationRate = 30.0f;

    // [ui-thread] The mix-in publishes "<roleName> Result Delegate" (the windows pass "Meter Data
    // Stream"); streamNames are the keys under which the results carry their buffers. The reset
    // signal (may be null) is the owner's; the consumer (may be empty) is copied.
    Impl(Window* owner, const String& roleName, float nominalRate, const std::vector<String>& streamNames,
         Signal<>* resetSignal, OverflowConsumer consumer);
    ~Impl() override;

    // [ui-thread] Every delivered batch: each result's streams are written into the FIFO, hidden
    // while the owner or an ancestor is hidden. Nothing is stored while the owner has no frame.
    void HandleResults(Batch& batch);
    // [ui-thread] Another delegate: the backlog is discarded, the controller starts again and the
    // owner's reset signal is emitted.
    void OnDelegatesChanged();
    void OnResultDelegatesChanged(std::vector<Provider*>) override { OnDelegatesChanged(); }

    // [ui-thread] The frame rate service's rate when the owner's frame has one, else 30.
    float GetAnimationRate() const;
    // [ui-thread] Whether the owner, all its ancestors and the frame's host window are shown.
    bool IsShown() const;

    StreamFifo& GetFifo() { return fifo_; }
    const StreamFifo& GetFifo() const { return fifo_; }
    // The owner's animation steps run it with the backlog; its output rate sets the chunk.
    Lumavane::FrameRateController& GetRateController() { return controller_; }
    float GetNominalRate() const { return nominalRate_; }

private:
    // The result's buffers as views by name, into a map that keeps its nodes from one result to
    // the next while the names stay.
    const StreamViews& ViewsOf(DSP::Meter::DataStreamResult& result);

    StreamFifo fifo_;
    Lumavane::FrameRateController controller_{false};
    Signal<>* resetSignal_;
    Window* owner_;
    OverflowConsumer consumer_;
    float nominalRate_;
    StreamViews incoming_;
};

}  // namespace SmoothDataStreamMeterUI
}  // namespace UI
