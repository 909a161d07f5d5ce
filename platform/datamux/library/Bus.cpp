#include "platform/datamux/library/Bus.h"

#include <algorithm>
#include <cstring>

#include "platform/datamux/library/Link.h"

namespace DataMux {

namespace {

// The sinks whose callbacks run on this thread now, innermost last: a sink that unregisters from
// inside its own callback does not wait for itself.
thread_local std::vector<const Bus::Sink*> runningHere;

// Marks a callback of the sink as running; false once the sink is unregistered.
bool Enter(Bus::Sink& sink)
{
    const std::lock_guard lock(sink.mutex);
    if (sink.removed)
        return false;
    ++sink.running;
    runningHere.push_back(&sink);
    return true;
}

void Leave(Bus::Sink& sink)
{
    runningHere.pop_back();
    const std::lock_guard lock(sink.mutex);
    --sink.running;
    // Only an unregistering thread waits.
    if (sink.removed)
        sink.idle.notify_all();
}

template <class Call>
void RunIn(Bus::Sink& sink, Call&& call)
{
    if (!Enter(sink))
        return;
    try {
        call();
    } catch (...) {
        // A callback's failure is its own: it never unwinds into the library (nor leaves the
        // sink marked running, which would hold its unregistering for good).
    }
    Leave(sink);
}

std::mutex busesMutex;
std::map<std::string, Bus*>& Buses()
{
    // Kept until the process ends: a registry handle is never released, and the link thread runs
    // as long as the process does.
    static auto* const buses = new std::map<std::string, Bus*>;
    return *buses;
}

}  // namespace

Bus* Bus::Get(const std::string& name, uint32_t kind)
{
    const std::lock_guard lock(busesMutex);
    Bus*& bus = Buses()[name + '\n' + std::to_string(kind)];
    if (bus == nullptr) {
        bus = new Bus(name, kind);
        try {
            bus->link_ = Link::Open(*bus, Link::FolderFor(name, kind));
            if (bus->link_ != nullptr)
                bus->link_->Start();
        } catch (...) {
            // No thread (or no memory) for the link: the bus reaches this process only.
            bus->link_.reset();
        }
    }
    return bus;
}

Bus* Bus::FromHandle(RegistryHandle handle)
{
    const std::lock_guard lock(busesMutex);
    for (const auto& [key, bus] : Buses()) {
        if (bus == handle)
            return bus;
    }
    return nullptr;
}

Bus::Bus(const std::string&, uint32_t)
{
}

uint32_t Bus::NewSourceId()
{
    if (link_ != nullptr)
        return link_->NewSourceId();
    const std::lock_guard lock(mutex_);
    return nextLocalId_++;
}

bool Bus::RegisterSource(uint32_t& id, uint32_t channelCount, float sampleRate)
{
    const uint32_t made = NewSourceId();
    if (made == 0)
        return false;
    {
        const std::lock_guard lock(mutex_);
        Source& source = local_[made];
        source.channelCount = channelCount;
        source.sampleRate = sampleRate;
    }
    id = made;
    if (link_ != nullptr) {
        const auto frame = SourceFrame(FrameType::kSourceAdded, made);
        link_->Broadcast(frame.data(), frame.size());
    }
    NotifySinks(made, kSourceRegistered);
    return true;
}

bool Bus::UnregisterSource(uint32_t id)
{
    {
        const std::lock_guard lock(mutex_);
        const auto found = local_.find(id);
        if (found == local_.end())
            return false;
        // A data input handed out stays valid memory; posts through it are refused from here on.
        if (found->second.input != nullptr) {
            found->second.input->sourceId = 0;
            retiredInputs_.push_back(std::move(found->second.input));
        }
        if (found->second.claimFd >= 0)
            link_->ReleaseClaim(found->second.claim, found->second.claimFd);
        local_.erase(found);
    }
    ForgetSource(id);
    if (link_ != nullptr) {
        const auto frame = SourceFrame(FrameType::kSourceRemoved, id);
        link_->Broadcast(frame.data(), frame.size());
    }
    NotifySinks(id, kSourceUnregistered);
    return true;
}

bool Bus::RegisterSink(SinkCallback callback, void* context, uint32_t& id)
{
    auto sink = std::make_shared<Sink>();
    sink->callback = callback;
    sink->context = context;
    const std::lock_guard lock(mutex_);
    sink->id = nextSinkId_++;
    sinks_[sink->id] = sink;
    id = sink->id;
    return true;
}

bool Bus::UnregisterSink(uint32_t id)
{
    std::shared_ptr<Sink> sink;
    {
        const std::lock_guard lock(mutex_);
        const auto found = sinks_.find(id);
        if (found == sinks_.end())
            return false;
        sink = found->second;
        sinks_.erase(found);
        for (auto& [source, bySink] : subscriptions_)
            bySink.erase(id);
    }
    std::unique_lock lock(sink->mutex);
    sink->removed = true;
    const auto own = std::count(runningHere.begin(), runningHere.end(), sink.get());
    sink->idle.wait(lock, [&] { return sink->running <= own; });
    return true;
}

std::vector<uint32_t> Bus::Sources()
{
    std::vector<uint32_t> ids = LocalSources();
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [id, peer] : remote_)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<uint32_t> Bus::LocalSources()
{
    const std::lock_guard lock(mutex_);
    std::vector<uint32_t> ids;
    for (const auto& [id, source] : local_)
        ids.push_back(id);
    return ids;
}

bool Bus::Subscribe(uint32_t sourceId, uint32_t sinkId, const Subscription& subscription)
{
    const std::lock_guard lock(mutex_);
    const auto sink = sinks_.find(sinkId);
    if (sink == sinks_.end() || (!local_.contains(sourceId) && !remote_.contains(sourceId)))
        return false;
    Subscription& stored = subscriptions_[sourceId][sinkId];
    stored = subscription;
    stored.sink = sink->second;
    return true;
}

bool Bus::Unsubscribe(uint32_t sourceId, uint32_t sinkId)
{
    const std::lock_guard lock(mutex_);
    const auto found = subscriptions_.find(sourceId);
    return found != subscriptions_.end() && found->second.erase(sinkId) > 0;
}

Bus::Input* Bus::DataInput(uint32_t sourceId)
{
    const std::lock_guard lock(mutex_);
    const auto found = local_.find(sourceId);
    if (found == local_.end())
        return nullptr;
    if (found->second.input == nullptr) {
        found->second.input = std::make_unique<Input>();
        found->second.input->sourceId = sourceId;
    }
    return found->second.input.get();
}

bool Bus::PostableSubscriptions(const Input* input, uint32_t sourceId, std::vector<Subscription>& list)
{
    const std::lock_guard lock(mutex_);
    if (input->sourceId != sourceId || !local_.contains(sourceId))
        return false;
    if (const auto found = subscriptions_.find(sourceId); found != subscriptions_.end()) {
        for (const auto& [sinkId, subscription] : found->second)
            list.push_back(subscription);
    }
    return true;
}

bool Bus::RemoteSubscriptions(const Peer* peer, uint32_t sourceId, std::vector<Subscription>& list)
{
    const std::lock_guard lock(mutex_);
    const auto owner = remote_.find(sourceId);
    if (owner == remote_.end() || owner->second.get() != peer)
        return false;
    if (const auto found = subscriptions_.find(sourceId); found != subscriptions_.end()) {
        for (const auto& [sinkId, subscription] : found->second)
            list.push_back(subscription);
    }
    return true;
}

void Bus::NotifySinks(uint32_t sourceId, uint32_t event)
{
    std::vector<std::shared_ptr<Sink>> sinks;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [id, sink] : sinks_)
            sinks.push_back(sink);
    }
    for (const auto& sink : sinks) {
        if (sink->callback != nullptr)
            RunIn(*sink, [&] { sink->callback(sourceId, event, sink->context); });
    }
}

