/*
 * Turns meter results into msgpack events for remote subscribers. Subscribe finds the result
 * provider in the value it is given, ties the callback to the provider's signal and answers with
 * an encoded description of the stream. From then on DeliverResults encodes each batch result by
 * result and hands it over as one array of byte strings. The kinds registered here can be
 * subscribed to, but neither read nor set.
 */
#include "context/messaging/MeterPublish.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/Trackable.h"
#include "dsp/meter/MeterSubscriberSentry.h"

namespace RemoteKVC {

namespace {

using DSP::Meter::DataStreamResult;
using DSP::Meter::MeterResultProvider;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

// The value may hold a general object pointer, which is cross-cast to the provider interface, or a
// provider pointer itself. any_cast matches the exact type, so a pointer to a class derived from
// either gives null, as does an object that is no provider.
template <class R>
MeterResultProvider<R>* FindProvider(const boost::any& value)
{
    if (Controller::KVCObject* const* object = boost::any_cast<Controller::KVCObject*>(&value))
        return dynamic_cast<MeterResultProvider<R>*>(*object);
    if (MeterResultProvider<R>* const* provider = boost::any_cast<MeterResultProvider<R>*>(&value))
        return *provider;
    return nullptr;
}

// msgpack-c's headers of the event data, written into a few bytes on the stack.
struct HeaderBytes {
    uint8_t bytes[16] = {};
    std::size_t size = 0;

