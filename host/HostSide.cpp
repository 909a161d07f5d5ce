/*
 * Answers the calls a plug-in makes back to its host. Callback turns the handle back into a
 * HostSide and passes the call to Answer, which first runs a matching listener, then records the
 * call, then replies by selector. One mutex guards the record, the listeners and the configured
 * replies, and the setters and readers take it too. Latency lives in atomics instead, so reporting
 * and reading it need no lock.
 */
#include "host/HostSide.h"

#include <cstddef>
#include <cstring>

#include "QxBase/Util/ThreadRoles.h"

namespace Host {

namespace {

using namespace HostProtocol;
constexpr int32_t kNotHandled = kHostNotHandled;

// The host callback's thread index is signed.
bool IsHostThread(int32_t threadIndex)
{
    // The sign is tested before the cast, so a negative index never turns into a large unsigned
    // one.
    return threadIndex >= 0 && static_cast<Util::HostThreadIndex>(threadIndex) < Util::kHostThreadCount;
}

// Bytes of each selector's data block, as the protocol lays them out.
size_t DataSize(int32_t selector)
{
    // Selectors that carry no block, such as kHostNotice, and unknown ones fall to 0, which makes
    // Answer record them with empty data. A selector added to the protocol with a block needs a
    // case here, or its bytes go unrecorded.
    switch (selector) {
    case kHostParameterEvent:
        return sizeof(ParameterEventBlock);
    case kHostSetLatency:
        return sizeof(LatencyBlock);
    case kHostCanResizeWindow:
    case kHostFlag:
        return sizeof(ByteBlock);
    case kHostResizeWindow:
        return sizeof(ResizeBlock);
    case kHostGetName:
        return sizeof(HostNameBlock);
    case kHostParameterGroupNotice:
        return sizeof(ParameterGroupNoticeBlock);
    case kHostRequest:
        return sizeof(HostRequestBlock);
    default:
        return 0;
    }
}

}  // namespace

int32_t HostSide::Callback(int32_t magic, int32_t selector, int32_t threadIndex, void* hostHandle, void* data)
{
    // Without a handle there is no object to record the call or to answer from.
    if (hostHandle == nullptr)
        return kNotHandled;
    return static_cast<HostSide*>(hostHandle)->Answer(magic, selector, threadIndex, data);
}

void HostSide::Tell(int32_t selector, const void* data)
{
    if (selector == kHostResizeWindow) {
        std::function<void(int32_t, int32_t)> listener;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            // The listener is copied under the lock and run after it is released. It may therefore
            // call Calls() or even replace itself without deadlocking on the non-recursive mutex.
            listener = resizeListener_;
        }
        if (listener) {
            ResizeBlock size;
            // Copied out rather than read through a cast, so the block needs no particular
            // alignment.
            std::memcpy(&size, data, sizeof size);
            listener(size.width, size.height);
        }
    } else if (selector == kHostParameterEvent) {
        std::function<void(uint32_t, uint32_t, float)> listener;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            listener = parameterListener_;
        }
        if (listener) {
            ParameterEventBlock event;
            std::memcpy(&event, data, sizeof event);
            listener(event.kind, event.index, event.value);
        }
    }
}

int32_t HostSide::Answer(int32_t magic, int32_t selector, int32_t threadIndex, void* data)
{
    // This must come before the lock below is taken, since Tell locks the same mutex. Calls with a
    // wrong magic or no data reach no listener, though they are still recorded.
    if (magic == kMagic && (selector == kHostResizeWindow || selector == kHostParameterEvent) && data != nullptr)
        Tell(selector, data);
    // Unrecorded, what is answered below reads only what was set before the instance existed.
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    if (recording_) {
        // Once taken, the lock is held until the return, so a recording host also reads the name,
        // version and resize byte below under it.
        guard.lock();
        Call call{magic, selector, threadIndex, {}};
        const size_t size = DataSize(selector);
        if (data != nullptr && size > 0) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            // The copy outlives the call, whereas the plug-in's block need not.
            call.data.assign(bytes, bytes + size);
        }
        calls_.push_back(std::move(call));
    }
    // Tested after recording, so that a call with a wrong magic still shows up in Calls().
    if (magic != kMagic)
        return kNotHandled;

    switch (selector) {
    case kHostSetLatency: {
        if (data == nullptr)
            return kNotHandled;
        // An index outside the host threads stores nothing but is still answered 0.
        if (IsHostThread(threadIndex)) {
            uint32_t samples;
            std::memcpy(&samples, data, sizeof samples);
            // Widening to 64 bits keeps every 32-bit report apart from the -1 that means none:
            // 4294967295 stays positive.
            latency_[static_cast<size_t>(threadIndex)].store(samples);
        }
        return 0;
    }
    case kHostCanResizeWindow:
        if (data == nullptr)
            return kNotHandled;
        *static_cast<uint8_t*>(data) = canResize_;
        return 0;
    case kHostGetName: {
        if (data == nullptr)
            return kNotHandled;
        // A configured failure returns before the block is touched, so the plug-in's fields keep
        // what they held.
        if (nameResult_ != 0)
            return nameResult_;
        // The text stays ours; the plug-in copies it before the call returns.
        auto* block = static_cast<uint8_t*>(data);
        // The length leaves out the terminating NUL that c_str() supplies.
        const uint32_t length = static_cast<uint32_t>(name_.size());
        const uint64_t text = reinterpret_cast<uintptr_t>(name_.c_str());
        std::memcpy(block + offsetof(HostNameBlock, length), &length, sizeof length);
        std::memcpy(block + offsetof(HostNameBlock, text), &text, sizeof text);
        std::memcpy(block + offsetof(HostNameBlock, version), &version_, sizeof version_);
        return 0;
    }
    case kHostParameterEvent:
    case kHostNotice:
    case kHostLeaveUICode:
    case kHostEnterUICode:
    case kHostResizeWindow:
    case kHostParameterGroupNotice:
    case kHostFlag:
    case kHostRequest:
        // Acknowledged only; for a resize or parameter event the listener has already run in Tell.
        return 0;
    default:
        return kNotHandled;
    }
}

void HostSide::SetName(const std::string& name, float version, int32_t result)
{
    const std::lock_guard<std::mutex> guard(lock_);
    name_ = name;
    version_ = version;
    nameResult_ = result;
}

// A call that copied the previous listener just before the swap may still run it after this
// returns, so whatever that listener uses has to live a little longer.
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
    // One load serves both the test and the result, so a report arriving in between cannot mix two
    // values.
    const int64_t samples = latency_[static_cast<size_t>(threadIndex)].load();
    if (samples < 0)
        return std::nullopt;
    return static_cast<uint32_t>(samples);
}

std::vector<HostSide::Call> HostSide::Calls() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy made under the lock, so the caller can walk it while further calls arrive.
    return calls_;
}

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

// Empties only the record; latencies, listeners and configured answers stay.
void HostSide::Clear()
{
    const std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

}  // namespace Host
