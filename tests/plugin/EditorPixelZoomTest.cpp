#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/SavedPicture.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PngDecoder.h"
#include "views/main/ComponentMainWindow.h"
#include "views/options/OptionDialog.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

// The loupe of the Design Aid over the product's editor, opened and designed through the exported
// entry's dispatch as a host does it; its menus scripted as a user plays them.
namespace {

// Picks the item of that text in every popup menu shown meanwhile.
class MenuChoice {
public:
    explicit MenuChoice(std::u16string text)
    {
        previous_ = Win::SetPopupMenuScript(
            [text](const Win::PopupMenuRequest& request) { return Win::FindMenuCommand(request.menu, {text}); });
    }
    ~MenuChoice() { Win::SetPopupMenuScript(previous_); }

private:
    Win::PopupMenuScript previous_;
};

class EditorPixelZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(editor.started);
        ASSERT_EQ(editor.Editor(0), 0);
        frame = editor.plugin->GetEditor()->GetDSPFrame();
        ASSERT_TRUE(editor.PressDesignKeys());
        frame->GetCanvas()->Tick();
        ASSERT_TRUE(GetDesign(*frame).IsDesignOn());
        aid = frame->GetCanvas()->GetDesignAid().get();
        ASSERT_NE(aid, nullptr);
        zoom = aid->GetPixelZoom();
        ASSERT_NE(zoom, nullptr);
        panel = aid->GetFrame();
    }
    void TearDown() override
    {
        Win::SetFileDialogScript(nullptr);
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        for (const char* value : {"LastScreenShotFilename", "LastScreenShotFolder", "PixelZoomShowGrid",
                                  "PixelZoomShowDesignGrid 0", "PixelZoomShowDesignGrid 1"})
            settings.DeleteValue(value);
    }
    // The pointer enters the editor's window at the frame point.
    void PointerInto(UI::Point at)
    {
        const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + at.x, origin.y + at.y);
        Win::SendMessageW(frame->GetHostWindow()->GetNativeHandle(), Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(at.x, at.y));
    }
    static void PaintWhole(UI::Frame* which)
    {
        which->InvalidateRect(nullptr, which->GetRect(), false);
        which->Paint(true);
    }
    static uint32_t PixelOf(UI::Frame* which, int32_t x, int32_t y)
    {
        const auto section = dynamic_cast<UI::BaseMemoryDrawContext*>(which->GetDrawContext())->GetDIBSection();
        return section->pixels[y * section->stride + x];
    }

    PluginTest::DesignedEditor editor;
    UI::DSPFrame* frame = nullptr;
    UI::DesignAid* aid = nullptr;
    UI::PixelZoom* zoom = nullptr;
    UI::Frame* panel = nullptr;
};

