/*
 * Opens the product's main window on a fake plug-in and drives it as a user, a host or the window
 * system would: toolbar signals, canvas commands, key and close messages, parameter changes. Most
 * tests share a fixture in which Construct makes the window and starts the canvas timer, and Open
 * goes on to BuildUI; code that must run in the middle of the build is put in duringBuild between
 * the two. Time passes only when the manual clock is advanced. The canvas and the plug-in instance
 * stay while window_ is reset, which lets tests see what goes with the window and what remains.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/RuntimeRandom.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "design/Design.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "flex/EnumOrFloatController.h"
#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "flex/PrimitiveImageView.h"
#include "flex/Slider.h"
#include "flex/SliderProperties.h"
#include "ui/controllers/HistoryStateController.h"
#include "platform/system/Shell.h"
#include "platform/system/TickCount.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/ProductEditor.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "tests/views/main/EditorScene.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/HostWindow.h"
#include "ui/core/WindowStack.h"
#include "ui/help/HelpManager.h"
#include "views/main/AnalyticsStartupReport.h"
#include "views/options/GeneralTab.h"
#include "views/options/OptionDialog.h"
#include "views/options/OptionTabBase.h"
#include "views/options/PelluxKeyboardHandler.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/proper/CorvelProperMenu.h"
#include "ui/proper/CorvelProperOnOffButton.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/IOMainWindows.h"
#include "views/shell/PelluxHistoryWindow.h"
#include "views/shell/PluginShell.h"
#include "views/shell/ShellControlsShared.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxPushButton.h"

namespace {

using MainTest::ProductEditorPlugin;
using MainTest::TestMainWindow;
using UI::ComponentMainWindow;

// The product's instance with the editor's main window open on it in a parent window, as the
// plug-in opens it: construction, the canvas timer at the window's interval, then BuildUI.
class ComponentMainWindowTest : public ::testing::Test, protected MainTest::EditorScene {
protected:
    ComponentMainWindowTest()
    {
        // Program launches are caught here, so asking for help starts no browser. Returning true
        // reports the launch as done. The lambda holds this, which is why the destructor puts the
        // previous launcher back.
        previousLauncher_ = Win::SetProgramLauncher([this](const std::string&, const std::vector<std::string>& args) {
            opened.push_back(args.empty() ? std::string() : args[0]);
            return true;
        });
    }
    ~ComponentMainWindowTest() override { Win::SetProgramLauncher(previousLauncher_); }

    // Constructed, with the canvas timer at the window's interval as the plug-in starts it.
    TestMainWindow& Construct(bool showIOWindows = false)
    {
        EditorScene::Construct(showIOWindows);
        // The interval is read from the window, so the window must exist first, and it is set
        // before the timer starts.
        canvas_->SetTickInterval(static_cast<uint32_t>(window_->GetTickInterval()), true);
        canvas_->StartTickTimer();
        return *window_;
    }
    TestMainWindow& Open(bool showIOWindows = false)
    {
        // Messages posted during the build are handled before the test goes on, so its first
        // checks see a settled window.
        Construct(showIOWindows).BuildUI();
        Win::PumpMessages();
        return *window_;
    }
    Controller::FloatParam* DirtyFlag() { return plugin_.Global<Controller::FloatParam>("Global Dirty Flag"); }
    UI::ShellControlsShared* Toolbar() const { return window_->GetHeaderView()->GetWindow(); }
    // Canvas ticks while the clock moves on by `ms` in 1 ms steps.
    int TicksOver(uint32_t ms)
    {
        // The clock moves before the queue is flushed, so a timer due at the new time fires in the
        // same step, and the pump then delivers its message. The result is the difference of a
        // running count, so ticks from before the call do not matter.
        const int before = plugin_.ticks;
        for (uint32_t i = 0; i < ms; ++i) {
            clock_.Advance(1);
            Win::FlushTimerQueue();
            Win::PumpMessages();
        }
        return plugin_.ticks - before;
    }

    // A tab chosen by a test is kept in the instance's settings, which outlive it: gone again.
    void ForgetTheLastTab() { plugin_.GetSettings()->DeleteValue(String(UI::Dialog::OptionBase::kLastTabSetting)); }

    // The first argument of each launch, in order; a launch without arguments adds an empty
    // string, so the size still equals the number of launches.
    std::vector<std::string> opened;

private:
    Win::ProgramLauncher previousLauncher_;
};

TEST(ComponentMainWindowRules, TheTickIntervalIsThePeriodOfTheHeldRate)
{
    struct Case {
        float fps;
        int32_t ms;
    };
    // The period is 1000 / fps rounded to the nearest millisecond, with the rate held between 5
    // and 60: 24 fps gives 41.67, so 42; 4 fps counts as 5 and gives 200; 100 fps counts as 60 and
    // gives 17.
    const Case cases[] = {{4.0f, 200}, {5.0f, 200}, {24.0f, 42}, {30.0f, 33}, {60.0f, 17}, {100.0f, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(ComponentMainWindow::TickIntervalOf(c.fps), c.ms);
    }
}

TEST(ComponentMainWindowRules, TheDirtySequenceIsTheLinearCongruentialOne)
{
    ComponentMainWindow::DirtyRandom random(1);
    // From seed 1 the state becomes 214013 + 2531011 = 2745024. The value is taken from its high
    // bits: 2745024 / 65536 is 41 after cutting the fraction, and dividing by 32767 brings it into
    // 0 to 1.
    EXPECT_EQ(random.Next(), 41.0f / 32767.0f);
    EXPECT_EQ(random.state, 1u * 214013u + 2531011u);
    // The state wraps at 2^32.
    ComponentMainWindow::DirtyRandom wrapping(0xFFFFFFFFu);
    wrapping.Next();
    // The expected value wraps in the same unsigned arithmetic. 0xFFFFFFFF acts as -1, so the new
    // state is 2531011 - 214013 = 2316998. The seed is kept apart from the state and does not move
    // with it.
    EXPECT_EQ(wrapping.state, 0xFFFFFFFFu * 214013u + 2531011u);
    EXPECT_EQ(wrapping.seed, 0xFFFFFFFFu);
}

TEST_F(ComponentMainWindowTest, ConstructionGivesTheCanvasThePaletteTheTypesAndTheSharedMenu)
{
    TestMainWindow& window = Construct();
    EXPECT_NE(dynamic_cast<UI::PelluxPalette*>(canvas_->GetPalette()), nullptr);
    UI::WindowFactory& factory = canvas_->GetWindowFactory();
    // Layouts name their windows by these strings, so a type that is not registered could not be
    // created from them. The spelling is part of the key, "PelluxPushButon" included.
    for (const char* type :
         {"Menu", "Window", "PelluxPushButon", "Corvel Scrub Text", "Single Value Meter", "Spectrum"})
        EXPECT_TRUE(factory.Contains(type)) << type;
    auto* menu = dynamic_cast<UI::CorvelProperMenu*>(window.GetDSPFrame()->GetSharedContextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetName(), String("Shared Context Menu"));
    // The menu hangs under no window; it is reached through the frame.
    EXPECT_EQ(menu->GetParent(), nullptr);
    ASSERT_NE(window.GetGlobalControllers(), nullptr) << "the DSP set's \"Global\" element";
    EXPECT_EQ(window.GetTickInterval(), 33) << "the product's 30 fps";
}

TEST_F(ComponentMainWindowTest, TheShellTakesTheProductsColourAndImages)
{
    TestMainWindow& window = Construct();
    Brisvel::PluginShell& shell = *window.GetShell();
    const std::optional<Brisvel::Color> background = shell.GetPropertyHolder().GetTypedProperty<Brisvel::Color>(
        String(Brisvel::PluginShellProperties::PluginBackgroundColor::kName));
    ASSERT_TRUE(background);
    // These are the header's colour bytes divided by 255: 0x31 is 49 and gives 0.192, 0x3A is 58
    // and gives 0.227, 0x42 is 66 and gives 0.259.
    EXPECT_FLOAT_EQ(background->red, 0.19215687f);
    EXPECT_FLOAT_EQ(background->green, 0.22745098f);
    EXPECT_FLOAT_EQ(background->blue, 0.25882354f);
    EXPECT_FLOAT_EQ(background->alpha, 1.0f);
    // The branding images, not the family's defaults: the title is as wide as its picture.
    const auto title = Brisvel::PluginShellProperties::LoadShellImage(ComponentMainWindow::kProductNameImage);
    ASSERT_TRUE(title);
    // Two optionals are nested here: the outer one says whether the property exists with this
    // type, the inner one whether it holds an image. Both are checked before the image is used.
    const auto shown =
        shell.GetPropertyHolder().GetTypedProperty<std::optional<Brisvel::Image>>(String("Product Name Image"));
    ASSERT_TRUE(shown && *shown);
    EXPECT_EQ((*shown)->bitmaps.size(), title->bitmaps.size());
    EXPECT_TRUE(shell.GetProductLogoView()->GetImage().has_value());
    EXPECT_TRUE(shell.GetCompanyLogoView()->GetImage().has_value());
}

// The archive carries the branding images, with their display-scale variants.
TEST(ComponentMainWindowImages, TheBrandingImagesOpenFromTheArchive)
{
    for (const char* path : {ComponentMainWindow::kProductLogoImage, ComponentMainWindow::kProductNameImage,
                             ComponentMainWindow::kCompanyLogoImage}) {
        SCOPED_TRACE(path);
        const auto image = Brisvel::PluginShellProperties::LoadShellImage(path);
        ASSERT_TRUE(image);
        // The bitmaps are keyed by display scale, so 2.0 finds the @2x picture.
        EXPECT_EQ(image->bitmaps.count(2.0f), 1u) << "the @2x variant";
    }
}

TEST_F(ComponentMainWindowTest, AnImageThatDoesNotLoadLeavesTheShellsImage)
{
    TestMainWindow& window = Construct();
    Brisvel::PluginShell& shell = *window.GetShell();
    const auto before =
        shell.GetPropertyHolder().GetTypedProperty<std::optional<Brisvel::Image>>(String("Product Logo Image"));
    ASSERT_TRUE(before && *before);
    // The failed load is reported by the return value and the property is not cleared, so the
    // shell still has a logo to draw afterwards.
    EXPECT_FALSE(ComponentMainWindow::SetShellImage(shell, "Product Logo Image", "UI/png/branding/missing.png"));
    const auto after =
        shell.GetPropertyHolder().GetTypedProperty<std::optional<Brisvel::Image>>(String("Product Logo Image"));
    ASSERT_TRUE(after && *after);
    EXPECT_EQ((*after)->bitmaps.size(), (*before)->bitmaps.size());
    EXPECT_TRUE(shell.GetProductLogoView()->GetImage().has_value());
}

TEST_F(ComponentMainWindowTest, TheHistoryToolWindowIsBuiltWithItsLimitsAndTheInstancesController)
{
    TestMainWindow& window = Construct();
    UI::Native::HostWindow* host = window.GetHistoryHostWindow();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetName(), String("HistoryTool HostWindow"));
    EXPECT_EQ(host->GetSizeLimits().minWidth, 370);
    EXPECT_EQ(host->GetSizeLimits().minHeight, 460);
    EXPECT_TRUE(host->GetFrame()->IsPaintEnabled());
    UI::PelluxHistoryWindow* history = window.GetHistoryWindow();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetFrame(), host->GetFrame());
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), history) << "the frame's main window";
    // The addresses are compared because the window must work on the instance's own controller. A
    // private copy would hold the same entries at first and lose them with the window.
    EXPECT_EQ(&history->GetController(), plugin_.GetContext()->GetHistoryStateController().get());
}

TEST_F(ComponentMainWindowTest, ANonEmptyHelpDocPathBecomesTheHelpFolderOverride)
{
    plugin_.GetSettings()->SetString(String("HelpDocPath"), String("/opt/help/"));
    Construct();
    EXPECT_EQ(plugin_.GetContext()->GetHelpManager()->GetHelpFolderOverride(), String("/opt/help/"));
    window_.reset();
    // The override lives in the instance's help manager and survives the window. It is cleared by
    // hand so that the second construction starts without one.
    plugin_.GetContext()->GetHelpManager()->SetHelpFolderOverride(std::nullopt);
    plugin_.GetSettings()->SetString(String("HelpDocPath"), String(""));
    Construct();
    EXPECT_FALSE(plugin_.GetContext()->GetHelpManager()->GetHelpFolderOverride());
    // The settings outlive the fixture, so the value is removed for the tests that follow.
    plugin_.GetSettings()->DeleteValue(String("HelpDocPath"));
}

TEST_F(ComponentMainWindowTest, TheDirtyFlagCommandDrawsTheNextValueOnlyWhileEnabled)
{
    TestMainWindow& window = Open();
    Command::CommandManager& commands = canvas_->GetCommandManager();
    const auto command = commands.FindCommand(String(ComponentMainWindow::kDirtyFlagCommand));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->label, String("Update Global Dirty Flag"));
    const float before = DirtyFlag()->GetValue();
    // A disabled command still answers true, so the caller does not look for another handler, but
    // it draws no value. That is why the first enabled call below yields the first number of the
    // sequence and not the second.
    commands.SetCommandEnabled(String(ComponentMainWindow::kDirtyFlagCommand), false);
    EXPECT_TRUE(commands.InvokeCommand(String(ComponentMainWindow::kDirtyFlagCommand))) << "still handled";
    EXPECT_EQ(DirtyFlag()->GetValue(), before);
    commands.SetCommandEnabled(String(ComponentMainWindow::kDirtyFlagCommand), true);
    EXPECT_TRUE(commands.InvokeCommand(String(ComponentMainWindow::kDirtyFlagCommand)));
    EXPECT_EQ(DirtyFlag()->GetValue(), 41.0f / 32767.0f) << "the first value of seed 1";
    EXPECT_EQ(window.GetDirtyRandom().seed, 1u);
}

TEST_F(ComponentMainWindowTest, ControlChangesWhileTheScreensAreBuiltMarkNothing)
{
    TestMainWindow& window = Construct();
    bool handled = false;
    // The hook runs inside BuildUI, while the command is switched off. The invocation is therefore
    // handled without touching the flag, and the command must be on again once the build is over.
    window.duringBuild = [&] {
        handled = canvas_->GetCommandManager().InvokeCommand(String(ComponentMainWindow::kDirtyFlagCommand));
    };
    window.BuildUI();
    EXPECT_TRUE(handled);
    EXPECT_EQ(DirtyFlag()->GetValue(), 0.0f);
    EXPECT_TRUE(
        canvas_->GetCommandManager().FindCommand(String(ComponentMainWindow::kDirtyFlagCommand))->enabled.GetValue());
}

TEST_F(ComponentMainWindowTest, WithoutTheIOAreaTheShellHoldsTheHeaderTheMainPaneAndTheMainLayout)
{
    TestMainWindow& window = Open();
    Brisvel::PluginShell& shell = *window.GetShell();
    EXPECT_EQ(window.GetFlexWindow()->GetRootView(), window.GetShell());
    const auto& children = shell.GetChildren();
    // The count is asserted, not merely expected, because children.back() needs a non-empty list.
    ASSERT_EQ(children.size(), 3u) << "header, body and the main layout view";
    EXPECT_EQ(children.back(), window.GetMainLayoutView());
    EXPECT_EQ(window.GetMainLayoutView()->GetWindow()->GetLayoutKey(), String("Layout_ZyImager_MainWindow"));
    ASSERT_EQ(shell.GetHeaderContentView()->GetChildren().size(), 1u);
    EXPECT_EQ(shell.GetHeaderContentView()->GetChildren()[0], window.GetHeaderView());
    const auto& main = shell.GetMainPane()->GetChildren();
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[0], window.GetPanelStackView());
    EXPECT_EQ(main[1], window.GetModuleView());
    EXPECT_EQ(window.GetPanelStackView()->GetWindow()->GetName(), String("Panel Window Stack"));
    EXPECT_EQ(Toolbar()->GetLayoutKey(), String("ShellControls_PelluxFree"));
    EXPECT_FALSE(window.GetIOTopView() || window.GetIOMiddleView() || window.GetIOBottomView());

    // Laid out, both leave the 230-point strip at the pane's right edge.
    window.GetFlexWindow()->GetRootView()->Layout();
    // The frames are compared with the pane's own width and not with a fixed number, so the check
    // holds for whatever size the shell gives the pane.
    const float paneWidth = shell.GetMainPane()->GetFrame().width;
    for (const auto& view : main) {
        EXPECT_EQ(view->GetFrame().x, 0.0f);
        EXPECT_EQ(view->GetFrame().width, paneWidth - 230.0f);
        EXPECT_EQ(view->GetFrame().height, shell.GetMainPane()->GetFrame().height);
    }
}

// Without the I/O area the keys' commands act on the header's Bypass ("Global Bypass") and on the
// instance's auto-gain switch, which every "Auto Gain Enable" follows; each goes with the window.
TEST_F(ComponentMainWindowTest, WithoutTheIOAreaTheAudioCommandsFlipGlobalBypassAndTheAutoGainSwitch)
{
    Open();
    Command::CommandManager& commands = canvas_->GetCommandManager();
    auto* context = plugin_.GetContext();
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->GetBypassAutoGainController());
    struct Case {
        const char* command;
        const char* label;
        std::function<bool()> value;
    };
    // Each case reads the value the command should change, not the command's own state, so a
    // command that is handled without effect fails. The lambdas look the value up anew on each
    // call.
    const Case cases[] = {
        {"Audio.Bypass", "Bypass",
         [this] { return plugin_.Global<Controller::BoolParam>("Global Bypass")->GetValue(); }},
        {"Audio.Auto Match Effective Gain", "Auto Match Effective Gain",
         [context] { return context->GetBypassAutoGainController()->GetAutoGainFlag().GetValue(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(commands.FindCommand(String(c.command)), nullptr);
        EXPECT_EQ(commands.FindCommand(String(c.command))->label, String(c.label));
        // Two invocations prove a flip and not a one-way set, and they leave the value as it was
        // found.
        const bool first = c.value();
        EXPECT_TRUE(commands.InvokeCommand(String(c.command)));
        EXPECT_EQ(c.value(), !first);
        EXPECT_TRUE(commands.InvokeCommand(String(c.command)));
        EXPECT_EQ(c.value(), first);
    }
    // The switch ties the module's own "Auto Gain Enable" to it.
    auto* moduleSwitch = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
        plugin_.GetRootController(), String("Stereo Imager.Auto Gain Enable"));
    ASSERT_NE(moduleSwitch, nullptr);
    const bool before = moduleSwitch->GetValue();
    EXPECT_TRUE(commands.InvokeCommand(String("Audio.Auto Match Effective Gain")));
    EXPECT_EQ(moduleSwitch->GetValue(), !before);

    // The commands reference stays valid, since the canvas that owns the manager outlives the
    // window. Only the window's own commands must be gone.
    window_.reset();
    for (const Case& c : cases)
        EXPECT_EQ(commands.FindCommand(String(c.command)), nullptr) << c.command;
}

TEST_F(ComponentMainWindowTest, WithTheIOAreaTheThreeWindowsLieOverTheShellAndTheAudioCommandsFlipTheirButtons)
{
    TestMainWindow& window = Open(true);
    const auto& children = window.GetShell()->GetChildren();
    // The three views of the plain editor come first, followed by bottom, middle and top in that
    // order. The indices below depend on it.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[3], window.GetIOBottomView());
    EXPECT_EQ(children[4], window.GetIOMiddleView());
    EXPECT_EQ(children[5], window.GetIOTopView());
    EXPECT_TRUE(window.GetIOMiddleView()->GetWindow()->IsCompact());
    EXPECT_EQ(window.GetIOTopView()->GetWindow()->GetLayoutKey(), String("Layout_IOMainWindow_Top"));
    EXPECT_EQ(window.GetIOBottomView()->GetWindow()->GetLayoutKey(), String("Layout_IOMainWindow_Bottom"));

    Command::CommandManager& commands = canvas_->GetCommandManager();
    EXPECT_EQ(commands.FindCommand(String("Audio.Bypass"))->label, String("Bypass"));
    EXPECT_EQ(commands.FindCommand(String("Audio.Auto Match Effective Gain"))->label,
              String("Auto Match Effective Gain"));
    Controller::BoolParam* bypass = plugin_.Global<Controller::BoolParam>("Global Bypass");
    const bool first = bypass->GetValue();
    EXPECT_TRUE(commands.InvokeCommand(String("Audio.Bypass")));
    EXPECT_EQ(bypass->GetValue(), !first);
    EXPECT_TRUE(commands.InvokeCommand(String("Audio.Bypass")));
    EXPECT_EQ(bypass->GetValue(), first);
    // With the I/O area the command works on the bottom window's button, so the button's state is
    // read here instead of the instance's switch.
    UI::CorvelProperOnOffButton* autoGain = window.GetIOBottomView()->GetWindow()->GetAutoGainButton();
    const bool autoGainBefore = autoGain->IsOn();
    EXPECT_TRUE(commands.InvokeCommand(String("Audio.Auto Match Effective Gain")));
    EXPECT_EQ(autoGain->IsOn(), !autoGainBefore);

    window_.reset();
    EXPECT_EQ(commands.FindCommand(String("Audio.Bypass")), nullptr) << "the window takes its commands along";
    EXPECT_EQ(commands.FindCommand(String(ComponentMainWindow::kDirtyFlagCommand)), nullptr);
}

TEST_F(ComponentMainWindowTest, OnlyTheMiddleIOWindowFollowsTheHostsSize)
{
    TestMainWindow& plain = Open();
    const int32_t widthBefore = plain.GetDSPFrame()->GetWidth();
    const int32_t heightBefore = plain.GetDSPFrame()->GetHeight();
    const Brisvel::View::Rect flexBefore = plain.GetFlexWindow()->GetRect();
    plain.OnHostResized(900, 500);
    EXPECT_EQ(plain.GetDSPFrame()->GetWidth(), widthBefore);
    EXPECT_EQ(plain.GetDSPFrame()->GetHeight(), heightBefore);
    EXPECT_EQ(plain.GetFlexWindow()->GetRect().width, flexBefore.width);

    // The fixture holds one window at a time, so the first is closed before the second opens. From
    // here on the reference plain must not be used.
    window_.reset();
    TestMainWindow& withIO = Open(true);
    const Brisvel::View::Rect flex = withIO.GetFlexWindow()->GetRect();
    // The middle window takes the host's 900 x 500 as it is, while the flex window keeps its size
    // in both variants.
    withIO.OnHostResized(900, 500);
    UI::Window* middle = withIO.GetIOMiddleView()->GetWindow();
    EXPECT_EQ(middle->GetWidth(), 900);
    EXPECT_EQ(middle->GetHeight(), 500);
    EXPECT_EQ(withIO.GetFlexWindow()->GetRect().width, flex.width) << "the flex layout is not told";
    EXPECT_EQ(withIO.GetFlexWindow()->GetRect().height, flex.height);
}

TEST_F(ComponentMainWindowTest, KeysGoToTheHandlerOnlyAsPressesOutsideDesignMode)
{
    TestMainWindow& window = Open();
    Controller::EnumParam* support = plugin_.Global<Controller::EnumParam>("Global Keyboard Support");
    ASSERT_NE(support, nullptr);
    // The handler acts on keys according to this setting, so it is raised to the full level before
    // a key is tried.
    support->SetValue(Command::PelluxKeyboardHandler::kFull);
    int asked = 0;
    Trackable tracker;
    ConnectAdaptedSlot(canvas_->GetCommandManager().AddCommand(String("File.Preset Browser")), tracker,
                       [&](Command::CommandInvocation&) {
                           // The command counts and declines. Declining matters: a press that was
                           // taken would stop at the first offer, and the count could not show the
                           // second one.
                           ++asked;
                           return false;
                       });
    bool forward = false;
    // The second argument tells the kind of key event. 1 and 2 are turned away before any command
    // is asked; 0 is the press.
    EXPECT_FALSE(window.HandleKey(0, 1, 'P', 'P', 0, false, forward)) << "a release";
    EXPECT_FALSE(window.HandleKey(0, 2, 'P', 'P', 0, false, forward));
    EXPECT_EQ(asked, 0);

    // Declined before the frame and unused by it, the press is offered again after it.
    Win::SendMessageW(window.GetHostWindow()->GetNativeHandle(), Win::WM_KEYDOWN, 'P', 0);
    EXPECT_EQ(asked, 2);

    // The order counts: the switches are in place before the design reads them, and the state is
    // updated after design mode is set. The assertion below makes sure that design mode is really
    // on, since otherwise the unchanged count would prove nothing about it.
    TestSupport::RuntimeDesignSwitches switches;
    GetDesign(*window.GetDSPFrame()).ReadRuntimeDesignSwitches();
    canvas_->SetDesignMode(true);
    GetDesign(*window.GetDSPFrame()).UpdateDesignModeState();
    ASSERT_TRUE(GetDesign(*window.GetDSPFrame()).IsDesignOn());
    EXPECT_FALSE(window.HandleKey(0, 0, 'P', 'P', 0, false, forward));
    EXPECT_EQ(asked, 2) << "the designer gets the keys";
    // Design mode is switched off and the state updated again, so the window is closed in the
    // normal mode.
    canvas_->SetDesignMode(false);
    GetDesign(*window.GetDSPFrame()).UpdateDesignModeState();
    canvas_->GetCommandManager().RemoveCommand(String("File.Preset Browser"));
}

TEST_F(ComponentMainWindowTest, AKeyGivenBackToTheHostDropsTheFocus)
{
    TestMainWindow& window = Open();
    // At this level the editor wants no keys. The press comes back as not handled, and forward is
    // set to pass it on to the host.
    plugin_.Global<Controller::EnumParam>("Global Keyboard Support")->SetValue(Command::PelluxKeyboardHandler::kNone);
    UI::Window* focusable = Toolbar();
    // Focus is given first; without it the null check at the end would hold even if nothing had
    // been dropped.
    window.GetDSPFrame()->SetFocusWindow(focusable);
    bool forward = false;
    EXPECT_FALSE(window.HandleKey(0, 0, 'H', 'H', 0, false, forward));
    EXPECT_TRUE(forward);
    EXPECT_EQ(window.GetDSPFrame()->GetFocus().GetFocusWindow(), nullptr);
}

TEST_F(ComponentMainWindowTest, PanelsShowByIdentifierAndTheLastShownOneComesBack)
{
    TestMainWindow& window = Construct();
    std::vector<UI::Window*> panels;
    // The stack exists only once the build is under way, and the panels must be in it before the
    // build ends, because that is when the visible one is chosen. The pointers are kept for the
    // checks and not deleted here.
    window.duringBuild = [&] {
        UI::WindowStack* stack = window.GetPanelStackView()->GetWindow();
        for (const char* name : {"Panel A", "Panel B"}) {
            panels.push_back(new UI::Window(stack->GetFrame(), nullptr, String(name)));
            stack->AddWindow(panels.back());
        }
    };
    auto* current = Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(
        &plugin_.GetContext()->GetParamsHolder(), String("Currently Visible Panel"));
    ASSERT_NE(current, nullptr);
    // Identifiers count from 0 in the order the panels were added, so 1 is "Panel B".
    current->SetValue(1);
    window.BuildUI();
    EXPECT_FALSE(panels[0]->IsVisible());
    EXPECT_TRUE(panels[1]->IsVisible()) << "\"Currently Visible Panel\" at the end of the build";

    window.ShowPanel(0);
    EXPECT_TRUE(panels[0]->IsVisible());
    // There is no fallback to the panel shown before: 7 matches neither 0 nor 1, so both end up
    // hidden.
    window.ShowPanel(7);
    EXPECT_FALSE(panels[0]->IsVisible());
    EXPECT_FALSE(panels[1]->IsVisible()) << "an identifier no panel has hides them all";
}

TEST_F(ComponentMainWindowTest, ToolTipsFollowTheSettingWithoutReopening)
{
    Controller::BoolParam* tooltips = plugin_.Global<Controller::BoolParam>("Global Enable Tooltips");
    // Switched off before the window opens, so the first check sees the setting applied by the
    // build and the later ones see it followed while the window is open.
    tooltips->SetValue(false);
    TestMainWindow& window = Open();
    ASSERT_NE(window.GetToolTip(), nullptr);
    EXPECT_EQ(window.GetToolTip()->GetMaxWidth(), 400);
    EXPECT_TRUE(window.GetToolTip()->GetWrap());
    EXPECT_EQ(canvas_->GetToolTipState().toolTipWindow, nullptr) << "no tips while off";
    // The value comes in from the host's side, and the idle tick is run before the effect is
    // checked.
    ASSERT_TRUE(plugin_.HostSetParameter("Global Enable Tooltips", 1.0f));
    plugin_.GetPlugin().IdleTick();
    EXPECT_EQ(canvas_->GetToolTipState().toolTipWindow, window.GetToolTip());
    ASSERT_TRUE(plugin_.HostSetParameter("Global Enable Tooltips", 0.0f));
    plugin_.GetPlugin().IdleTick();
    EXPECT_EQ(canvas_->GetToolTipState().toolTipWindow, nullptr);
}

TEST_F(ComponentMainWindowTest, TheCanvasTimerFollowsGlobalFPSAtOnce)
{
    Open();
    // The first stretch is run and its count ignored, so the measurement starts with the timer
    // already in its rhythm.
    TicksOver(200);
    // 340 / 33 is a little over 10. One tick either way is allowed, since the stretch need not
    // begin on a period's edge.
    EXPECT_NEAR(TicksOver(340), 10, 1) << "33 ms at 30 fps";
    ASSERT_TRUE(plugin_.HostSetParameter("Global FPS", 60.0f));
    plugin_.GetPlugin().IdleTick();
    EXPECT_EQ(window_->GetTickInterval(), 17);
    // 340 / 17 is exactly 20 periods. The canvas timer was not restarted by the test, so the new
    // interval must have reached it from the window.
    EXPECT_NEAR(TicksOver(340), 20, 1) << "17 ms at 60 fps, without reopening";
}

TEST_F(ComponentMainWindowTest, HelpOpensTheOptionsTopicFromTheDialogAndTheHeaderTopicFromTheToolbar)
{
    TestMainWindow& window = Open();
    // The dialog is built with the editor, so its button can be clicked while the dialog is still
    // closed.
    dynamic_cast<UI::PushButton*>(window.GetOptionsDialog()->GetHelpButton())->Click();
    ASSERT_EQ(opened.size(), 1u);
    // Only the end of the path is compared, because the folder in front of it depends on where the
    // help lies.
    EXPECT_TRUE(opened[0].ends_with("/en/options/index.html")) << opened[0];
    Toolbar()->helpRequested.Emit();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[1].ends_with("/en/index.html")) << opened[1];
}

TEST_F(ComponentMainWindowTest, TheHistoryButtonShowsPressedWhileTheToolWindowIsOpen)
{
    TestMainWindow& window = Open();
    UI::PelluxPushButton* button = Toolbar()->GetHistoryButton();
    Command::CommandManager& commands = canvas_->GetCommandManager();
    // Three ways to close: the toolbar's request, which toggles, the command, and the window's
    // close box. All of them must bring the button up, although only the first goes through the
    // toolbar.
    const auto closeBy = [&](int how) {
        if (how == 0)
            Toolbar()->historyRequested.Emit();
        else if (how == 1)
            commands.InvokeCommand(String("File.History"));
        else
            Win::SendMessageW(window.GetHistoryHostWindow()->GetNativeHandle(), Win::WM_CLOSE, 0, 0);
        Win::PumpMessages();
    };
    for (int how : {0, 1, 2}) {
        SCOPED_TRACE(how);
        Toolbar()->historyRequested.Emit();
        Win::PumpMessages();
        ASSERT_TRUE(window.GetHistoryWindow()->IsToolWindowOpen());
        EXPECT_TRUE(button->IsPressed());
        closeBy(how);
        EXPECT_FALSE(window.GetHistoryWindow()->IsToolWindowOpen());
        EXPECT_FALSE(button->IsPressed());
    }
}

TEST_F(ComponentMainWindowTest, TheOptionsButtonShowsPressedWhileTheDialogIsShown)
{
    TestMainWindow& window = Open();
    UI::PelluxPushButton* button = Toolbar()->GetOptionsButton();
    UI::Native::HostWindow* host = window.GetOptionsHostWindow();
    EXPECT_EQ(host->GetName(), String("Pellux Options Host Window"));
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), window.GetOptionsDialog());
    // The same request opens and closes: the first one shows the dialog at page 0, the second one
    // hides it.
    Toolbar()->optionsRequested.Emit();
    Win::PumpMessages();
    EXPECT_TRUE(window.GetOptionsDialog()->IsOpen());
    EXPECT_EQ(window.GetOptionsDialog()->GetCurrentTab(), 0u);
    EXPECT_TRUE(button->IsPressed());
    Toolbar()->optionsRequested.Emit();
    Win::PumpMessages();
    EXPECT_FALSE(window.GetOptionsDialog()->IsOpen());
    EXPECT_FALSE(button->IsPressed());

    // The family's default record gives three pages: a request for a fourth keeps the current one.
    window.GetOptionsDialog()->SelectTab(2);
    // Pages count from 0, so with three pages 3 is one past the end. The dialog still opens, and
    // page 2, selected just before, stays.
    Command::LaunchOptionsCommand launch(String("Launch Options Dialog"), nullptr, 3);
    EXPECT_TRUE(canvas_->GetCommandManager().Invoke(launch));
    EXPECT_TRUE(window.GetOptionsDialog()->IsOpen());
    EXPECT_EQ(window.GetOptionsDialog()->GetCurrentTab(), 2u);
    ForgetTheLastTab();
    Win::SendMessageW(host->GetNativeHandle(), Win::WM_CLOSE, 0, 0);
    Win::PumpMessages();
    EXPECT_FALSE(button->IsPressed()) << "closed by its close box";
}

// "Global Keyboard Support" is a machine-wide setting: the stored choice comes back afterwards.
class KeyboardSupportScope {
public:
    // The present level is read before the new one is written; the other way round the destructor
    // would put back the test's own level. The parameter is borrowed, so it must outlive the
    // scope.
    KeyboardSupportScope(Controller::EnumParam* support, unsigned int level) : support_(support)
    {
        stored_ = support_->GetValue();
        support_->SetValue(level);
    }
    ~KeyboardSupportScope() { support_->SetValue(stored_); }
    void Set(unsigned int level) { support_->SetValue(level); }

private:
    Controller::EnumParam* support_;
    unsigned int stored_ = 0;
};

// A key press as the native window receives it from the window system.
void PressIn(UI::Native::HostWindow* host, uint32_t key)
{
    // SendMessageW returns after the window has handled the key. The pump then works off what the
    // handling posted, such as an opening or closing of another window.
    Win::SendMessageW(host->GetNativeHandle(), Win::WM_KEYDOWN, key, 0);
    Win::PumpMessages();
}

TEST_F(ComponentMainWindowTest, WithFullSupportOOpensTheOptionsAtTheGeneralTabAndAnOInTheirWindowClosesThem)
{
    TestMainWindow& window = Open();
    KeyboardSupportScope support(plugin_.Global<Controller::EnumParam>("Global Keyboard Support"),
                                 Command::PelluxKeyboardHandler::kFull);
    UI::Dialog::Option* dialog = window.GetOptionsDialog();
    // Another page is selected first, so finding page 0 afterwards shows that the key chose it and
    // did not just reopen the last one.
    dialog->SelectTab(1);
    PressIn(window.GetHostWindow(), 'O');
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->GetCurrentTab(), 0u);
    EXPECT_EQ(window.GetOptionsHostWindow()->GetTitle(), String("Pellux Imager 2 Options"));
    EXPECT_TRUE(Toolbar()->GetOptionsButton()->IsPressed());
    // This press goes to the options window, not to the editor, so that window needs its own
    // handling of the key.
    PressIn(window.GetOptionsHostWindow(), 'O');
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(Toolbar()->GetOptionsButton()->IsPressed());
    ForgetTheLastTab();
}

TEST_F(ComponentMainWindowTest, EscapeInTheOptionsWindowCancelsOnlyWhenTheEditorTakesEveryKey)
{
    TestMainWindow& window = Open();
    KeyboardSupportScope support(plugin_.Global<Controller::EnumParam>("Global Keyboard Support"), 0);
    UI::Dialog::Option* dialog = window.GetOptionsDialog();
    // The tooltip setting serves as a probe. It is changed while the dialog is open, and a cancel
    // is recognised by its old value coming back, not merely by the dialog closing.
    Controller::BoolParam* tooltips = plugin_.Global<Controller::BoolParam>("Global Enable Tooltips");
    const bool shown = tooltips->GetValue();
    struct Case {
        unsigned int level;
        bool cancels;
    };
    // Escape cancels at level 2 alone. At 0 and 1 the dialog stays open and the changed value
    // stays too.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.level);
        support.Set(c.level);
        Toolbar()->optionsRequested.Emit();
        Win::PumpMessages();
        ASSERT_TRUE(dialog->IsOpen());
        tooltips->SetValue(!shown);
        PressIn(window.GetOptionsHostWindow(), 27);
        EXPECT_EQ(dialog->IsOpen(), !c.cancels);
        EXPECT_EQ(tooltips->GetValue(), c.cancels ? shown : !shown);
        // A dialog left open would be closed by the next round's request, which toggles, and that
        // round would fail at its first assertion.
        if (dialog->IsOpen())
            dialog->CloseToolWindow();
        Win::PumpMessages();
        // Closing the window does not undo the change, so the probe is put back by hand for the
        // next level and for the end of the test.
        tooltips->SetValue(shown);
    }
}

TEST_F(ComponentMainWindowTest, TheGeneralPageSetsTheEditorsOpacityAndKeepsTheOptInUnderTheProductsKey)
{
    Util::ConfigFile analytics(String(MainTest::ProductEditorPlugin::kAnalyticsKey));
    // This store is a lasting one, so the stored choice is remembered and written back as soon as
    // the check box has been read.
    const bool wasOn = analytics.GetBool(String("EnableAnalytics"), false);
    // Written before the window opens, so that the page finds the opt-in when it is built. A box
    // that is checked then shows that it reads the product's key.
    analytics.SetBool(String("EnableAnalytics"), true);
    TestMainWindow& window = Open();
    UI::Dialog::OptionTab::General* general = window.GetOptionsDialog()->GetGeneralPage();
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->GetCheckBox(UI::Dialog::OptionTab::General::kAnalyticsBox)->IsChecked());
    analytics.SetBool(String("EnableAnalytics"), wasOn);

    Controller::FloatParam* opacity = plugin_.Global<Controller::FloatParam>("Global Opacity");
    const float before = opacity->GetValue();
    // The parameter is a percentage and the window's opacity a byte-sized level, so 50 comes out
    // as 128, about half of 255. It follows at once, without an idle tick.
    opacity->SetValue(50.0f);
    EXPECT_EQ(window.GetOpacity(), 128u);
    opacity->SetValue(before);
}

TEST_F(ComponentMainWindowTest, EveryClassicWindowsUndoTextBecomesAHistoryEntry)
{
    TestMainWindow& window = Open();
    const std::size_t before = window.GetHistoryWindow()->GetController().GetEntries().size();
    String text("Width: 50 %");
    // Any classic control with the undo text signal would do; the history button is used because
    // it is at hand in the toolbar. The text becomes the entry's name unchanged.
    Toolbar()->GetHistoryButton()->GetUndoTextSignal().Emit(text);
    const auto& entries = window.GetHistoryWindow()->GetController().GetEntries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back().name, String("Width: 50 %"));
}

// The module page's controls, flex and classic, in the editor as BuildUI builds it: the width
// slider bound to the instance's Width, and a classic window under the page.
class PageHistory : public ComponentMainWindowTest {
protected:
    TestMainWindow& OpenWithControls()
    {
        TestMainWindow& window = Construct();
        // The controls are added while BuildUI runs, so that the page has them when its history
        // recording is hooked up. The hook captures the fixture, whose members keep both controls.
        window.duringBuild = [this, &window] {
            slider = Brisvel::Slider::Create(Brisvel::View::Rect{0.0f, 0.0f, 100.0f, 100.0f});
            slider->SetInteractionName(String("Width"));
            slider->SetProperty(Brisvel::SliderProperties::Controller::kName, Brisvel::EnumOrFloatController(Width()));
            window.page->GetContentPane()->InsertChild(slider);
            swatch = Quendle::MakeView<ShellTest::SwatchWindow>(*canvas_, String("Swatch"), 0xFF808080u, 40, 20);
            window.page->GetContentPane()->InsertChild(swatch);
        };
        window.BuildUI();
        Win::PumpMessages();
        return window;
    }
    Controller::FloatParam* Width()
    {
        // The lookup is repeated on each call and may give null, so the first history test asserts
        // it before relying on the value.
        return Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
            plugin_.GetRootController(), String("Stereo Imager.Band 1 Width Percent"));
    }
    // A drag of the handle through two places to the position.
    void Drag(float position)
    {
        // Begin and end enclose both moves, which makes them one change. From 0.7 to 0.25 the
        // slider passes through 0.475 first; that place must leave no entry of its own.
        slider->BeginGesture();
        slider->ValueChanged(0.5f * (position + slider->NormalisedPosition()));
        slider->ValueChanged(position);
        slider->EndGesture();
    }
    std::vector<std::string> Names() const
    {
        // The names are copied, so a list taken before a change is not altered by it.
        std::vector<std::string> names;
        for (const auto& entry : window_->GetHistoryWindow()->GetController().GetEntries())
            names.push_back(entry.name.Bytes());
        return names;
    }

    // The fixture shares ownership of the controls, so they are still there after the window has
    // gone. The test of the outliving page drags the slider in that state.
    std::shared_ptr<Brisvel::Slider> slider;
    std::shared_ptr<Quendle::View<ShellTest::SwatchWindow>> swatch;
};

TEST_F(PageHistory, EachFinishedChangeOnThePageIsOneEntryThatUndoAndRedoStepThrough)
{
    TestMainWindow& window = OpenWithControls();
    UI::PelluxHistoryWindow* history = window.GetHistoryWindow();
    ASSERT_EQ(window.page->GetHistoryRecorder(), history);
    ASSERT_NE(Width(), nullptr);
    // A fresh history already holds one entry, the state to which the first undo can return.
    // Counts below include it.
    ASSERT_EQ(Names(), std::vector<std::string>{"<Initial State>"});
    Controller::FloatParam* dirty = DirtyFlag();
    ASSERT_NE(dirty, nullptr);
    // Taken before the first change. The test then advances a copy of its own beside the window's
    // sequence and compares the two after the entries.
    std::optional<uint32_t> seed = history->GetDirtyMarkSeed();
    ASSERT_TRUE(seed.has_value());

    Drag(0.7f);
    // The slider's 0 to 1 covers -100 to 100 percent, so 0.7 is -100 + 0.7 * 200 = 40.
    EXPECT_FLOAT_EQ(Width()->GetValue(), 40.0f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"<Initial State>", "Width : 40.00 %"})) << "one drag, one entry";
    // Each entry writes the next value of the window's sequence.
    constexpr float kScale = 1.0f / 32767.0f;
    uint32_t state = *seed;
    // NextRuntimeRandom advances the state it is given. One call here stands for one entry, and
    // the seed compared next shows that the drag's two moves drew only one value.
    EXPECT_EQ(dirty->GetValue(), static_cast<float>(Util::NextRuntimeRandom(state)) * kScale);
    EXPECT_EQ(history->GetDirtyMarkSeed(), std::optional<uint32_t>(state));

    String text("Balance: 3 dB");
    swatch->GetWindow()->GetUndoTextSignal().Emit(text);
    EXPECT_EQ(Names().size(), 3u) << "a classic window under the page is hooked once";
    EXPECT_EQ(Names().back(), "Balance: 3 dB");
    // A reset is a change like a drag: it makes an entry and draws a value, the third of the
    // sequence.
    slider->ResetValue();
    EXPECT_EQ(Names().back(), "Width : 0.00 %");
    EXPECT_EQ(Names().size(), 4u);
    Util::NextRuntimeRandom(state);  // the classic window's entry
    EXPECT_EQ(dirty->GetValue(), static_cast<float>(Util::NextRuntimeRandom(state)) * kScale);
    EXPECT_GE(dirty->GetValue(), 0.0f);
    EXPECT_LE(dirty->GetValue(), 1.0f);

    canvas_->GetCommandManager().InvokeCommand(String(UI::PelluxHistoryWindow::kUndoCommand));
    EXPECT_FLOAT_EQ(Width()->GetValue(), 40.0f) << "back to the entry before the reset";
    // The entries are 0 initial state, 1 drag, 2 balance, 3 reset. Undo goes from 3 to 2, and the
    // width recorded there is still the drag's 40, since the balance text changed no width.
    EXPECT_EQ(history->GetHistoryList()->GetSelection(), std::optional<uint32_t>(2));
    // The page's readout follows the parameter, so undo is visible on the control as well as in
    // the value.
    EXPECT_EQ(slider->GetReadout()->GetText(), String("40.00 %"));
    canvas_->GetCommandManager().InvokeCommand(String(UI::PelluxHistoryWindow::kRedoCommand));
    EXPECT_FLOAT_EQ(Width()->GetValue(), 0.0f);
    EXPECT_EQ(Names().size(), 4u) << "stepping adds no entry";
}

TEST_F(PageHistory, TheSnapshotSlotsStoreAndRecallWhatThePageSet)
{
    TestMainWindow& window = OpenWithControls();
    UI::PelluxHistoryWindow* history = window.GetHistoryWindow();
    Drag(0.7f);
    // Slot 0 is the one labelled A. It keeps the state of this moment, and the second drag does
    // not reach it.
    history->StoreSnapshot(0);
    Drag(0.25f);
    // 0.25 of the way from -100 to 100 is -50.
    EXPECT_FLOAT_EQ(Width()->GetValue(), -50.0f);
    history->RecallSnapshot(0);
    EXPECT_FLOAT_EQ(Width()->GetValue(), 40.0f) << "A holds the first drag";
    // Storing and recalling leave no entries: the list holds the initial state and the two drags.
    EXPECT_EQ(Names(), (std::vector<std::string>{"<Initial State>", "Width : 40.00 %", "Width : -50.00 %"}));
}

// The page and its controls may outlive the editor's tool windows (something still holds them):
// a change finished afterwards reaches no recorder, gone or not.
TEST_F(PageHistory, APageThatOutlivesTheEditorReportsToNoGoneRecorder)
{
    TestMainWindow& window = OpenWithControls();
    // Both are held by shared pointers beyond the window: the page so that its slider can still be
    // dragged, the controller so that its entries can still be counted.
    const std::shared_ptr<MainTest::TestPage> page = window.page;
    const std::shared_ptr<Controller::HistoryStateController> controller =
        window.GetHistoryWindow()->GetSharedController();
    Drag(0.7f);
    const std::size_t entries = controller->GetEntries().size();
    window_.reset();
    Win::PumpMessages();
    // The page has let go of the recorder with the window. The drag that follows must find null
    // there and not the address of a window that has gone.
    EXPECT_EQ(page->GetHistoryRecorder(), nullptr);
    Drag(0.2f);
    EXPECT_EQ(controller->GetEntries().size(), entries) << "the instance's history is left as it was";
}

TEST_F(ComponentMainWindowTest, BuildingTheScreensPostsTheStartUpReport)
{
    Trackable tracker;
    std::vector<std::string> actions;
    // Connected before Open, because the report goes out while the screens are being built and
    // would otherwise be missed.
    ConnectAdaptedSlot(canvas_->GetCommandManager().AddCommand(String("Post Event")), tracker,
                       [&](Command::CommandInvocation& invocation) {
                           if (auto* post = dynamic_cast<Command::PostEventCommand*>(&invocation))
                               actions.push_back(post->event.Action().Bytes());
                           return true;
                       });
    Open();
    EXPECT_EQ(actions, (std::vector<std::string>{"Processor Count", "Physical Memory", "Desktop Size"}))
        << "no installer type in a fresh store";
}

TEST_F(ComponentMainWindowTest, UpdateAppliesThePendingSizeAndUpdatesTheModulePage)
{
    TestMainWindow& window = Open();
    window.Update();
    // The count is exactly 1: opening the window does not update the page, and one Update passes
    // on one call.
    EXPECT_EQ(window.page->updates, 1);
    EXPECT_FALSE(window.IsSizePending());
}

// The main window without a "Global" element: nothing it looks up there exists.
TEST(ComponentMainWindowWithoutGlobals, MissingParametersLeaveTheTimerTheTipsAndTheFlagAlone)
{
    ShellTest::ManualClock clock;
    // The manual clock is installed before the plug-in, the canvas and the window exist, and being
    // declared earlier it is also removed after them.
    Win::ScopedTickClock installed(clock);
    ShellTest::FakePlugin plugin;
    auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    Win::HWND parent = ShellTest::MakeNativeWindow(nullptr, Win::WS_POPUP, 1600, 1000);
    {
        // The inner scope ends the window's life before its parent is destroyed below. The last
        // argument is the seed, against which the state is compared further down.
        TestMainWindow window(canvas, parent, &plugin, nullptr, TestMainWindow::ProductOptions(), 1u);
        EXPECT_EQ(window.GetGlobalControllers(), nullptr);
        EXPECT_EQ(window.GetTickInterval(), 33) << "the base's interval";
        window.BuildUI();
        EXPECT_EQ(canvas->GetToolTipState().toolTipWindow, nullptr);
        // The command is handled although there is no flag to write. In that case no number is
        // drawn, so the state still equals the seed.
        EXPECT_TRUE(canvas->GetCommandManager().InvokeCommand(String(ComponentMainWindow::kDirtyFlagCommand)));
        EXPECT_EQ(window.GetDirtyRandom().state, 1u) << "no value drawn";
        EXPECT_NE(window.GetHistoryWindow(), nullptr);
    }
    Win::DestroyWindow(parent);
    Win::PumpMessages();
}

}  // namespace

// "Unlimited" keeps every entry past the largest finite depth, and the toolbar's undo gives the
// instance's element the value it held at the entry before.
TEST_F(ComponentMainWindowTest, TheHistoryKeepsEveryEntryWhenUnlimitedAndTheToolbarUndoes)
{
    TestMainWindow& window = Open();
    Controller::EnumParam* depth = plugin_.Global<Controller::EnumParam>("Global History Depth");
    ASSERT_NE(depth, nullptr);
    // Choice 3 is "Unlimited". It is set before the changes are made, so that no entry is dropped
    // along the way.
    depth->SetValue(3);
    auto* q = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(plugin_.GetRootController(),
                                                                                String("Stereo Imager.Crossover Q"));
    ASSERT_NE(q, nullptr);
    UI::PelluxPushButton* source = Toolbar()->GetHistoryButton();
    const std::size_t before = window.GetHistoryWindow()->GetController().GetEntries().size();
    for (int change = 0; change < 520; ++change) {
        // The values run from 2 to 11 and start over, so neighbouring entries differ and an undo
        // by one step can be told from no undo at all.
        q->SetValue(2.0f + static_cast<float>(change % 10));
        String text("Crossover Q");
        // Setting the parameter alone makes no entry. The text signal does, and it comes after the
        // value so that the entry records the new one.
        source->GetUndoTextSignal().Emit(text);
    }
    // The earlier entries are counted too: had the oldest been dropped to make room, the sum would
    // fall short.
    EXPECT_EQ(window.GetHistoryWindow()->GetController().GetEntries().size(), before + 520);

    q->SetValue(30.0f);
    String text("Crossover Q");
    source->GetUndoTextSignal().Emit(text);
    Toolbar()->undoRequested.Emit();
    // The last change of the loop was number 519, so the value before 30 is 2 + 9 = 11.
    EXPECT_FLOAT_EQ(q->GetValue(), 2.0f + 519 % 10);
}
