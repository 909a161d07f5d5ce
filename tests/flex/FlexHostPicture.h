#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>

#include "flex/FlexWindow.h"
#include "platform/win/Window.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"

namespace FlexTestSupport {

// A headless host window for a flex window's pictures: presents on request, reads presented
// pixels and writes the presented image to the picture folder. The flex window and the host go
// first, before whatever the test built into them.
class FlexHostPicture : public ::testing::Test {
protected:
    FlexHostPicture() { Win::ResetInputState(); }
    ~FlexHostPicture() override
    {
        window_.reset();
        host_.reset();
        Win::PumpMessages();
    }

    void Present()
    {
        host_->RequestUpdate();
        Win::PumpMessages();
    }
    uint32_t Presented(int32_t x, int32_t y) const { return TestSupport::PresentedPixel(host(), x, y); }
    const UI::Native::HostWindowWindows& host() const
    {
        return static_cast<const UI::Native::HostWindowWindows&>(*host_);
    }
    void Write(const char* name) const
    {
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        ASSERT_EQ(host().WritePresentedImage(String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
    }

    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    std::shared_ptr<UI::Native::HostWindow> host_{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas_.get(), "Main", nullptr, nullptr)};
    std::shared_ptr<Brisvel::Window> window_;
};

}  // namespace FlexTestSupport