TEST_F(EditorPixelZoom, TheLoupeShowsTheEditorAndItsMenusCopyAndSaveWhatItShows)
{
    const UI::Point at(200, 120);
    PointerInto(at);
    ASSERT_EQ(zoom->GetSourceFrame(), frame);
    PaintWhole(frame);
    PaintWhole(panel);
    ASSERT_TRUE(zoom->GetSourceRect().Contains(at));
    const UI::Rect view = zoom->GetViewRect();
    ASSERT_FALSE(view.IsEmpty());
    // The centre of the view's cell of the pointer's pixel shows that pixel of the editor.
    const int32_t z = zoom->GetZoom();
    const UI::Point cell(view.x1 + (at.x - zoom->GetSourceRect().x1) * z + z / 2,
                         view.y1 + (at.y - zoom->GetSourceRect().y1) * z + z / 2 - 2);
    EXPECT_EQ(PixelOf(panel, cell.x, cell.y) & 0xFFFFFFu, PixelOf(frame, at.x, at.y) & 0xFFFFFFu);
    EXPECT_EQ(zoom->GetPickedColor() & 0xFFFFFFu, PixelOf(frame, at.x, at.y) & 0xFFFFFFu);

    // The colour menu copies the picked colour's text.
    const uint32_t picked = zoom->GetPickedColor();
    const String decimal =
        String("%1, %2, %3").Arg((picked >> 16) & 0xFFu).Arg((picked >> 8) & 0xFFu).Arg(picked & 0xFFu);
    {
        MenuChoice choice(String("Copy '%1'").Arg(decimal).ToWide().get());
        EXPECT_TRUE(zoom->OnRightDown(UI::Point(10, zoom->GetHeight() - 215), 0));
    }
    EXPECT_EQ(Util::GetClipboardText(nullptr, 256), decimal);

    // The zoom-area menu puts the view on the clipboard as a bitmap ...
    {
        MenuChoice choice(u"Copy zoom area to clipboard");
        EXPECT_TRUE(zoom->OnRightDown(cell, 0));
    }
    std::vector<uint8_t> dib;
    Util::GetClipboardData(nullptr, Win::CF_DIB, dib, 1u << 24);
    ASSERT_EQ(dib.size(), 40u + static_cast<size_t>(view.Width() * view.Height() * 4));

    // ... and saves it as a PNG, which holds the panel's pixels of the view.
    TestSupport::ScratchFolder folder("qx-editor-loupe");
    TestSupport::SaveDialogsChoose(folder.Path(), "loupe");
    {
        MenuChoice choice(u"Save zoom area as a PNG");
        EXPECT_TRUE(zoom->OnRightDown(cell, 0));
    }
    const std::shared_ptr<UI::DIBits> bits = TestSupport::ReadPicture(folder.Path() / "loupe.png");
    ASSERT_NE(bits, nullptr);
    ASSERT_EQ(bits->width, view.Width());
    ASSERT_EQ(bits->height, view.Height());
    int32_t differing = 0;
    for (int32_t y = 0; y < bits->height; ++y)
        for (int32_t x = 0; x < bits->width; ++x)
            differing += (bits->pixels[y * bits->stride + x] & 0xFFFFFFu) !=
                         (PixelOf(panel, view.x1 + x, view.y1 + y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
    // And the magnified pixels are the editor's.
    EXPECT_EQ(bits->pixels[(cell.y - view.y1) * bits->stride + (cell.x - view.x1)] & 0xFFFFFFu,
              PixelOf(frame, at.x, at.y) & 0xFFFFFFu);
}

// A tool window makes a new draw context each time it opens: the loupe that showed the options
// window before it closed shows the reopened one, and never paints from the context that went.
TEST_F(EditorPixelZoom, TheLoupeFollowsAToolWindowThatClosedAndOpenedAgain)
{
    auto* const main = dynamic_cast<UI::ComponentMainWindow*>(editor.plugin->GetEditor());
    ASSERT_NE(main, nullptr);
    UI::Dialog::Option* const options = main->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    UI::Native::HostWindow* const tool = options->GetHostWindow();
    ASSERT_NE(tool, nullptr);
    UI::Frame* const toolFrame = tool->GetFrame();
    ASSERT_NE(toolFrame, nullptr);
    const auto open = [&] {
        options->OpenToolWindow(0);
        Win::PumpMessages();
        ASSERT_NE(tool->GetNativeHandle(), nullptr);
        PaintWhole(toolFrame);
    };
    const UI::Point at(40, 30);
    const auto pointerIntoTool = [&] {
        const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(toolFrame);
        Win::SetCursorPos(origin.x + at.x, origin.y + at.y);
        Win::SendMessageW(tool->GetNativeHandle(), Win::WM_MOUSELEAVE, 0, 0);
        Win::SendMessageW(tool->GetNativeHandle(), Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(at.x, at.y));
    };

    open();
    pointerIntoTool();
    ASSERT_EQ(zoom->GetSourceFrame(), toolFrame);
    const UI::DrawContext* const first = toolFrame->GetDrawContext();
    ASSERT_EQ(zoom->GetSourceDrawContext(), first);
    PaintWhole(panel);

    // Closed and opened again, over and over, the loupe painting between (its refresh timer
    // repaints it whatever the pointer does).
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        options->CloseToolWindow();
        Win::PumpMessages();
        PaintWhole(panel);
        open();
        PaintWhole(panel);
        EXPECT_EQ(zoom->GetSourceFrame(), toolFrame);
        EXPECT_EQ(zoom->GetSourceDrawContext(), toolFrame->GetDrawContext());
    }
    // The pointer moving in the reopened window: the loupe shows its pixels.
    pointerIntoTool();
    PaintWhole(toolFrame);
    PaintWhole(panel);
    ASSERT_TRUE(zoom->GetSourceRect().Contains(at));
    EXPECT_EQ(zoom->GetPickedColor() & 0xFFFFFFu, PixelOf(toolFrame, at.x, at.y) & 0xFFFFFFu);
    options->CloseToolWindow();
    Win::PumpMessages();
}

// The Design Aid over the product's editor with the grids on and an area measured. A picture to
// look at.
TEST_F(EditorPixelZoom, PictureOfTheDesignAidLoupeOverTheEditor)
{
    zoom->GetShowPixelGrid().SetValue(true);
    zoom->GetShowDesignGrid(0).SetValue(true);
    zoom->GetShowDesignGrid(1).SetValue(true);
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(aid->GetHostWindow());
    ASSERT_NE(host, nullptr);
    // Taller than its default, so that the loupe shows more than a few rows.
    host->SetBounds(host->GetWindowRect().x1, host->GetWindowRect().y1, 420, 900);
    PointerInto(UI::Point(60, 40));
    PaintWhole(frame);
    PaintWhole(panel);
    zoom->ToggleFreeze();
    const int32_t z = zoom->GetZoom();
    const auto viewPoint = [this, z](UI::Point pixel) {
        return UI::Point(zoom->GetViewRect().x1 + (pixel.x - zoom->GetSourceRect().x1) * z + z / 2,
                         zoom->GetViewRect().y1 + (pixel.y - zoom->GetSourceRect().y1) * z + z / 2);
    };
    zoom->OnLeftDown(viewPoint(UI::Point(56, 37)), 0);
    zoom->OnMouseMove(viewPoint(UI::Point(63, 41)), 0);
    zoom->OnLeftUp(viewPoint(UI::Point(63, 41)), 0);
    EXPECT_EQ(zoom->GetSecondPoint(), UI::Point(63, 41));
    panel->InvalidateRect(nullptr, panel->GetRect(), false);
    host->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path picture = TestSupport::PictureFolder() / "EditorDesignAidLoupe.png";
    EXPECT_EQ(host->WritePresentedImage(String(picture.string())), std::nullopt);

    // And the view as the zoom-area menu saves it.
    TestSupport::ScratchFolder folder("qx-editor-loupe");
    TestSupport::SaveDialogsChoose(folder.Path(), "view.png");
    {
        MenuChoice choice(u"Save zoom area as a PNG");
        EXPECT_TRUE(zoom->OnRightDown(viewPoint(UI::Point(60, 40)), 0));
    }
    ASSERT_TRUE(std::filesystem::exists(folder.Path() / "view.png"));
    std::filesystem::copy_file(folder.Path() / "view.png", TestSupport::PictureFolder() / "EditorLoupeExport.png",
                               std::filesystem::copy_options::overwrite_existing);
    zoom->ToggleFreeze();
}

}  // namespace
