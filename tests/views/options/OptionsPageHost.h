#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ThreadRoles.h"
#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "host/ProcessCall.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/PictureFolder.h"
#include "tests/views/options/OptionsCanvas.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"

namespace OptionsTest {

// A headless window of the page's size on a canvas made as the main window makes it.
struct PageHost {
    explicit PageHost(int32_t width = 680, int32_t height = 370)
    {
        PrepareCanvas(canvas);
        host.reset(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Options", nullptr, nullptr));
        const UI::Native::HostWindowOptions options;
        const UI::Rect outer = UI::Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(
            UI::Rect(0, width - 1, 0, height - 1), false, options, String("Options"));
        host->OpenAt(nullptr, nullptr, "Options", outer, true, options, false);
        host->GetFrame()->SetPaintEnabled(true);
    }
    ~PageHost()
    {
        // The roots go back before the canvas does.
        if (context != nullptr)
            context->RegisterKeyValueRoots(nullptr);
        host->Close();
        host.reset();
        Win::PumpMessages();
    }
    UI::Frame* frame() const { return host->GetFrame(); }
    UI::Native::HostWindowWindows& native() const { return static_cast<UI::Native::HostWindowWindows&>(*host); }

    // [ui-thread] Layouts' key paths reach the DSP set under "dsp" and the context's own roots
    // ("Global UI" and the others), as in the editor.
    void ResolveKeyPaths(Controller::KeyValueCoding* dspSet, Context::PelluxContextBase* instanceContext)
    {
        canvas.AddKeyValueCodingChild("dsp", boost::any(dspSet));
        context = instanceContext;
        context->RegisterKeyValueRoots(&canvas);
    }

    // The brightest channel byte of the presented pixels in the rectangle.
    uint32_t Brightest(const UI::Rect& r) const
    {
        uint32_t best = 0;
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x)
                for (int shift : {0, 8, 16})
                    best = std::max(best, TestSupport::PresentedPixel(native(), x, y) >> shift & 0xFFu);
        return best;
    }
    void WritePicture(const char* name)
    {
        host->RequestUpdate();
        Win::PumpMessages();
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        const std::optional<String> failed = native().WritePresentedImage(String(png.string()));
        ASSERT_FALSE(failed) << failed->Bytes();
        std::cout << "picture: " << png.string() << "\n";
    }

    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host;
    Context::PelluxContextBase* context = nullptr;
};

// One block of silence through the exported entry on a processing thread of its own.
inline bool ProcessOneBlock(Plugin& plugin)
{
    bool ok = false;
    std::thread thread([&] {
        constexpr uint32_t kBlock = 64;
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        Host::ProcessCall call;
        call.Load(kBlock, channels, 2, 0);
        ok = PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                   Util::kProcessingThread, &plugin, call.Block().Data()) == 0;
    });
    thread.join();
    return ok;
}

}  // namespace OptionsTest
