/*
 * Feeds each processed block to a stream tap that regroups it for the delegate's subscribers. The
 * constructor builds the delegate before the state, which is given a raw pointer to it, and the
 * destructor takes them down in reverse order.
 */
#include "dsp/meter/SmoothAudioStreamer.h"

#include <map>
#include <utility>

namespace DSP {
namespace Meter {

namespace {

const char* const kStreamName = "SmoothAudioDataStream";

}  // namespace

SmoothAudioStreamer::SmoothAudioStreamer(ElementHost* host, String name, float sampleRate, ChannelConfig config)
    : ElementDispatcher(host, std::move(name), sampleRate, config)
{
    const std::map<int, int> channelCounts{{0, static_cast<int>(GetNumChannels())}};
    tap_.delegate = std::make_unique<MeterResultDelegate<DataStreamResult>>(
        this, kStreamName, [channelCounts](DataStreamResult* result) {
            // channelCounts is captured by copy, as the callback lives on in the delegate after
            // the constructor returns.
            result->Setup({{0, kStreamName}}, channelCounts);
        });
    tap_.state.emplace(StreamTapConfig{channelCounts, DataStreamResult::kBlockFrames, tap_.delegate.get()});
    RegisterParams();
}

SmoothAudioStreamer::~SmoothAudioStreamer()
{
    tap_.state.reset();
    tap_.delegate.reset();
}

void SmoothAudioStreamer::RegisterParams()
{
    FinishParamRegistration();
}

void SmoothAudioStreamer::ProcessInPlace(unsigned frames, float* const* channels)
{
    if (!tap_.delegate->HasSubscribers())
        return;
    std::optional<uint64_t> position;
    // Without a host position the block still goes through, with position left empty.
    if (const std::optional<int64_t> transport = GetHost()->GetSamplePosition())
        position = static_cast<uint64_t>(*transport);
    tap_.state->Push(MultichannelBufferView<float>(GetNumChannels(), frames, channels), position);
}

}  // namespace Meter
}  // namespace DSP
