#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ThreadRoles.h"
#include "context/PelluxContextBase.h"
#include "host/HostSide.h"
#include "host/ProcessCall.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/SignalFeeder.h"

namespace ModulesTest {

constexpr float kRate = 48000.0f;

// One instance of the product behind the exported entry: a processing thread of its own feeds it
// blocks of a signal while the UI thread pumps the instance's idle work (which delivers the meter
// results) until a condition holds.
class ProductInstance {
public:
    // (left, right) of frame n.
    using Signal = TestSupport::SignalFeeder::Signal;

    ProductInstance() : clock_(Win::GetTickCount()), installed_(clock_)
    {
        plugin_ = PluginTest::MakeInstance(host_, kRate, 1);
        Win::PumpMessages();
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  Util::kUIThread, plugin_.get(), nullptr),
            0);
        interval_ = static_cast<uint32_t>(plugin_->Definition().GetIdleTimerInterval());
    }
    ~ProductInstance() { Stop(); }

    Plugin& GetPlugin() { return *plugin_; }
    Controller::KeyValueCoding* Roots()
    {
        return dynamic_cast<Context::PelluxContextBase&>(plugin_->GetContext()).GetRootMap();
    }

    void Start(Signal signal) { feeder_.Start(plugin_.get(), std::move(signal)); }
    void Stop() { feeder_.Stop(); }
    // Pumps until `done` holds or 30 s passed; false on the time-out.
    bool PumpUntil(const std::function<bool()>& done, std::function<void()> each = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock_.Advance(interval_);
            Win::PumpMessages();
            if (each)
                each();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void Pump(int rounds)
    {
        int left = rounds;
        PumpUntil([&] { return left-- <= 0; });
    }

    static Signal Sine(float hz, float rightGain) { return TestSupport::SignalFeeder::Sine(hz, rightGain, kRate); }

private:
    TestSupport::ManualTickCount clock_;
    Win::ScopedTickClock installed_;
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
    uint32_t interval_ = 10;
    TestSupport::SignalFeeder feeder_;
};

}  // namespace ModulesTest
