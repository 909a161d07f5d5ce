/*
 * Connects an instance to the others through the shared-data library: the constructor registers a
 * source to post through and a sink to receive with, then subscribes to the sources already there.
 * What arrives on the client's own thread is handled on the spot; what arrives on another is
 * queued in the inbox, with its bytes copied. Messages and audio both end in Deliver, which finds
 * the handler by name, while arrivals and departures of sources end in signals. Sources and
 * handlers have a mutex each, released before a handler or signal runs.
 */
#include "context/messaging/MessageClient_Plexhub.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace IPC {

namespace {

// Audio blocks are counted in the inbox under keys of their own, apart from the messages.
constexpr uint64_t kAudioSenders = uint64_t{1} << 63;

// Handed to the library as the allocator of the lists it returns, so the client releases them with
// std::free. A failed allocation gives null.
void* AllocateList(uint64_t bytes)
{
    return std::malloc(static_cast<std::size_t>(bytes));
}

}  // namespace

MessageClient_Plexhub::MessageClient_Plexhub(float sampleRate, uint32_t channelCount,
                                             const std::optional<FilePath>& libraryPath)
    : MessageClient_Plexhub(sampleRate, channelCount,
                            std::make_shared<Plexhub::Registry>(kRegistryName, kRegistryKind, libraryPath))
{
}

// The order matters: the source's ID is needed to claim and to recognise itself in the list of
// sources, and the sink's ID is needed by SubscribeTo. Each library function may be absent, which
// leaves that one ability off.
MessageClient_Plexhub::MessageClient_Plexhub(float sampleRate, uint32_t channelCount,
                                             std::shared_ptr<Plexhub::Registry> registry)
    : Object("MessageClient_Plexhub"), registry_(std::move(registry)), channelCount_(channelCount)
{
    if (!HasRegistry())
        return;
    const Plexhub::Functions& library = registry_->Get();
    const DataMux::RegistryHandle handle = registry_->Handle();
    if (library.registerSource != nullptr)
        sourceRegistered_ = library.registerSource(handle, &sourceId_, channelCount, sampleRate) != 0;
    if (!sourceRegistered_)
        sourceId_ = 0;
    // Letting go of no claim at all succeeds wherever claims are held.
    claimsHeld_ = sourceRegistered_ && library.setProperty != nullptr &&
                  library.setProperty(handle, sourceId_, DataMux::kClaimProperty, "") != 0;
    if (library.registerSink != nullptr)
        sinkRegistered_ = library.registerSink(handle, &Plexhub::DataSink::SinkCallback,
                                               static_cast<Plexhub::DataSink*>(this), &sinkId_) != 0;
    if (!sinkRegistered_)
        sinkId_ = 0;
    if (library.getSources != nullptr) {
        uint32_t count = 0;
        uint32_t* sources = library.getSources(handle, &AllocateList, &count);
        for (uint32_t i = 0; sources != nullptr && i < count; ++i) {
            // The client does not subscribe to itself: with the list 3, 7, 9 and its own ID 7 it
            // subscribes to 3 and 9. The flag is tested too, because without a registration the ID
            // is 0 and identifies nothing.
            if (!(sourceRegistered_ && sources[i] == sourceId_)) {
                LearnNeighbour(sources[i]);
                {
                    // These sources get no SourceAdded, but marking them as told lets their
                    // departure be emitted. The lock ends before SubscribeTo, as a delivery made
                    // from inside that call would need the same mutex.
                    const std::lock_guard lock(sourcesMutex_);
                    sources_[sources[i]].told = true;
                }
                SubscribeTo(sources[i]);
            }
        }
        std::free(sources);
    }
    if (library.getDataInput != nullptr) {
        if (const DataMux::DataInputHandle input = library.getDataInput(handle, sourceId_))
            dataInput_ = std::make_unique<Plexhub::DataInput>(Plexhub::DataInput{input, handle, sourceId_});
    }
}

MessageClient_Plexhub::~MessageClient_Plexhub()
{
    if (HasRegistry()) {
        const Plexhub::Functions& library = registry_->Get();
        if (library.unregisterSink != nullptr)
            library.unregisterSink(registry_->Handle(), sinkId_);
        if (library.unregisterSource != nullptr)
            library.unregisterSource(registry_->Handle(), sourceId_);
    }
    // No callback comes from here on.
    const std::lock_guard lock(handlersMutex_);
    // A tracker may outlive the client, and its destruction must not call RemoveHandler on an
    // object that is gone.
    for (auto& [name, entry] : handlers_)
        entry.trackerConnection.Disconnect();
    handlers_.clear();
}

