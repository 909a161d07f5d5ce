#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "context/messaging/PublishDelegate.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/spectrum/SpectrumMeterResult.h"

// The meter kinds "SpectrumResult" and "DataStreamResult": siblings subscribe to an instance's
// result streams as they subscribe to its parameters, and receive every delivered batch as one
// "rkvc.event". The delegate subscribes to the meter only while a remote subscription lives, so
// nothing is produced or encoded for nobody. Meters are neither read nor written remotely.
namespace RemoteKVC {

class Publisher;

// What a subscriber learns of a stream when it subscribes.
struct MeterStreamDescriptor {
    String name;
    uint32_t channelConfig = 0;
    float sampleRate = 0.0f;
    uint32_t decimationFactor = 1;
};

// [any-thread] {"dataStreamName", "channelConfig", "samplingRate", "decimationFactor"}.
Bytes EncodeMeterStreamDescriptor(const MeterStreamDescriptor& descriptor);
// [ui-thread, during the delivery] The five arrays whole, then "uBands", "uGenCount", "uFFTSize".
Bytes EncodeSpectrumResult(const DSP::Meter::SpectrumMeter::SpectrumMeterResult& result);
// [ui-thread, during the delivery] The stream names and buffers by index, the result's time stamp
// as "uSampleTimestamp" and its reset generation as "m_runningSettleCount". A buffer's "rawData"
// is the frames in use of each channel, channel after channel.
Bytes EncodeDataStreamResult(const DSP::Meter::DataStreamResult& result);

// The publish delegate of one meter result type. Always made shared (MakeMeterPublish): the
// deliveries of its subscriptions keep weak references to it.
template <class R>
class MeterPublish : public PublishDelegate, public std::enable_shared_from_this<MeterPublish<R>> {
public:
    using Encoder = std::function<Bytes(const R&)>;

    explicit MeterPublish(Encoder encoder) : encoder_(std::move(encoder)) {}

    // [ui-thread] The value holds the stream's provider (as a Controller::KVCObject* or a
    // DSP::Meter::MeterResultProvider<R>*). The connection keeps the meter producing and the
    // delivery connected; the metadata describe the stream.
    SubscribeResult Subscribe(boost::any value, EventCallback callback) override;
    // Meters cannot be written or read remotely.
    bool Set(boost::any value, ByteView bytes) override;
    std::optional<Bytes> Get(boost::any value) override;

    // [ui-thread] One batch as "eventData": an array of one bin per result, each the result's
    // encoding (empty once the delegate is gone). An empty encoder raises std::bad_function_call.
    static void DeliverResults(const EventCallback& callback, const std::weak_ptr<MeterPublish>& self,
                               const std::vector<R*>& batch);

private:
    Encoder encoder_;
};

template <class R>
std::shared_ptr<MeterPublish<R>> MakeMeterPublish(typename MeterPublish<R>::Encoder encoder)
{
    return std::make_shared<MeterPublish<R>>(std::move(encoder));
}

// [ui-thread] Registers "SpectrumResult", then "DataStreamResult", on a publisher.
void AddMeterKinds(Publisher& publisher);

extern template class MeterPublish<DSP::Meter::SpectrumMeter::SpectrumMeterResult>;
extern template class MeterPublish<DSP::Meter::DataStreamResult>;

}  // namespace RemoteKVC
