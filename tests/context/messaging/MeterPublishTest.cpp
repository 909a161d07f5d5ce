/*
 * Checks how meter results are turned into msgpack bytes and published to remote subscribers.
 * Fixed results are first encoded and compared with literal bytes, then the delivery step is
 * called directly with a live, an expired and an encoder-less delegate. The fixture tests run the
 * whole path: a peer subscribes by instance, path and kind, audio is processed, and the events the
 * peer received are compared with batches recorded from the same meter signal. Requests must come
 * before the audio they are meant to observe, and the received list is cleared between phases so
 * that each comparison covers one run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/messaging/MeterPublish.h"
#include "context/messaging/RemoteKVCPack.h"
#include "dsp/meter/SmoothAudioStreamer.h"
#include "dsp/spectrum/Spectrum.h"
#include "tests/context/messaging/RemoteKVCTestSupport.h"
#include "tests/dsp/meter/StreamProbe.h"
#include "tests/support/TestElementHost.h"

namespace {

using namespace RemoteKVCTest;
using DSP::Meter::DataStreamResult;
using DSP::Meter::MeterResultProvider;
using DSP::Meter::SpectrumMeter::Spectrum;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

// The bytes of a string literal, embedded zeros included, without its terminator.
template <std::size_t N>
Bytes Literal(const char (&bytes)[N])
{
    return Bytes(bytes, bytes + N - 1);
}

// Two channels of two frames with four distinct samples, so the order of the encoded data is
// visible: channel after channel gives 1, 2, 3, 4, while interleaving would give 1, 3, 2, 4. Time
// and generation are small enough to encode as single bytes.
DataStreamResult TwoByTwo()
{
    DataStreamResult result;
    result.streamNames = {{0, String("A")}};
    result.buffers.emplace(0, DSP::MultichannelBuffer(2, 2));
    float* const* channels = result.buffers.at(0).GetChannelPointers();
    channels[0][0] = 1.0f;
    channels[0][1] = 2.0f;
    channels[1][0] = 3.0f;
    channels[1][1] = 4.0f;
    result.time = 5;
    result.resetGeneration = 1;
    return result;
}

TEST(MeterEncoders, WriteTheirMapsByteForByte)
{
    // The encoder is held as a callable and run only inside the loop, under the trace that names
    // the case, so a mismatch says which case it belongs to.
    struct Case {
        const char* what;
        std::function<Bytes()> encode;
        Bytes expected;
    };
    // Literals are split after each run of escapes because a hex escape swallows every hex digit
    // that follows: \xAE directly before dataStreamName would take in the d and the a. A string
    // header is 0xA0 plus the length, so 0xAE announces the 14 characters of dataStreamName.
    // Single floats are big-endian msgpack values, 48000 being CA 47 3B 80 00, whereas rawData is
    // one bin of little-endian samples, 1.0f being 00 00 80 3F.
    const Case cases[] = {
        {"stream description",
         [] {
             return EncodeMeterStreamDescriptor({String("S"), 1, 48000.0f, 1});
         },
         Literal("\x84\xAE"
                 "dataStreamName"
                 "\xA1"
                 "S"
                 "\xAD"
                 "channelConfig"
                 "\x01\xAC"
                 "samplingRate"
                 "\xCA\x47\x3B\x80\x00\xB0"
                 "decimationFactor"
                 "\x01")},
        {"one data-stream result", [] { return EncodeDataStreamResult(TwoByTwo()); },
         Literal("\x84\xAE"
                 "m_mapIndexToID"
                 "\x81\x00\xA1"
                 "A"
                 "\xB0"
                 "m_mapIndexToData"
                 "\x81\x00\x82\xAB"
                 "numChannels"
                 "\x02\xA7"
                 "rawData"
                 "\xC4\x10"
                 "\x00\x00\x80\x3F\x00\x00\x00\x40\x00\x00\x40\x40\x00\x00\x80\x40"
                 "\xB0"
                 "uSampleTimestamp"
                 "\x05\xB4"
                 "m_runningSettleCount"
                 "\x01")},
        {"a data-stream result without streams",
         [] {
             DataStreamResult empty;
             // One above the 32-bit maximum, so the timestamp needs the 64-bit form with prefix
             // CF. The 300 below does not fit in one byte and takes the 16-bit form, CD 01 2C.
             // Both maps are still written when empty, as 0x80.
             empty.time = 0x100000000ull;
             empty.resetGeneration = 300;
             return EncodeDataStreamResult(empty);
         },
         Literal("\x84\xAE"
                 "m_mapIndexToID"
                 "\x80\xB0"
                 "m_mapIndexToData"
                 "\x80\xB0"
                 "uSampleTimestamp"
                 "\xCF\x00\x00\x00\x01\x00\x00\x00\x00\xB4"
                 "m_runningSettleCount"
                 "\xCD\x01\x2C")},
        {"a spectrum result with empty arrays",
         [] {
             SpectrumMeterResult result;
             result.uBands = 3;
             result.uGenCount = 0;
             // 4096 is 0x1000 and encodes as CD 10 00, while 3 and 0 fit into their type byte. The
             // arrays are left untouched and must appear as 0x90 rather than be dropped, so the
             // map always announces eight entries.
             result.uFFTSize = 4096;
             return EncodeSpectrumResult(result);
         },
         Literal("\x88\xAB"
                 "fMidResults"
                 "\x90\xAC"
                 "fSideResults"
                 "\x90\xAC"
                 "fLeftResults"
                 "\x90\xAD"
                 "fRightResults"
                 "\x90\xAB"
                 "fMaxResults"
                 "\x90\xA6"
                 "uBands"
                 "\x03\xA9"
                 "uGenCount"
                 "\x00\xA8"
                 "uFFTSize"
                 "\xCD\x10\x00")},
        {"a spectrum result's arrays whole",
         [] {
             // Only two arrays are filled, with different lengths, so a swapped or shortened array
             // shows up. The three counters are not set here, and the expected zeros therefore
             // also pin their default values.
             SpectrumMeterResult result;
             result.fMidResults = {1.0f, 0.5f};
             result.fMaxResults = {2.0f};
             return EncodeSpectrumResult(result);
         },
         Literal("\x88\xAB"
                 "fMidResults"
                 "\x92\xCA\x3F\x80\x00\x00\xCA\x3F\x00\x00\x00\xAC"
                 "fSideResults"
                 "\x90\xAC"
                 "fLeftResults"
                 "\x90\xAD"
                 "fRightResults"
                 "\x90\xAB"
                 "fMaxResults"
                 "\x91\xCA\x40\x00\x00\x00\xA6"
                 "uBands"
                 "\x00\xA9"
                 "uGenCount"
                 "\x00\xA8"
                 "uFFTSize"
                 "\x00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.encode(), c.expected);
    }
}

// The buffer has room for 512 frames but uses 100. Every slot is filled through the channel
// pointers, so an encoder that copied the capacity would give 2 * 512 * 4 = 4096 bytes instead of
// 2 * 100 * 4 = 800, and one that mixed up the channel offset would put wrong values at sample
// 100.
TEST(MeterEncoders, APartlyFilledBufferGivesItsFramesInUseChannelAfterChannel)
{
    DataStreamResult result;
    result.streamNames = {{3, String("Scope")}};
    result.buffers.emplace(3, DSP::MultichannelBuffer(2, 512));
    DSP::MultichannelBuffer& buffer = result.buffers.at(3);
    buffer.SetFrames(100);
    buffer.UpdateChannelPointers();
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < 512; ++i)
            buffer.GetChannelPointers()[c][i] = static_cast<float>(1000 * c + i);
    }
    const Bytes bytes = EncodeDataStreamResult(result);
    const Pack_detail::Unpacked unpacked(bytes);
    ASSERT_NE(unpacked.Get(), nullptr);
    // Entry 1 is m_mapIndexToData, relying on the key order that the byte-for-byte test fixes. Its
    // only key must be the stream index 3, not a position counted from zero.
    const msgpack_object& data = unpacked.Get()->via.map.ptr[1].val;
    ASSERT_EQ(data.type, MSGPACK_OBJECT_MAP);
    ASSERT_EQ(data.via.map.size, 1u);
    EXPECT_EQ(data.via.map.ptr[0].key.via.u64, 3u);
    const msgpack_object& map = data.via.map.ptr[0].val;
    ASSERT_EQ(map.via.map.size, 2u);
    EXPECT_EQ(map.via.map.ptr[0].val.via.i64, 2);
    const msgpack_object& raw = map.via.map.ptr[1].val;
    ASSERT_EQ(raw.type, MSGPACK_OBJECT_BIN);
    ASSERT_EQ(raw.via.bin.size, 800u);
    std::vector<float> samples(200);
    // Copied out rather than read through a cast pointer, since the bin's payload may start at an
    // address that is not aligned for float.
    std::memcpy(samples.data(), raw.via.bin.ptr, 800);
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(samples[i], static_cast<float>(i)) << i;
        ASSERT_EQ(samples[100 + i], static_cast<float>(1000 + i)) << i;
    }
}

// Delivery takes the delegate weakly, so a batch can still arrive after the delegate is gone. The
// outer array keeps its length in that case and each result becomes an empty bin.
TEST(MeterPublish, ADeliveryWrapsEachResultInABinAndOutlivesItsDelegate)
{
    Bytes delivered;
    // Copies the bytes during the call, because the argument is only a view. Each delivery
    // replaces the previous one.
    const PublishDelegate::EventCallback keep = [&](ByteView bytes) { delivered.assign(bytes.begin(), bytes.end()); };
    DataStreamResult first = TwoByTwo();
    DataStreamResult second;
    const std::vector<DataStreamResult*> batch{&first, &second};

    auto publish = MakeMeterPublish<DataStreamResult>(EncodeDataStreamResult);
    MeterPublish<DataStreamResult>::DeliverResults(keep, publish, batch);
    Packer expected;
    expected.Array(2).Bin(EncodeDataStreamResult(first)).Bin(EncodeDataStreamResult(second));
    EXPECT_EQ(delivered, expected.ToBytes());

    const std::weak_ptr<MeterPublish<DataStreamResult>> gone = publish;
    publish.reset();
    // The batch still holds two results but there is no encoder left to reach: 92 is an array of
    // two, and each C4 00 is a bin of length zero. An empty batch gives just 90.
    MeterPublish<DataStreamResult>::DeliverResults(keep, gone, batch);
    EXPECT_EQ(delivered, (Bytes{0x92, 0xC4, 0x00, 0xC4, 0x00}));
    MeterPublish<DataStreamResult>::DeliverResults(keep, gone, {});
    EXPECT_EQ(delivered, Bytes{0x90});

    // Here the delegate is alive but wraps an empty std::function. Calling that throws, and the
    // delivery must let the exception through instead of sending empty bins.
    const auto empty = MakeMeterPublish<DataStreamResult>(nullptr);
    EXPECT_THROW(MeterPublish<DataStreamResult>::DeliverResults(keep, empty, batch), std::bad_function_call);
}

// The results a subscriber of the stream received, batch by batch, copied while lent.
template <class R>
struct Batches {
    // The slot captures this, so the object must stay at its address while connected. It connects
    // to the signal directly and does not count as a meter subscriber, which is why the tests can
    // expect counts of 1 and 0 while one of these exists.
    explicit Batches(MeterResultProvider<R>& provider)
    {
        provider.GetResultsSignal().Connect(tracker, [this](boost::any*, const std::vector<R*>& batch) {
            std::vector<R> copies;
            for (const R* result : batch)
                copies.push_back(*result);
            batches.push_back(std::move(copies));
        });
    }
    // What the publisher must have sent for each batch.
    std::vector<Bytes> EventData(Bytes (*encode)(const R&)) const
    {
        // Rebuilds one event per batch, an array header followed by one bin per result. Comparing
        // the whole list with a peer's events checks the order and the batch boundaries as well as
        // the contents.
        std::vector<Bytes> data;
        for (const std::vector<R>& batch : batches) {
            Packer packer;
            packer.Array(static_cast<uint32_t>(batch.size()));
            for (const R& result : batch)
                packer.Bin(encode(result));
            data.push_back(packer.ToBytes());
        }
        return data;
    }
    Trackable tracker;
    std::vector<std::vector<R>> batches;
};

std::vector<Bytes> EventData(const Peer& peer)
{
    std::vector<Bytes> data;
    for (const Event& event : peer.Events())
        data.push_back(event.eventData);
    return data;
}

// Member order matters here. The counter is declared before the instance whose encoder increments
// it, and each host before the meter that is given its address, so they are constructed first and
// destroyed last.
class MeterPublishing : public ::testing::Test {
protected:
    MeterPublishing()
        : instance(Util::QxUUID(),
                   [this](Publisher& publisher) {
                       AddMeterKinds(publisher);
                       // The spectrum's encoder once more, counted.
                       publisher.AddKind("CountedSpectrum",
                                         MakeMeterPublish<SpectrumMeterResult>([this](const SpectrumMeterResult& r) {
                                             ++encoded;
                                             return EncodeSpectrumResult(r);
                                         }));
                   }),
          spectrum(&spectrumHost, 48000.0f, 1, SpectrumOptions()),
          streamer(&streamHost, "Smooth Audio Streamer", 44100.0f, 2)
    {
        spectrum.AddUse(Spectrum::kMid);
        streamHost.busy = true;
        // boost::any remembers the exact static type it was given, so the casts decide what a
        // reader can extract. The spectrum is stored as a plain KVCObject pointer and the stream
        // as a typed provider pointer, and subscribing must work from either form.
        instance.values.root.SetValueForKey("Spectrum",
                                            boost::any(static_cast<KVCObject*>(&spectrum.GetResultDelegate())));
        instance.values.root.SetValueForKey(
            "Stream", boost::any(static_cast<MeterResultProvider<DataStreamResult>*>(&streamer.GetResultDelegate())));
    }
    // A fatal assertion needs a function returning void, so this cannot sit in the constructor.
    // When it fails, gtest skips the test body.
    void SetUp() override { ASSERT_TRUE(TestSupport::BuiltDataMux()->IsLoaded()); }

    // Static because it is called from the initializer list, before the fixture is fully
    // constructed.
    static Spectrum::Options SpectrumOptions()
    {
        Spectrum::Options options;
        options.m_elementName = String("Spectrum");
        return options;
    }
    // Processes whole blocks of 512, so the frame count is rounded up: 48000 becomes 94 blocks, or
    // 48128 frames. Callers compare results as soon as this returns, so deliveries must have
    // happened by then.
    void RunSpectrum(unsigned frames)
    {
        spectrum.DrainCommands();
        const unsigned count = spectrum.GetNumChannels();
        std::vector<std::vector<float>> buffers(count, std::vector<float>(512));
        std::vector<float*> channels;
        for (std::vector<float>& buffer : buffers)
            channels.push_back(buffer.data());
        for (unsigned done = 0; done < frames; done += 512) {
            for (unsigned c = 0; c < count; ++c) {
                // A sawtooth that runs on across block borders. Its period is 97 samples on
                // channel 0 and one longer on each further channel, so the channels differ.
                for (unsigned i = 0; i < 512; ++i)
                    buffers[c][i] = static_cast<float>((done + i) % (97 + c)) / 97.0f;
            }
            spectrum.Process(512, channels.data());
            spectrumHost.AddProcessedFrames(512);
        }
        spectrum.DrainCommands();
        spectrum.DrainCommands();
    }
    // Feeds blocks of 256 frames in which the left sample is the frame index and the right one is
    // 10000 higher. Eight calls give left 0 to 2047 and right 10000 to 12047, so a lost, repeated
    // or swapped sample is recognisable, and all values are exact in a float.
    void RunStream(unsigned calls)
    {
        MeterTest::MailboxRounds(streamHost, streamer);
        std::vector<float> left(256), right(256);
        float* channels[] = {left.data(), right.data()};
        for (unsigned call = 0; call < calls; ++call) {
            for (unsigned i = 0; i < 256; ++i) {
                left[i] = static_cast<float>(call * 256 + i);
                right[i] = 10000.0f + left[i];
            }
            streamer.Process(256, channels);
        }
        MeterTest::MailboxRounds(streamHost, streamer);
    }

    int encoded = 0;
    Instance instance;
    DSPTest::TestHost spectrumHost;
    Spectrum spectrum;
    DSPTest::TestHost streamHost;
    DSP::Meter::SmoothAudioStreamer streamer;
};

TEST_F(MeterPublishing, SpectrumSubscribersShareOneMeterSubscriptionAndGetEveryBatch)
{
    Peer first;
    Peer second;
    Spectrum::ResultDelegate& delegate = spectrum.GetResultDelegate();
    first.Request(kSubscribeMessage, instance.UUID(), "Spectrum", "SpectrumResult");
    const std::optional<Answer> answer = first.OnlyAnswer(kSubscribeResultMessage);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->success);
    EXPECT_EQ(answer->bytes,
              EncodeMeterStreamDescriptor(
                  {delegate.GetName(), static_cast<uint32_t>(delegate.GetChannelConfig()), 48000.0f, 1}));
    EXPECT_EQ(delegate.GetSubscriberCount(), 1);
    // The second gets the stored description; the meter is not subscribed twice.
    second.Request(kSubscribeMessage, instance.UUID(), "Spectrum", "SpectrumResult");
    const std::vector<Peer::Received> answers = second.Named(kSubscribeResultMessage);
    // Both peers existed when the first one subscribed, so the second has seen both answers. Index
    // 1 is the reply to its own request.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(ReadSubscribeResult(answers[1].bytes)->bytes, answer->bytes);
    EXPECT_EQ(delegate.GetSubscriberCount(), 1);

    Batches<SpectrumMeterResult> batches(delegate);
    first.received.clear();
    RunSpectrum(48000);
    // Without this check two empty lists would compare equal and the test would pass with nothing
    // delivered.
    ASSERT_FALSE(batches.batches.empty());
    EXPECT_EQ(EventData(first), batches.EventData(EncodeSpectrumResult));
    EXPECT_EQ(first.Events()[0].kvcPath, "Spectrum");
    EXPECT_EQ(first.Events()[0].publisherUUID, instance.UUID());

    // A meter is neither read nor written.
    first.received.clear();
    first.Request(kGetMessage, instance.UUID(), "Spectrum", "SpectrumResult");
    // 0x90 is a well-formed empty array, so broken bytes cannot be the reason for the refusal.
    first.Set(instance.UUID(), "Spectrum", "SpectrumResult", {0x90});
    EXPECT_FALSE(first.OnlyAnswer(kGotMessage)->success);
    EXPECT_FALSE(first.OnlyAnswer(kSetResultMessage)->success);

    // The last one to leave stops the meter and the deliveries.
    first.Request(kUnsubscribeMessage, instance.UUID(), "Spectrum", "SpectrumResult");
    EXPECT_EQ(delegate.GetSubscriberCount(), 1);
    second.Request(kUnsubscribeMessage, instance.UUID(), "Spectrum", "SpectrumResult");
    EXPECT_EQ(delegate.GetSubscriberCount(), 0);
    first.received.clear();
    // The same amount of audio produced at least one batch earlier, so an empty event list now
    // means that deliveries stopped, not that the input was too short.
    RunSpectrum(48000);
    EXPECT_TRUE(first.Events().empty());
}

// Three runs of equal length, before, during and after a subscription. The middle one proves that
// this much audio does produce results, which gives meaning to the zero before it and the
// unchanged count after it.
TEST_F(MeterPublishing, NothingIsEncodedWithoutARemoteSubscription)
{
    Peer peer;
    RunSpectrum(24000);
    EXPECT_EQ(encoded, 0);
    peer.Request(kSubscribeMessage, instance.UUID(), "Spectrum", "CountedSpectrum");
    RunSpectrum(24000);
    const int whileSubscribed = encoded;
    EXPECT_GT(whileSubscribed, 0);
    peer.Request(kUnsubscribeMessage, instance.UUID(), "Spectrum", "CountedSpectrum");
    RunSpectrum(24000);
    EXPECT_EQ(encoded, whileSubscribed);
    EXPECT_FALSE(spectrum.GetResultDelegate().HasSubscribers());
}

TEST_F(MeterPublishing, DataStreamBlocksArriveAsTheyWereDelivered)
{
    Peer peer;
    DSP::Meter::MeterResultDelegate<DataStreamResult>& delegate = streamer.GetResultDelegate();
    peer.Request(kSubscribeMessage, instance.UUID(), "Stream", "DataStreamResult");
    const std::optional<Answer> answer = peer.OnlyAnswer(kSubscribeResultMessage);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->success);
    EXPECT_EQ(delegate.GetChannelConfig(), 2);
    // The announced name is the stream's own, 21 characters and hence B5, not the element name
    // passed to the constructor. 44100 encodes as CA 47 2C 44 00.
    EXPECT_EQ(answer->bytes, Literal("\x84\xAE"
                                     "dataStreamName"
                                     "\xB5"
                                     "SmoothAudioDataStream"
                                     "\xAD"
                                     "channelConfig"
                                     "\x02\xAC"
                                     "samplingRate"
                                     "\xCA\x47\x2C\x44\x00\xB0"
                                     "decimationFactor"
                                     "\x01"));
    Batches<DataStreamResult> batches(delegate);
    peer.received.clear();
    RunStream(8);
    ASSERT_FALSE(batches.batches.empty());
    EXPECT_EQ(EventData(peer), batches.EventData(EncodeDataStreamResult));

    // A kind that does not fit the stream finds no provider.
    peer.received.clear();
    // The first request names the right path with the wrong kind, the second another path with the
    // stream's kind. Both must be answered with a failure, and the count of 1 below shows that
    // neither disturbs the existing subscription.
    peer.Request(kSubscribeMessage, instance.UUID(), "Stream", "SpectrumResult");
    peer.Request(kSubscribeMessage, instance.UUID(), "gain", "DataStreamResult");
    const std::vector<Peer::Received> refused = peer.Named(kSubscribeResultMessage);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_FALSE(ReadSubscribeResult(refused[0].bytes)->success);
    EXPECT_FALSE(ReadSubscribeResult(refused[1].bytes)->success);
    EXPECT_EQ(delegate.GetSubscriberCount(), 1);
}

}  // namespace
