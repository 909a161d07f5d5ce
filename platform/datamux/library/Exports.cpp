// The library's exported functions: thin C entries over the registry's bus. Every entry checks
// its handle, so a stale or foreign handle answers failure instead of reaching freed memory.

#include <cstring>
#include <string>
#include <type_traits>

#include "platform/datamux/DataMux.h"
#include "platform/datamux/library/Bus.h"

// Turns a flat set of C calls into calls on a Bus. CreateRegistry yields the handle, and the other
// entries resolve it again through Bus::FromHandle on each call, so nothing is remembered here
// between calls. Sources and sinks are registered under IDs, Subscribe joins a source ID to a sink
// ID, and posting takes the input that GetDataInput gave for a source. Outcomes shrink to what C
// can carry: 1 or 0, a null pointer, or a zero value. Lists go back in memory from the caller's
// own allocate function.
#define QX_DATAMUX_EXPORT extern "C" __attribute__((visibility("default")))

using namespace DataMux;

namespace {

// The cast only restores the type and never looks at the object; a null stays null, and the bus
// receives the result together with the source ID.
Bus::Input* InputOf(DataInputHandle handle)
{
    return static_cast<Bus::Input*>(handle);
}

}  // namespace

QX_DATAMUX_EXPORT RegistryHandle CreateRegistry(const char* name, uint32_t kind)
{
    // The null test must come first, since the second test reads the character. An empty name ends
    // here too, before any bus is looked up.
    if (name == nullptr || *name == '\0')
        return nullptr;
    return Bus::Get(name, kind);
}

QX_DATAMUX_EXPORT int32_t RegisterSource(RegistryHandle registry, uint32_t* sourceId, uint32_t channelCount,
                                         float sampleRate)
{
    Bus* bus = Bus::FromHandle(registry);
    // The order of the tests matters: the bus and the ID pointer are both dereferenced by the last
    // operand, which runs only when neither is null. The conditional binds looser than &&, so the
    // whole chain decides between 1 and 0.
    return bus != nullptr && sourceId != nullptr && bus->RegisterSource(*sourceId, channelCount, sampleRate) ? 1 : 0;
}

QX_DATAMUX_EXPORT int32_t RegisterSink(RegistryHandle registry, SinkCallback callback, void* context, uint32_t* sinkId)
{
    Bus* bus = Bus::FromHandle(registry);
    // Only the ID pointer is tested here; callback and context go to the bus as given.
    return bus != nullptr && sinkId != nullptr && bus->RegisterSink(callback, context, *sinkId) ? 1 : 0;
}

QX_DATAMUX_EXPORT uint32_t* GetSources(RegistryHandle registry, AllocateFunction allocate, uint32_t* count)
{
    // Cleared before any other check, so that each null return leaves a count of 0 whenever the
    // caller passed a place for it.
    if (count != nullptr)
        *count = 0;
    Bus* bus = Bus::FromHandle(registry);
    if (bus == nullptr || allocate == nullptr || count == nullptr)
        return nullptr;
    const std::vector<uint32_t> ids = bus->Sources();
    // No sources means null without a call to allocate, so a caller sees the same answer for an
    // empty bus as for a failure.
    if (ids.empty())
        return nullptr;
    // The size is in bytes while the count is in IDs: three sources ask for 12 bytes and report 3.
    // The block comes from the caller's allocator, so releasing it is the caller's task.
    auto* list = static_cast<uint32_t*>(allocate(ids.size() * sizeof(uint32_t)));
    if (list == nullptr)
        return nullptr;
    std::memcpy(list, ids.data(), ids.size() * sizeof(uint32_t));
    *count = static_cast<uint32_t>(ids.size());
    return list;
}

QX_DATAMUX_EXPORT int32_t Subscribe(RegistryHandle registry, uint32_t sourceId, uint32_t sinkId, AudioCallback audio,
                                    StatusCallback status, MessageCallback message, void* context)
{
    Bus* bus = Bus::FromHandle(registry);
    if (bus == nullptr)
        return 0;
    // One context serves all three callbacks. None of them is tested for null here; the bus gets
    // them as they came.
    Bus::Subscription subscription;
    subscription.audio = audio;
    subscription.status = status;
    subscription.message = message;
    subscription.context = context;
    return bus->Subscribe(sourceId, sinkId, subscription) ? 1 : 0;
}

QX_DATAMUX_EXPORT int32_t Unsubscribe(RegistryHandle registry, uint32_t sourceId, uint32_t sinkId)
{
    Bus* bus = Bus::FromHandle(registry);
    return bus != nullptr && bus->Unsubscribe(sourceId, sinkId) ? 1 : 0;
}

QX_DATAMUX_EXPORT DataInputHandle GetDataInput(RegistryHandle registry, uint32_t sourceId)
{
    Bus* bus = Bus::FromHandle(registry);
    return bus != nullptr ? bus->DataInput(sourceId) : nullptr;
}

QX_DATAMUX_EXPORT int32_t PostMessageData(RegistryHandle registry, DataInputHandle input, uint32_t sourceId,
                                          const char* name, const MessageData* data)
{
    Bus* bus = Bus::FromHandle(registry);
    // Stands in for null data, so that a message can be posted with a name alone: the bus then
    // sees a null pointer with size 0.
    const MessageData none{nullptr, 0};
    return bus != nullptr && bus->PostMessage(InputOf(input), sourceId, name, data != nullptr ? *data : none) ? 1 : 0;
}

