/*
 * Each benchmark sets up two messaging clients in this process and times traffic between them, or
 * times msgpack-c alone on hand-written maps. TwoInstances ties a parameter to a publisher through
 * nested maps, and handlers on the asking client decode what comes back into captured locals. The
 * timed loops read those locals as soon as the sending call returns, so they count on delivery
 * finishing inside Send or SetValue. The benchmarks with messages end with a check that turns a
 * lost message into a reported error, not a fast result.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <msgpack.h>
#include <boost/any.hpp>

#include "bench/DataMuxBenchSupport.h"
#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/ParamTypes.h"
#include "platform/datamux/DataMux.h"

// Remote key-value coding between two instances of one process, over the shared-data library of
// this build:
// - one "rkvc.get" of a float parameter, asked and answered (the requester installs its handler
//   for the answer, sends, reads the answer and removes the handler, as a subscriber does);
// - one change of a subscribed float parameter, delivered as "rkvc.event" and read by the peer;
// each beside a plain loop that packs and unpacks the same maps with msgpack-c alone.

namespace {

// The three dot-separated parts must match the keys that TwoInstances sets in root, dsp and band;
// a part may contain spaces.
const char* const kPath = "dsp.Stereo Imager.Band 1 Width Percent";

// Built during static initialization, so it exists before a benchmark body makes its first client.
const BenchSupport::DataMuxSandbox sandbox("qx-rkvc-bench");

// Each call makes a separate client with the same arguments, so two calls give the two ends of a
// conversation.
std::shared_ptr<IPC::MessageClient_Plexhub> MakeClient()
{
    return std::make_shared<IPC::MessageClient_Plexhub>(44100.0f, 2, BenchSupport::BuiltRegistry());
}

// A publishing instance with one float parameter at kPath, and a second instance that asks it.
struct TwoInstances {
    // The get benchmarks count on the initial 0: a correct answer adds nothing to their sum. The
    // values 1 and 2 that BM_RemoteEvent sets lie inside the range.
    Controller::FloatParamMemory width{0.0f, {-100.0f, 100.0f}};
    // The maps hold plain pointers to each other and to width. Members are destroyed in reverse
    // order, so the publisher goes first, then the clients, then the maps and the parameter they
    // point to.
    Controller::KeyValueCodingMap band;
    Controller::KeyValueCodingMap dsp;
    Controller::KeyValueCodingMap root;
    std::shared_ptr<IPC::MessageClient_Plexhub> publishing = MakeClient();
    std::shared_ptr<IPC::MessageClient_Plexhub> asking = MakeClient();
    std::shared_ptr<RemoteKVC::Publisher> publisher;

    TwoInstances()
    {
        // boost::any remembers the exact static type and gives the value back only for that type.
        // The casts store base-class pointers; without them the any would hold a FloatParamMemory*
        // or KeyValueCodingMap*, which a cast to the base pointer type does not match.
        band.SetValueForKey("Band 1 Width Percent", boost::any(static_cast<Controller::KVCObject*>(&width)));
        dsp.SetValueForKey("Stereo Imager", boost::any(static_cast<Controller::KeyValueCoding*>(&band)));
        root.SetValueForKey("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        // Created once the maps are linked, so the whole path is in place from the start. Requests
        // take their UUID from GetUUID().
        publisher = RemoteKVC::Publisher::Create(
            root, publishing, [](RemoteKVC::Publisher&) {}, Util::QxUUID());
    }
};

// The asking instance reads every answer with a handler installed once.
void BM_RemoteGet(benchmark::State& state)
{
    TwoInstances instances;
    // A client id of 0 is taken as having no transport; the benchmark leaves before its loop, as
    // no answer could come.
    if (instances.publishing->ClientId() == 0) {
        state.SkipWithError("the shared-data library did not load");
        return;
    }
    // Built once outside the loop; packing it is part of each timed request.
    const RemoteKVC::Request request{instances.publisher->GetUUID(), String(kPath), String("float"), {}};
    std::optional<float> answer;
    // Declared after answer, so it is destroyed first and the handler tied to it does not outlive
    // the variable it writes.
    DestructorObserver tracker;
    instances.asking->AddHandler(RemoteKVC::kGotMessage, &tracker, [&answer](const IPC::Payload& payload, uint32_t) {
        // A payload that ReadGot cannot read leaves answer empty, which then counts as a missing
        // answer.
        if (const auto got = RemoteKVC::ReadGot(RemoteKVC::ViewOf(payload)))
            answer = RemoteKVC::DecodeFloatValue(got->bytes);
    });
    float sum = 0.0f;
    for (auto _ : state) {
        // Without the reset, the answer of an earlier pass would hide a missing one.
        answer.reset();
        instances.asking->Send(RemoteKVC::kGetMessage, RemoteKVC::PackRequest(request).View());
        // The parameter stays 0, so a good answer adds 0 and a missing one adds 1: three lost
        // answers give a sum of 3 and the error below.
        sum += answer.value_or(1.0f);
    }
    benchmark::DoNotOptimize(sum);
    if (sum != 0.0f)
        state.SkipWithError("an answer was missing");
}
BENCHMARK(BM_RemoteGet);

// The same, the asking side installing its handler for the answer around each request.
void BM_RemoteGetWithHandlerPerRequest(benchmark::State& state)
{
    TwoInstances instances;
    if (instances.publishing->ClientId() == 0) {
        state.SkipWithError("the shared-data library did not load");
        return;
    }
    const RemoteKVC::Request request{instances.publisher->GetUUID(), String(kPath), String("float"), {}};
    float sum = 0.0f;
    for (auto _ : state) {
        std::optional<float> answer;
        {
            // The block ends the tracker's life inside the timed loop, so both installing and
            // removing the handler are measured. The answer is declared outside it because it is
            // read afterwards.
            DestructorObserver tracker;
            instances.asking->AddHandler(RemoteKVC::kGotMessage, &tracker,
                                         [&answer](const IPC::Payload& payload, uint32_t) {
                                             if (const auto got = RemoteKVC::ReadGot(RemoteKVC::ViewOf(payload)))
                                                 answer = RemoteKVC::DecodeFloatValue(got->bytes);
                                         });
            instances.asking->Send(RemoteKVC::kGetMessage, RemoteKVC::PackRequest(request).View());
        }
        sum += answer.value_or(1.0f);
    }
    benchmark::DoNotOptimize(sum);
    if (sum != 0.0f)
        state.SkipWithError("an answer was missing");
}
BENCHMARK(BM_RemoteGetWithHandlerPerRequest);

// The share of the transport: the same request and answer bytes, prepacked, sent between two
// clients of this process, the answer sent from inside the request's delivery.
void BM_TransportRoundTripAlone(benchmark::State& state)
{
    auto asking = MakeClient();
    auto answering = MakeClient();
    if (asking->ClientId() == 0) {
        state.SkipWithError("the shared-data library did not load");
        return;
    }
    // The handlers below ignore the payload, so the two unrelated UUIDs do no harm; the messages
    // only need realistic content and size.
    const RemoteKVC::Packer request =
        RemoteKVC::PackRequest({Util::QxUUID::Create(), String(kPath), String("float"), {}});
    const RemoteKVC::Packer answer = RemoteKVC::PackGot(
        {Util::QxUUID::Create(), asking->ClientId(), String(kPath), true, RemoteKVC::EncodeFloatValue(0.0f)});
    DestructorObserver tracker;
    int answers = 0;
    answering->AddHandler(RemoteKVC::kGetMessage, &tracker, [&](const IPC::Payload&, uint32_t) {
        answering->Send(RemoteKVC::kGotMessage, answer.View());
    });
    asking->AddHandler(RemoteKVC::kGotMessage, &tracker, [&](const IPC::Payload&, uint32_t) { ++answers; });
    for (auto _ : state)
        asking->Send(RemoteKVC::kGetMessage, request.View());
    // One answer is expected for each request, so the exact comparison catches lost and doubled
    // answers alike.
    if (answers != static_cast<int>(state.iterations()))
        state.SkipWithError("an answer was missing");
}
BENCHMARK(BM_TransportRoundTripAlone);

// The same two maps, packed and unpacked with msgpack-c and nothing else.
void PackUUIDField(msgpack_packer& packer, const char* key, const uint8_t* uuid)
{
    msgpack_pack_str_with_body(&packer, key, std::strlen(key));
    // The binary form writes its own length ahead of the bytes: 16 bytes take 18 in the buffer.
    // The pointer must lead to at least 16 readable bytes.
    msgpack_pack_bin_with_body(&packer, uuid, 16);
}

void BM_PlainGetMaps(benchmark::State& state)
{
    uint8_t uuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float value = 0.0f;
    float sum = 0.0f;
    for (auto _ : state) {
        // The request.
        msgpack_sbuffer request;
        msgpack_sbuffer_init(&request);
        msgpack_packer packer;
        msgpack_packer_init(&packer, &request, msgpack_sbuffer_write);
        // The header promises three pairs, so exactly three keys with their values must follow; a
        // changed field needs a changed count.
        msgpack_pack_map(&packer, 3);
        PackUUIDField(packer, "publisherUUID", uuid);
        // Literal lengths are written by hand and exclude the terminating zero; they must follow a
        // change of the key.
        msgpack_pack_str_with_body(&packer, "kvcPath", 7);
        msgpack_pack_str_with_body(&packer, kPath, std::strlen(kPath));
        msgpack_pack_str_with_body(&packer, "type", 4);
        msgpack_pack_str_with_body(&packer, "float", 5);
        msgpack_unpacked unpacked;
        msgpack_unpacked_init(&unpacked);
        std::size_t offset = 0;
        msgpack_unpack_next(&unpacked, request.data, request.size, &offset);
        // Keeps the compiler from dropping the decoding, whose result is not used otherwise.
        benchmark::DoNotOptimize(unpacked.data.via.map.ptr);
        msgpack_unpacked_destroy(&unpacked);
        msgpack_sbuffer_destroy(&request);

        // The answer.
        msgpack_sbuffer answer;
        msgpack_sbuffer_init(&answer);
        // The packer is pointed at the new buffer, since the request's buffer has just been freed.
        msgpack_packer_init(&packer, &answer, msgpack_sbuffer_write);
        msgpack_pack_map(&packer, 5);
        PackUUIDField(packer, "publisherUUID", uuid);
        msgpack_pack_str_with_body(&packer, "subscriberID", 12);
        msgpack_pack_uint32(&packer, 7);
        msgpack_pack_str_with_body(&packer, "kvcPath", 7);
        msgpack_pack_str_with_body(&packer, kPath, std::strlen(kPath));
        msgpack_pack_str_with_body(&packer, "success", 7);
        msgpack_pack_true(&packer);
        msgpack_pack_str_with_body(&packer, "value", 5);
        msgpack_pack_bin_with_body(&packer, &value, 4);
        msgpack_unpacked_init(&unpacked);
        // The first unpacking moved the offset to the end of the request; the answer starts at 0
        // again.
        offset = 0;
        msgpack_unpack_next(&unpacked, answer.data, answer.size, &offset);
        float read = 0.0f;
        // Index 4 is the fifth pair packed, "value"; there is no lookup by key, so the packing
        // order matters. The bytes lie in the answer's buffer, so they are copied out before it is
        // destroyed.
        std::memcpy(&read, unpacked.data.via.map.ptr[4].val.via.bin.ptr, 4);
        sum += read;
        msgpack_unpacked_destroy(&unpacked);
        msgpack_sbuffer_destroy(&answer);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PlainGetMaps);

// Subscribes once before the loop, so only the change and its delivery are timed. The final check
// expects one event per SetValue and none from subscribing.
void BM_RemoteEvent(benchmark::State& state)
{
    TwoInstances instances;
    if (instances.publishing->ClientId() == 0) {
        state.SkipWithError("the shared-data library did not load");
        return;
    }
    DestructorObserver tracker;
    float last = 0.0f;
    int events = 0;
    instances.asking->AddHandler(RemoteKVC::kEventMessage, &tracker, [&](const IPC::Payload& payload, uint32_t) {
        if (const auto event = RemoteKVC::ReadEvent(RemoteKVC::ViewOf(payload))) {
            last = RemoteKVC::DecodeFloatValue(event->eventData);
            ++events;
        }
    });
    instances.asking->Send(
        RemoteKVC::kSubscribeMessage,
        RemoteKVC::PackRequest({instances.publisher->GetUUID(), String(kPath), String("float"), {}}).View());
    // The parameter starts at 0 and then gets 1, 2, 1, 2, so each SetValue is a real change and
    // must yield an event.
    float next = 1.0f;
    for (auto _ : state) {
        instances.width.SetValue(next);
        next = next == 1.0f ? 2.0f : 1.0f;
    }
    benchmark::DoNotOptimize(last);
    if (events != static_cast<int>(state.iterations()))
        state.SkipWithError("an event was missing");
}
BENCHMARK(BM_RemoteEvent);

// Packs the three event fields and reads the value back, alternating 1 and 2 like BM_RemoteEvent.
void BM_PlainEventMap(benchmark::State& state)
{
    uint8_t uuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float next = 1.0f;
    float last = 0.0f;
    for (auto _ : state) {
        msgpack_sbuffer buffer;
        msgpack_sbuffer_init(&buffer);
        msgpack_packer packer;
        msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
        msgpack_pack_map(&packer, 3);
        PackUUIDField(packer, "publisherUUID", uuid);
        msgpack_pack_str_with_body(&packer, "kvcPath", 7);
        msgpack_pack_str_with_body(&packer, kPath, std::strlen(kPath));
        msgpack_pack_str_with_body(&packer, "eventData", 9);
        msgpack_pack_bin_with_body(&packer, &next, 4);
        msgpack_unpacked unpacked;
        msgpack_unpacked_init(&unpacked);
        std::size_t offset = 0;
        msgpack_unpack_next(&unpacked, buffer.data, buffer.size, &offset);
        // Index 2 is "eventData", the third pair packed above.
        std::memcpy(&last, unpacked.data.via.map.ptr[2].val.via.bin.ptr, 4);
        msgpack_unpacked_destroy(&unpacked);
        msgpack_sbuffer_destroy(&buffer);
        next = next == 1.0f ? 2.0f : 1.0f;
    }
    benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_PlainEventMap);

}  // namespace
