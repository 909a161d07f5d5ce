#include <atomic>
#include <chrono>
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
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/EditBox.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/plugin/HostTimer.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Menu.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/InlineEdit.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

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
    // Design mode off, as the developer leaves it, for the cases that play the product's own
    // controls; or on again.
    void DesignOff(bool off = true)
    {
        editor.Frame()->GetCanvas()->SetDesignMode(!off);
        editor.Frame()->GetCanvas()->Tick();
        EXPECT_EQ(GetDesign(*editor.Frame()).IsDesignOn(), !off);
    }
    // A readout of the test's over everything at the frame's (300, 200), on a parameter of the
    // instance: a right click on it opens the frame's shared context menu.
    void PlaceScrubText()
    {
        UI::DSPFrame* frame = editor.Frame();
        auto* param = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
            &editor.plugin->GetTransform()->GetDSPSet(), "Stereo Imager.Stereoizer Delay");
        ASSERT_NE(param, nullptr);
        auto* text = new UI::ScrubText(frame, nullptr, "Probe Scrub Text", param);
        text->SetBounds(300, 200, 60, 20);
        text->Show();
    }
    // A right click on the readout through the host's mouse selector; whether the menu shows.
    bool OpenContextMenu()
    {
        PlaceScrubText();
        for (const uint32_t kind : {3u, 4u}) {
            HostProtocol::MouseBlock mouse{310, 210, 0.0f, 0.0f, kind, 0, 0, 0};
            editor.Dispatch(HostProtocol::Selector::EditorMouseEvent, &mouse);
        }
        return ContextMenuShown();
    }
    bool ContextMenuShown() const
    {
        if (!EditorOpen())
            return false;
        UI::Menu* menu = editor.Frame()->GetSharedContextMenu();
        return menu != nullptr && menu->IsVisible();
    }
    // The host's own loop, which dispatches the thread's messages until the condition holds (or a
    // generous bound passed: the code under test hung).
    template <class Condition>
    static void PumpUntil(Condition condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < until) {
            Win::PumpMessages();
            std::this_thread::yield();
        }
    }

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
    // Installs the user's stand-in and opens the loop; returns once the loop has ended (for what
    // stays open after the host's call, once the host's own loop saw the editor go).
    std::function<void(EditorModalLoops&)> open;
    // Played in design mode; else with design mode off.
    bool designed = true;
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
        {"the Design Aid's command menu",
         [](EditorModalLoops& test) {
             // The menu as a user leaves it open, from the Design Aid's own window.
             Win::SetPopupMenuScript([&test](const Win::PopupMenuRequest&) {
                 EditorModalLoops::PumpUntil([&test] { return !test.EditorOpen(); });
                 return 0u;
             });
             UI::DesignAid* aid = test.editor.Frame()->GetCanvas()->GetDesignAid().get();
             ASSERT_NE(aid, nullptr);
             aid->GetCommandButtons()[UI::DesignAid::kMoreOptionsButton]->GetClickedSignal().Emit();
         }},
        {"the shared context menu",
         [](EditorModalLoops& test) {
             // Drawn in the frame, it holds the mouse while the host's loop runs on.
             EXPECT_TRUE(test.OpenContextMenu());
             EditorModalLoops::PumpUntil([&test] { return !test.EditorOpen(); });
         },
         false},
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
            if (!c.designed)
                DesignOff();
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
        Win::SetPopupMenuScript(nullptr);
        Win::PumpMessages();
        if (!c.designed) {
            ASSERT_TRUE(editor.OpenDesigned());
            continue;
        }
        // Design mode stays on in the canvas: the new frame takes it at the next tick.
        ASSERT_EQ(editor.Editor(0), 0);
        editor.Frame()->GetCanvas()->Tick();
        ASSERT_TRUE(GetDesign(*editor.Frame()).IsDesignOn());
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
            if (!c.designed)
                DesignOff();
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
        Win::SetPopupMenuScript(nullptr);
        // Ended by the time the call that opened the loop returned.
        EXPECT_TRUE(alive.expired()) << "the instance outlived its destroy";
        Win::PumpMessages();
        editor.Renew();
        ASSERT_TRUE(editor.started);
        ASSERT_TRUE(editor.OpenDesigned());
    }
}

// A loop that the host's key or mouse call opens: what the host's other threads ask meanwhile.
struct InputLoopCase {
    const char* name;
    bool designed;
    // Opens the loop through the host's input selectors and returns once it ended; `open` is set
    // while it runs, and the test's user ends it with `end` (set from the loop's own messages).
    std::function<void(EditorModalLoops&, std::atomic<bool>& open, const std::atomic<bool>& end)> run;
};

