#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ProcessCall.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"

namespace TestSupport {

// A host's processing thread: feeds an instance 512-frame stereo blocks of a signal through the
// exported entry's process selector, one block about every millisecond, until stopped.
class SignalFeeder {
public:
    // (left, right) of frame n.
    using Signal = std::function<std::pair<float, float>(int64_t)>;

    ~SignalFeeder() { Stop(); }

    // [ui-thread] Stops a running feed first; the frame count goes on from where it stood.
    void Start(Plugin* plugin, Signal signal)
    {
        Stop();
        stop_.store(false);
        processing_ = std::thread([this, plugin, signal = std::move(signal)] {
            constexpr uint32_t kBlock = 512;
            std::vector<float> left(kBlock), right(kBlock);
            float* channels[2] = {left.data(), right.data()};
            Host::ProcessCall call;
            while (!stop_.load()) {
                for (uint32_t i = 0; i < kBlock; ++i)
                    std::tie(left[i], right[i]) = signal(position_ + i);
                call.Load(kBlock, channels, 2, position_);
                PluginEntry::Dispatch(HostProtocol::kMagic,
                                      HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                      Util::kProcessingThread, plugin, call.Block().Data());
                position_ += kBlock;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // [ui-thread] Returns once the processing thread has ended.
    void Stop()
    {
        stop_.store(true);
        if (processing_.joinable())
            processing_.join();
    }

    // A sine of amplitude 0.5 on the left, times `rightGain` on the right.
    static Signal Sine(float hz, float rightGain, float sampleRate)
    {
        return [hz, rightGain, sampleRate](int64_t n) {
            const float v = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(n) / sampleRate);
            return std::make_pair(v, rightGain * v);
        };
    }

private:
    std::atomic<bool> stop_{true};
    std::atomic<int64_t> position_{0};
    std::thread processing_;
};

}  // namespace TestSupport
