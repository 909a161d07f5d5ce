#pragma once

#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace BenchSupport {

// A named canvas whose 800 x 600 main frame holds an 800 x 600 root window, with the default
// fonts, for the design tools' benchmarks. DesignOn turns design mode on (the developer's switch
// set for that moment only) and hands the frame to the Design Aid. Header-only.
struct DesignedCanvas {
    std::unique_ptr<UI::Canvas> canvas;
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;

    explicit DesignedCanvas(const char* name)
        : canvas(std::make_unique<UI::Canvas>(name)),
          host(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Bench", nullptr, nullptr))
    {
        host->OpenAt(nullptr, nullptr, "Bench", UI::Rect(0, 799, 0, 599), true, UI::Native::HostWindowOptions(), false);
        frame = host->GetFrame();
        canvas->SetMainFrame(frame);
        canvas->InstallDefaultFonts();
        root = new UI::Window(frame, nullptr, "Root");
        frame->SetRootWindow(root);
        root->SetBounds(0, 0, 800, 600);
        frame->SetPaintEnabled(true);
    }
    ~DesignedCanvas()
    {
        canvas->SetDesignMode(false);
        Design().UpdateDesignModeState();
        host->Close();
        host.reset();
        canvas.reset();
        Win::PumpMessages();
    }
    DesignedCanvas(const DesignedCanvas&) = delete;
    DesignedCanvas& operator=(const DesignedCanvas&) = delete;

    // The Design Aid, or null when design mode could not start.
    UI::DesignAid* DesignOn()
    {
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        settings.SetBool(UI::Design::kRuntimeDesignEnableValue, true);
        Design().ReadRuntimeDesignSwitches();
        canvas->SetDesignMode(true);
        Design().UpdateDesignModeState();
        settings.DeleteValue(UI::Design::kRuntimeDesignEnableValue);
        UI::DesignAid* const aid = canvas->GetDesignAid().get();
        if (aid != nullptr)
            aid->SetLiveDesignFrame(frame);
        return aid;
    }
    UI::Design& Design() { return GetDesign(*frame); }
};

}  // namespace BenchSupport
