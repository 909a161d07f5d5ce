#include "platform/rewire/ComBus.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace ReWire {

namespace {

// One direction of a pipe: a single-producer, single-consumer ring of length-prefixed messages.
// The counters only grow; their difference is the bytes in use, right across a wrap.
class Ring {
public:
    explicit Ring(uint32_t capacity) : data_(capacity) {}

    bool Fits(uint32_t size) const
    {
        const uint64_t used = head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
        return used + sizeof(uint32_t) + size <= data_.size();
    }
    bool Write(const void* message, uint32_t size)
    {
        if (!Fits(size))
            return false;
        uint64_t head = head_.load(std::memory_order_relaxed);
        Copy(head, &size, sizeof size);
        Copy(head + sizeof size, message, size);
        head_.store(head + sizeof size + size, std::memory_order_release);
        return true;
    }
    // The bytes of every waiting message, length words not counted.
    uint32_t PayloadBytes() const
    {
        uint64_t tail = tail_.load(std::memory_order_acquire);
        const uint64_t head = head_.load(std::memory_order_acquire);
        uint32_t total = 0;
        while (tail < head) {
            const uint32_t size = LengthAt(tail);
            total += size;
            tail += sizeof size + size;
        }
        return total;
    }
    // The length of the next message, if one waits.
    std::optional<uint32_t> NextSize() const
    {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return std::nullopt;
        return LengthAt(tail);
    }
    // Takes the next message into `buffer`, which holds NextSize() bytes.
    void Read(void* buffer)
    {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        const uint32_t size = LengthAt(tail);
        Paste(tail + sizeof size, buffer, size);
        tail_.store(tail + sizeof size + size, std::memory_order_release);
    }

private:
    uint32_t LengthAt(uint64_t position) const
    {
        uint32_t size = 0;
        Paste(position, &size, sizeof size);
        return size;
    }
    void Copy(uint64_t position, const void* from, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(from);
        for (size_t i = 0; i < size; ++i)
            data_[(position + i) % data_.size()] = bytes[i];
    }
    void Paste(uint64_t position, void* to, size_t size) const
    {
        auto* bytes = static_cast<uint8_t*>(to);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = data_[(position + i) % data_.size()];
    }

    std::vector<uint8_t> data_;
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};
};

struct Pipe {
    // The length words come on top of the pipe's room, so that its largest message always fits.
    Pipe(uint32_t bufferSize, uint32_t largest)
        : maxMessageSize(largest), toDevice(bufferSize + sizeof(uint32_t)), toPanel(bufferSize + sizeof(uint32_t))
    {
    }
    uint32_t maxMessageSize;
    Ring toDevice;
    Ring toPanel;
};

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

// The channels by signature; only creating, destroying and attaching go through it.
std::map<std::string, std::shared_ptr<Channel>>& Registry()
{
    static std::map<std::string, std::shared_ptr<Channel>> channels;
    return channels;
}

std::atomic<int32_t> g_openCount{0};

}  // namespace

struct Channel {
    std::vector<std::unique_ptr<Pipe>> pipes;
    std::atomic<bool> panelAttached{false};
    std::atomic<bool> open{true};

    Pipe* Find(uint32_t pipe) const { return pipe < pipes.size() ? pipes[pipe].get() : nullptr; }
};

namespace {

Channel* FromHandle(RWDComHandle handle)
{
    return static_cast<Channel*>(handle);
}

}  // namespace

std::unique_ptr<PanelLink> PanelLink::Connect(const std::string& signature)
{
    std::lock_guard guard(RegistryLock());
    const auto found = Registry().find(signature);
    if (found == Registry().end() || found->second->panelAttached.exchange(true))
        return nullptr;
    return std::unique_ptr<PanelLink>(new PanelLink(found->second));
}

PanelLink::PanelLink(std::shared_ptr<Channel> channel) : channel_(std::move(channel))
{
}

PanelLink::~PanelLink()
{
    channel_->panelAttached.store(false);
}

int32_t PanelLink::Send(uint32_t pipe, const void* message, uint32_t size)
{
    if (!channel_->open.load())
        return kRWDNotConnected;
    Pipe* found = channel_->Find(pipe);
    if (found == nullptr || size > found->maxMessageSize || (size > 0 && message == nullptr))
        return kRWDInvalidArgument;
    return found->toDevice.Write(message, size) ? kRWDOk : kRWDNoRoom;
}

std::optional<std::vector<uint8_t>> PanelLink::Receive(uint32_t pipe)
{
    Pipe* found = channel_->Find(pipe);
    if (found == nullptr)
        return std::nullopt;
    const auto size = found->toPanel.NextSize();
    if (!size)
        return std::nullopt;
    std::vector<uint8_t> message(*size);
    found->toPanel.Read(message.data());
    return message;
}