std::vector<InputLoopCase> InputLoops()
{
    // An inline field, ended by Escape once the host's calls answered.
    const auto field = [](EditorModalLoops& test, std::atomic<bool>& open, const std::atomic<bool>& end,
                          const std::function<void()>& call) {
        HostTimer user([&] {
            if (end.load() && open.exchange(false))
                Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_ESCAPE, 0);
        });
        open.store(true);
        call();
        open.store(false);
        (void)test;
    };
    return {
        {"design mode's search field", true,
         [field](EditorModalLoops& test, std::atomic<bool>& open, const std::atomic<bool>& end) {
             field(test, open, end, [&test] { test.editor.PressKey('F'); });
         }},
        {"the hidden console field", false,
         [field](EditorModalLoops& test, std::atomic<bool>& open, const std::atomic<bool>& end) {
             field(test, open, end, [&test] {
                 Win::SetKeyDown(Win::VK_MENU, true);
                 HostProtocol::MouseBlock mouse{5, 5, 0.0f, 0.0f, 2, 8 | 16, 0, 0};
                 test.editor.Dispatch(HostProtocol::Selector::EditorMouseEvent, &mouse);
                 Win::SetKeyDown(Win::VK_MENU, false);
             });
         }},
        {"the console's question box", false,
         [](EditorModalLoops& test, std::atomic<bool>& open, const std::atomic<bool>& end) {
             // A line typed into the hidden field asks before it changes the folder.
             Win::SetMessageBoxScript([&](const Win::MessageBoxRequest&) {
                 open.store(true);
                 EditorModalLoops::PumpUntil([&end] { return end.load(); });
                 open.store(false);
                 return Win::IDNO;
             });
             Win::SetKeyDown(Win::VK_MENU, true);
             for (const char unit : std::string("resourcedir /nonexistent/qx-modal-loops/folder"))
                 Win::EditBox::PostKeyboardInput(Win::WM_CHAR, static_cast<char16_t>(unit), 0);
             Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
             HostProtocol::MouseBlock mouse{5, 5, 0.0f, 0.0f, 2, 8 | 16, 0, 0};
             test.editor.Dispatch(HostProtocol::Selector::EditorMouseEvent, &mouse);
             Win::SetKeyDown(Win::VK_MENU, false);
             Win::SetMessageBoxScript(nullptr);
         }},
        {"the shared context menu", false,
         [](EditorModalLoops& test, std::atomic<bool>& open, const std::atomic<bool>& end) {
             // Drawn in the frame: open once the host's call returned, closed by the next click.
             open.store(test.OpenContextMenu());
             EXPECT_TRUE(open.load());
             EditorModalLoops::PumpUntil([&end] { return end.load(); });
             test.editor.Click(600, 20);
             EXPECT_FALSE(test.ContextMenuShown());
             open.store(false);
         }},
    };
}

// While a loop that the host's key or mouse call opened runs, the instance's locks are left to the
// host: its other thread's read (selector 10) answers while the loop is open, as its timer's on the
// editor's thread does. The loop's call held the UI lock, so that the other thread waited for the
// user.
TEST_F(EditorModalLoops, ALoopThatAHostsInputOpensLeavesTheInstanceToTheHostsOtherCalls)
{
    const auto valueAnswered = [this] {
        HostProtocol::ParameterValueBlock block{0, -1.0f};
        return editor.Dispatch(HostProtocol::Selector::GetParameterValue, &block) == HostProtocol::kDone &&
               block.value >= 0.0f;
    };
    for (const InputLoopCase& c : InputLoops()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(EditorOpen());
        DesignOff(!c.designed);
        std::atomic<bool> open{false};
        std::atomic<bool> end{false};
        std::atomic<bool> otherAnswered{false};
        std::atomic<bool> otherAnsweredWhileOpen{false};
        int timerAnswers = 0;
        // The host's other thread asks once the loop is open; a bound it never reaches when the
        // loop holds nothing.
        std::thread other([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!open.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (!open.load())
                return;
            otherAnswered.store(valueAnswered());
            otherAnsweredWhileOpen.store(open.load());
        });
        {
            // The host's timer asks too; the user ends the loop once both answered, or gives up
            // after a long while (the other thread still waits then).
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            HostTimer timer([&] {
                if (!open.load() || end.load())
                    return;
                if (valueAnswered())
                    ++timerAnswers;
                if ((otherAnswered.load() && timerAnswers > 0) || std::chrono::steady_clock::now() > giveUp)
                    end.store(true);
            });
            c.run(*this, open, end);
        }
        other.join();
        EXPECT_TRUE(end.load()) << "the loop ended before the host's calls came";
        EXPECT_TRUE(otherAnswered.load());
        EXPECT_TRUE(otherAnsweredWhileOpen.load()) << "the host's other thread waited for the user";
        EXPECT_GT(timerAnswers, 0);
        // The editor goes on after the loop.
        EXPECT_TRUE(EditorOpen());
        Win::PumpMessages();
    }
}

}  // namespace
