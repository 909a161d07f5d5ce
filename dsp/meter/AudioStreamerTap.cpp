/*
 * Publishes blocks of audio as stream results that subscribers can read. The constructor builds
 * the delegate, whose callback names and sizes each result, and then the state that works with it.
 * Process stages a block, opens a scope on that state, copies the samples into the scope's view
 * and releases the scope again.
 */
#include "dsp/meter/AudioStreamerTap.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "platform/vmath/VMath.h"

namespace DSP {
namespace Meter {
namespace AudioStreamer {

StreamTap::StreamTap(ElementImpl* streamer, int streamCount) : streamer_(streamer), streamCount_(streamCount)
{
    std::map<int, int> channelCounts;
    std::map<int, String> names;
    for (int i = 0; i < streamCount; ++i) {
        channelCounts[i] = static_cast<int>(streamer_->GetNumChannels());
        names[i] = String(fmt::format("SmoothNDimAudioDataStream {}", i));
    }
    delegate_ = std::make_unique<MeterResultDelegate<DataStreamResult>>(
        streamer_, "SmoothNDimAudioDataStream",
        [names, channelCounts](DataStreamResult* result) { result->Setup(names, channelCounts); });
    state_.emplace(StreamTapConfig{channelCounts, DataStreamResult::kBlockFrames, delegate_.get()});
    state_->ReserveStaging(streamer_->GetHost()->GetMaxBlockSize());
}

StreamTap::~StreamTap()
{
    // The scope was opened on the state, and the state holds a plain pointer to the delegate, so
    // they go in that order.
    ReleaseScope();
    state_.reset();
    delegate_.reset();
}

void StreamTap::ReleaseScope()
{
    if (scopeOpen_) {
        scope_.Release();
        scopeOpen_ = false;
    }
}

void StreamTap::Process(unsigned frames, float* const* channels)
{
    state_->Stage(frames);
    ReleaseScope();
    scope_.Open(*state_);
    scopeOpen_ = true;
    if (streamCount_ != 0 && delegate_->HasSubscribers()) {
        const MultichannelBufferView<float> view = scope_.GetView(0);
        const unsigned count = std::min(view.GetNumChannels(), streamer_->GetNumChannels());
        // A block longer than the view is cut to the view's length, and channels that only one
        // side has are left out.
        const int length = static_cast<int>(std::min(frames, view.GetNumFrames()));
        for (unsigned c = 0; c < count && length > 0; ++c)
            VMath::Copy32f(channels[c], view.GetChannel(c), length);
    }
    ReleaseScope();
}

void StreamTap::Reset()
{
    ReleaseScope();
    state_->Reset();
}

}  // namespace AudioStreamer
}  // namespace Meter
}  // namespace DSP
