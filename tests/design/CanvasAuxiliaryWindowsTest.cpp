/*
 * Opens the palette editor and the design aid through a real canvas and checks how their host
 * windows are made, owned, shown again and rebuilt. The fixture provides one fixed monitor, a
 * canvas and an open main window, which the palette editor's window is expected to have as its
 * owner. Teardown closes the windows before it deletes the geometry they may have stored.
 */
#include <memory>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ResourceArchive.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "design/PaletteEditor.h"

namespace {

using UI::Native::HostWindow;

// A named canvas (it has a settings store) with its main window open at (100, 100).
struct CanvasAuxiliaryWindows : ::testing::Test {
    // Declared before the canvas, which receives its address, so the archive is created earlier
    // and destroyed later.
    Util::ResourceArchive archive;
    Util::ConfigFile settings{UI::Canvas::kSettingsKey};
    std::unique_ptr<UI::Canvas> canvas =
        std::make_unique<UI::Canvas>("QXAUXTEST", 2000, "UI/Layout", UI::LayoutCacheSettings{false, {}}, &archive);
    // Built from the raw canvas pointer, so this window has to go before the canvas does.
    std::unique_ptr<HostWindow> main{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr)};

    CanvasAuxiliaryWindows()
    {
        // Set before any window opens, so placement does not depend on the machine. The second
        // rectangle, the work area, is 40 pixels shorter at the bottom.
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        main->OpenAt(nullptr, nullptr, "Main", UI::Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(),
                     false);
        canvas->SetMainFrame(main->GetFrame());
    }
    ~CanvasAuxiliaryWindows() override
    {
        // The main window goes first, then the canvas, and the pump handles messages still queued.
        // Only then are the settings deleted, so a geometry saved while closing cannot move the
        // windows of the next test.
        main->Close();
        main.reset();
        canvas.reset();
        Win::PumpMessages();
        // The palette editor's colour picker keeps a geometry of its own.
        for (const char* window : {"PaletteEditor Host Window", "ColorPicker Host Window"}) {
            for (const char* value : {"Geometry", "Maximized", "FullScreen"})
                settings.DeleteValue(String("%1/%2.%3").Arg(HostWindow::kGeometryKey).Arg(window).Arg(value));
        }
    }
};

TEST_F(CanvasAuxiliaryWindows, ThePaletteEditorOpensOnceOwnedByTheMainWindowAndAgainAfterItClosed)
{
    ASSERT_TRUE(canvas->ShowPaletteEditor(nullptr));
    HostWindow* const host = canvas->GetPaletteEditorHostWindow();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetNativeHandle(), nullptr);
    EXPECT_EQ(host->GetName(), String("PaletteEditor Host Window"));
    EXPECT_EQ(host->GetTitle(), String("Palette Editor"));
    EXPECT_TRUE(host->IsVisible());
    // Owner and parent are separate relations in Windows: an owned window stays above its owner
    // but is not confined to its client area.
    EXPECT_EQ(Win::GetOwner(host->GetNativeHandle()), main->GetNativeHandle());
    EXPECT_EQ(Win::GetParent(host->GetNativeHandle()), nullptr) << "owned, not a child";
    // At the default place; the minimum client width widens the default 410 outer pixels.
    EXPECT_EQ(host->GetWindowRect().x1, 100);
    EXPECT_EQ(host->GetWindowRect().y1, 100);
    EXPECT_EQ(host->GetWindowRect().y2, 499);
    EXPECT_GE(host->GetClientRect().Width(), 410);
    EXPECT_EQ(host->GetSizeLimits().minWidth, 410);
    EXPECT_EQ(host->GetSizeLimits().minHeight, 250);
    UI::Frame* const frame = host->GetFrame();
    EXPECT_TRUE(GetDesign(*frame).IsDesignExcluded());
    // The cast gives null for a root window of another type, so the check below also proves the
    // content is the palette editor.
    auto* editor = dynamic_cast<UI::PaletteEditor*>(frame->GetRootWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSettingsStore(), canvas->GetSettingsStore());
    EXPECT_EQ(editor->GetWidth(), frame->GetWidth());

    // Hiding keeps the host window and its handle, so the next call has only to show it; closing,
    // further down, forces a new native window.
    host->Hide();
    EXPECT_TRUE(canvas->ShowPaletteEditor(nullptr));
    EXPECT_EQ(canvas->GetPaletteEditorHostWindow(), host) << "re-shown, not made again";
    EXPECT_TRUE(host->IsVisible());

    host->Close();
    // Lets the messages caused by closing be handled before the editor is asked for again.
    Win::PumpMessages();
    EXPECT_TRUE(canvas->ShowPaletteEditor(nullptr));
    // The host is fetched from the canvas again, since the earlier pointer need not be the current
    // one after closing.
    ASSERT_NE(canvas->GetPaletteEditorHostWindow()->GetNativeHandle(), nullptr) << "made anew";
    EXPECT_TRUE(canvas->GetPaletteEditorHostWindow()->IsVisible());
}

TEST_F(CanvasAuxiliaryWindows, TheDesignAidIsMadeOnceWithItsHostWindow)
{
    // Nothing is made in advance: the design aid exists only after the first ShowDesignAid.
    EXPECT_EQ(canvas->GetDesignAid(), nullptr);
    canvas->ShowDesignAid();
    const std::shared_ptr<UI::DesignAid> aid = canvas->GetDesignAid();
    ASSERT_NE(aid, nullptr);
    ASSERT_NE(canvas->GetDesignAidHostWindow(), nullptr);
    EXPECT_EQ(canvas->GetDesignAidHostWindow()->GetName(), String("Design Aid Host Window"));
    // The aid and the canvas must refer to the same host window, not to one each.
    EXPECT_EQ(aid->GetHostWindow(), canvas->GetDesignAidHostWindow().get());
    canvas->ShowDesignAid();
    // Comparing the shared pointers shows that the second call reused the first object.
    EXPECT_EQ(canvas->GetDesignAid(), aid);
}

}  // namespace
