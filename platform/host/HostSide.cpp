/*
 * Answers the calls a plug-in makes back into its host. The static callback turns the opaque
 * handle into a HostSide; Answer passes resize and parameter events to the listeners, records the
 * call when recording is on, and then picks a result by selector. The setters, and the readers of
 * the record, share one mutex with Answer and Tell, while the reported latencies are atomics kept
 * per host thread and used without it.
 */
#include "platform/host/HostSide.h"

#include <cstring>

#include "QxBase/Util/ThreadRoles.h"

namespace Host {

namespace {

constexpr int32_t kMagic = 1084;
constexpr int32_t kNotHandled = 1;

// The host callback's thread index is signed.
bool IsHostThread(int32_t threadIndex)
{
    // The sign is tested before the cast, so -1 is rejected whatever the index type would make of
    // it. Callers index latency_ directly with a value that passes.
    return threadIndex >= 0 && static_cast<Util::HostThreadIndex>(threadIndex) < Util::kHostThreadCount;
}

// Bytes of each selector's data block, as the protocol lays them out.
size_t DataSize(int32_t selector)
{
    switch (selector) {
    case HostSide::kParameterEvent:
        return 12;
    case HostSide::kSetLatency:
        return 4;
    case HostSide::kCanResizeWindow:
    case HostSide::kFlag:
        return 1;
    case HostSide::kResizeWindow:
        return 8;
    case HostSide::kGetName:
        return 24;
    case HostSide::kParameterGroupNotice:
        return 160;
    case HostSide::kRequest:
        return 16;
    default:
        // Zero makes Answer record the call without bytes, as for kNotice, kEnterUICode and
        // kLeaveUICode.
        return 0;
    }
}

}  // namespace

// The handle must be the address of a live HostSide, the one put into the create block: it is cast
// back unchecked, and only null is caught.
int32_t HostSide::Callback(int32_t magic, int32_t selector, int32_t threadIndex, void* hostHandle, void* data)
{
    if (hostHandle == nullptr)
        return kNotHandled;
    return static_cast<HostSide*>(hostHandle)->Answer(magic, selector, threadIndex, data);
}

// The listener is copied under the lock and called after its release, so it may itself set a
// listener or read the calls without deadlocking. A listener just replaced can therefore still run
// once on a thread that had already copied it.
void HostSide::Tell(int32_t selector, const void* data)
{
    if (selector == kResizeWindow) {
        std::function<void(int32_t, int32_t)> listener;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            listener = resizeListener_;
        }
        if (listener) {
            int32_t size[2];
            std::memcpy(size, data, sizeof size);
            listener(size[0], size[1]);
        }
    } else if (selector == kParameterEvent) {
        std::function<void(uint32_t, uint32_t, float)> listener;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            listener = parameterListener_;
        }
        if (listener) {
            uint32_t words[2];
            float value;
            std::memcpy(words, data, sizeof words);
            // The block's 12 bytes are two words at 0 and 4 and the float at 8.
            std::memcpy(&value, static_cast<const uint8_t*>(data) + sizeof words, sizeof value);
            listener(words[0], words[1], value);
        }
    }
}

int32_t HostSide::Answer(int32_t magic, int32_t selector, int32_t threadIndex, void* data)
{
    // This has to precede the locking below: Tell takes the same non-recursive mutex. A listener
    // thus hears an event before Calls() shows it.
    if (magic == kMagic && (selector == kResizeWindow || selector == kParameterEvent) && data != nullptr)
        Tell(selector, data);
    // Unrecorded, what is answered below reads only what was set before the instance existed.
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    // When recording, the lock is held until the return, so the switch also reads the name and the
    // resize answer under it.
    if (recording_) {
        guard.lock();
        Call call{magic, selector, threadIndex, {}};
        const size_t size = DataSize(selector);
        if (data != nullptr && size > 0) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            // Copied before the switch writes its answer, so a recorded kGetName holds what the
            // caller passed in, not what it got back.
            call.data.assign(bytes, bytes + size);
        }
        calls_.push_back(std::move(call));
    }
    // Tested after recording, so a call with a wrong magic number still appears in Calls().
    if (magic != kMagic)
        return kNotHandled;

    switch (selector) {
    case kSetLatency: {
        if (data == nullptr)
            return kNotHandled;
        // An index that is no host thread stores nothing, yet the call still returns 0.
        if (IsHostThread(threadIndex)) {
            uint32_t samples;
            std::memcpy(&samples, data, sizeof samples);
            latency_[static_cast<size_t>(threadIndex)].store(samples);
        }
        return 0;
    }
    case kCanResizeWindow:
        if (data == nullptr)
            return kNotHandled;
        *static_cast<uint8_t*>(data) = canResize_;
        return 0;
    case kGetName: {
        if (data == nullptr)
            return kNotHandled;
        // A configured failure returns before the block is touched.
        if (nameResult_ != 0)
            return nameResult_;
        // The text stays ours; the plug-in copies it before the call returns.
        auto* block = static_cast<uint8_t*>(data);
        const uint32_t length = static_cast<uint32_t>(name_.size());
        const uint64_t text = reinterpret_cast<uintptr_t>(name_.c_str());
        std::memcpy(block, &length, sizeof length);
        std::memcpy(block + 8, &text, sizeof text);
        std::memcpy(block + 16, &version_, sizeof version_);
        return 0;
    }
    case kParameterEvent:
    case kNotice:
    case kLeaveUICode:
    case kEnterUICode:
    case kResizeWindow:
    case kParameterGroupNotice:
    case kFlag:
    case kRequest:
        return 0;
    default:
        return kNotHandled;
    }
}

// Assigning name_ can free the buffer whose address a kGetName answer gave out, so the name must
// not change while a plug-in may still be copying it.
void HostSide::SetName(const std::string& name, float version, int32_t result)
{
    const std::lock_guard<std::mutex> guard(lock_);
    name_ = name;
    version_ = version;
    nameResult_ = result;
}

void HostSide::SetResizeListener(std::function<void(int32_t, int32_t)> listener)
{
    const std::lock_guard<std::mutex> guard(lock_);
    resizeListener_ = std::move(listener);
}

void HostSide::SetParameterListener(std::function<void(uint32_t, uint32_t, float)> listener)
{
    const std::lock_guard<std::mutex> guard(lock_);
    parameterListener_ = std::move(listener);
}

void HostSide::SetCanResize(uint8_t canResize)
{
    const std::lock_guard<std::mutex> guard(lock_);
    canResize_ = canResize;
}

std::optional<uint32_t> HostSide::ReportedLatency(int32_t threadIndex) const
{
    if (!IsHostThread(threadIndex))
        return std::nullopt;
    const int64_t samples = latency_[static_cast<size_t>(threadIndex)].load();
    // A negative slot reads as nothing reported, whereas a reported latency of 0 comes back as a
    // value.
    if (samples < 0)
        return std::nullopt;
    return static_cast<uint32_t>(samples);
}

std::vector<HostSide::Call> HostSide::Calls() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

// Matches keep their recorded order; only the selector is compared, so calls with a wrong magic
// number are included.
std::vector<HostSide::Call> HostSide::CallsOf(int32_t selector) const
{
    const std::lock_guard<std::mutex> guard(lock_);
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.selector == selector)
            found.push_back(call);
    }
    return found;
}

// Empties the record only; latencies, listeners and configured answers stay.
void HostSide::Clear()
{
    const std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

}  // namespace Host
