#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/plugin/HostTimer.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/InlineEdit.h"
#include "ui/shell/DSPFrame.h"
#include "ui/shell/MainPluginWindow.h"

// The editor's modal loops (its dialogs, boxes, menus and inline fields) inside a host, through
// the exported entry's dispatch: the host's own window and timer share the editor's thread, and
// the host may close the editor from that timer while a loop runs.
namespace {

using PluginTest::HostTimer;

class EditorModalLoops : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(editor.started);
        ASSERT_TRUE(editor.OpenDesigned());
    }
    void TearDown() override
    {
        Win::SetFileDialogScript(nullptr);
        Win::SetMessageBoxScript(nullptr);
        Win::SetPopupMenuScript(nullptr);
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        for (const char* value : {"LastScreenShotFilename", "LastScreenShotFolder"})
            settings.DeleteValue(value);
    }
    UI::PixelZoom* Loupe()
    {
        UI::DesignAid* aid = editor.Frame()->GetCanvas()->GetDesignAid().get();
        return aid != nullptr ? aid->GetPixelZoom() : nullptr;
    }
    // The pointer enters the editor's window at the frame point, so that the loupe shows it.
    void PointerInto(UI::Point at)
    {
        UI::DSPFrame* frame = editor.Frame();
        const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame);
        Win::SetCursorPos(origin.x + at.x, origin.y + at.y);
        Win::SendMessageW(frame->GetHostWindow()->GetNativeHandle(), Win::WM_MOUSEMOVE, 0, Win::MAKELPARAM(at.x, at.y));
    }
    // The loupe's zoom-area menu, its save item chosen.
    bool SaveZoomArea()
    {
        PointerInto(UI::Point(200, 120));
        UI::PixelZoom* zoom = Loupe();
        if (zoom == nullptr)
            return false;
        // The loupe's view is laid out by its panel's paint.
        for (UI::Frame* which :
             {static_cast<UI::Frame*>(editor.Frame()), editor.Frame()->GetCanvas()->GetDesignAid()->GetFrame()}) {
            which->InvalidateRect(nullptr, which->GetRect(), false);
            which->Paint(true);
        }
        const UI::Rect view = zoom->GetViewRect();
        Win::SetPopupMenuScript([](const Win::PopupMenuRequest& request) {
            return Win::FindMenuCommand(request.menu, {u"Save zoom area as a PNG"});
        });
        const bool taken = zoom->OnRightDown(UI::Point((view.x1 + view.x2) / 2, (view.y1 + view.y2) / 2), 0);
        Win::SetPopupMenuScript(nullptr);
        return taken;
    }
    int32_t Close() { return editor.Editor(1); }
    // The host's instance is there and has its editor open.
    bool EditorOpen() const { return editor.plugin && editor.plugin->GetEditor() != nullptr; }

    PluginTest::DesignedEditor editor;
};

// While the save dialog waits for its user, the editor's thread goes on: the host's timer keeps
// ticking, the frame repaints what was invalidated and takes a click through the host's mouse
// selector. The dialog's process once held the thread until it was answered.
TEST_F(EditorModalLoops, TheSaveDialogLeavesTheThreadToTheEditorAndTheHost)
{
    Win::FileDialog* open = nullptr;
    Win::SetFileDialogScript([&](Win::FileDialog& dialog) {
        dialog.KeepOpen();
        open = &dialog;
    });
    UI::DSPFrame* frame = editor.Frame();
    enum class Stage { Waiting, Repainting, Clicked, Cancelled } stage = Stage::Waiting;
    int ticksWhileOpen = 0;
    bool clickTaken = false;
    HostTimer timer([&] {
        if (open == nullptr || stage == Stage::Cancelled)
            return;
        ++ticksWhileOpen;
        if (stage == Stage::Waiting) {
            // As a control that changed asks: the repaint comes as a message of the thread.
            frame->InvalidateRect(nullptr, UI::Rect(10, 60, 10, 60), true);
            stage = Stage::Repainting;
        } else if (stage == Stage::Repainting && frame->GetDirtyRects().empty()) {
            clickTaken = editor.Click(300, 200);
            stage = Stage::Clicked;
        } else if (stage == Stage::Clicked && ticksWhileOpen >= 20) {
            open->Cancel();
            stage = Stage::Cancelled;
        }
    });
    EXPECT_TRUE(SaveZoomArea());
    EXPECT_EQ(stage, Stage::Cancelled) << "the menu's save returned only once the dialog was answered";
    EXPECT_GE(ticksWhileOpen, 20);
    EXPECT_TRUE(clickTaken);
    EXPECT_NE(editor.plugin->GetEditor(), nullptr);
}

// One of the editor's loops, opened as a user opens it.
struct LoopCase {
    const char* name;
    // Installs the user's stand-in and opens the loop; returns once the loop has ended.
    std::function<void(EditorModalLoops&)> open;
};

