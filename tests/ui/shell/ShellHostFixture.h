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

namespace ShellTest {

// A headless pop-up host window with a flex window over it, presenting on request. The flex
// window and the host go first, before what the test built into them.
class FlexHost : public ::testing::Test {
protected:
    explicit FlexHost(float width = 720.0f, float height = 370.0f)
    {
        Win::ResetInputState();
        UI::Native::HostWindowOptions options;
        options.popup = true;
        window_ = Brisvel::Window::Create(Brisvel::Window::Rect{0.0f, 0.0f, width, height}, canvas_, host_, options);
    }
    ~FlexHost() override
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
    const UI::Native::HostWindowWindows& host() const
    {
        return static_cast<const UI::Native::HostWindowWindows&>(*host_);
    }
    uint32_t Presented(int32_t x, int32_t y) const { return TestSupport::PresentedPixel(host(), x, y); }
    UI::Frame& frame() const { return *host_->GetFrame(); }

    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    std::shared_ptr<UI::Native::HostWindow> host_{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas_.get(), "Main", nullptr, nullptr)};
    std::shared_ptr<Brisvel::Window> window_;
};

// Writes the presented image of the host to the picture folder.
inline void WritePicture(const UI::Native::HostWindowWindows& host, const char* name)
{
    const std::filesystem::path png = TestSupport::PictureFolder() / name;
    ASSERT_EQ(host.WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
}

}  // namespace ShellTest
