#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Geometry.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace TestSupport {

// The common ground of the controls' tests under an X server: the linked archive open, the
// host's X11 parent, and an editor host window on a canvas whose frame fills its background and
// paints. A fixture calls Start in its SetUp (which skips without a display), builds its controls
// into the host's frame and shows it; Pixel reads the server's pixel of the editor window.
class X11EditorFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // False without a display or when the parent cannot be opened.
    bool Start(int parentWidth, int parentHeight)
    {
        if (Win::GetDisplayBackend() == nullptr)
            return false;
        Win::ResetInputState();
        return parent_.Open(parentWidth, parentHeight);
    }
    // The host window of the canvas's first frame, or of `frame` when given.
    void MakeHost(UI::Canvas& canvas, std::optional<uint32_t> background, UI::Frame* frame = nullptr)
    {
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", frame, nullptr)));
        if (background)
            host_->GetFrame()->SetBackground(*background, true);
        host_->GetFrame()->SetPaintEnabled(true);
    }
    // Opens the host window inside the parent at the rectangle of its client area; false when the
    // window has no X window.
    bool OpenInParent(const UI::Rect& rect)
    {
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", rect, true, UI::Native::HostWindowOptions(), false);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        return x_ != 0u;
    }
    // The pointer moved over a point of the editor window, as the server reports another client's
    // pointer motion.
    void MovePointer(const UI::Point& p) const
    {
        Win::POINT origin{0, 0};
        Win::ClientToScreen(host_->GetNativeHandle(), &origin);
        X11Client::SendMotion(x_, p.x, p.y, origin.x + p.x, origin.y + p.y);
        SettleX11(2);
    }
    void TearDown() override { host_.reset(); }
    uint32_t Pixel(const UI::Point& p) const { return X11Client::PixelAt(x_, p.x, p.y) | 0xFF000000u; }
    void Click(const UI::Point& p) const
    {
        for (const bool press : {true, false})
            SendX11Button(*host_, x_, press, 1, p.x, p.y);
    }

    X11Parent parent_;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    X11Client::WindowId x_ = 0;
};

}  // namespace TestSupport
