#include "platform/datamux/library/Bus.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
    if (link_ == nullptr) {
        const std::lock_guard lock(mutex_);
        return nextLocalId_++;
    }
    // The folder's counter hands out each ID once, but a source this process knows may hold one
    // it has not handed out yet (a process that announced it before the counter was raised past
    // it): such an ID is passed over.
    for (std::size_t tries = 0; tries <= kMaxSourcesPerPeer; ++tries) {
        const uint32_t id = link_->NewSourceId();
        if (id == 0)
            return 0;
        const std::lock_guard lock(mutex_);
        if (!local_.contains(id) && !remote_.contains(id) && !shadowed_.contains(id))
            return id;
    }
    return 0;
}

uint32_t Bus::HighestKnownSourceId()
{
    const std::lock_guard lock(mutex_);
    uint32_t highest = 0;
    if (!local_.empty())
        highest = std::max(highest, local_.rbegin()->first);
    if (!remote_.empty())
        highest = std::max(highest, remote_.rbegin()->first);
    if (!shadowed_.empty())
        highest = std::max(highest, shadowed_.rbegin()->first);
    return highest;
}

void Bus::RenewClaims()
{
    const std::lock_guard lock(mutex_);
    for (auto& [id, source] : local_) {
        if (source.claimFd < 0)
            continue;
        // The file it locked is gone: the lock holds nothing, and its name may be another's file
        // now, which is never removed here.
        ::close(source.claimFd);
        source.claimFd = link_->ClaimFile(source.claim);
        if (source.claimFd < 0) {
            std::fprintf(stderr, "datamux: the claim of \"%s\" was lost with the meeting folder\n",
                         source.claim.c_str());
            source.claim.clear();
        }
    }
}

