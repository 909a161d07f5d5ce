#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "protocol/HostProtocol.h"
#include "tests/support/ProbeTransform.h"
#include "tests/support/StoredProductValues.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/DialogBase.h"
#include "ui/core/Frame.h"

namespace OptionsTest {

using PluginTest::LatencySettings;

// A record as a host fills it: every field given.
inline HostProtocol::TransportBlock FullRecord(double tempo = 120.0)
{
    HostProtocol::TransportBlock record{};
    record.tempo = tempo;
    record.state = 2;
    record.numerator = 6;
    record.denominator = 8;
    record.samplePosition = 88200.0;
    record.samplePositionValid = 1;
    record.valueA = 1920;
    record.valueAValid = 1;
    record.valueB = 4;
    record.valueBValid = 1;
    record.valueC = 2;
    record.valueCValid = 1;
    record.samplesToNextBeat = 300.5;
    record.samplesToNextBeatValid = 1;
    record.valueD = 9000;
    record.valueDValid = 1;
    record.loopEnabled = 0;
    record.loopValid = 1;
    record.loopStart = 4.0;
    record.loopStartValid = 1;
    record.loopEnd = 8.0;
    record.loopEndValid = 1;
    return record;
}

// The General page's show and hide sequences, which the dialogs rely on.
inline void ShowAsPage(UI::Dialog::Base& dialog)
{
    // The window's own show: the dialog base's would animate and set its state.
    dialog.UI::Window::Show();
    UI::Window::PlaceAbove(&dialog, nullptr);
    dialog.GetFrame()->SetFocusWindow(nullptr);
    dialog.OnAboutToShow();
    std::vector<UI::Window*> chain;
    dialog.GetFocusChain(chain);
    dialog.GetFrame()->SetFocusChain(chain);
    dialog.OnShown();
    dialog.GetShownSignal().Emit();
}

inline void HideAsPage(UI::Dialog::Base& dialog)
{
    dialog.Hide();
    dialog.OnAboutToShow();
    dialog.OnClosed();
    dialog.GetClosedSignal().Emit();
}

// The product's instance at 44100 Hz over one element of 512 samples' latency, with a host that
// records what it is told, and a plain canvas for the dialogs (the archive's layouts, no palette,
// the basic control creators).
class HostDialogTest : public ::testing::Test {
protected:
    HostDialogTest()
    {
        plugin_ = std::make_unique<PluginTest::ObservedPlugin>(host_, 44100.0f);
        auto transform = std::make_unique<PluginTest::ProbeTransform>(*plugin_);
        element_ = &transform->Add("First", 512);
        plugin_->ReplaceTransform(std::move(transform));
        host_.Clear();
    }
    ~HostDialogTest() override
    {
        frame_.reset();
        plugin_.reset();
    }

    // The element's latency changes, as an element tells its host.
    void SetElementLatency(unsigned samples)
    {
        element_->latency = samples;
        plugin_->NotifyLatencyChanged(1);
    }
    // One host block through selector 23 on the processing thread; null sends no record.
    void Process(uint32_t frames, const HostProtocol::TransportBlock* transport = nullptr)
    {
        HostProtocol::ProcessBlockArgs args{};
        args.frameCount = frames;
        args.channels = channels_.data();
        args.transport = const_cast<HostProtocol::TransportBlock*>(transport);
        ASSERT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                  HostProtocol::kProcessingThread, plugin_.get(), &args),
            0);
    }
    void Tick() { canvas_.Tick(); }

    LatencySettings settings_;
    Host::HostSide host_;
    std::unique_ptr<PluginTest::ObservedPlugin> plugin_;
    PluginTest::ProbeElement* element_ = nullptr;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Frame> frame_ = std::make_unique<UI::Frame>(&canvas_, UI::Point(), UI::Rect(0, 719, 0, 369));
    std::vector<float> left_ = std::vector<float>(4096);
    std::vector<float> right_ = std::vector<float>(4096);
    std::array<float*, 2> channels_{left_.data(), right_.data()};
};

}  // namespace OptionsTest
