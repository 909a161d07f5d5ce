/*
 * Drags the compressor joint of a dynamics curve with real X server input and checks the
 * parameter, the undo text and the pixels that result. The host window supplies the frame, a panel
 * in it carries the curve, and the curve reaches the band's parameters through key paths that
 * start at the canvas root. The input travels through the server, so the test settles the window
 * between steps and polls for the outcome. Without a display or the XTest extension it skips
 * itself.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestInput.h"
#include "tests/views/modules/DynamicsCurveTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FrameInput.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"

// The dynamics curve in a real X11 window with the OpenGL overlay on: the X server moves the
// pointer and presses its button, and the drag lands on the compressor's joint.
namespace UI {
namespace {

TEST(X11DynamicsCurve, AServerDragMovesTheCompressorThresholdAndPostsOneUndoText)
{
    TestSupport::ScopedEnvironment overlay("QX_GL_OVERLAY", std::string("on"));
    TestSupport::X11Parent parent;
    if (!parent.Open(300, 280))
        GTEST_SKIP() << "no X display";
    if (!XTestInput::Open())
        GTEST_SKIP() << "the X server has no XTest extension";
    Win::ResetInputState();
    DynamicsCurveTest::Band band(nullptr);
    Canvas canvas("UI/Layouts");
    canvas.SetKeyValueRoot(&band.root);
    std::unique_ptr<Native::HostWindowWindows> host(static_cast<Native::HostWindowWindows*>(
        Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Dynamics", nullptr, nullptr)));
    Frame* const frame = host->GetFrame();
    frame->SetBackground(0xFF25282Cu, true);
    frame->SetPaintEnabled(true);
    auto* panel = new Window(frame, nullptr, "Panel");
    panel->SetBounds(0, 0, 290, 270);
    auto* curve = new DynamicsCurve(frame, panel, "Dynamics Curve");
    curve->SetStringProperty("UndoPrefix", "DYN Band 1");
    curve->SetBounds(40, 30, 209, 209);
    curve->GetZoomInButton()->SetPosition(176, 167);
    curve->GetZoomOutButton()->SetPosition(157, 167);
    curve->OnLayoutLoaded();
    curve->SetUIntProperty("Curve Line Color", 0xFFEBEBEBu);
    // Ties each curve property to the path of one band parameter; the drag can reach compThreshold
    // only through such a path.
    for (const DynamicsCurveTest::Band::Binding& b : band.bindings)
        curve->SetStringProperty(b.property, DynamicsCurveTest::Band::PathOf(b));
    std::vector<std::string> undoTexts;
    Trackable tracker;
    curve->GetUndoTextSignal().Connect(tracker, [&](String& text) { undoTexts.emplace_back(text.CString()); });

    const X11Client::WindowId x = TestSupport::ShowInX11Parent(*host, parent, Rect(0, 289, 0, 269));
    ASSERT_NE(x, 0u);
    TestSupport::SettleX11(2);
    const Rect& joint = curve->GetJointWindow(1)->GetBounds();
    // Held by value and taken before the drag, so it still gives the old place when the joint's
    // new centre is compared with it below.
    const Point centre = curve->GetFramePosition() + Point(joint.x1 + curve->GetJointWindow(1)->GetWidth() / 2,
                                                           joint.y1 + curve->GetJointWindow(1)->GetHeight() / 2);
    XTestInput::MoveTo(x, centre.x, centre.y);
    XTestInput::Sync();
    TestSupport::SettleX11(2);
    XTestInput::Press(1);
    XTestInput::Sync();
    // The press is settled before the move, so that the curve can take hold of the joint while the
    // pointer is still over it.
    TestSupport::SettleX11(2);
    XTestInput::MoveBy(-65, 0, 5);
    XTestInput::Release(1);
    XTestInput::Sync();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends at the first undo text or after ten seconds; in the second case the size check below
    // fails and the test does not hang.
    while (undoTexts.empty() && std::chrono::steady_clock::now() < deadline)
        TestSupport::SettleX11();
    ASSERT_EQ(undoTexts.size(), 1u) << "one text, at the release";
    // The joint sat at -30 dB; 65 pixels left on the -128..0 dB axis of 208 pixels is 40 dB.
    EXPECT_NEAR(band.compThreshold.GetValue(), -70.0f, 0.7f);
    // A search from position 0 is a prefix test. The digits stay open because one pixel is 128 /
    // 208 = 0.62 dB, a slip that the 0.7 tolerance above allows as well.
    EXPECT_EQ(undoTexts[0].rfind("DYN Band 1 Comp Threshold: -", 0), 0u) << undoTexts[0];
    EXPECT_EQ(frame->GetInput().GetCaptureWindow(), nullptr);

    // The repaint reaches the window: the joint's image now sits at its new column.
    host->RequestUpdate();
    TestSupport::SettleX11(2);
    const Rect& moved = curve->GetJointWindow(1)->GetBounds();
    const Point now = curve->GetFramePosition() + Point(moved.x1 + curve->GetJointWindow(1)->GetWidth() / 2,
                                                        moved.y1 + curve->GetJointWindow(1)->GetHeight() / 2);
    EXPECT_LT(now.x, centre.x - 50);
    EXPECT_NE(X11Client::PixelAt(x, now.x, now.y), 0x25282Cu);
    X11Client::SaveCapture(X11Client::Capture(x, 290, 270), 290, 270, "X11DynamicsCurve.png");

    // The panel goes first, while the frame it was built on still exists; that frame comes from
    // the host, which is reset next.
    delete panel;
    host.reset();
    XTestInput::Close();
    Win::PumpMessages();
}

}  // namespace
}  // namespace UI
