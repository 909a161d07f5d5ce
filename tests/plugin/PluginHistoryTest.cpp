/*
 * Tests the undo history of a running instance, from stored state chunks up to the window the user
 * clicks in. The first fixture works on the history controller alone: it appends states, restores
 * them and offers damaged data. A second test counts the message sent to the editor's window when
 * the history changes. The last fixture opens the real editor through the entry, posts mouse and
 * key messages to it, pumps the queue and then compares entries, parameter values and painted
 * pixels. Nothing posted takes effect before the queue is pumped, so each check has to follow a
 * pump.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "flex/Button.h"
#include "flex/Slider.h"
#include "ui/controllers/HistoryStateController.h"
#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "plugin/ProductConstants.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Frame.h"
#include "views/imager/ZyImagerModuleView.h"
#include "views/main/ComponentMainWindow.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/PelluxHistoryWindow.h"

// The undo history's snapshots of a started instance are its state chunks: a stored entry brings
// the parameters back when it is restored, and a damaged one changes nothing.
namespace {

class PluginHistory : public ::testing::Test {
protected:
    PluginHistory()
    {
        plugin_ = PluginTest::MakeInstance(hostSide_);
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin_.get(), nullptr),
            0);
    }
    // Casting to a reference throws if the context is of another type, so no null check is needed
    // at the places that use it.
    Context::PelluxContextBase& Context() { return dynamic_cast<Context::PelluxContextBase&>(plugin_->GetContext()); }
    Controller::FloatParam& Width()
    {
        // The path starts at the context's root map and so needs the leading "dsp."; the page test
        // further down searches from the DSP set itself and leaves it out.
        auto* width = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
            Context().GetRootMap(), "dsp.Stereo Imager.Band 1 Width Percent");
        // An EXPECT, as the ASSERT macros can only be used in functions that return nothing.
        EXPECT_NE(width, nullptr);
        return *width;
    }

    Host::HostSide hostSide_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(PluginHistory, TheInstanceIsTheHistorysDelegateAndItsSnapshotsComeBack)
{
    Controller::HistoryStateController& history = *Context().GetHistoryStateController();
    ASSERT_EQ(history.GetHistoryDelegate(), static_cast<Util::HistoryDelegate*>(plugin_.get()));
    // An entry holds the state of the moment it is appended, so the value must be set first. This
    // gives entry 0 the width 40 and entry 1 the width -25.
    Width().SetValue(40.0f);
    history.AppendState(String("Width 40 %"));
    Width().SetValue(-25.0f);
    history.AppendState(String("Width -25 %"));
    ASSERT_EQ(history.GetEntries().size(), 2u);
    EXPECT_EQ(history.GetEntries()[1].bytes.size(), plugin_->GetStateSize());
    EXPECT_GT(plugin_->GetStateSizeWithoutHostDefault(), 4u);
    EXPECT_EQ(plugin_->GetStateVersion(), 1u);

    EXPECT_TRUE(history.RestoreState(0));
    EXPECT_FLOAT_EQ(Width().GetValue(), 40.0f);
    EXPECT_TRUE(history.RestoreState(1));
    EXPECT_FLOAT_EQ(Width().GetValue(), -25.0f);

    // Half of entry 0 is offered while entry 1 is in force. The two widths differ, so a chunk
    // applied in part could show as a change from -25.
    std::vector<uint8_t> damaged = history.GetEntries()[0].bytes;
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(plugin_->SetState(static_cast<uint32_t>(damaged.size()), damaged.data(), 1));
    EXPECT_FLOAT_EQ(Width().GetValue(), -25.0f);
    // One byte too many, filled with 0xAB, so that anything written into it can be seen.
    std::vector<uint8_t> wrongSize(plugin_->GetStateSize() + 1, 0xAB);
    plugin_->GetState(static_cast<uint32_t>(wrongSize.size()), wrongSize.data());
    EXPECT_EQ(wrongSize, std::vector<uint8_t>(wrongSize.size(), 0xAB)) << "a buffer of another size stays as it was";
}

// Counts the product's custom message, as the editor's window hears it.
struct EditorWindow {
    EditorWindow()
    {
        Win::EnsureWindowClass("QxTestHistoryEditor", &Procedure);
        // A message-only window: it is never shown but has a queue and a procedure, which is all
        // the counting needs.
        window = Win::CreateWindowExW(0, "QxTestHistoryEditor", u"", 0, 0, 0, 0, 0, Win::HWND_MESSAGE,
                                      Win::GetModuleHandleA(nullptr), nullptr);
    }
    ~EditorWindow() { Win::DestroyWindow(window); }
    // A window procedure gets no object to work on, so it has to be static, and so does the
    // counter it raises.
    static Win::LRESULT Procedure(Win::HWND hwnd, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        // Only a message with both parameters zero is counted. It is then passed on to the default
        // procedure like any other.
        if (message == ProductConstants::AudioCustomMessage && wParam == 0 && lParam == 0)
            ++received;
        return Win::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    Win::HWND window = nullptr;
    static inline int received = 0;
};

// The history exists from the start-up selector on, with the instance as its delegate from
// construction; its first change tells the open editor once, and each opening once at most.
TEST(PluginHistoryDelegate, TheFirstChangeTellsTheOpenEditorOncePerOpening)
{
    Host::HostSide hostSide;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(hostSide);
    auto& context = dynamic_cast<Context::PelluxContextBase&>(plugin->GetContext());
    EXPECT_EQ(context.GetHistoryDelegate(), static_cast<Util::HistoryDelegate*>(plugin.get()));
    // The delegate is already known to the context while the history itself doesn't exist yet; the
    // start-up call makes it and passes the delegate on.
    EXPECT_EQ(context.GetHistoryStateController(), nullptr) << "made by selector 5";
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    HostProtocol::kUIThread, plugin.get(), nullptr),
              0);
    Controller::HistoryStateController& history = *context.GetHistoryStateController();
    EXPECT_EQ(history.GetHistoryDelegate(), static_cast<Util::HistoryDelegate*>(plugin.get()));

    EditorWindow editor;
    ASSERT_NE(editor.window, nullptr);
    // The counter is shared by all windows of this type, so it is set back before use.
    EditorWindow::received = 0;
    history.PushState(String("<Initial State>"), std::nullopt);
    plugin->NotifyHistoryActivity();
    // Without pumping, a message still in the queue would be missed and the zero below would prove
    // nothing.
    Win::PumpMessages();
    EXPECT_EQ(EditorWindow::received, 0) << "no editor is open";

    plugin->SetEditorWindow(editor.window);
    // Two changes and one direct notice make three occasions within one opening, yet only one
    // message may arrive.
    history.PushState(String("Width"), history.GetCurrentEntry());
    history.PushState(String("Width"), history.GetCurrentEntry());
    plugin->NotifyHistoryActivity();
    Win::PumpMessages();
    EXPECT_EQ(EditorWindow::received, 1);

    // Taking the window away and giving the same one back counts as a new opening, so one more
    // message is allowed: the total goes from 1 to 2 in spite of two notices.
    plugin->SetEditorWindow(nullptr);
    plugin->SetEditorWindow(editor.window);
    plugin->NotifyHistoryActivity();
    plugin->NotifyHistoryActivity();
    Win::PumpMessages();
    EXPECT_EQ(EditorWindow::received, 2) << "a new opening is told again";
    // The editor window is declared after the instance and destroyed before it, so the instance
    // must let go of the handle first.
    plugin->SetEditorWindow(nullptr);
}

// The product's editor opened by the host through the exported entry, with its history window.
class ProductHistoryWindow : public ::testing::Test {
protected:
    static constexpr uint32_t kEditor = HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand);

    void SetUp() override
    {
        Win::ResetInputState();
        plugin_ = PluginTest::MakeInstance(hostSide_);
        ASSERT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin_.get(), nullptr),
            0);
        Win::EnsureWindowClass("QxHistoryTestParent", &Win::DefWindowProcW);
        parent_ = Win::CreateWindowExW(0, "QxHistoryTestParent", u"Host", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 720,
                                       370, nullptr, nullptr, nullptr);
        // The operation stays at its initial value, which opens the editor; only the parent's
        // handle is added, passed as a 64-bit number.
        HostProtocol::EditorBlock open{};
        open.parentWindow = reinterpret_cast<uint64_t>(parent_);
        ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, HostProtocol::kUIThread, plugin_.get(), &open),
                  0);
        Win::PumpMessages();
        // The history window belongs to the product's own main window type. With any other editor
        // the cast gives null and the set-up ends here.
        auto* editor = dynamic_cast<UI::ComponentMainWindow*>(plugin_->GetEditor());
        ASSERT_NE(editor, nullptr);
        history_ = editor->GetHistoryWindow();
        ASSERT_NE(history_, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a set-up that failed halfway, hence the null checks. The order
        // goes from the inside out: history window, editor, instance and last the parent window
        // that held the editor.
        if (history_ != nullptr)
            history_->CloseToolWindow();
        if (plugin_ != nullptr) {
            HostProtocol::EditorBlock close{};
            close.operation = HostProtocol::kEditorClose;
            EXPECT_EQ(
                PluginEntry::Dispatch(HostProtocol::kMagic, kEditor, HostProtocol::kUIThread, plugin_.get(), &close),
                0);
        }
        plugin_.reset();
        if (parent_ != nullptr)
            Win::DestroyWindow(parent_);
        Win::PumpMessages();
    }

    // Opens the tool window and has it painted.
    UI::Native::HostWindowWindows& Show()
    {
        history_->ShowToolWindow();
        Win::PumpMessages();
        return Repaint();
    }
    // The history window must have been shown before, since its frame and host window are used
    // unchecked. The update is only requested here; the pump carries it out, so pixels read
    // afterwards are the new ones.
    UI::Native::HostWindowWindows& Repaint()
    {
        auto& tool = static_cast<UI::Native::HostWindowWindows&>(*history_->GetFrame()->GetHostWindow());
        tool.RequestUpdate();
        Win::PumpMessages();
        return tool;
    }
    void WritePicture(const UI::Native::HostWindowWindows& tool, const char* name) const
    {
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        // An empty optional means the picture was written. The ASSERT leaves only this function,
        // so the calling test goes on after a failure.
        ASSERT_EQ(tool.WritePresentedImage(String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
    }

    Host::HostSide hostSide_;
    std::unique_ptr<Plugin> plugin_;
    Win::HWND parent_ = nullptr;
    UI::PelluxHistoryWindow* history_ = nullptr;
};

// What the user does on the imager page, posted to the editor's window as the host's window system
// delivers it, becomes one history entry per change, named by the control and the value it left;
// Control+Z and Control+Y step through them, and a snapshot slot holds the entry it was set on.
TEST_F(ProductHistoryWindow, ThePagesControlsMakeOneEntryEachThatTheKeysStepThrough)
{
    auto* editor = dynamic_cast<UI::ComponentMainWindow*>(plugin_->GetEditor());
    auto* page = dynamic_cast<UI::ZyImagerModuleView*>(editor->GetModuleView().get());
    ASSERT_NE(page, nullptr);
    // The page reports its changes to the history window, which is how the gestures below become
    // entries.
    EXPECT_EQ(page->GetHistoryRecorder(), history_);
    auto& host = static_cast<UI::Native::HostWindowWindows&>(*editor->GetHostWindow());
    host.RequestUpdate();
    Win::PumpMessages();
    const Win::HWND window = host.GetNativeHandle();
    const UI::ZyImagerModuleView::Impl& m = page->GetImpl();
    const auto post = [window](uint32_t message, Win::WPARAM keys, UI::Point at) {
        Win::PostMessageW(window, message, keys, Win::MAKELPARAM(at.x, at.y));
    };
    // Gives a point in the editor window's coordinates: the position of the view's backing window
    // plus half the view's size. A view of 40 by 20 at (10, 20) gives (30, 30).
    const auto centre = [](const Brisvel::View& view) {
        const UI::Point origin = view.GetBackingWindow()->GetFramePosition();
        return UI::Point(origin.x + static_cast<int32_t>(view.GetFrame().width / 2),
                         origin.y + static_cast<int32_t>(view.GetFrame().height / 2));
    };
    // Turns a slider position from 0 to 1 into a window point. The fraction of a pixel is cut off,
    // so a drag may land slightly beside the exact value.
    const auto onTrack = [](const Brisvel::Slider& slider, float t) {
        const UI::Point origin = slider.GetPrimitive()->GetBackingWindow()->GetFramePosition();
        const Brisvel::Point at = slider.GetPrimitive()->PositionAt(t);
        return UI::Point(origin.x + static_cast<int32_t>(at.x), origin.y + static_cast<int32_t>(at.y));
    };
    const auto click = [&](UI::Point at) {
        post(Win::WM_MOUSEMOVE, 0, at);
        post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, at);
        post(Win::WM_LBUTTONUP, 0, at);
    };
    const auto drag = [&](UI::Point from, UI::Point to) {
        post(Win::WM_MOUSEMOVE, 0, from);
        post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, from);
        // Four moves in equal parts: from x 100 to 180 they go to 120, 140, 160 and 180.
        // Multiplying before dividing makes the last one hit the target exactly.
        for (int step = 1; step <= 4; ++step)
            post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON,
                 UI::Point(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
        post(Win::WM_LBUTTONUP, 0, to);
    };
    // Windows replaces the second press of a double click with its own message, so the sequence is
    // down, up, double click, up.
    const auto doubleClick = [&](UI::Point at) {
        click(at);
        post(Win::WM_LBUTTONDBLCLK, Win::MK_LBUTTON, at);
        post(Win::WM_LBUTTONUP, 0, at);
    };
    auto* root = plugin_->GetTransform() != nullptr ? &plugin_->GetTransform()->GetDSPSet() : nullptr;
    const auto choice = [root](const char* path) {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(root, String(path));
    };
    auto* width = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
        root, String("Stereo Imager.Band 1 Width Percent"));
    ASSERT_NE(width, nullptr);
    const auto names = [this] {
        std::vector<std::string> all;
        for (const auto& entry : history_->GetController().GetEntries())
            all.push_back(entry.name.Bytes());
        return all;
    };
    ASSERT_EQ(names(), std::vector<std::string>{"<Initial State>"});

    // A null entry means the gesture must leave the history as it is, because it changes no value.
    struct Gesture {
        const char* what;
        std::function<void()> play;
        const char* entry;
    };
    // The gestures build on each other and must stay in this order: the double click resets the
    // width that the first drag has set. The track runs evenly from -100 to 100 %, so position 0.7
    // gives 0.7 * 200 - 100 = 40 %.
    const Gesture gestures[] = {
        {"a drag of Width",
         [&] { drag(onTrack(*m.widthSlider, m.widthSlider->NormalisedPosition()), onTrack(*m.widthSlider, 0.7f)); },
         "Width : 40 %"},
        {"the stereoizer switch", [&] { click(centre(*m.stereoizerPowerButton)); }, "Stereoize : On"},
        {"the stereoizer's mode I", [&] { click(centre(*m.stereoizerModeOne)); }, "Stereoizer Mode I"},
        {"a double click on the Width handle",
         [&] { doubleClick(onTrack(*m.widthSlider, m.widthSlider->NormalisedPosition())); }, "Width : 0 %"},
        {"the vectorscope's mode it shows already", [&] { click(centre(*m.polarSampleButton)); }, nullptr},
        {"the vectorscope's Polar Level", [&] { click(centre(*m.polarLevelButton)); }, "Vectorscope Polar Level"},
    };
    std::vector<std::string> expected{"<Initial State>"};
    float firstDrag = 0.0f;
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.what);
        gesture.play();
        Win::PumpMessages();
        if (gesture.entry != nullptr)
            expected.push_back(gesture.entry);
        EXPECT_EQ(names(), expected);
        // Only after the first gesture are there two expected entries. The real value is kept,
        // because the name shows a rounded 40 % and the later comparisons need what the pixels
        // gave.
        if (expected.size() == 2 && firstDrag == 0.0f)
            firstDrag = width->GetValue();
    }
    EXPECT_EQ(history_->GetHistoryList()->GetItemCount(), expected.size()) << "a row per entry";
    Controller::EnumParam* mode = choice("Stereo Imager.SmoothVectorscope Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetValue(), 2u) << "Polar Level";

    // The desktop's chords, with the keyboard support that gives the editor every key.
    Controller::EnumParam* support = choice("Global.Global Keyboard Support");
    ASSERT_NE(support, nullptr);
    // Kept so that the setting can be put back at the end of the test.
    const unsigned int supportBefore = support->GetValue();
    support->SetValue(2u);
    const auto chord = [&](uint32_t key) {
        // Control is set as a key state while only the letter is posted. It must stay down until
        // the pump is over, as the letter is handled there.
        Win::SetKeyDown(Win::VK_CONTROL, true);
        Win::PostMessageW(window, Win::WM_KEYDOWN, key, 1);
        Win::PumpMessages();
        Win::SetKeyDown(Win::VK_CONTROL, false);
    };
    // Six entries exist, numbered 0 to 5, and the last is current. The first undo goes to 4, where
    // the mode is 1 again; the second goes to 3, from before the width was reset; the redo returns
    // to 4 with its width of 0.
    chord('Z');
    EXPECT_EQ(mode->GetValue(), 1u) << "Control+Z undid the mode";
    EXPECT_EQ(history_->GetHistoryList()->GetSelection(), std::optional<uint32_t>(4));
    chord('Z');
    EXPECT_FLOAT_EQ(width->GetValue(), firstDrag) << "and then the reset";
    chord('Y');
    EXPECT_FLOAT_EQ(width->GetValue(), 0.0f) << "Control+Y redid the reset";
    EXPECT_EQ(names(), expected) << "stepping adds no entry";

    // The first drag's row picked in the list, "Set" under A, a change, then A.
    UI::Native::HostWindowWindows& tool = Show();
    const auto clickTool = [&tool](UI::Point at) {
        Win::PostMessageW(tool.GetNativeHandle(), Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, Win::MAKELPARAM(at.x, at.y));
        Win::PostMessageW(tool.GetNativeHandle(), Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(at.x, at.y));
        Win::PumpMessages();
    };
    const auto middle = [](const UI::Window& button) {
        const UI::Rect& r = button.GetBounds();
        return UI::Point((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    };
    const UI::ListBox& list = *history_->GetHistoryList();
    // One and a half cells below the top is the middle of the second row. With cells 20 high that
    // is 30, inside row 1 from 20 to 40.
    clickTool(UI::Point(list.GetBounds().x1 + 100, list.GetBounds().y1 + list.GetCellHeight() * 3 / 2));
    EXPECT_EQ(list.GetSelection(), std::optional<uint32_t>(1));
    EXPECT_FLOAT_EQ(width->GetValue(), firstDrag) << "the row picked is restored";
    clickTool(middle(*history_->GetStoreButton(0)));
    // A slot holds the number of an entry and not a copy of the state.
    ASSERT_EQ(history_->GetController().GetSnapshots()[0], std::optional<uint32_t>(1));
    // Position 0.25 gives 0.25 * 200 - 100 = -50 %. Entry 1 is current at this moment, so the new
    // entry takes the place of the four after it and three remain.
    drag(onTrack(*m.widthSlider, m.widthSlider->NormalisedPosition()), onTrack(*m.widthSlider, 0.25f));
    Win::PumpMessages();
    EXPECT_LT(width->GetValue(), 0.0f);
    EXPECT_EQ(names(), (std::vector<std::string>{"<Initial State>", "Width : 40 %", "Width : -50 %"}))
        << "a change after a step back drops the entries after it";
    // Entry 1 lies before the cut, so the slot's number still points to the same state.
    clickTool(middle(*history_->GetRecallButton(0)));
    EXPECT_FLOAT_EQ(width->GetValue(), firstDrag) << "A brings back the first drag";
    // A machine-wide setting: the next test's editor finds it as it was.
    support->SetValue(supportBefore);
}

// Once the entries overflow the list, the list's bar shows where and as the window's layout has it.
TEST_F(ProductHistoryWindow, AnOverflowingListShowsItsLayoutsBar)
{
    UI::PelluxHistoryWindow& history = *history_;
    // Only the names differ, as the width itself is never moved; the rows are what fills the list.
    for (int32_t step = 1; step <= 30; ++step)
        history.PushState(String("Width %1 %").Arg(step));
    UI::Native::HostWindowWindows& tool = Show();
    WritePicture(tool, "history-window-scrolled.png");

    UI::ListBox* list = history.GetHistoryList();
    auto* bar = dynamic_cast<UI::CorvelProperScrollBar*>(list->GetScrollView()->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetBounds(), UI::Rect(314, 329, 0, 378));
    // The last entry is selected, so the handle stands at the track's foot and the track shows
    // above it; both are looked at down the bar's middle.
    const UI::Rect track = bar->GetTrackRect();
    // The handle has to start more than 20 pixels down, or the point looked at 10 pixels below the
    // track's top would lie on it.
    ASSERT_GT(bar->GetThumbOffset(), 20);
    // The bar's bounds are relative to the list and the list's to the window, so both offsets are
    // added before going to the bar's middle.
    const int32_t x = list->GetBounds().x1 + bar->GetBounds().x1 + bar->GetWidth() / 2;
    const int32_t top = list->GetBounds().y1 + bar->GetBounds().y1 + track.y1;
    EXPECT_EQ(TestSupport::PresentedPixel(tool, x, top + 10), 0xFF313A42u) << "the track";
    EXPECT_EQ(TestSupport::PresentedPixel(tool, x, top + bar->GetThumbOffset() + bar->GetThumbLength() / 2),
              0xFFEBEBEBu)
        << "the handle";
}

// The recall buttons' letters and the store buttons' "Set" are the buttons' captions, drawn over
// their pictures: each word shows once, so the face under a caption is plain.
TEST_F(ProductHistoryWindow, EachSnapshotButtonShowsItsCaptionOnce)
{
    UI::PelluxHistoryWindow& history = *history_;
    history.PushState(String("Width 30 %"));
    history.StoreSnapshot(0);
    UI::Native::HostWindowWindows& tool = Show();
    WritePicture(tool, "history-window-captions.png");

    std::vector<UI::PushButton*> buttons;
    for (uint32_t slot = 0; slot < history.GetSlotCount(); ++slot) {
        buttons.push_back(history.GetRecallButton(slot));
        buttons.push_back(history.GetStoreButton(slot));
    }
    // The pixels inside the button's rounded edges that differ from its face beside them.
    const auto marked = [&tool](const UI::PushButton& button) {
        const UI::Rect r = button.GetBounds();
        const uint32_t face = TestSupport::PresentedPixel(tool, r.x1 + 2, (r.y1 + r.y2) / 2);
        int count = 0;
        for (int32_t y = r.y1 + 3; y <= r.y2 - 3; ++y)
            for (int32_t x = r.x1 + 4; x <= r.x2 - 4; ++x)
                count += TestSupport::PresentedPixel(tool, x, y) != face ? 1 : 0;
        return count;
    };
    std::vector<String> captions;
    for (UI::PushButton* button : buttons) {
        SCOPED_TRACE(button->GetName().Bytes());
        captions.push_back(button->GetCaptionText());
        EXPECT_FALSE(captions.back().IsEmpty());
        EXPECT_GT(marked(*button), 10) << "the caption";
        // Emptying a caption here doesn't disturb the buttons still to be counted: nothing is
        // pumped in this loop, so the picture already presented stays as it was.
        button->SetCaption(String(""));
    }
    // The whole window has to be painted afresh before the second count, which would otherwise
    // still find the old captions.
    history.InvalidateWhole();
    Repaint();
    for (UI::PushButton* button : buttons) {
        SCOPED_TRACE(button->GetName().Bytes());
        EXPECT_EQ(marked(*button), 0) << "a word of the picture's own under the caption";
    }
}

}  // namespace