bool MessageClient_Plexhub::HasRegistry() const
{
    return registry_ != nullptr && registry_->IsLoaded() && registry_->Handle() != nullptr;
}

void MessageClient_Plexhub::SubscribeTo(uint32_t sourceId)
{
    const Plexhub::Functions& library = registry_->Get();
    if (library.subscribe != nullptr)
        library.subscribe(registry_->Handle(), sourceId, sinkId_, &Plexhub::DataSinkSubscriber::AudioCallback,
                          &Plexhub::DataSinkSubscriber::StatusCallback, &Plexhub::DataSinkSubscriber::MessageCallback,
                          static_cast<Plexhub::DataSinkSubscriber*>(this));
}

// Reads the source's properties, a text of key=value lines, up to the first line with the process
// key. With a key k, the line k=4812 makes 4812 the neighbour. Without such a line, or with a
// value of 0, nothing is stored and NeighbourOf answers 0.
void MessageClient_Plexhub::LearnNeighbour(uint32_t sourceId)
{
    const Plexhub::Functions& library = registry_->Get();
    if (library.getProperties == nullptr)
        return;
    uint64_t size = 0;
    char* properties = library.getProperties(registry_->Handle(), sourceId, &AllocateList, &size);
    if (properties == nullptr)
        return;
    const std::string text(properties, static_cast<std::size_t>(size));
    std::free(properties);
    const std::string key = std::string(DataMux::kProcessProperty) + "=";
    for (std::size_t line = 0; line < text.size();) {
        std::size_t end = text.find('\n', line);
        if (end == std::string::npos)
            end = text.size();
        // Compared at the start of a line, so the same characters inside another property's value
        // do not match.
        if (text.compare(line, key.size(), key) == 0) {
            const uint64_t process = std::strtoull(text.c_str() + line + key.size(), nullptr, 10);
            if (process != 0) {
                const std::lock_guard lock(sourcesMutex_);
                sources_[sourceId].neighbour = process;
            }
            return;
        }
        // Steps over the newline. For a last line without one, end is the text's size, so line
        // becomes size + 1 and the loop ends.
        line = end + 1;
    }
}

uint64_t MessageClient_Plexhub::NeighbourOf(uint32_t sourceId)
{
    const std::lock_guard lock(sourcesMutex_);
    const auto found = sources_.find(sourceId);
    return found == sources_.end() ? 0 : found->second.neighbour;
}

// The property is set on the sender's source, not on this client's own.
void MessageClient_Plexhub::Refuse(uint32_t sourceId)
{
    if (!HasRegistry())
        return;
    const Plexhub::Functions& library = registry_->Get();
    if (library.setProperty != nullptr)
        library.setProperty(registry_->Handle(), sourceId, DataMux::kRefuseProperty,
                            "it sends faster than its messages are handled");
}

void MessageClient_Plexhub::SendString(const String& name, const String& payload)
{
    Send(name, Payload{payload.IsEmpty() ? nullptr : payload.Data(), payload.Length()});
}

bool MessageClient_Plexhub::Send(const String& name, const Payload& payload)
{
    if (registry_ == nullptr || !registry_->IsLoaded())
        return false;
    const Plexhub::Functions& library = registry_->Get();
    const bool canPost = dataInput_ != nullptr && dataInput_->registry != nullptr && dataInput_->input != nullptr;
    // The reserved name takes the library's audio call instead of its message call. For other
    // names the result does not tell whether the message was posted.
    if (!(name == kAudioDataName)) {
        if (canPost && library.postMessageData != nullptr) {
            const DataMux::MessageData data{payload.data, payload.size};
            library.postMessageData(dataInput_->registry, dataInput_->input, sourceId_, name.CString(), &data);
        }
        return true;
    }
    if (payload.size != sizeof(AudioDataRecord) || payload.data == nullptr)
        return false;
    AudioDataRecord record;
    // Copied out because the payload is opaque bytes with no promise of alignment. The record
    // holds the samples' address, not the samples, so they must stay readable until the call below
    // returns.
    std::memcpy(&record, payload.data, sizeof(record));
    // A block of 8192 frames is posted; one of 8193 is dropped and still answered with true. The
    // channel count comes from the constructor, as the record has none.
    if (canPost && library.postAudioData != nullptr && record.frameCount <= kMaxAudioFrames)
        library.postAudioData(dataInput_->registry, dataInput_->input, sourceId_,
                              reinterpret_cast<const float*>(static_cast<uintptr_t>(record.samples)), record.flag,
                              channelCount_, record.frameCount, record.stamp);
    return true;
}

