/*
 * Drives the options dialog from outside, the way a plug-in editor does: through its launch
 * command, its buttons and raw key messages to its native tool window. The fixture sets up a fake
 * registry, a plug-in, a canvas and an editor window, and each test then calls Build to put a
 * dialog on a new tool window. Launch toggles the dialog, so most tests alternate opening and
 * closing calls. Results are read back from the dialog's pages, the stored settings, the commands
 * on the canvas and the presented pixels. Resetting the tool window ends a dialog's life, and
 * Build must run again before dialog_ is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "ui/controllers/CommonOptionsController.h"
#include "platform/registry/Registry.h"
#include "platform/win/Window.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/options/OptionsCanvas.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/Tab.h"
#include "ui/controls/Text.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowStack.h"
#include "ui/graphics/Font.h"
#include "views/options/GeneralTab.h"
#include "views/options/OptionDialog.h"
#include "views/options/OptionTabBase.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using UI::Window;
using UI::Dialog::Option;
using UI::Dialog::OptionBase;
using UI::Dialog::OptionConfig;
using UI::Dialog::OptionTab::BoundParam;

String ProductKey()
{
    const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
    return String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode());
}

// The keys the tool window passes on land here, as in the editor's window.
int forwardedKeys = 0;
// Counts key presses and still hands each message to the default procedure, so the window
// otherwise behaves like a plain one. The count is a global because a window procedure has no
// access to the fixture; tests set it to 0 before they measure.
Win::LRESULT EditorWindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_KEYDOWN)
        ++forwardedKeys;
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// The product's record: the Imager page only.
OptionConfig ProductConfig()
{
    OptionConfig config;
    config.flags[OptionConfig::kImager] = true;
    return config;
}

// A bound parameter's value as a number, and a move away from it within its range.
double ValueOf(const BoundParam& bound)
{
    // A double holds a bool, a 32-bit unsigned and a float exactly, so the tests can compare
    // values of all kinds with plain equality.
    return std::visit([](auto* param) { return static_cast<double>(param->GetValue()); }, bound);
}
// Guarantees a changed value as long as the range has two different ends. A flag is flipped; a
// number goes to its minimum, or to its maximum if it is already there. With a range of 0 to 10, a
// value of 2 becomes 0 and a value of 0 becomes 10.
void MoveAway(const BoundParam& bound)
{
    if (auto* const* flag = std::get_if<Controller::BoolParam*>(&bound)) {
        (*flag)->SetValue(!(*flag)->GetValue());
        return;
    }
    std::visit(
        [](auto* param) {
            // The visitor is instantiated for each alternative of the variant, including the flag
            // that has already returned above. The compile-time test keeps the range code out of
            // that instantiation.
            if constexpr (!std::is_same_v<decltype(param), Controller::BoolParam*>) {
                const auto range = param->GetRange();
                param->SetValue(param->GetValue() == range.minimum ? range.maximum : range.minimum);
            }
        },
        bound);
}

// The dialog as the main window builds it: on the frame of its own tool host window, over the
// product's instance (its DSP set, plug-in, settings store and context) in a sandbox registry,
// with an editor window of the test's own as the target of the keys the dialog does not use.
class OptionDialogTest : public ::testing::Test {
protected:
    OptionDialogTest()
    {
        // The order matters here: the key state is cleared and the fake registry is put in place
        // before the settings are written and the plug-in is created, so both work on the fake
        // one.
        Win::ResetInputState();
        Registry::SetCurrentUser(registry_);
        // No update check leaves the machine.
        Util::ConfigFile(ProductKey())
            .SetString(String(Controller::CommonOptionsController::kAddressSetting), String(""));
        plugin_ = std::make_unique<MainTest::ProductEditorPlugin>();
        OptionsTest::PrepareCanvas(canvas_);
        // The pages' layouts bind by key path: the DSP set under "dsp" and the context's roots.
        canvas_.AddKeyValueCodingChild("dsp", boost::any(plugin_->GetRootController()));
        plugin_->GetContext()->RegisterKeyValueRoots(&canvas_);
        Win::EnsureWindowClass("QxOptionsTestEditor", &EditorWindowProc);
        editor_ = Win::CreateWindowExW(0, "QxOptionsTestEditor", u"", Win::WS_POPUP | Win::WS_VISIBLE, 40, 30, 900, 500,
                                       nullptr, Win::GetModuleHandleA(nullptr), nullptr);
        forwardedKeys = 0;
    }
    // Takes things down in reverse of their use. The tool window goes first, while the canvas,
    // plug-in and editor window it was given still exist. The context's roots are then detached
    // from the canvas before the plug-in that owns the context is released, and the fake registry
    // is withdrawn last.
    ~OptionDialogTest() override
    {
        tool_.reset();
        Win::DestroyWindow(editor_);
        Win::PumpMessages();
        plugin_->GetContext()->RegisterKeyValueRoots(nullptr);
        plugin_.reset();
        Registry::SetCurrentUser(nullptr);
    }

    // [ui-thread] Builds the dialog once, as the owner does; a null plug-in builds it without.
    Option& Build(OptionConfig config = ProductConfig(), bool withPlugin = true, bool withHost = true)
    {
        // The argument is evaluated before reset releases the old pointer, so a second Build would
        // create the new window while the previous one still exists. Tests that build more than
        // once therefore call tool_.reset() first.
        tool_.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
            &canvas_, "Pellux Options Host Window", nullptr, plugin_->GetSettings()));
        config.context = plugin_->GetContext();
        UI::Frame* frame = tool_->GetFrame();
        auto* set = dynamic_cast<DSP::DSPSetBase*>(plugin_->GetRootController());
        // The fixture holds this as a plain pointer and has no delete for it. Once tool_ is reset
        // the dialog's commands are gone from the canvas, and dialog_ must be treated as dangling
        // until the next Build.
        dialog_ = new Option(frame, nullptr, set, plugin_->GetSettings(), String("v2.0.0.46"), config,
                             withPlugin ? plugin_.get() : nullptr);
        dialog_->BuildLayout();
        if (withHost)
            dialog_->SetHostWindow(tool_.get(), editor_);
        frame->SetRootWindow(dialog_);
        frame->SetPaintEnabled(true);
        return *dialog_;
    }
    // Returns whether a handler accepted the command. The command is a toggle: sent while the
    // dialog is open, it closes it whatever tab is given, so two calls of Launch(0) in a row end
    // with a closed dialog. Messages are pumped afterwards so that posted work is done before the
    // caller checks anything.
    bool Launch(std::optional<uint32_t> tab)
    {
        Command::LaunchOptionsCommand launch(String(Option::kLaunchCommand), nullptr, tab);
        const bool handled = Commands().Invoke(launch);
        Win::PumpMessages();
        return handled;
    }
    // A key press as the tool window's native window receives it.
    void Press(uint32_t key, bool control = false)
    {
        // The control state has to be set before the message, because SendMessageW runs the
        // handler before it returns. It is cleared again at once so that later presses do not
        // inherit it.
        Win::SetKeyDown(Win::VK_CONTROL, control);
        Win::SendMessageW(tool_->GetNativeHandle(), Win::WM_KEYDOWN, key, 0);
        Win::SetKeyDown(Win::VK_CONTROL, false);
        Win::PumpMessages();
    }
    // A null pointer or a window of another kind fails the assertion. The assertion leaves only
    // this helper, so the calling test carries on after such a failure.
    void Click(Window* button)
    {
        ASSERT_NE(dynamic_cast<UI::PushButton*>(button), nullptr);
        dynamic_cast<UI::PushButton*>(button)->Click();
        Win::PumpMessages();
    }
    std::vector<std::string> TabNames() const
    {
        std::vector<std::string> names;
        for (const UI::Dialog::OptionTab::Base* page : dialog_->GetPages())
            names.push_back(page->GetTabName().Bytes());
        return names;
    }
    // Every page's bound values, page by page.
    std::vector<std::vector<double>> Values() const
    {
        // One row per page in tab order, so row 2 belongs to the page at index 2. Two results can
        // be compared as a whole, or row by row to see which page changed.
        std::vector<std::vector<double>> values;
        for (UI::Dialog::OptionTab::Base* page : dialog_->GetPages()) {
            std::vector<double>& row = values.emplace_back();
            for (const BoundParam& bound : page->GetBoundParams())
                row.push_back(ValueOf(bound));
        }
        return values;
    }
    // Moves the first bound value of the pages at the indices.
    void Edit(std::initializer_list<uint32_t> pages)
    {
        for (uint32_t page : pages) {
            // A page without bound parameters fails here, since front() on an empty vector is
            // undefined and the edit would prove nothing.
            const std::vector<BoundParam> bound = dialog_->GetPages()[page]->GetBoundParams();
            ASSERT_FALSE(bound.empty()) << page;
            MoveAway(bound.front());
        }
    }
    // The fallback is a number that no tab in these tests has, so a missing setting cannot pass
    // for a stored tab.
    uint32_t StoredTab() const { return plugin_->GetSettings()->GetUInt(String(OptionBase::kLastTabSetting), 12345u); }
    Command::CommandManager& Commands() { return canvas_.GetCommandManager(); }
    // An unchecked downcast: it holds as long as the platform factory used in Build creates the
    // Windows host window.
    UI::Native::HostWindowWindows& tool() const { return static_cast<UI::Native::HostWindowWindows&>(*tool_); }
    // The throttle is reset before the request so that a repaint shortly after another is not held
    // back. Pixels must be read after this, as they come from the last presented picture.
    void Repaint()
    {
        tool_->ResetUpdateThrottle();
        tool_->RequestUpdate();
        Win::PumpMessages();
    }
    void WritePicture(const char* name)
    {
        Repaint();
        Win::PumpMessages();
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        // An empty optional means the picture was written; a returned value makes the assertion
        // fail.
        ASSERT_EQ(tool().WritePresentedImage(String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
    }

    // Declared first and so destroyed last, after the plug-in and the windows that were set up on
    // it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    std::unique_ptr<MainTest::ProductEditorPlugin> plugin_;
    UI::Canvas canvas_{"UI/Layouts"};
    Win::HWND editor_ = nullptr;
    std::unique_ptr<UI::Native::HostWindow> tool_;
    Option* dialog_ = nullptr;
};

TEST_F(OptionDialogTest, TheProductsRecordGivesFourPagesInATitledToolWindowAndItsCommands)
{
    Option& dialog = Build();
    EXPECT_EQ(dialog.GetName(), String("Dialog Option"));
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"General", "Spectrum", "Imager", "I/O"}));
    EXPECT_NE(dialog.GetGeneralPage(), nullptr);
    const auto options = Commands().FindCommand(String("FIle.Options"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->label, String("Options"));
    EXPECT_TRUE(options->has_label);
    ASSERT_NE(Commands().FindCommand(String("Launch Options Dialog")), nullptr);

    ASSERT_TRUE(Launch(std::nullopt));
    ASSERT_TRUE(dialog.IsOpen());
    EXPECT_EQ(tool_->GetTitle(), String("Pellux Imager 2 Options"));
    Win::RECT client{};
    Win::GetClientRect(tool_->GetNativeHandle(), &client);
    EXPECT_EQ(client.right - client.left, 690);
    EXPECT_EQ(client.bottom - client.top, 460);
    EXPECT_EQ(dialog.GetWidth(), 690);
    EXPECT_EQ(dialog.GetHeight(), 460);
    EXPECT_EQ(dialog.GetState(), UI::Dialog::Base::kShown);

    // Destroying the tool window must also remove both commands. The canvas lives on, and a
    // command left behind would lead to a dialog that no longer exists.
    tool_.reset();
    EXPECT_EQ(Commands().FindCommand(String("FIle.Options")), nullptr);
    EXPECT_EQ(Commands().FindCommand(String("Launch Options Dialog")), nullptr);
}

// The first opening puts the window beside the editor (900 x 500 at 40, 30), which it must not
// cover, with the keyboard; once the user has moved it, it opens again where it was left.
TEST_F(OptionDialogTest, TheWindowOpensBesideTheEditorWithTheKeyboardThenWhereItWasLeft)
{
    Build();
    ASSERT_TRUE(Launch(0));
    Win::RECT opened{};
    Win::GetWindowRect(tool_->GetNativeHandle(), &opened);
    // The editor's right edge is at 40 + 900 = 940, so the left edge must fall strictly between
    // 940 and 960, and the top must equal the editor's 30.
    EXPECT_GT(opened.left, 940) << "right of the editor, clear of it";
    EXPECT_LT(opened.left, 960) << "and near it";
    EXPECT_EQ(opened.top, 30);
    EXPECT_EQ(Win::GetFocus(), tool_->GetNativeHandle()) << "the keys typed next are its own";

    const int32_t width = opened.right - opened.left;
    const int32_t height = opened.bottom - opened.top;
    tool_->SetBounds(300, 420, width, height);
    // This launch closes the dialog and the next one reopens it. The native window is gone in
    // between, so the position has to survive outside it.
    ASSERT_TRUE(Launch(0));
    ASSERT_EQ(tool_->GetNativeHandle(), nullptr) << "closed";
    ASSERT_TRUE(Launch(0));
    Win::RECT reopened{};
    Win::GetWindowRect(tool_->GetNativeHandle(), &reopened);
    EXPECT_EQ(reopened.left, 300);
    EXPECT_EQ(reopened.top, 420);
    EXPECT_EQ(reopened.right - reopened.left, width);
    EXPECT_EQ(reopened.bottom - reopened.top, height);
}

TEST_F(OptionDialogTest, WithoutAPlugInTheWindowTakesTheFamilysTitle)
{
    // Only the dialog is given a null plug-in. The fixture's plug-in still exists and supplies the
    // settings, the context and the DSP set.
    Option& dialog = Build(ProductConfig(), false);
    ASSERT_TRUE(Launch(0));
    ASSERT_TRUE(dialog.IsOpen());
    EXPECT_EQ(tool_->GetTitle(), String("Pellux 9 Options"));
}

TEST_F(OptionDialogTest, TheFlagsDecideThePagesAndEveryRecordEndsWithTheIOPageAndTheCommand)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> flags;
        std::vector<std::string> pages;
        bool fillShown;
    };
    // Read against the first row, each entry shows what a flag adds: 10 brings the Imager page, 0
    // brings all the module pages at once, 16 appends Social after I/O, and 8 adds no page but
    // hides the fill control on the Spectrum page. General and Spectrum lead each list, which is
    // why the loop can look for that control on page 1.
    const Case cases[] = {
        {"none", {}, {"General", "Spectrum", "I/O"}, true},
        {"the whole suite",
         {0},
         {"General", "Spectrum", "Equalizer", "Dynamics", "Imager", "Dynamic EQ", "Exciter", "I/O"},
         true},
        {"imager and community", {10, 16}, {"General", "Spectrum", "Imager", "I/O", "Social"}, true},
        {"no spectrum fill", {8, 10}, {"General", "Spectrum", "Imager", "I/O"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionConfig config;
        for (std::size_t flag : c.flags)
            config.flags[flag] = true;
        Build(config);
        EXPECT_EQ(TabNames(), c.pages);
        Window* fill = dialog_->GetPages()[1]->FindChild(String("Fill Spectrum"));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->IsVisible(), c.fillShown);
        EXPECT_NE(Commands().FindCommand(String("FIle.Options")), nullptr);
        tool_.reset();
    }
}

TEST_F(OptionDialogTest, ControlPageKeysWalkTheTabsRoundAndEveryChangeIsStored)
{
    Option& dialog = Build();
    ASSERT_TRUE(Launch(0));
    struct Step {
        uint32_t key;
        uint32_t tab;
    };
    // Key 33 is Page Up and 34 is Page Down. Starting at tab 0 of four, Page Up wraps to 3 and
    // then goes to 2; Page Down goes to 3, wraps to 0 and ends at 1. Each step depends on the tab
    // the previous one left.
    const Step steps[] = {{33, 3}, {33, 2}, {34, 3}, {34, 0}, {34, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        Press(step.key, true);
        EXPECT_EQ(dialog.GetCurrentTab(), step.tab);
        EXPECT_EQ(StoredTab(), step.tab);
        EXPECT_TRUE(dialog.GetTabButtons()[step.tab]->IsSelected());
        EXPECT_TRUE(dialog.GetPages()[step.tab]->IsVisible());
    }
    Press(33);
    EXPECT_EQ(dialog.GetCurrentTab(), 1u) << "Page Up alone is no tab key";
}

TEST_F(OptionDialogTest, TheStoredTabOpensUnlessNoPageHasIt)
{
    struct Case {
        uint32_t stored;
        uint32_t opened;
    };
    // Four pages have the indices 0 to 3, so 2 and 3 open as stored, while 4, just past the end,
    // and 99 fall back to 0.
    for (const Case& c : {Case{2, 2}, Case{3, 3}, Case{4, 0}, Case{99, 0}}) {
        SCOPED_TRACE(c.stored);
        // Written before Build, because the tab is checked without any launch: the stored number
        // is applied while the dialog is being built.
        plugin_->GetSettings()->SetUInt(String(OptionBase::kLastTabSetting), c.stored);
        Option& dialog = Build();
        EXPECT_EQ(dialog.GetCurrentTab(), c.opened);
        EXPECT_TRUE(dialog.GetPages()[c.opened]->IsVisible());
        EXPECT_EQ(StoredTab(), c.stored) << "only a change of tab writes it";
        tool_.reset();
    }
}

TEST_F(OptionDialogTest, AnOpeningAtATabWithoutAPageKeepsTheCurrentOneAndTheCommandOpensTheFirst)
{
    Option& dialog = Build();
    ASSERT_TRUE(Launch(2));
    EXPECT_EQ(dialog.GetCurrentTab(), 2u);
    // The dialog is open, so this closes it and its tab argument is not applied. Tab 2 is still
    // current when Launch(7) opens the dialog again.
    ASSERT_TRUE(Launch(0));
    ASSERT_FALSE(dialog.IsOpen());
    ASSERT_TRUE(Launch(7));
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetCurrentTab(), 2u) << "the I/O window's tab 7 exists only with every module page";
    ASSERT_TRUE(Launch(0));
    // The menu command also toggles, but it opens at tab 0 even though tab 2 was the current one.
    EXPECT_TRUE(Commands().InvokeCommand(String("FIle.Options")));
    Win::PumpMessages();
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetCurrentTab(), 0u);
    EXPECT_TRUE(Commands().InvokeCommand(String("FIle.Options")));
    Win::PumpMessages();
    EXPECT_FALSE(dialog.IsOpen());
}

TEST_F(OptionDialogTest, CancelAndEscapeRestoreTheShowingsValuesAndUndoAReset)
{
    Option& dialog = Build();
    for (const char* how : {"Cancel", "Escape"}) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(Launch(0));
        // Reset acts on the current page, so the Imager page has to be selected before the button
        // is clicked.
        dialog.SelectTab(2);
        const std::vector<std::vector<double>> shown = Values();
        Edit({0, 2});
        std::vector<std::vector<double>> edited = Values();
        // Makes sure the edits really changed something; otherwise the restore check further down
        // would pass without a restore.
        ASSERT_NE(edited, shown);

        // Reset touches the Imager page only; the General page's edit stays.
        Click(dialog.GetResetButton());
        EXPECT_TRUE(dialog.IsOpen());
        const std::vector<std::vector<double>> reset = Values();
        EXPECT_EQ(reset[0], edited[0]);
        EXPECT_EQ(reset[1], edited[1]);
        EXPECT_EQ(reset[3], edited[3]);
        const std::vector<BoundParam> imager = dialog.GetPages()[2]->GetBoundParams();
        for (size_t i = 0; i < imager.size(); ++i)
            EXPECT_EQ(reset[2][i], std::visit([](auto* p) { return static_cast<double>(p->GetDefault()); }, imager[i]));

        // Converted to a string because how is a plain character pointer, and comparing it
        // directly would compare addresses.
        if (std::string(how) == "Cancel")
            Click(dialog.GetCancelButton());
        else
            Press(27);
        // The whole set is back, including the reset page. Reset therefore does not renew the
        // snapshot taken when the dialog was shown.
        EXPECT_EQ(Values(), shown);
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_EQ(dialog.GetState(), UI::Dialog::Base::kHidden);
    }
}

TEST_F(OptionDialogTest, OKTheLaunchAndTheCloseControlKeepTheEditsAndTheNextShowingSnapshotsAnew)
{
    Option& dialog = Build();
    Trackable tracker;
    std::vector<bool> visibility;
    // Each change of visibility appends one entry, so back() tells what the latest signal said.
    dialog.GetVisibilitySignal().Connect(tracker, [&](bool shown) { visibility.push_back(shown); });
    for (const char* how : {"OK", "launch", "close control"}) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(Launch(0));
        ASSERT_TRUE(dialog.IsOpen());
        EXPECT_TRUE(visibility.back());
        Edit({0, 1});
        const std::vector<std::vector<double>> edited = Values();
        const std::string way(how);
        if (way == "OK")
            Click(dialog.GetOKButton());
        else if (way == "launch")
            ASSERT_TRUE(Launch(0));
        else
            Win::SendMessageW(tool_->GetNativeHandle(), Win::WM_CLOSE, 0, 0);
        Win::PumpMessages();
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_EQ(dialog.GetState(), UI::Dialog::Base::kHidden);
        EXPECT_FALSE(visibility.back());
        EXPECT_EQ(Values(), edited);

        // A new showing's Cancel undoes only its own edits.
        ASSERT_TRUE(Launch(0));
        // Take a number with a range of 0 to 10 that starts at 2. The first edit makes it 0 and
        // closing keeps that; this edit makes it 10, and Cancel must return it to 0, not to 2.
        Edit({0});
        Click(dialog.GetCancelButton());
        EXPECT_EQ(Values(), edited);
    }
}

TEST_F(OptionDialogTest, OnlyALaunchInvocationWithAToolWindowIsHandled)
{
    Build(ProductConfig(), true, false);
    EXPECT_FALSE(Launch(0)) << "before SetHostWindow";
    tool_.reset();
    Option& dialog = Build();
    // It carries the same command name as a launch but is of the plain invocation type. The name
    // alone does not open the dialog, and the call reports that it was not handled.
    Command::CommandInvocation plain(String(Option::kLaunchCommand), nullptr);
    EXPECT_FALSE(Commands().Invoke(plain));
    Win::PumpMessages();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_TRUE(Launch(0));
    EXPECT_TRUE(dialog.IsOpen());
}

TEST_F(OptionDialogTest, HelpSendsTheCurrentPagesTopic)
{
    Option& dialog = Build();
    Trackable tracker;
    std::vector<unsigned int> topics;
    dialog.HelpRequested().Connect(tracker, [&](unsigned int topic) { topics.push_back(topic); });
    ASSERT_TRUE(Launch(0));
    for (uint32_t tab = 0; tab < 4; ++tab) {
        dialog.SelectTab(tab);
        Click(dialog.GetHelpButton());
    }
    // The General page sends topic 3 and the other three pages send 2, in the order in which the
    // loop selected them.
    EXPECT_EQ(topics, (std::vector<unsigned int>{3, 2, 2, 2}));
}

TEST_F(OptionDialogTest, TabButtonsAreTheirCaptionsWidthAndSitSideBySideAtTheTop)
{
    Option& dialog = Build();
    ASSERT_TRUE(Launch(0));
    UI::Font* font = canvas_.GetFont();
    ASSERT_NE(font, nullptr);
    // The first value is the default and is checked without being set. The other two tell rounding
    // from truncation: for a caption 40 wide, 12.4 gives 52 and 12.6 gives 53.
    for (float border : {30.0f, 12.4f, 12.6f}) {
        SCOPED_TRACE(border);
        if (border != 30.0f)
            dialog.SetFloatProperty(String("Tab Border Width"), border);
        EXPECT_EQ(dialog.GetTabBorderWidth(), border);
        int32_t x = 0;
        for (size_t i = 0; i < dialog.GetTabButtons().size(); ++i) {
            const UI::Tab* tab = dialog.GetTabButtons()[i];
            const float text = static_cast<float>(font->GetTextWidth(dialog.GetPages()[i]->GetTabName(), 1.0f));
            EXPECT_EQ(tab->GetWidth(), static_cast<int32_t>(std::floor(text + border + 0.5f)))
                << dialog.GetPages()[i]->GetTabName().Bytes();
        }
        // Changing the border already changes the widths, but the positions are only checked after
        // a layout. From x = 0, each tab is expected to start at the previous tab's x2 + 1.
        dialog.Layout();
        for (const UI::Tab* tab : dialog.GetTabButtons()) {
            EXPECT_EQ(tab->GetBounds().x1, x);
            EXPECT_EQ(tab->GetBounds().y1, 0);
            EXPECT_EQ(tab->GetHeight(), 39);
            x = tab->GetBounds().x2 + 1;
        }
    }
}

TEST_F(OptionDialogTest, TheVersionTextIsTheLayoutsBlackUntilThePaletteChanges)
{
    Option& dialog = Build();
    UI::Text* version = dialog.GetVersionTextWindow();
    EXPECT_EQ(version->GetText(), String("v2.0.0.46"));
    // The mask drops the alpha byte, so only the colour itself is compared.
    EXPECT_EQ(version->GetColor() & 0xFFFFFFu, 0x000000u);
    dialog.OnPaletteChanged();
    EXPECT_EQ(version->GetColor() & 0xFFFFFFu, 0xA5ACB2u);
    EXPECT_FALSE(dialog.GetCaptionLine()->IsVisible());
    EXPECT_EQ(dialog.GetInteriorBox()->GetOwnAlpha(), 0);
}

TEST_F(OptionDialogTest, WhileDisabledTheOverlayCoversTheDialog)
{
    Option& dialog = Build();
    ASSERT_TRUE(Launch(0));
    UI::Box* overlay = dialog.GetDisableOverlay();
    EXPECT_FALSE(overlay->IsVisible());
    Repaint();
    // Read before the dialog is disabled, since the next repaint replaces the presented picture.
    const uint32_t before = TestSupport::PresentedPixel(tool(), 300, 200);
    dialog.SetEnabled(false);
    Repaint();
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_EQ(overlay->GetBounds(), dialog.GetBounds());
    EXPECT_EQ(dialog.GetChildren().back(), overlay) << "on top";
    EXPECT_EQ(overlay->GetColor() & 0xFFFFFFu, 0x13161Au);
    EXPECT_EQ(overlay->GetOwnAlpha(), 210);
    const uint32_t covered = TestSupport::PresentedPixel(tool(), 300, 200);
    for (int shift : {0, 8, 16}) {
        const auto channel = [shift](uint32_t pixel, uint32_t overlayColour) {
            const uint32_t under = pixel >> shift & 0xFFu;
            const uint32_t over = overlayColour >> shift & 0xFFu;
            // Source-over blending with an alpha of 210 out of 255; the added 127 rounds to
            // nearest. An underlying channel of 42 below an overlay channel of 26 gives (42 * 45 +
            // 26 * 210 + 127) / 255 = 29. The check allows a difference of 2 for other ways of
            // rounding.
            return (under * (255 - 210) + over * 210 + 127) / 255;
        };
        EXPECT_NEAR(static_cast<int>(covered >> shift & 0xFFu), static_cast<int>(channel(before, 0x13161Au)), 2)
            << std::hex << before << " " << covered;
    }
    dialog.SetEnabled(true);
    EXPECT_FALSE(overlay->IsVisible());
}

TEST_F(OptionDialogTest, KeysTheDialogLeavesReachTheEditorWindowPostedOnlyInThatHost)
{
    Option& dialog = Build();
    for (const auto& [executable, posted] : {std::pair{"REAPER.exe", true}, std::pair{"Live 11", false}}) {
        SCOPED_TRACE(executable);
        dialog.SetHostExecutableName(String(executable));
        ASSERT_TRUE(Launch(0));
        forwardedKeys = 0;
        // Sent directly instead of through Press, which pumps messages and would hide the
        // difference. Right after the call a posted key has not been counted yet, while a sent one
        // has; after the pump both counts are 1.
        Win::SendMessageW(tool_->GetNativeHandle(), Win::WM_KEYDOWN, 0x76, 0);
        EXPECT_EQ(forwardedKeys, posted ? 0 : 1);
        Win::PumpMessages();
        EXPECT_EQ(forwardedKeys, 1);
        // Closes the dialog so that the launch in the next round opens it.
        ASSERT_TRUE(Launch(0));
    }
}

TEST_F(OptionDialogTest, PicturesOfTheGeneralAndTheIOTab)
{
    Option& dialog = Build();
    ASSERT_TRUE(Launch(0));
    // Palette colours are applied to the whole dialog before the picture is taken, as the pixel
    // checks below expect exact colours, alpha included.
    Window::UpdatePaletteColors(&dialog);
    WritePicture("options-general.png");
    // The tab bar's ground right of the tabs and the pages' ground below it.
    EXPECT_EQ(TestSupport::PresentedPixel(tool(), 345, 400), 0xFF1E2429u);
    EXPECT_EQ(TestSupport::PresentedPixel(tool(), 600, 10), 0xFF2A3138u);
    dialog.SelectTab(3);
    WritePicture("options-io.png");
    EXPECT_TRUE(dialog.GetPages()[3]->IsVisible());
    EXPECT_FALSE(dialog.GetPages()[0]->IsVisible());
}

}  // namespace