void Bus::ForgetSource(uint32_t sourceId)
{
    const std::lock_guard lock(mutex_);
    subscriptions_.erase(sourceId);
}

bool Bus::PostMessage(Input* input, uint32_t sourceId, const char* name, const MessageData& data)
{
    if (input == nullptr || name == nullptr || (data.data == nullptr && data.size != 0))
        return false;
    std::vector<Subscription> subscriptions;
    if (!PostableSubscriptions(input, sourceId, subscriptions))
        return false;
    for (const Subscription& subscription : subscriptions) {
        if (subscription.message != nullptr)
            RunIn(*subscription.sink, [&] { subscription.message(sourceId, name, &data, subscription.context); });
    }
    if (link_ != nullptr && link_->HasPeers()) {
        const auto nameLength = static_cast<uint32_t>(std::strlen(name) + 1);
        const uint64_t body = 8 + uint64_t{nameLength} + data.size;
        if (body > kMaxFrameBody)
            return false;
        thread_local std::vector<uint8_t> frame;
        frame.resize(kFrameHeader + body);
        const auto length = static_cast<uint32_t>(body);
        std::memcpy(frame.data(), &length, 4);
        frame[4] = static_cast<uint8_t>(FrameType::kMessage);
        std::memcpy(frame.data() + kFrameHeader, &sourceId, 4);
        std::memcpy(frame.data() + kFrameHeader + 4, &nameLength, 4);
        std::memcpy(frame.data() + kFrameHeader + 8, name, nameLength);
        if (data.size > 0)
            std::memcpy(frame.data() + kFrameHeader + 8 + nameLength, data.data, data.size);
        link_->Broadcast(frame.data(), frame.size());
    }
    return true;
}