    // The writer callback for msgpack_packer_init, whose data is the HeaderBytes itself. Comparing
    // with the room left, rather than adding first, cannot overflow; a piece that does not fit is
    // refused whole.
    static int Write(void* data, const char* written, std::size_t length)
    {
        auto& headers = *static_cast<HeaderBytes*>(data);
        if (length > sizeof headers.bytes - headers.size)
            return -1;
        std::memcpy(headers.bytes + headers.size, written, length);
        headers.size += length;
        return 0;
    }
};

void PackBuffer(Packer& packer, const DSP::MultichannelBuffer& buffer)
{
    const uint32_t channels = buffer.GetNumChannels();
    const DSP::MultichannelBuffer::Storage& storage = buffer.GetStorage();
    const std::size_t capacity = buffer.GetCapacity();
    // A frame count beyond the capacity would read past the channels' storage.
    const std::size_t frames = std::min<std::size_t>(buffer.GetNumFrames(), capacity);
    packer.Map(2);
    packer.Str("numChannels").Int(static_cast<int32_t>(channels));
    packer.Str("rawData");
    const std::size_t length = std::size_t{channels} * frames * sizeof(float);
    packer.BinHeader(length);
    if (frames == capacity) {
        // Channel after channel already, without gaps.
        packer.BinBody(storage.data(), length);
        return;
    }
    for (std::size_t c = 0; c < channels; ++c)
        packer.BinBody(storage.data() + c * capacity, frames * sizeof(float));
}

}  // namespace

Bytes EncodeMeterStreamDescriptor(const MeterStreamDescriptor& descriptor)
{
    Packer packer;
    // The count must equal the number of key and value pairs that follow, or a reader takes the
    // wrong bytes for the next value. The other encoders keep the same rule.
    packer.Map(4);
    packer.Str("dataStreamName").Str(descriptor.name.Bytes());
    packer.Str("channelConfig").UInt(descriptor.channelConfig);
    packer.Str("samplingRate").Float(descriptor.sampleRate);
    packer.Str("decimationFactor").UInt(descriptor.decimationFactor);
    return packer.Release();
}

Bytes EncodeSpectrumResult(const SpectrumMeterResult& result)
{
    Packer packer;
    // Five bytes a value, and room for the keys, the headers and the event's own headers.
    packer.Reserve(5 * (result.fMidResults.size() + result.fSideResults.size() + result.fLeftResults.size() +
                        result.fRightResults.size() + result.fMaxResults.size()) +
                   256);
    packer.Map(8);
    packer.Str("fMidResults").FloatArray(result.fMidResults);
    packer.Str("fSideResults").FloatArray(result.fSideResults);
    packer.Str("fLeftResults").FloatArray(result.fLeftResults);
    packer.Str("fRightResults").FloatArray(result.fRightResults);
    packer.Str("fMaxResults").FloatArray(result.fMaxResults);
    packer.Str("uBands").UInt(result.uBands);
    packer.Str("uGenCount").UInt(result.uGenCount);
    packer.Str("uFFTSize").UInt(result.uFFTSize);
    return packer.Release();
}

Bytes EncodeDataStreamResult(const DataStreamResult& result)
{
    Packer packer;
    // An estimate to spare regrowth: a fixed part for keys and counts, then each name and each
    // buffer's samples with some room for their headers.
    std::size_t size = 256;
    for (const auto& [index, name] : result.streamNames)
        size += name.Length() + 16;
    for (const auto& [index, buffer] : result.buffers)
        size += std::size_t{buffer.GetNumChannels()} * buffer.GetNumFrames() * sizeof(float) + 32;
    packer.Reserve(size);
    packer.Map(4);
    packer.Str("m_mapIndexToID").Map(static_cast<uint32_t>(result.streamNames.size()));
    for (const auto& [index, name] : result.streamNames)
        packer.Int(index).Str(name.Bytes());
    packer.Str("m_mapIndexToData").Map(static_cast<uint32_t>(result.buffers.size()));
    for (const auto& [index, buffer] : result.buffers) {
        packer.Int(index);
        PackBuffer(packer, buffer);
    }
    packer.Str("uSampleTimestamp").Int(static_cast<int64_t>(result.time));
    packer.Str("m_runningSettleCount").Int(static_cast<int64_t>(result.resetGeneration));
    return packer.Release();
}

template <class R>
PublishDelegate::SubscribeResult MeterPublish<R>::Subscribe(boost::any value, EventCallback callback)
{
    MeterResultProvider<R>* const provider = FindProvider<R>(value);
    // The provider pointer is already taken out, so the value is let go before anything is
    // connected.
    value = boost::any();
    if (provider == nullptr)
        return {};
    auto sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(provider);
    auto trackable = std::make_shared<Trackable>();
    // Raises std::bad_weak_ptr on a delegate not made shared; the publisher always holds it so.
    const std::weak_ptr<MeterPublish> self = this->shared_from_this();
    // The callback is moved into the lambda, and the delegate is held weakly, so a subscription
    // does not keep the delegate alive.
    provider->GetResultsSignal().ConnectOwned(
        trackable, [callback = std::move(callback), self](boost::any*, const std::vector<R*>& batch) {
            DeliverResults(callback, self, batch);
        });
    const MeterStreamDescriptor descriptor{provider->GetName(), static_cast<uint32_t>(provider->GetChannelConfig()),
                                           provider->GetSampleRate(), provider->GetResultInterval()};
    SubscribeResult result;
    result.success = true;
    // The caller owns both through the connection. A pair destroys its second member first, so the
    // trackable goes before the sentry.
    result.connection = std::make_pair(std::move(sentry), std::move(trackable));
    result.metadata = EncodeMeterStreamDescriptor(descriptor);
    return result;
}

template <class R>
bool MeterPublish<R>::Set(boost::any value, ByteView)
{
    value = boost::any();
    return false;
}

template <class R>
std::optional<Bytes> MeterPublish<R>::Get(boost::any value)
{
    value = boost::any();
    return std::nullopt;
}

template <class R>
void MeterPublish<R>::DeliverResults(const EventCallback& callback, const std::weak_ptr<MeterPublish>& self,
                                     const std::vector<R*>& batch)
{
    std::vector<Bytes> encoded(batch.size());
    // When the delegate is gone its encoder cannot be used, and the entries stay empty; the event
    // still has one entry for each result.
    if (const std::shared_ptr<MeterPublish> publish = self.lock()) {
        for (std::size_t i = 0; i < batch.size(); ++i)
            encoded[i] = publish->encoder_(*batch[i]);
    }
    if (encoded.size() == 1) {
        // The common batch of one: its headers go in front of the encoding, which is not copied
        // into a buffer of its own.
        HeaderBytes headers;
        msgpack_packer packer;
        msgpack_packer_init(&packer, &headers, &HeaderBytes::Write);
        // The results need no check: the array header takes one byte and the byte string header at
        // most five, well within the 16. An encoding of 300 bytes gets the four bytes 91 c5 01 2c
        // in front.
        msgpack_pack_array(&packer, 1);
        // Checked here because this path does not go through Packer::Bin, and the header would cut
        // a longer length to 32 bits.
        if (encoded[0].size() > std::numeric_limits<uint32_t>::max())
            throw std::length_error("remote key-value coding: a meter result longer than 4 GiB cannot be packed");
        msgpack_pack_bin(&packer, encoded[0].size());
        encoded[0].insert(encoded[0].begin(), headers.bytes, headers.bytes + headers.size);
        callback(encoded[0]);
        return;
    }
    Packer packer;
    // Five bytes is the longest header msgpack has for an array or a byte string. An empty batch
    // also comes this way and is sent as an empty array.
    std::size_t size = 5;
    for (const Bytes& bytes : encoded)
        size += bytes.size() + 5;
    packer.Reserve(size);
    packer.Array(static_cast<uint32_t>(encoded.size()));
    for (const Bytes& bytes : encoded)
        packer.Bin(bytes);
    // The view points into the local packer, so the bytes are valid for the duration of the
    // callback.
    callback(ViewOf(packer.View()));
}

// The member templates are defined in this source file, so another result type needs its own
// instantiation here to link.
template class MeterPublish<SpectrumMeterResult>;
template class MeterPublish<DataStreamResult>;

void AddMeterKinds(Publisher& publisher)
{
    publisher.AddKind("SpectrumResult", MakeMeterPublish<SpectrumMeterResult>(EncodeSpectrumResult));
    publisher.AddKind("DataStreamResult", MakeMeterPublish<DataStreamResult>(EncodeDataStreamResult));
}

}  // namespace RemoteKVC
