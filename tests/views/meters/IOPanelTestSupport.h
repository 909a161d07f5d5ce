#pragma once

#include <memory>
#include <string>

#include <boost/any.hpp>

#include "QxBase/Util/ConfigFile.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "tests/views/meters/IOMeterTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "views/meters/IOPanel.h"

namespace IOPanelTest {

using TestSupport::BindMeter;
using TestSupport::BindPanel;
using TestSupport::GainParams;

// A canvas with the archive's fonts and glyph strips, the parameters under "dsp", a frame and a
// root (without a host); Build makes the panel in the root with a settings store of its own.
struct PanelRig {
    PanelRig()
    {
        IOMeterTest::OpenProcessArchive();
        canvas.CreateFont(0, UI::FontDescription("Arial", 11.0f));
        canvas.CreateFont(1, UI::FontDescription("Arial", 9.0f));
        canvas.CreateFont(2, UI::FontDescription("Arial", 8.0f));
        canvas.CreateFont(10, UI::FontDescription("Arial", 10.0f));
        canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&levels.dsp)));
        canvas.SetFocusIndicatorFactory(nullptr);
        // No host: the platform's inline entry then opens without an owner.
        settings.SetUInt(String(UI::IOPanel::kZoomSetting), 1u);
    }

    UI::IOPanel* Build(DSP::ChannelConfig config = 1, bool bind = true)
    {
        root = new UI::Window(&frame, nullptr, "Middle");
        root->SetBounds(0, 0, 400, 500);
        frame.SetRootWindow(root);
        panel = new UI::IOPanel(&frame, root, String(""), [this] { ++optionsCalls; }, &settings, config, nullptr,
                                nullptr);
        panel->SetBounds(100, 0, 211, 461);
        if (bind) {
            BindMeter(*panel->GetInputMeter());
            BindPanel(*panel);
        }
        panel->OnLayoutLoaded();
        return panel;
    }

    IOMeterTest::LevelParams levels;
    GainParams gains{levels.dsp};
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 499, 0, 499)};
    Util::ConfigFile settings{String("SOFTWARE/QxTest/IOPanel")};
    UI::Window* root = nullptr;
    UI::IOPanel* panel = nullptr;
    int optionsCalls = 0;
};

}  // namespace IOPanelTest
