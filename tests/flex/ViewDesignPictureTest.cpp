/*
 * Two fixtures check that applying a layout file through design interfaces moves views and that a
 * flex row then places its own children. DesignedScene builds the view tree and attaches it to a
 * host window's frame, and its Load applies the in-memory layout from DesignedLayout, starting at
 * the panel. The first fixture reads pixels from a popup host window before and after loading. The
 * second loads first, shows the window inside an X11 parent and reads the pixels back from the
 * server. In both, the scene is released before the host window whose frame it hangs in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/FilePath.h"
#include "flex/Flex.h"
#include "flex/HasPropertiesBase.h"
#include "flex/View.h"
#include "flex/ViewDesignInterface.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// A layout file read through the views' design interfaces moves a wrapped classic window and a
// flex row, whose children the row then lays out; the frame shows them at their new places.
namespace {

using Rect = Brisvel::View::Rect;

constexpr uint32_t kBackground = 0xFF181C20u;
constexpr uint32_t kMeter = 0xFF30C060u;
constexpr uint32_t kLeft = 0xFFC03030u;
constexpr uint32_t kRight = 0xFF3050D0u;

// The classic window that backs the view answers the designer through the wrapped-window
// interface, as the classic bridge view will.
class WrappedWindow : public Brisvel::View, public Brisvel::HasPropertiesBase {
public:
    // The same window goes to both bases, so the view's geometry and its properties refer to one
    // object.
    WrappedWindow(UI::Window* window, const Rect& frame)
        : Brisvel::View(window, frame), Brisvel::HasPropertiesBase(window)
    {
        window->SetDesignInterface(std::make_unique<Quendle::internal::ViewDesignInterface>(window, *this));
    }
};

// The name has to equal a Child Name in the layout text for the layout to reach this view. Setup
// runs only after make_shared has finished, so the view already has its shared owner by then.
std::shared_ptr<Brisvel::View> Wrap(const char* name, uint32_t color, const Rect& frame)
{
    auto view = std::make_shared<WrappedWindow>(new TestSupport::FilledWindow(nullptr, nullptr, name, color), frame);
    view->Setup();
    view->SetName(name);
    return view;
}

std::shared_ptr<Brisvel::View> Plain(const char* name, const Rect& frame)
{
    auto view = std::make_shared<Brisvel::View>(frame);
    view->Setup();
    view->SetName(name);
    return view;
}

// The member path must stay equal to the one Load asks for. Left and Right have no entry here, so
// their final frames can come only from the row's flex layout.
TestSupport::MemoryArchive::Members DesignedLayout()
{
    return {{"UI/Layouts/Designed.layout",
             "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
             "<Child Name=\"Meter\" X=\"20\" Y=\"80\" Width=\"60\" Height=\"30\" />"
             "<Child Name=\"Row\" X=\"100\" Y=\"20\" Width=\"120\" Height=\"40\" />"
             "</QxCanvasLayout-1>\n"}};
}

// A panel placing its children freely: a meter (a wrapped classic window) and a row whose two
// wrapped windows share its width by flex rules.
struct DesignedScene {
    explicit DesignedScene(UI::Frame& frame)
    {
        // With flex on, the panel would place the meter and the row itself, and the coordinates
        // from the layout file would not hold.
        panel->SetFlexEnabled(false);
        row->InsertChild(left);
        row->InsertChild(right);
        // Equal grow factors split the row's width evenly: 120 becomes 60 for Left at x 0 and 60
        // for Right at x 60.
        left->GetFlex().SetFlexGrow(1);
        right->GetFlex().SetFlexGrow(1);
        panel->InsertChild(meter);
        panel->InsertChild(row);
        // The null parent makes the panel's backing window a top-level window of the frame.
        UI::Window::SetParent(panel->GetBackingWindow(), nullptr, &frame);
        panel->Invalidate();
    }

    bool Load(UI::Frame& frame) const
    {
        return UI::LoadCanvasLayout(FilePath(), "UI/Layouts/Designed.layout", &frame,
                                    panel->GetBackingWindow()->GetDesignInterface());
    }

    std::shared_ptr<Brisvel::View> panel = Plain("Panel", Rect{0, 0, 240, 140});
    // Covers x 10 to 39 and y 10 to 29, so the pixel (15, 15) is meter before the load and
    // background after it.
    std::shared_ptr<Brisvel::View> meter = Wrap("Meter", kMeter, Rect{10, 10, 30, 20});
    std::shared_ptr<Brisvel::View> row = Plain("Row", Rect{10, 50, 60, 20});
    std::shared_ptr<Brisvel::View> left = Wrap("Left", kLeft, Rect{});
    std::shared_ptr<Brisvel::View> right = Wrap("Right", kRight, Rect{});
};

class ViewDesignPicture : public ::testing::Test {
protected:
    ViewDesignPicture()
    {
        canvas_.SetResourceArchive(archive_.archive);
        // UI::Rect takes left, right, top, bottom with inclusive ends, so this is 240 by 140, the
        // size of the panel.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, UI::Rect(0, 239, 0, 139), 1, kBackground);
    }
    ~ViewDesignPicture() override
    {
        // Explicit resets let the pump run after both the views and the host window are gone,
        // while the canvas, settings and registry still exist.
        scene_.reset();
        host_.reset();
        Win::PumpMessages();
    }

    uint32_t Presented(int32_t x, int32_t y) const { return TestSupport::PresentedPixel(*host_, x, y); }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    // Takes registry_ in its initializer, so registry_ must be declared before it.
    Util::ConfigFile settings_{"SOFTWARE/QxTest/ViewDesignPicture", registry_};
    TestSupport::MemoryArchive archive_{DesignedLayout()};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    std::unique_ptr<DesignedScene> scene_;
};

TEST_F(ViewDesignPicture, ALayoutMovesTheViewsAndTheRowLaysOutItsChildren)
{
    scene_ = std::make_unique<DesignedScene>(*host_->GetFrame());
    // Lets the first paint be presented; without it the check below could read an image that lacks
    // the meter.
    Win::PumpMessages();
    ASSERT_EQ(Presented(15, 15), kMeter) << "before the layout";
    ASSERT_TRUE(scene_->Load(*host_->GetFrame()));
    Win::PumpMessages();

    const std::filesystem::path png = TestSupport::PictureFolder() / "flex-view-design.png";
    ASSERT_EQ(host_->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";

    EXPECT_EQ(scene_->meter->GetFrame(), (Rect{20, 80, 60, 30}));
    EXPECT_EQ(scene_->row->GetFrame(), (Rect{100, 20, 120, 40}));
    // Child frames are relative to the row, so Left at x 0 appears at x 100 in the window.
    EXPECT_EQ(scene_->left->GetFrame(), (Rect{0, 0, 60, 40}));
    EXPECT_EQ(scene_->right->GetFrame(), (Rect{60, 0, 60, 40}));
    EXPECT_EQ(Presented(15, 15), kBackground) << "the meter's old place";
    EXPECT_EQ(Presented(20, 80), kMeter);
    // Last pixel of the meter: 20 + 60 - 1 = 79 and 80 + 30 - 1 = 109. The next column, 80, must
    // already be background.
    EXPECT_EQ(Presented(79, 109), kMeter);
    EXPECT_EQ(Presented(80, 95), kBackground);
    EXPECT_EQ(Presented(100, 20), kLeft);
    EXPECT_EQ(Presented(159, 59), kLeft);
    EXPECT_EQ(Presented(160, 20), kRight);
    EXPECT_EQ(Presented(219, 59), kRight);
    // First column past the row, 100 + 120 = 220; the check after it takes the first line below,
    // 20 + 40 = 60.
    EXPECT_EQ(Presented(220, 40), kBackground);
    EXPECT_EQ(Presented(130, 60), kBackground);
}

// The same scene in a host window inside the host's X11 window: the server shows its pixels.
class X11ViewDesignPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves host_ and scene_ null, and TearDown still runs; resetting null pointers
        // does nothing.
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(parent_.Open(300, 200));
        canvas_.SetResourceArchive(archive_.archive);
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
    }
    // The views leave the frame, and the host window goes before its parent.
    void TearDown() override
    {
        scene_.reset();
        host_.reset();
    }

    TestSupport::MemoryArchive archive_{DesignedLayout()};
    TestSupport::X11Parent parent_;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    std::unique_ptr<DesignedScene> scene_;
};

TEST_F(X11ViewDesignPicture, TheDesignedViewsShowInARealWindow)
{
    UI::Frame& frame = *host_->GetFrame();
    scene_ = std::make_unique<DesignedScene>(frame);
    // The layout is applied before the window is shown, so the meter's starting place must show
    // background.
    ASSERT_TRUE(scene_->Load(frame));
    frame.SetBackground(kBackground, true);
    frame.SetPaintEnabled(true);
    const X11Client::WindowId x = TestSupport::ShowInX11Parent(*host_, parent_, UI::Rect(0, 239, 0, 139));
    ASSERT_NE(x, 0u);

    // The mask drops the alpha byte, as the expected server pixels hold only red, green and blue:
    // 0xFF30C060 is compared as 0x30C060.
    EXPECT_EQ(X11Client::PixelAt(x, 15, 15), kBackground & 0xFFFFFFu);
    EXPECT_EQ(X11Client::PixelAt(x, 50, 95), kMeter & 0xFFFFFFu);
    EXPECT_EQ(X11Client::PixelAt(x, 130, 40), kLeft & 0xFFFFFFu);
    EXPECT_EQ(X11Client::PixelAt(x, 190, 40), kRight & 0xFFFFFFu);
    EXPECT_EQ(X11Client::PixelAt(x, 230, 40), kBackground & 0xFFFFFFu);
}

}  // namespace