bool Bus::PostAudio(Input* input, uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount,
                    uint32_t frameCount, uint64_t stamp)
{
    const uint64_t count = uint64_t{channelCount} * frameCount;
    if (input == nullptr || (samples == nullptr && count != 0))
        return false;
    std::vector<Subscription> subscriptions;
    if (!PostableSubscriptions(input, sourceId, subscriptions))
        return false;
    for (const Subscription& subscription : subscriptions) {
        if (subscription.audio != nullptr)
            RunIn(*subscription.sink, [&] {
                subscription.audio(sourceId, samples, flag, channelCount, frameCount, stamp, subscription.context);
            });
    }
    if (link_ != nullptr && link_->HasPeers()) {
        const uint64_t body = 24 + count * sizeof(float);
        if (body > kMaxFrameBody)
            return false;
        thread_local std::vector<uint8_t> frame;
        frame.resize(kFrameHeader + body);
        const auto length = static_cast<uint32_t>(body);
        const uint32_t fields[4] = {sourceId, flag, channelCount, frameCount};
        std::memcpy(frame.data(), &length, 4);
        frame[4] = static_cast<uint8_t>(FrameType::kAudio);
        std::memcpy(frame.data() + kFrameHeader, fields, sizeof(fields));
        std::memcpy(frame.data() + kFrameHeader + 16, &stamp, sizeof(stamp));
        if (count > 0)
            std::memcpy(frame.data() + kFrameHeader + 24, samples, count * sizeof(float));
        link_->Broadcast(frame.data(), frame.size());
    }
    return true;
}