QX_DATAMUX_EXPORT int32_t PostAudioData(RegistryHandle registry, DataInputHandle input, uint32_t sourceId,
                                        const float* samples, uint32_t flag, uint32_t channelCount, uint32_t frameCount,
                                        uint64_t stamp)
{
    Bus* bus = Bus::FromHandle(registry);
    // The samples arrive without a length of their own, so nothing here can compare them with
    // channelCount and frameCount; the caller's numbers must describe the buffer.
    return bus != nullptr && bus->PostAudio(InputOf(input), sourceId, samples, flag, channelCount, frameCount, stamp)
               ? 1
               : 0;
}

// Settling marks the end of a run of audio; nothing in this library waits for it.
QX_DATAMUX_EXPORT int32_t PostSettle(RegistryHandle registry, DataInputHandle input, uint32_t)
{
    // Nothing is handed to the bus: the input is only compared with null, and the unnamed last
    // argument is not read.
    return Bus::FromHandle(registry) != nullptr && input != nullptr ? 1 : 0;
}

QX_DATAMUX_EXPORT int32_t UnregisterSink(RegistryHandle registry, uint32_t sinkId)
{
    Bus* bus = Bus::FromHandle(registry);
    return bus != nullptr && bus->UnregisterSink(sinkId) ? 1 : 0;
}

QX_DATAMUX_EXPORT int32_t UnregisterSource(RegistryHandle registry, uint32_t sourceId)
{
    Bus* bus = Bus::FromHandle(registry);
    return bus != nullptr && bus->UnregisterSource(sourceId) ? 1 : 0;
}

QX_DATAMUX_EXPORT float GetSamplingRate(RegistryHandle registry, uint32_t sourceId)
{
    Bus* bus = Bus::FromHandle(registry);
    // A rate of 0 also answers a dead handle, so a caller must test it before dividing by it.
    return bus != nullptr ? bus->SamplingRate(sourceId) : 0.0f;
}

QX_DATAMUX_EXPORT uint32_t GetChannelCount(RegistryHandle registry, uint32_t sourceId)
{
    Bus* bus = Bus::FromHandle(registry);
    return bus != nullptr ? bus->ChannelCount(sourceId) : 0;
}

// A source of another process carries its connection (kConnectionProperty) and process
// (kProcessProperty); others carry none.
QX_DATAMUX_EXPORT char* GetProperties(RegistryHandle registry, uint32_t sourceId, AllocateFunction allocate,
                                      uint64_t* size)
{
    if (size != nullptr)
        *size = 0;
    Bus* bus = Bus::FromHandle(registry);
    if (bus == nullptr || allocate == nullptr || size == nullptr)
        return nullptr;
    const auto [connection, process] = bus->ConnectionOf(sourceId);
    // Connection 0 means that there is nothing to report; the caller gets null and a size of 0, as
    // it does on failure.
    if (connection == 0)
        return nullptr;
    // One "key=value" line for each property: connection 7 of process 4242 gives the first key
    // with 7, then the second with 4242, each line ended by a newline.
    const std::string text = std::string(kConnectionProperty) + "=" + std::to_string(connection) + "\n" +
                             kProcessProperty + "=" + std::to_string(process) + "\n";
    // No room is asked for a terminating NUL and none is written, so the caller must read by the
    // size and not as a C string.
    auto* list = static_cast<char*>(allocate(text.size()));
    if (list == nullptr)
        return nullptr;
    std::memcpy(list, text.data(), text.size());
    *size = text.size();
    return list;
}

// A source sets its claim (kClaimProperty), and refuses a source of another process
// (kRefuseProperty); any other property is refused.
QX_DATAMUX_EXPORT int32_t SetProperty(RegistryHandle registry, uint32_t sourceId, const char* name, const char* value)
{
    Bus* bus = Bus::FromHandle(registry);
    if (bus == nullptr || name == nullptr || value == nullptr)
        return 0;
    // Names are compared exactly, case included. The null checks above must stay ahead of this,
    // because strcmp may not be given a null.
    if (std::strcmp(name, kClaimProperty) == 0)
        return bus->Claim(sourceId, value) ? 1 : 0;
    if (std::strcmp(name, kRefuseProperty) == 0)
        return bus->Refuse(sourceId, value) ? 1 : 0;
    return 0;
}

// Every entry has the type that the loader resolves it as.
static_assert(std::is_same_v<decltype(&CreateRegistry), CreateRegistryFunction>);
// A symbol looked up by name carries no type, so a changed parameter or return type would
// otherwise surface only as a broken call at run time. Here it stops the build; a new entry needs
// a line of its own.
static_assert(std::is_same_v<decltype(&RegisterSource), RegisterSourceFunction>);
static_assert(std::is_same_v<decltype(&RegisterSink), RegisterSinkFunction>);
static_assert(std::is_same_v<decltype(&GetSources), GetSourcesFunction>);
static_assert(std::is_same_v<decltype(&Subscribe), SubscribeFunction>);
static_assert(std::is_same_v<decltype(&Unsubscribe), UnsubscribeFunction>);
static_assert(std::is_same_v<decltype(&GetDataInput), GetDataInputFunction>);
static_assert(std::is_same_v<decltype(&PostMessageData), PostMessageDataFunction>);
static_assert(std::is_same_v<decltype(&PostAudioData), PostAudioDataFunction>);
static_assert(std::is_same_v<decltype(&PostSettle), PostSettleFunction>);
static_assert(std::is_same_v<decltype(&UnregisterSink), UnregisterSinkFunction>);
static_assert(std::is_same_v<decltype(&UnregisterSource), UnregisterSourceFunction>);
static_assert(std::is_same_v<decltype(&GetSamplingRate), GetSamplingRateFunction>);
static_assert(std::is_same_v<decltype(&GetChannelCount), GetChannelCountFunction>);
static_assert(std::is_same_v<decltype(&GetProperties), GetPropertiesFunction>);
static_assert(std::is_same_v<decltype(&SetProperty), SetPropertyFunction>);