bool PanelLink::IsChannelOpen() const
{
    return channel_->open.load();
}

int32_t LibraryOpenCount()
{
    return g_openCount.load();
}

}  // namespace ReWire

using namespace ReWire;

extern "C" {

__attribute__((visibility("default"))) int32_t RWDOpenImp(int32_t version)
{
    if (version != kRWDVersion)
        return kRWDWrongVersion;
    ++g_openCount;
    return kRWDOk;
}

__attribute__((visibility("default"))) int32_t RWDCloseImp()
{
    int32_t count = g_openCount.load();
    do {
        if (count == 0)
            return kRWDInvalidArgument;
    } while (!g_openCount.compare_exchange_weak(count, count - 1));
    return count == 1 ? kRWDOk : kRWDStillOpen;
}

__attribute__((visibility("default"))) int32_t RWDComCreateImp(const char* signature, uint32_t pipeCount,
                                                               const RWDPipeInfo* pipes, RWDComHandle* handle)
{
    if (signature == nullptr || handle == nullptr || (pipeCount > 0 && pipes == nullptr))
        return kRWDInvalidArgument;
    try {
        auto channel = std::make_shared<Channel>();
        for (uint32_t i = 0; i < pipeCount; ++i) {
            const RWDPipeInfo& info = pipes[i];
            if (info.structSize != sizeof(RWDPipeInfo) || info.maxMessageSize == 0 ||
                info.bufferSize < info.maxMessageSize)
                return kRWDInvalidArgument;
            channel->pipes.push_back(std::make_unique<Pipe>(info.bufferSize, info.maxMessageSize));
        }
        std::lock_guard guard(RegistryLock());
        if (!Registry().emplace(signature, channel).second)
            return kRWDSignatureInUse;
        *handle = channel.get();
        return kRWDOk;
    } catch (...) {
        // Out of memory: no channel.
        return kRWDNoRoom;
    }
}

__attribute__((visibility("default"))) int32_t RWDComDestroyImp(RWDComHandle handle)
{
    std::lock_guard guard(RegistryLock());
    for (auto it = Registry().begin(); it != Registry().end(); ++it) {
        if (it->second.get() == FromHandle(handle)) {
            it->second->open.store(false);
            Registry().erase(it);
            return kRWDOk;
        }
    }
    return kRWDInvalidArgument;
}

__attribute__((visibility("default"))) int32_t RWDComCheckConnectionImp(RWDComHandle handle)
{
    if (handle == nullptr)
        return kRWDInvalidArgument;
    return FromHandle(handle)->panelAttached.load() ? kRWDConnected : kRWDNotConnected;
}

__attribute__((visibility("default"))) int32_t RWDComBytesAvailableImp(RWDComHandle handle, uint32_t pipe,
                                                                       uint32_t* count)
{
    Pipe* found = handle != nullptr ? FromHandle(handle)->Find(pipe) : nullptr;
    if (found == nullptr || count == nullptr)
        return kRWDInvalidArgument;
    *count = found->toDevice.PayloadBytes();
    return kRWDOk;
}

__attribute__((visibility("default"))) int32_t RWDComReadImp(RWDComHandle handle, uint32_t pipe, uint32_t* size,
                                                             void* buffer)
{
    Pipe* found = handle != nullptr ? FromHandle(handle)->Find(pipe) : nullptr;
    if (found == nullptr || size == nullptr || buffer == nullptr)
        return kRWDInvalidArgument;
    const auto next = found->toDevice.NextSize();
    if (!next)
        return kRWDInvalidArgument;
    found->toDevice.Read(buffer);
    *size = *next;
    return kRWDOk;
}

__attribute__((visibility("default"))) int32_t RWDComDoesMessageFitImp(RWDComHandle handle, uint32_t pipe,
                                                                       uint32_t size)
{
    Pipe* found = handle != nullptr ? FromHandle(handle)->Find(pipe) : nullptr;
    if (found == nullptr || size > found->maxMessageSize)
        return kRWDInvalidArgument;
    if (!FromHandle(handle)->panelAttached.load())
        return kRWDNotConnected;
    return found->toPanel.Fits(size) ? kRWDOk : kRWDNoRoom;
}

__attribute__((visibility("default"))) int32_t RWDComSendImp(RWDComHandle handle, uint32_t pipe, uint32_t size,
                                                             const void* message)
{
    Pipe* found = handle != nullptr ? FromHandle(handle)->Find(pipe) : nullptr;
    if (found == nullptr || size > found->maxMessageSize || (size > 0 && message == nullptr))
        return kRWDInvalidArgument;
    if (!FromHandle(handle)->panelAttached.load())
        return kRWDNotConnected;
    return found->toPanel.Write(message, size) ? kRWDOk : kRWDNoRoom;
}

}  // extern "C"