bool MessageClient_Plexhub::Claim(const String& name)
{
    if (!HasRegistry() || !claimsHeld_)
        return true;
    const Plexhub::Functions& library = registry_->Get();
    // No null check is needed: claimsHeld_ is set only after a call through this same pointer
    // succeeded.
    return library.setProperty(registry_->Handle(), sourceId_, DataMux::kClaimProperty, name.CString()) != 0;
}

void MessageClient_Plexhub::AddHandler(const String& name, DestructorObserver* tracker, MessageHandler handler)
{
    if (tracker == nullptr || !handler)
        return;
    const std::string key = name.Bytes();
    const std::lock_guard lock(handlersMutex_);
    // The first handler of a name stays until it is removed; a second one is ignored, and its
    // tracker is not connected.
    if (handlers_.contains(key))
        return;
    HandlerEntry& entry = handlers_[key];
    entry.handler = std::make_shared<const MessageHandler>(std::move(handler));
    entry.trackerConnection =
        tracker->GetDestroyedSignal().Connect(*this, [this, key] { RemoveHandler(String(std::string(key))); });
}

void MessageClient_Plexhub::RemoveHandler(const String& name)
{
    Connection connection;
    {
        const std::lock_guard lock(handlersMutex_);
        const auto found = handlers_.find(name.Bytes());
        if (found == handlers_.end())
            return;
        // Taken out under the lock and disconnected after it, so that the signal's own code does
        // not run while handlersMutex_ is held. The tracker's destruction also leads here.
        connection = found->second.trackerConnection;
        handlers_.erase(found);
    }
    connection.Disconnect();
}

void MessageClient_Plexhub::Deliver(const std::string& name, const Payload& payload, uint32_t sourceId)
{
    std::shared_ptr<const MessageHandler> handler;
    {
        const std::lock_guard lock(handlersMutex_);
        const auto found = handlers_.find(name);
        if (found == handlers_.end())
            return;
        // Sharing ownership keeps the handler alive even if it removes itself while running. With
        // the lock released, a handler may also add or remove handlers, or send a message whose
        // reply comes back through here.
        handler = found->second.handler;
    }
    try {
        (*handler)(payload, sourceId);
    } catch (...) {
        // A handler that cannot read or answer a message drops it, as an unknown name is dropped.
    }
}

void MessageClient_Plexhub::DeliverAudio(uint32_t sourceId, uint64_t samples, uint32_t flag, uint32_t frameCount,
                                         uint64_t stamp)
{
    // The handler gets the 40 bytes of ReceivedAudio, not the 32 of the sent record, and sees
    // inDispatch as 1 during its call. Deliver swallows the handler's exceptions, so the reset to
    // 0 at the end is reached. Any nonzero flag arrives as 1.
    audio_.inDispatch = 1;
    audio_.record = AudioDataRecord{};
    audio_.record.samples = samples;
    audio_.record.flag = flag != 0 ? 1 : 0;
    audio_.record.frameCount = frameCount;
    audio_.record.stamp = stamp;
    Deliver(kAudioDataName, Payload{&audio_, sizeof(audio_)}, sourceId);
    audio_.inDispatch = 0;
}

void MessageClient_Plexhub::OnMessageData(uint32_t sourceId, const char* name, const DataMux::MessageData* data)
{
    const Payload payload = data != nullptr ? Payload{data->data, data->size} : Payload{};
    std::string key = name != nullptr ? name : "";
    if (inbox_.OnItsThread()) {
        Deliver(key, payload, sourceId);
        return;
    }
    // The bytes live for the library's call only.
    const auto* bytes = static_cast<const uint8_t*>(payload.data);
    auto copy = std::make_shared<std::vector<uint8_t>>(bytes, bytes + (bytes != nullptr ? payload.size : 0));
    // Kept apart from the copy, because an empty vector's data() need not be null and the handler
    // should still see a null payload as null.
    const bool none = payload.data == nullptr;
    // Computed before the lambda takes the key by move. A payload of 200 bytes under a name of 10
    // counts as 210.
    const std::size_t held = copy->size() + key.size();
    // A neighbour whose messages come faster than this thread handles them is told so by its
    // connection's end, never left to think it was heard.
    if (!inbox_.Post(
            [this, key = std::move(key), copy, none, sourceId] {
                Deliver(key, Payload{none ? nullptr : copy->data(), copy->size()}, sourceId);
            },
            sourceId, held, NeighbourOf(sourceId)))
        Refuse(sourceId);
}