void Bus::RaiseIdsPast(uint32_t id)
{
    // A source of another process that holds an ID the folder's counter has not handed out yet:
    // the counter goes past it before a newcomer that knows nothing of it is handed it.
    uint32_t raised = idsRaisedTo_.load();
    while (id > raised && !idsRaisedTo_.compare_exchange_weak(raised, id)) {
    }
    if (id > raised && link_ != nullptr)
        link_->RaiseIds(id);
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
    bool takenOver = false;
    {
        const std::lock_guard lock(mutex_);
        takenOver = TakeShadow(id) != nullptr;
    }
    if (takenOver)
        NotifySinks(id, kSourceRegistered);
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
        return Shadows(peer, sourceId);
    // What was read of a refused connection before its end is passed over.
    if (peer->refused.load())
        return true;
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

std::pair<uint64_t, pid_t> Bus::ConnectionOf(uint32_t sourceId)
{
    const std::lock_guard lock(mutex_);
    const auto found = remote_.find(sourceId);
    if (found == remote_.end())
        return {0, 0};
    return {found->second->serial, found->second->pid};
}

bool Bus::Refuse(uint32_t sourceId, const char* why)
{
    std::shared_ptr<Peer> peer;
    {
        const std::lock_guard lock(mutex_);
        const auto found = remote_.find(sourceId);
        if (found == remote_.end())
            return false;
        peer = found->second;
    }
    Link::Refuse(*peer, why);
    return true;
}

bool Bus::Shadows(const Peer* peer, uint32_t id) const
{
    const auto found = shadowed_.find(id);
    return found != shadowed_.end() && std::any_of(found->second.begin(), found->second.end(),
                                                   [&](const std::weak_ptr<Peer>& p) { return p.lock().get() == peer; });
}

bool Bus::OnRemoteSourceAdded(const std::shared_ptr<Peer>& peer, uint32_t id)
{
    if (id == 0)
        return false;
    bool tooMany = false;
    {
        const std::lock_guard lock(mutex_);
        const auto found = remote_.find(id);
        if (found != remote_.end() && found->second == peer)
            return true;
        tooMany = peer->sources + peer->shadowed >= kMaxSourcesPerPeer;
    }
    // Refused outside the tables' lock: the peer's write lock is taken before it elsewhere.
    if (tooMany) {
        Link::Refuse(*peer, "it announces more sources than one process has");
        return false;
    }
    {
        const std::lock_guard lock(mutex_);
        const auto [found, added] = local_.contains(id) ? std::pair{remote_.end(), false} : remote_.emplace(id, peer);
        if (added) {
            ++peer->sources;
        } else if (found != remote_.end() && found->second == peer) {
            // A source can be announced twice when it registered while its process connected.
            return true;
        } else if (found != remote_.end() && found->second->pid == peer->pid) {
            // Its process connects again only after it cut the older connection, whose end this
            // side may not have read yet: a process that was stopped first reads what waited on
            // the old one. The newer connection speaks for the source from now on (what still
            // comes over the old one for it ends that one); the source never left this side.
            --found->second->sources;
            found->second = peer;
            ++peer->sources;
            return true;
        } else {
            // The ID is another's, here or in a process announced first: the one that holds it
            // keeps it and its connection, and the newcomer's announcement alone is passed over
            // (with what its connection says for that source). Should the holder go, the
            // newcomer speaks for the ID from then on.
            if (!Shadows(peer.get(), id)) {
                shadowed_[id].push_back(peer);
                ++peer->shadowed;
            }
            return true;
        }
    }
    RaiseIdsPast(id);
    NotifySinks(id, kSourceRegistered);
    return true;
}

bool Bus::ForgetShadow(const Peer* peer, uint32_t id)
{
    const auto found = shadowed_.find(id);
    if (found == shadowed_.end())
        return false;
    bool forgot = false;
    std::erase_if(found->second, [&](const std::weak_ptr<Peer>& p) {
        const auto held = p.lock();
        forgot = forgot || held.get() == peer;
        return held == nullptr || held.get() == peer;
    });
    if (found->second.empty())
        shadowed_.erase(found);
    return forgot;
}

std::shared_ptr<Peer> Bus::TakeShadow(uint32_t id)
{
    const auto found = shadowed_.find(id);
    if (found == shadowed_.end() || local_.contains(id) || remote_.contains(id))
        return nullptr;
    std::shared_ptr<Peer> next;
    while (next == nullptr && !found->second.empty()) {
        next = found->second.front().lock();
        found->second.erase(found->second.begin());
        if (next != nullptr && next->refused.load())
            next = nullptr;
    }
    if (found->second.empty())
        shadowed_.erase(found);
    if (next != nullptr) {
        --next->shadowed;
        remote_.emplace(id, next);
        ++next->sources;
    }
    return next;
}

bool Bus::OnRemoteSourceRemoved(const std::shared_ptr<Peer>& peer, uint32_t id)
{
    bool takenOver = false;
    {
        const std::lock_guard lock(mutex_);
        const auto found = remote_.find(id);
        if (found == remote_.end() || found->second != peer) {
            if (!ForgetShadow(peer.get(), id))
                return false;
            --peer->shadowed;
            return true;
        }
        remote_.erase(found);
        --peer->sources;
        subscriptions_.erase(id);
        takenOver = TakeShadow(id) != nullptr;
    }
    NotifySinks(id, kSourceUnregistered);
    if (takenOver)
        NotifySinks(id, kSourceRegistered);
    return true;
}

void Bus::OnPeerGone(const std::shared_ptr<Peer>& peer)
{
    std::vector<uint32_t> gone;
    std::vector<uint32_t> takenOver;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = shadowed_.begin(); it != shadowed_.end();) {
            std::erase_if(it->second, [&](const std::weak_ptr<Peer>& p) {
                const auto held = p.lock();
                return held == nullptr || held == peer;
            });
            it = it->second.empty() ? shadowed_.erase(it) : std::next(it);
        }
        peer->shadowed = 0;
        for (auto it = remote_.begin(); it != remote_.end();) {
            if (it->second == peer) {
                gone.push_back(it->first);
                subscriptions_.erase(it->first);
                it = remote_.erase(it);
            } else {
                ++it;
            }
        }
        for (const uint32_t id : gone) {
            if (TakeShadow(id) != nullptr)
                takenOver.push_back(id);
        }
    }
    for (const uint32_t id : gone)
        NotifySinks(id, kSourceUnregistered);
    for (const uint32_t id : takenOver)
        NotifySinks(id, kSourceRegistered);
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
