/*
 * Buffers delivered meter samples per named stream until they are read, and diverts the excess to
 * a consumer callback. HandleResults turns each result into views with ViewsOf and passes them to
 * StreamFifo::Write, which lets MakeRoom hand out chunks when the window is hidden or the FIFO
 * would overflow, then appends the rest. Read only advances a position shared by the streams;
 * Append moves the samples and reclaims taken frames, so views from Read must be used up before
 * the next Append. A change of delegate discards the backlog and restarts the rate controller.
 */
#include "views/meters/SmoothDataStreamMeterUI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "ui/core/FrameOverlays.h"
#include "ui/core/HostWindow.h"
#include "ui/graphics/LumavaneInterface.h"

namespace UI {
namespace SmoothDataStreamMeterUI {

int32_t RoundFrames(double value)
{
    // NaN fails every comparison, so the clamp below would not catch it before the cast.
    if (std::isnan(value))
        return 0;
    const double rounded = value < 0.0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
    // The clamp must precede the cast, since converting an out-of-range double to int32_t is
    // undefined. 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(
        std::clamp(rounded, double{std::numeric_limits<int32_t>::min()}, double{std::numeric_limits<int32_t>::max()}));
}

StreamFifo::StreamFifo(int32_t capacity, const std::vector<String>& streamNames) : capacity_(std::max(capacity, 0))
{
    for (const String& name : streamNames) {
        // The buffer starts with no channels, so the first append that brings some sees a channel
        // mismatch and allocates the full capacity.
        streams_.try_emplace(name, 0u, 0u);
        read_.try_emplace(name);
    }
}

int32_t StreamFifo::WrittenCount() const
{
    return streams_.empty() ? 0 : static_cast<int32_t>(streams_.begin()->second.GetNumFrames());
}

void StreamFifo::Write(const StreamViews& incoming, bool hidden, int32_t target, int32_t chunk,
                       const OverflowConsumer& consumer)
{
    if (incoming.empty())
        return;
    int32_t first = 0;
    int32_t remaining = static_cast<int32_t>(
        std::min<uint32_t>(incoming.begin()->second.GetNumFrames(), std::numeric_limits<int32_t>::max()));
    if (hidden || int64_t{remaining} + Backlog() > capacity_)
        MakeRoom(incoming, first, remaining, target, chunk, consumer);
    Append(incoming, first, remaining);
}

// Alternates between handing out a chunk and storing what then fits, advancing first and remaining
// so that Write appends only the leftover. With capacity 14400, target 2400, chunk 1600, backlog
// 14000 and 1000 incoming, the first pass hands out 1600 and stores all 1000, leaving 13400; seven
// more chunks bring it to 2200, which ends the loop.
void StreamFifo::MakeRoom(const StreamViews& incoming, int32_t& first, int32_t& remaining, int32_t target,
                          int32_t chunk, const OverflowConsumer& consumer)
{
    for (;;) {
        const int64_t pending = int64_t{remaining} + Backlog();
        if (pending <= target || pending <= chunk)
            return;
        bool progressed = false;
        // A chunk of no frames (a rate below half the animation rate) hands nothing out.
        if (chunk > 0 && Backlog() > chunk) {
            // The consumer has to run before the append below, which shifts the samples these
            // views point at.
            const StreamViews& taken = Read(chunk);
            if (consumer)
                consumer(taken);
            progressed = true;
        }
        if (remaining > 0) {
            const int32_t stored = std::min(std::max(capacity_ - Backlog(), 0), remaining);
            Append(incoming, first, stored);
            first += stored;
            remaining -= stored;
            progressed = progressed || stored > 0;
        }
        // With a capacity of at most one chunk a full FIFO can neither hand a chunk out nor take a
        // frame in: the append after this drops the oldest frames instead.
        if (!progressed)
            return;
    }
}

const StreamViews& StreamFifo::Read(int32_t n)
{
    const auto count = static_cast<uint32_t>(std::max(n, 0));
    const auto from = static_cast<uint32_t>(readPosition_);
    for (auto& [name, buffer] : streams_)
        read_[name] = DSP::MultichannelBufferView<float>(buffer).Offset(from).Truncated(count);
    // Advancing by the frames obtained, not by n, keeps the position within the written count when
    // fewer are left.
    if (!streams_.empty())
        readPosition_ += static_cast<int32_t>(read_.begin()->second.GetNumFrames());
    return read_;
}

int32_t StreamFifo::Append(const StreamViews& incoming, int32_t first, int32_t count)
{
    for (const auto& [name, view] : incoming) {
        if (view.GetNumFrames() != incoming.begin()->second.GetNumFrames())
            return 0;
    }
    if (streams_.empty()) {
        readPosition_ = 0;
        return 0;
    }
    const auto skip = static_cast<uint32_t>(std::max(first, 0));
    const auto length = static_cast<uint32_t>(std::max(count, 0));
    const auto capacity = static_cast<uint32_t>(capacity_);
    std::optional<int32_t> overflow;
    for (auto& [name, buffer] : streams_) {
        const auto found = incoming.find(name);
        if (found == incoming.end())
            continue;
        const DSP::MultichannelBufferView<float> in = found->second.Offset(skip).Truncated(length);
        uint32_t unread = buffer.GetNumFrames() - std::min(buffer.GetNumFrames(), static_cast<uint32_t>(readPosition_));
        if (in.GetNumChannels() != buffer.GetNumChannels()) {
            buffer = DSP::MultichannelBuffer(in.GetNumChannels(), capacity);
            unread = 0;
        }
        // The overflow is taken from the first matching stream and applied to the others too, so
        // that they discard the same number of frames. With capacity 100, 80 unread and 50
        // incoming, 30 old frames go and 50 stay; with 150 incoming, all 80 go and the first 50
        // incoming are skipped.
        if (!overflow)
            overflow = static_cast<int32_t>(std::max<int64_t>(0, int64_t{unread} + in.GetNumFrames() - capacity));
        const uint32_t over = static_cast<uint32_t>(*overflow);
        const uint32_t drop = std::min(unread, over);
        const uint32_t kept = std::min(unread - drop, capacity);
        const uint32_t inSkip = std::min(over - drop, in.GetNumFrames());
        const uint32_t added = std::min(in.GetNumFrames() - inSkip, capacity - kept);
        const uint32_t start = buffer.GetNumFrames() - unread + drop;
        float* const* channels = buffer.GetChannelPointers();
        for (uint32_t c = 0; c < buffer.GetNumChannels(); ++c) {
            // Source and destination overlap when fewer frames are dropped than kept, hence
            // memmove.
            if (kept != 0 && start != 0)
                std::memmove(channels[c], channels[c] + start, size_t{kept} * sizeof(float));
            const float* source = in.GetChannel(c);
            if (added != 0 && source != nullptr)
                std::memmove(channels[c] + kept, source + inSkip, size_t{added} * sizeof(float));
        }
        buffer.SetFrames(kept + added);
        buffer.UpdateChannelPointers();
    }
    // Reset only after the loop, because each stream's unread count is worked out from the old
    // position.
    readPosition_ = 0;
    return overflow.value_or(0);
}

// The mix-in starts with a null provider, so no results can arrive before the FIFO and controller
// exist. Passing a results callback routes batches to HandleResults instead of OnNewResults.
Impl::Impl(Window* owner, const String& roleName, float nominalRate, const std::vector<String>& streamNames,
           Signal<>* resetSignal, OverflowConsumer consumer)
    : MeterUI(owner, nullptr, roleName, [this](Batch& batch, MeterResultTag) { HandleResults(batch); }),
      fifo_(RoundFrames(double{kCapacitySeconds} * nominalRate), streamNames), resetSignal_(resetSignal), owner_(owner),
      consumer_(std::move(consumer)), nominalRate_(nominalRate)
{
    controller_.Init(nominalRate, kTargetSeconds);
}

Impl::~Impl()
{
    consumer_.clear();
}

// The result is finite and above zero on every path, which HandleResults relies on when it divides
// by it.
float Impl::GetAnimationRate() const
{
    const FrameOverlays* const overlays = owner_ != nullptr ? FrameOverlays::Of(owner_->GetFrame()) : nullptr;
    Lumavane::LumavaneInterface* const service = overlays != nullptr ? overlays->GetOverlayPlatform() : nullptr;
    if (service == nullptr)
        return kDefaultAnimationRate;
    const float rate = service->GetFrameRate();
    // A service that reports no usable rate yet steps as the default does.
    return std::isfinite(rate) && rate > 0.0f ? rate : kDefaultAnimationRate;
}

bool Impl::IsShown() const
{
    if (owner_ == nullptr || !owner_->IsVisibleOnScreen())
        return false;
    // The host window is the outermost of the chain: hidden, it hides the whole tree.
    Native::HostWindow* const host = owner_->GetFrameHostWindow();
    return host == nullptr || host->IsVisible();
}

void Impl::HandleResults(Batch& batch)
{
    if (owner_ == nullptr || owner_->GetFrame() == nullptr)
        return;
    const double rate = controller_.GetOutputRate();
    const int32_t chunk = RoundFrames(rate / GetAnimationRate());
    const bool hidden = !IsShown();
    // A zero target while hidden makes the chunk size the stopping point, so at most about one
    // animation step stays pending. At 48000 frames per second and 30 steps, a chunk is 1600
    // frames.
    const int32_t target = hidden ? 0 : RoundFrames(rate * kTargetSeconds);
    for (DSP::Meter::DataStreamResult* result : batch)
        fifo_.Write(ViewsOf(*result), hidden, target, chunk, consumer_);
}

// Also reached when a provider's settings signal restarts the subscriptions, since that goes
// through SetResultDelegates. The discarded frames bypass the consumer, and the signal comes last
// so that its listeners find the backlog already empty.
void Impl::OnDelegatesChanged()
{
    fifo_.Read(fifo_.Backlog());
    controller_.Reset();
    if (resetSignal_ != nullptr)
        resetSignal_->Emit();
}

const StreamViews& Impl::ViewsOf(DSP::Meter::DataStreamResult& result)
{
    size_t named = 0;
    bool same = true;
    for (const auto& [index, buffer] : result.buffers) {
        const auto name = result.streamNames.find(index);
        if (name == result.streamNames.end())
            continue;
        ++named;
        same = same && incoming_.find(name->second) != incoming_.end();
    }
    // Comparing the count as well catches a stream that has gone: if the map holds A and B and the
    // result brings only A, the map is rebuilt and no stale view of B survives.
    if (!same || named != incoming_.size()) {
        incoming_.clear();
        for (const auto& [index, buffer] : result.buffers) {
            if (const auto name = result.streamNames.find(index); name != result.streamNames.end())
                incoming_.try_emplace(name->second);
        }
    }
    for (auto& [index, buffer] : result.buffers) {
        if (const auto name = result.streamNames.find(index); name != result.streamNames.end())
            incoming_[name->second] = DSP::MultichannelBufferView<float>(buffer);
    }
    return incoming_;
}

}  // namespace SmoothDataStreamMeterUI
}  // namespace UI