void MessageClient_Plexhub::OnAudioData(uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount,
                                        uint32_t frameCount, uint64_t stamp)
{
    if (inbox_.OnItsThread()) {
        DeliverAudio(sourceId, reinterpret_cast<uintptr_t>(samples), flag, frameCount, stamp);
        return;
    }
    // Widened before multiplying, so that large counts do not wrap at 32 bits. Two channels of 512
    // frames make 1024 floats, counted as 4096 bytes.
    const std::size_t count = samples != nullptr ? std::size_t{channelCount} * frameCount : 0;
    auto copy = std::make_shared<std::vector<float>>(samples, samples + count);
    // A stream counted apart from the messages: blocks it cannot take now are dropped, as a
    // stream that falls behind drops them, and its source's messages still come through.
    const uint64_t neighbour = NeighbourOf(sourceId);
    // Source IDs have 32 bits, so the top bit cannot clash: source 7 counts its audio under
    // 0x8000000000000007 and its messages under 7. A neighbour of 0 stays 0, which keeps its
    // meaning of no other process.
    inbox_.Post(
        [this, copy, sourceId, flag, frameCount, stamp, none = samples == nullptr] {
            DeliverAudio(sourceId, none ? 0 : reinterpret_cast<uintptr_t>(copy->data()), flag, frameCount, stamp);
        },
        kAudioSenders | sourceId, count * sizeof(float), neighbour != 0 ? kAudioSenders | neighbour : 0);
}

void MessageClient_Plexhub::OnSourceRegistered(uint32_t sourceId)
{
    if (!inbox_.OnItsThread()) {
        // Learnt before subscribing, so that messages arriving straight after the subscription are
        // already counted against the right neighbour.
        LearnNeighbour(sourceId);
        // Subscribed at once, so that nothing the new source sends before this thread pumps is
        // lost; subscribing again on this thread only renews the subscription.
        if (HasRegistry())
            SubscribeTo(sourceId);
        // Counted with what the neighbour's sources send: one that connects again and again with
        // many sources is refused as a flood of messages is.
        const bool told = inbox_.Post([this, sourceId] { HearSourceAdded(sourceId); }, sourceId, sizeof(sourceId),
                                      NeighbourOf(sourceId));
        {
            const std::lock_guard lock(sourcesMutex_);
            sources_[sourceId].told = told;
        }
        if (!told)
            Refuse(sourceId);
        return;
    }
    {
        const std::lock_guard lock(sourcesMutex_);
        sources_[sourceId].told = true;
    }
    HearSourceAdded(sourceId);
}

void MessageClient_Plexhub::HearSourceAdded(uint32_t sourceId)
{
    // Subscribed before the signal, so a listener that greets the new source can already receive
    // its answer.
    if (HasRegistry())
        SubscribeTo(sourceId);
    SourceAdded.Emit(sourceId);
}

void MessageClient_Plexhub::OnSourceUnregistered(uint32_t sourceId)
{
    bool told = false;
    {
        // The entry goes whether or not the departure is announced, so a source that later
        // registers under the same ID starts afresh. An unknown source leaves told at false and is
        // passed over in silence.
        const std::lock_guard lock(sourcesMutex_);
        if (const auto found = sources_.find(sourceId); found != sources_.end()) {
            told = found->second.told;
            sources_.erase(found);
        }
    }
    // Only a source whose arrival this thread heard of is said to go: what waits stays bounded
    // by the arrivals the neighbour was let hand over.
    if (!told)
        return;
    if (!inbox_.OnItsThread()) {
        inbox_.Post([this, sourceId] { SourceRemoved.Emit(sourceId); });
        return;
    }
    SourceRemoved.Emit(sourceId);
}

}  // namespace IPC
