/*
 * Checks the point from which a style 3 dialog starts to zoom, in a host window because the cursor
 * is set in screen coordinates. A case places the cursor, shows the dialog, reads the origin and
 * the starting box, then closes without animation so that the next case begins with a hidden
 * dialog.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/DialogBase.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"

namespace {

using UI::Point;
using UI::Rect;

class ZoomDialog : public UI::Dialog::Base {
public:
    explicit ZoomDialog(UI::Frame* frame) : UI::Dialog::Base(frame, "Zoom", "Zoom", 3) {}
    void GetFocusChain(std::vector<UI::Window*>&) override {}
};

// A style-3 dialog at (50, 50) in the frame of a real host window, whose cursor the test places.
struct DialogZoom : ::testing::Test {
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr)};
    std::unique_ptr<ZoomDialog> dialog;

    DialogZoom()
    {
        Win::ResetInputState();
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        host->OpenAt(nullptr, nullptr, "Main", Rect(100, 899, 100, 699), true, UI::Native::HostWindowOptions(), false);
        dialog = std::make_unique<ZoomDialog>(host->GetFrame());
    }
    ~DialogZoom() override
    {
        // The dialog lives in the host's frame and has to go first. Messages left by the closed
        // window are pumped before the input state is reset for the next test.
        dialog.reset();
        host->Close();
        host.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }
    void PointAt(int32_t x, int32_t y)
    {
        const Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(host->GetFrame());
        Win::SetCursorPos(origin.x + x, origin.y + y);
    }
};

TEST_F(DialogZoom, TheCursorInsideTheAreaIsTheOriginElsewhereTheCentre)
{
    // The cursor is in frame coordinates, the origin in dialog coordinates: (70, 60) less the
    // dialog's (50, 50) is (20, 10). The area ends at (482, 345); one pixel further in x or y
    // gives (150, 50), the centre of the 300 by 100 dialog.
    struct Case {
        Point cursor;
        Point origin;
    };
    const Case cases[] = {
        {Point(70, 60), Point(20, 10)},   {Point(482, 345), Point(432, 295)}, {Point(483, 60), Point(150, 50)},
        {Point(70, 346), Point(150, 50)}, {Point(600, 500), Point(150, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor.x) + "," + std::to_string(c.cursor.y));
        PointAt(c.cursor.x, c.cursor.y);
        dialog->Show();
        ASSERT_TRUE(dialog->GetZoomOrigin().has_value());
        EXPECT_EQ(*dialog->GetZoomOrigin(), c.origin);
        EXPECT_EQ(dialog->GetBorderBox()->GetBounds(), Rect(c.origin.x, c.origin.x - 1, c.origin.y, c.origin.y - 1))
            << "the boxes start empty at the origin";
        dialog->Close(false);
    }
}

}  // namespace