bool Bus::Claim(uint32_t sourceId, const std::string& name)
{
    const std::lock_guard lock(mutex_);
    const auto found = local_.find(sourceId);
    // A name longer than this would not fit a file name.
    if (found == local_.end() || name.size() > 200)
        return false;
    Source& source = found->second;
    if (source.claim == name)
        return true;
    for (const auto& [id, other] : local_) {
        if (id != sourceId && !name.empty() && other.claim == name)
            return false;
    }
    int fd = -1;
    // Across processes the folder's lock file of the name decides; the kernel lets go of it when
    // the process ends.
    if (!name.empty() && link_ != nullptr && (fd = link_->ClaimFile(name)) < 0)
        return false;
    if (source.claimFd >= 0)
        link_->ReleaseClaim(source.claim, source.claimFd);
    source.claim = name;
    source.claimFd = fd;
    return true;
}

float Bus::SamplingRate(uint32_t sourceId)
{
    const std::lock_guard lock(mutex_);
    const auto found = local_.find(sourceId);
    return found == local_.end() ? 0.0f : found->second.sampleRate;
}

uint32_t Bus::ChannelCount(uint32_t sourceId)
{
    const std::lock_guard lock(mutex_);
    const auto found = local_.find(sourceId);
    return found == local_.end() ? 0 : found->second.channelCount;
}

bool Bus::OnRemoteSourceAdded(const std::shared_ptr<Peer>& peer, uint32_t id)
{
    {
        const std::lock_guard lock(mutex_);
        if (local_.contains(id))
            return false;
        const auto [found, added] = remote_.emplace(id, peer);
        if (!added) {
            // A source can be announced twice when it registered while its process connected.
            if (found->second == peer)
                return true;
            // Its process connects again only after it cut the older connection, whose end this
            // side may not have read yet: a process that was stopped first reads what waited on
            // the old one. The newer connection speaks for the source from now on (what still
            // comes over the old one for it ends that one); the source never left this side.
            if (found->second->pid != peer->pid)
                return false;
            found->second = peer;
            return true;
        }
    }
    NotifySinks(id, kSourceRegistered);
    return true;
}

bool Bus::OnRemoteSourceRemoved(const std::shared_ptr<Peer>& peer, uint32_t id)
{
    {
        const std::lock_guard lock(mutex_);
        const auto found = remote_.find(id);
        if (found == remote_.end() || found->second != peer)
            return false;
        remote_.erase(found);
        subscriptions_.erase(id);
    }
    NotifySinks(id, kSourceUnregistered);
    return true;
}

void Bus::OnPeerGone(const std::shared_ptr<Peer>& peer)
{
    std::vector<uint32_t> gone;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = remote_.begin(); it != remote_.end();) {
            if (it->second == peer) {
                gone.push_back(it->first);
                subscriptions_.erase(it->first);
                it = remote_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const uint32_t id : gone)
        NotifySinks(id, kSourceUnregistered);
}

bool Bus::OnRemoteMessage(const std::shared_ptr<Peer>& peer, uint32_t sourceId, const char* name,
                          const MessageData& data)
{
    thread_local std::vector<Subscription> subscriptions;
    subscriptions.clear();
    if (!RemoteSubscriptions(peer.get(), sourceId, subscriptions))
        return false;
    for (const Subscription& subscription : subscriptions) {
        if (subscription.message != nullptr)
            RunIn(*subscription.sink, [&] { subscription.message(sourceId, name, &data, subscription.context); });
    }
    subscriptions.clear();
    return true;
}

bool Bus::OnRemoteAudio(const std::shared_ptr<Peer>& peer, uint32_t sourceId, const float* samples, uint32_t flag,
                        uint32_t channelCount, uint32_t frameCount, uint64_t stamp)
{
    thread_local std::vector<Subscription> subscriptions;
    subscriptions.clear();
    if (!RemoteSubscriptions(peer.get(), sourceId, subscriptions))
        return false;
    for (const Subscription& subscription : subscriptions) {
        if (subscription.audio != nullptr)
            RunIn(*subscription.sink, [&] {
                subscription.audio(sourceId, samples, flag, channelCount, frameCount, stamp, subscription.context);
            });
    }
    subscriptions.clear();
    return true;
}

}  // namespace DataMux
