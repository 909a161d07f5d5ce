#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "flex/FlexWindow.h"
#include "tests/flex/FlexHostPicture.h"
#include "tests/support/PictureFolder.h"
#include "ui/core/Frame.h"
#include "ui/platform/HostWindowWindows.h"

namespace ShellTest {

// The flex pictures' headless host with a flex window of the given size open over it as a
// borderless pop-up.
class FlexHost : public FlexTestSupport::FlexHostPicture {
protected:
    explicit FlexHost(float width = 720.0f, float height = 370.0f)
    {
        UI::Native::HostWindowOptions options;
        options.popup = true;
        window_ = Brisvel::Window::Create(Brisvel::Window::Rect{0.0f, 0.0f, width, height}, canvas_, host_, options);
    }

    UI::Frame& frame() const { return *host_->GetFrame(); }
};

// Writes the presented image of the host to the picture folder.
inline void WritePicture(const UI::Native::HostWindowWindows& host, const char* name)
{
    const std::filesystem::path png = TestSupport::PictureFolder() / name;
    ASSERT_EQ(host.WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
}

}  // namespace ShellTest
