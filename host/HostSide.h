#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "protocol/HostProtocol.h"

namespace Host {

// The host's end of the callback: it records every call the plug-in makes and answers as a host
// would. Its address is the host handle of the instances it serves. Calls may come from any
// thread.
class HostSide {
public:
    // One call as it arrived, with a copy of its data block (empty without one).
    struct Call {
        int32_t magic;
        int32_t selector;
        int32_t threadIndex;
        std::vector<uint8_t> data;
    };

    HostSide() = default;
    // A host that keeps no record: the calls are answered as above but none is copied, so that
    // the plug-in's calls on the processing thread (the latency report) neither allocate nor wait
    // for a lock; the listeners are still called, from the thread of their selector.
    struct Unrecorded {};
    explicit HostSide(Unrecorded) : recording_(false) {}
    HostSide(const HostSide&) = delete;
    HostSide& operator=(const HostSide&) = delete;

    // The function for the create block; the handle is the HostSide.
    static int32_t Callback(int32_t magic, int32_t selector, int32_t threadIndex, void* hostHandle, void* data);

    // [any-thread] How the host answers the name query: its result, the name and the version.
    void SetName(const std::string& name, float version, int32_t result = 0);
    // [any-thread] The byte the host stores for the resize query.
    void SetCanResize(uint8_t canResize);
    // [any-thread] Called with the size of each resize request (selector 11), on the calling
    // thread and outside the host's lock; an empty function removes it.
    void SetResizeListener(std::function<void(int32_t width, int32_t height)> listener);

    // [any-thread] Called with every parameter event (selector 1: the event kind, the automatable
    // index, the value), on the calling thread and outside the host's lock; an empty function
    // removes it.
    void SetParameterListener(std::function<void(uint32_t kind, uint32_t index, float value)> listener);

    // [any-thread] The latency the plug-in last reported for thread index 0 or 1 (host callback
    // 2), in samples; none before its first report and for other indices.
    std::optional<uint32_t> ReportedLatency(int32_t threadIndex) const;

    // [any-thread] Copies of what was recorded so far, in arrival order.
    std::vector<Call> Calls() const;
    std::vector<Call> CallsOf(int32_t selector) const;
    void Clear();

private:
    int32_t Answer(int32_t magic, int32_t selector, int32_t threadIndex, void* data);
    // Calls the listener of a resize or parameter event, if any.
    void Tell(int32_t selector, const void* data);

    mutable std::mutex lock_;
    std::vector<Call> calls_;
    std::string name_ = "pellux-host";
    float version_ = 1.0f;
    int32_t nameResult_ = 0;
    uint8_t canResize_ = 1;
    std::function<void(int32_t, int32_t)> resizeListener_;
    std::function<void(uint32_t, uint32_t, float)> parameterListener_;
    const bool recording_ = true;
    // Per thread index, the last reported samples, or -1 before a report. Atomic so that a host
    // reads it while the processing thread reports.
    std::array<std::atomic<int64_t>, Util::kHostThreadCount> latency_{-1, -1};
};

}  // namespace Host