// The loops a host's timer may end: each is the host's call that opened it, but for the loupe's
// save dialog, which the Design Aid's own window opens.
std::vector<LoopCase> Loops()
{
    return {
        {"design mode's search field", [](EditorModalLoops& test) { test.editor.PressKey('F'); }},
        {"the hidden console field",
         [](EditorModalLoops& test) {
             Win::SetKeyDown(Win::VK_MENU, true);
             HostProtocol::MouseBlock mouse{5, 5, 0.0f, 0.0f, 2, 8 | 16, 0, 0};
             test.editor.Dispatch(HostProtocol::Selector::EditorMouseEvent, &mouse);
             Win::SetKeyDown(Win::VK_MENU, false);
         }},
        {"the loupe's save dialog",
         [](EditorModalLoops& test) {
             // The loupe is the Design Aid's, which outlives the editor: its user cancels the
             // dialog once the editor went.
             Win::FileDialog* open = nullptr;
             Win::SetFileDialogScript([&open](Win::FileDialog& dialog) {
                 dialog.KeepOpen();
                 open = &dialog;
             });
             HostTimer user([&] {
                 if (open != nullptr && !test.EditorOpen())
                     open->Cancel();
             });
             test.SaveZoomArea();
         }},
        {"the console's question box",
         [](EditorModalLoops& test) {
             // The box as a user leaves it open: the thread's messages dispatched until it is
             // answered, here never.
             Win::SetMessageBoxScript([&test](const Win::MessageBoxRequest&) {
                 Win::MSG message;
                 while (test.EditorOpen() && Win::GetMessageW(&message, nullptr, 0, 0))
                     Win::DispatchMessageW(message);
                 return Win::IDNO;
             });
             const std::string line = "resourcedir /nonexistent/qx-modal-loops/folder";
             HostProtocol::HostNotificationBlock block{Plugin::kNoticeEditorText, static_cast<uint32_t>(line.size()),
                                                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line.data()))};
             test.editor.Dispatch(HostProtocol::Selector::HostNotification, &block);
         }},
    };
}

// A host that closes the editor from its timer while one of the editor's loops runs: the loop
// ends as Escape would, nothing touches what the close destroyed (ASan in CI), and the host's
// call that opened the loop returns. The editor opens again after.
TEST_F(EditorModalLoops, AHostClosingTheEditorInsideALoopEndsItAndTheCallReturns)
{
    for (const LoopCase& c : Loops()) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(editor.plugin->GetEditor(), nullptr);
        int32_t closed = -1;
        {
            // The close comes once the loop has run a few of the host's ticks.
            int ticks = 0;
            HostTimer timer([&] {
                if (++ticks == 5 && editor.plugin->GetEditor() != nullptr)
                    closed = Close();
            });
            c.open(*this);
        }
        EXPECT_EQ(closed, 0) << "the host's close ran inside the loop";
        EXPECT_EQ(editor.plugin->GetEditor(), nullptr);
        Win::SetFileDialogScript(nullptr);
        Win::SetMessageBoxScript(nullptr);
        Win::PumpMessages();
        // Design mode stays on in the canvas: the new frame takes it at the next tick.
        ASSERT_EQ(editor.Editor(0), 0);
        editor.Frame()->GetCanvas()->Tick();
        ASSERT_TRUE(editor.Frame()->GetDesign().IsDesignOn());
    }
}

// The same with selector 7 from the host's timer: the editor goes at once, which ends the loop,
// and the instance once nothing on the thread's stack uses it any more, the host's call that
// opened the loop returned. It was deleted under the loop, which went on with the freed editor.
TEST_F(EditorModalLoops, AHostEndingTheInstanceInsideALoopEndsItAndTheCallReturns)
{
    for (const LoopCase& c : Loops()) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(editor.plugin->GetEditor(), nullptr);
        std::weak_ptr<qx_signal_detail::TrackableInternals> alive = editor.plugin->GetTrackableInternals();
        int32_t destroyed = -1;
        {
            int ticks = 0;
            HostTimer timer([&] {
                if (++ticks == 5 && editor.plugin) {
                    // The host forgets the instance as it ends it.
                    Plugin* instance = editor.plugin.release();
                    destroyed = PluginEntry::Dispatch(HostProtocol::kMagic,
                                                      HostProtocol::ToNumber(HostProtocol::Selector::Destroy),
                                                      HostProtocol::kUIThread, instance, nullptr);
                }
            });
            c.open(*this);
        }
        EXPECT_EQ(destroyed, 0) << "the host's destroy ran inside the loop";
        Win::SetFileDialogScript(nullptr);
        Win::SetMessageBoxScript(nullptr);
        // Ended by the time the call that opened the loop returned.
        EXPECT_TRUE(alive.expired()) << "the instance outlived its destroy";
        Win::PumpMessages();
        editor.Renew();
        ASSERT_TRUE(editor.started);
        ASSERT_TRUE(editor.OpenDesigned());
    }
}

}  // namespace
