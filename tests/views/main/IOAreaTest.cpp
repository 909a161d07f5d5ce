/*
 * Drives the editor's I/O windows through posted mouse messages, direct calls and parameter
 * writes, then checks widgets, parameters, meter records and presented pixels. The fixture builds
 * a full editor of fixed size for each test, and the accessors reach into it. Where sound is
 * needed, a feed thread pushes sine blocks through the plugin while the test's own thread advances
 * a manual clock, pumps messages and updates the window. The two threads share the plugin and the
 * feed's atomics. Levels settle over several blocks and ticks, so the tests poll for them with a
 * deadline instead of reading them once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/imager/PelluxLevelMeter.h"
#include "dsp/meter/Level.h"
#include "host/ProcessCall.h"
#include "platform/win/Window.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/main/EditorScene.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/controls/Menu.h"
#include "ui/core/Frame.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOPanel.h"
#include "views/meters/IOReadoutPanel.h"
#include "views/meters/IOSlider.h"
#include "views/options/IOMeterOptionsDialog.h"
#include "views/options/IOTab.h"
#include "views/options/OptionDialog.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/proper/CorvelProperOnOffButton.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/IOMainWindows.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxControls.h"
#include "ui/styled/PelluxPushButton.h"

// The I/O area of the component main window with its I/O switch on, over the product's instance:
// the instance processes through the exported entry on a thread of its own while the editor's
// UI thread ticks.
namespace {

using MainTest::ProductEditorPlugin;
using MainTest::TestMainWindow;

// The sine's phase step divides by this rate, so one 512-sample block stands for about 10.7 ms of
// sound.
constexpr float kRate = 48000.0f;
// The linear amplitude of -6 dB: 10^(-6/20) = 0.50118723. It is both the sine's amplitude and the
// level the meter checks look for.
constexpr float kMinus6 = 0.50118723f;

// A -6 dBFS stereo sine through the instance, block by block; the output's peak of the latest
// block is kept.
class SineFeed {
public:
    // The plugin is held by reference and must outlive the feed. The tests create feeds as locals,
    // which end before the fixture that owns the plugin.
    explicit SineFeed(Plugin& plugin) : plugin_(plugin)
    {
        // Started in the body and not in the initialiser list, so the flags and the peak are
        // already initialised when Run first reads them.
        thread_ = std::thread([this] { Run(); });
    }
    // Joins on every way out of a test's scope, including an early return from a failed ASSERT;
    // destroying a thread that is still joinable would terminate the process.
    ~SineFeed() { Stop(); }
    void Stop()
    {
        // The flag comes before the join, or Run would never leave its loop. A second call is
        // harmless: after the first join the thread is no longer joinable, so the destructor may
        // follow an explicit Stop.
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    float OutputPeak() const { return peak_.load(); }
    // Stays true once one block has been refused; later successful blocks do not clear it.
    bool Failed() const { return failed_.load(); }

private:
    // The thread's body: fills a block with the sine, sends it through the plugin's entry point,
    // then reads the result back from the same buffers.
    void Run()
    {
        constexpr uint32_t kBlock = 512;
        std::vector<float> left(kBlock), right(kBlock);
        // These pointers stay valid for the whole loop because the vectors are not resized after
        // this. Output replaces input in place, so the sine has to be written afresh for each
        // block.
        float* channels[2] = {left.data(), right.data()};
        Host::ProcessCall call;
        int64_t position = 0;
        while (!stop_.load()) {
            for (uint32_t i = 0; i < kBlock; ++i)
                left[i] = right[i] = kMinus6 * std::sin(6.2831853f * 997.0f * static_cast<float>(position + i) / kRate);
            // Loaded anew for each block, since the position moves on by 512 samples each time.
            call.Load(kBlock, channels, 2, position);
            if (PluginEntry::Dispatch(HostProtocol::kMagic,
                                      HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                      Util::kProcessingThread, &plugin_, call.Block().Data()) != 0)
                failed_.store(true);
            // Measured after the dispatch, so it is the output's peak, and on the left channel
            // alone. That is why the drag test compares it with the left gain.
            float peak = 0.0f;
            for (uint32_t i = 0; i < kBlock; ++i)
                peak = std::max(peak, std::fabs(left[i]));
            // Overwrites the last block's value and keeps no maximum, so a lower gain would show
            // here as well as a higher one.
            peak_.store(peak);
            position += kBlock;
            // Paces the loop by a short sleep and not by real time: 10.7 ms of sound may pass in
            // little more than a millisecond.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Plugin& plugin_;
    // Atomic because the test's thread writes it while the feed thread reads it; the two results
    // below travel the other way.
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<float> peak_{0.0f};
    std::thread thread_;
};

// Each test gets a fresh plugin, parent window and editor; the base class tears the editor down
// after the test. The accessors dereference without checks, so they are valid only once SetUp has
// built the windows.
class IOArea : public ::testing::Test, protected MainTest::EditorScene {
protected:
    void SetUp() override
    {
        // Has to come first: Host() and the calls below dereference the window made here. True
        // asks for the I/O windows, which the accessors need.
        Construct(true);
        // The tests' numbers rest on this size: the right edge at 1130 and the presented image of
        // 1130 by 550.
        Host().SetBounds(0, 0, 1130, 550);
        window_->BuildUI();
        window_->Update();
        // The first paint lays the flex tree out, which sizes the windows.
        Present();
    }
    UI::IOMainWindow_Top& Top() const { return *window_->GetIOTopView()->GetWindow(); }
    UI::IOMainWindow_Middle& Middle() const { return *window_->GetIOMiddleView()->GetWindow(); }
    UI::IOMainWindow_Bottom& Bottom() const { return *window_->GetIOBottomView()->GetWindow(); }
    UI::IOPanel& Panel() const { return *Middle().GetPanel(); }
    template <class P>
    P* Dsp(const char* path)
    {
        // The path names an element and its parameter, as in "Gain Input.Input Lock", and P has to
        // be the parameter's type. Most callers use the result unchecked.
        return Controller::KeyValueCoding::FindByKeyPath<P>(plugin_.GetRootController(), String(path));
    }
    Controller::EnumParam* UIParam(const char* name)
    {
        // Searches the context's own parameters, such as the visible panel, and not the tree under
        // the root controller that Dsp searches.
        return Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(
            &plugin_.GetContext()->GetParamsHolder(), String(name));
    }
    // Runs the editor's ticks until the condition holds or 30 s pass.
    template <class F>
    bool TickUntil(F done)
    {
        // The limit is taken from the real clock, since the feed thread runs in real time; the
        // editor's manual clock moves only by the step in the loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Each round gives the editor 40 ms of its own time for at least 2 ms of real time, so
            // time-driven display changes pass quickly while the feed still gets time to run.
            clock_.Advance(40);
            Win::PumpMessages();
            window_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asks once more after the loop, so a condition met in the last round still counts. It
        // also means the condition must still hold on a second look, not just flash by.
        return done();
    }
    String Readout(uint32_t index) const
    {
        // A missing readout yields a text that matches no level, so a polling test fails with a
        // readable message and does not crash.
        UI::GlyphText* readout = Panel().GetReadoutPanel()->GetReadout(index);
        return readout != nullptr ? readout->GetText() : String("(none)");
    }
    uint32_t At(const UI::Point& p) const { return TestSupport::PresentedPixel(Host(), p.x, p.y); }
};

TEST_F(IOArea, TheWindowsStandAtTheRightEdgeWithThePanelsChildren)
{
    // The width is 1130, so the left-in track's edge at 931 is 1130 - 199, and the last track ends
    // 24 points short of the parent's edge, at 1106.
    EXPECT_TRUE(Middle().IsCompact());
    ASSERT_NE(Middle().GetPanel(), nullptr);
    EXPECT_EQ(Panel().GetName(), String("I/O Panel"));
    const UI::Window* parent = Middle().GetParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetWidth(), 1130);
    // The left-in track's right edge 199 points, the panel's on the parent's right edge.
    EXPECT_EQ(Middle().GetTrack(0)->GetBounds().x2, 931);
    EXPECT_EQ(Middle().GetTrack(3)->GetBounds().x2, 1130 - 24);
    EXPECT_EQ(Middle().GetTrack(0)->GetHeight(), parent->GetHeight() - 218);
    EXPECT_EQ(Panel().GetBounds().x2, 1130);
    EXPECT_EQ(Panel().GetHeight(), parent->GetHeight());
    // The tracks lie behind the panel.
    const auto& children = Middle().GetChildren();
    const auto panelAt = std::find(children.begin(), children.end(), &Panel());
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_LT(std::find(children.begin(), children.end(), Middle().GetTrack(i)), panelAt) << i;

    EXPECT_NE(Top().GetBackground(), nullptr);
    EXPECT_FALSE(Top().GetOptionsDialog()->IsVisible());
    const UI::Rect options = Top().GetOptionsButton()->GetFrameRect();
    const UI::Point centre((options.x1 + options.x2) / 2, (options.y1 + options.y2) / 2);
    // The same click twice: the first switches the button on and opens the dialog, the second
    // undoes both. Button state and dialog visibility must agree each time.
    for (const bool shown : {true, false}) {
        TestSupport::PostMouseAt(Host(), Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, centre);
        TestSupport::PostMouseAt(Host(), Win::WM_LBUTTONUP, 0, centre);
        EXPECT_EQ(Top().GetOptionsButton()->IsOn(), shown);
        EXPECT_EQ(Top().GetOptionsDialog()->IsVisible(), shown);
        // Past the double-click time, so that the next press is a press of its own.
        clock_.Advance(1000);
    }

    // The bottom window's buttons, found where the audio commands look for them.
    UI::Window* container = Bottom().FindChild(String("Auditioning View Container"));
    ASSERT_NE(container, nullptr);
    // Compares pointers, so the named child must be the very button the accessor returns and not
    // another of the same name.
    EXPECT_EQ(container->FindChild(String("Bypass Button")), Bottom().GetBypassButton());
    EXPECT_EQ(container->FindChild(String("AutoGain Button")), Bottom().GetAutoGainButton());
    EXPECT_EQ(Bottom().GetContainer()->GetLayoutKey(), String("Layout_AuditioningViewContainer_Imager_Plugin"));
    EXPECT_FALSE(Bottom().GetDitherContainer()->FindChild(String("Dither Panel PushButton"))->IsVisible());
    EXPECT_EQ(Bottom().GetBypassButton()->GetBounds().Width(), 59);
    EXPECT_EQ(Bottom().GetMonoButton()->GetParam(), Dsp<Controller::BoolParam>("ChannelOps.Mono"));
    EXPECT_EQ(Bottom().GetAutoGainButton()->GetParam(),
              &plugin_.GetContext()->GetBypassAutoGainController()->GetAutoGainFlag());
    // Colours are alpha, red, green, blue from the top byte. On and off differ in alpha alone:
    // 0xE6 is 230 of 255, about 90 %, and 0x33 is 51 of 255, 20 %.
    EXPECT_EQ(Bottom().GetBypassButton()->GetOnColors().caption, 0xE6FF0000u) << "pure red over the palette";
    EXPECT_EQ(Bottom().GetBypassButton()->GetOffColors().caption, 0x33FF0000u);
}

// One choice in the small options panel must reach both meters' elements, and from there a
// separate options page that the test does not touch after building it.
TEST_F(IOArea, TheOptionsPanelsMeterTypeReachesTheOutputMeterThroughTheIOPage)
{
    DSP::DSPSetBase& set = plugin_.GetPlugin().GetTransform()->GetDSPSet();
    DSP::ElementDispatcher* input = set.FindElement(String("Level Meter Input"));
    DSP::ElementDispatcher* output = set.FindElement(String("Level Meter Output"));
    // The options dialog's I/O page, over the same DSP set; built with the editor and not shown.
    auto page = std::make_unique<UI::Dialog::OptionTab::IOTab>(Top().GetFrame(), nullptr, String("I/O"), input, output);
    // Hiding the page does not stop it from following the elements: its scales' own visible flags
    // are still checked below.
    page->Hide();

    UI::IOMeterOptionsDialog& panel = *Top().GetOptionsDialog();
    const auto& children = panel.GetChildren();
    // Exactly one box may carry the name; with two, the lookup by name below could find the wrong
    // one.
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](const UI::Window* child) { return child->GetName() == String("Meter Type ComboBox"); }),
              1);
    auto* type = dynamic_cast<UI::PelluxComboBox*>(panel.FindChild(String("Meter Type ComboBox")));
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(panel.GetReferencingContainer()->GetChildren().empty());

    const UI::Rect options = Top().GetOptionsButton()->GetFrameRect();
    const UI::Point centre((options.x1 + options.x2) / 2, (options.y1 + options.y2) / 2);
    TestSupport::PostMouseAt(Host(), Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, centre);
    TestSupport::PostMouseAt(Host(), Win::WM_LBUTTONUP, 0, centre);
    ASSERT_TRUE(panel.IsVisible());
    type->CommitSelection(6);
    EXPECT_EQ(type->GetDisplayedName(), String("Short Term"));
    // Both elements are read, although the box belongs to one panel, because input and output have
    // to share the display type.
    EXPECT_EQ(input->GetEnumValue(DSP::kUISide, "Display Type"), 6u);
    EXPECT_EQ(output->GetEnumValue(DSP::kUISide, "Display Type"), 6u);
    EXPECT_TRUE(page->FindChild(String("LUFS Scale"))->IsVisible());
    EXPECT_FALSE(page->FindChild(String("RMS/Peak Scale"))->IsVisible());

    Present();
    // The panel's title over the area.
    const UI::Rect title = panel.FindChild(String("Title Text"))->GetFrameRect();
    // Scans one row through the title's middle and keeps the largest low byte, which is blue.
    // Light text must lift it above 0xA0 (160) somewhere, wherever the glyphs fall.
    uint32_t brightest = 0;
    for (int32_t x = title.x1; x <= title.x2; ++x)
        brightest = std::max(brightest, At(UI::Point(x, (title.y1 + title.y2) / 2)) & 0xFFu);
    EXPECT_GT(brightest, 0xA0u) << "the title's text";
    const std::filesystem::path png = TestSupport::PictureFolder() / "io-area-options.png";
    ASSERT_EQ(Host().WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
}

TEST_F(IOArea, TheLayoutBindsEveryGainAndLockParameter)
{
    UI::IOPanel& panel = Panel();
    // Walks the property numbers from first to last inclusive, so a parameter added between the
    // two is covered without a change here.
    for (uint32_t index = UI::IOPanel::kGainInputLocked; index <= UI::IOPanel::kGainOutputTrim; ++index)
        EXPECT_NE(panel.FindFloatParam(index), nullptr) << UI::IOPanel::PropertyName(index);
    for (const uint32_t index : {UI::IOPanel::kInputLock, UI::IOPanel::kOutputLock, UI::IOPanel::kGainOutputTrimEnable,
                                 UI::IOPanel::kGlobalBypass})
        EXPECT_NE(panel.FindBoolParam(index), nullptr) << UI::IOPanel::PropertyName(index);
    EXPECT_NE(panel.FindEnumParam(UI::IOPanel::kPeakRMSScaleType), nullptr);
    EXPECT_EQ(panel.GetInputLockButton()->GetParam(), panel.FindBoolParam(UI::IOPanel::kInputLock));
    EXPECT_FALSE(panel.DrawsScanlines());
    EXPECT_EQ(panel.GetTypedProperty<UI::IOPanel::IOPanelFontSize_>("Scale Mark Font"), UI::IOPanel::Normal);
    EXPECT_GT(panel.GetScaleMarks().size(), 3u);
    EXPECT_EQ(panel.GetGainReadout(0)->GetText(), String("0.0"));

    // A gain step reaches the element's parameter and comes back as the undo step's name.
    std::vector<std::string> undo;
    Trackable tracker;
    // The callback writes to the vector by reference, so the vector is declared before the tracker
    // and outlives it.
    Middle().GetUndoTextSignal().Connect(tracker, [&](String& text) { undo.push_back(text.Bytes()); });
    Dsp<Controller::BoolParam>("Gain Input.Input Lock")->SetValue(false);
    // Index 0 is the left input. The value -3.5 is exact in binary, so the comparison below can
    // use plain equality.
    panel.SetGain(0, -3.5f);
    panel.PostGainStatus(0, false);
    EXPECT_EQ(Dsp<Controller::FloatParam>("Gain Input.Gain Input Left")->GetValue(), -3.5f);
    EXPECT_EQ(panel.GetGainReadout(0)->GetText(), String("-3.5"));
    // The whole list is compared: unlocking, setting the gain and posting its status may together
    // emit one text, not one each.
    EXPECT_EQ(undo, std::vector<std::string>{"Left Input Gain: -3.5 dB"});
}

TEST_F(IOArea, WithGlobalBypassOnTheDitherAndAuditionBypassesAreDisabled)
{
    Controller::BoolParam* bypass = Dsp<Controller::BoolParam>("Global.Global Bypass");
    ASSERT_NE(bypass, nullptr);
    bypass->SetValue(true);
    EXPECT_FALSE(Bottom().GetDitherBypassButton()->IsEnabled());
    EXPECT_FALSE(Bottom().GetFormatBypassButton()->IsEnabled());
    EXPECT_TRUE(Bottom().GetMonoButton()->IsEnabled());
    // Switching back matters as much as switching on: the two buttons must be enabled again, not
    // stay off after the first bypass.
    bypass->SetValue(false);
    EXPECT_TRUE(Bottom().GetDitherBypassButton()->IsEnabled());
    EXPECT_TRUE(Bottom().GetFormatBypassButton()->IsEnabled());
}

// A panel button selects its panel when another one shows, and goes back to the previous panel
// when its own already shows.
TEST_F(IOArea, ThePanelButtonsFollowAndSetTheVisiblePanel)
{
    Controller::EnumParam* current = UIParam("Currently Visible Panel");
    Controller::EnumParam* previous = UIParam("Previous Visible Panel");
    ASSERT_NE(current, nullptr);
    ASSERT_NE(previous, nullptr);
    Controller::FloatParam* dirty = plugin_.Global<Controller::FloatParam>("Global Dirty Flag");
    current->SetValue(16);
    EXPECT_TRUE(Bottom().GetPanelButton(0)->IsPressed());
    // Read after the panel was set to 16, so that only the change made by the button press can
    // account for a difference. A product without the flag skips that check.
    const float dirtyBefore = dirty != nullptr ? dirty->GetValue() : 0.0f;

    UI::PelluxPushButton* format = Bottom().GetPanelButton(1);
    // The handler is called directly, without window messages, so the button is first shown and
    // given a 20 by 20 area that holds the point (5, 5).
    format->SetVisible(true);
    format->SetBounds(0, 0, 20, 20);
    format->OnLeftDown(UI::Point(5, 5), UI::Frame::kLeftButton);
    EXPECT_EQ(current->GetValue(), 18u);
    EXPECT_FALSE(Bottom().GetPanelButton(0)->IsPressed());
    EXPECT_TRUE(format->IsPressed());
    if (dirty != nullptr) {
        EXPECT_NE(dirty->GetValue(), dirtyBefore) << "the panel change marks the state modified";
    }

    // Set to a value unlike 16 and 18, so landing on 2 proves the second press took the previous
    // panel and neither stayed nor returned to the first.
    previous->SetValue(2);
    format->OnLeftDown(UI::Point(5, 5), UI::Frame::kLeftButton);
    EXPECT_EQ(current->GetValue(), 2u);
    EXPECT_FALSE(format->IsPressed());
}

TEST_F(IOArea, AudioBypassTwiceReturnsTheBypassButtonsParameter)
{
    Controller::BoolParam* param = Bottom().GetBypassButton()->GetParam();
    ASSERT_EQ(param, Dsp<Controller::BoolParam>("Global.Global Bypass"));
    // The starting state is read and not assumed; the command has to invert it, and a second call
    // has to restore it.
    const bool first = param->GetValue();
    Command::CommandManager& commands = canvas_->GetCommandManager();
    EXPECT_TRUE(commands.InvokeCommand(String("Audio.Bypass")));
    EXPECT_EQ(param->GetValue(), !first);
    EXPECT_TRUE(commands.InvokeCommand(String("Audio.Bypass")));
    EXPECT_EQ(param->GetValue(), first);
}

TEST_F(IOArea, TheOptionsMenuOpensAtTheCursorAndEndsOnThePanelsRightEdge)
{
    UI::Menu* menu = window_->GetDSPFrame()->GetSharedContextMenu();
    ASSERT_NE(menu, nullptr);
    const UI::Rect panel = Panel().GetFrameRect();
    // A press near the panel's right edge: the menu would reach past it.
    TestSupport::PostMouseAt(Host(), Win::WM_RBUTTONDOWN, Win::MK_RBUTTON, UI::Point(panel.x2 - 3, panel.y1 + 120));
    ASSERT_TRUE(menu->IsVisible());
    ASSERT_EQ(menu->GetItems().size(), 1u);
    // On the panel's right edge, as far as the frame reaches.
    EXPECT_EQ(menu->GetFrameRect().x2, std::min(panel.x2, window_->GetDSPFrame()->GetWidth() - 1));
    // The menu has to start left of the pressed point, which shows it was shifted as a whole to
    // fit; its top still follows the cursor.
    EXPECT_LT(menu->GetFrameRect().x1, panel.x2 - 3);
    EXPECT_EQ(menu->GetFrameRect().y1, panel.y1 + 120);
    // "I/O Options" opens the options dialog at page 7, the meters' page with every module page.
    const uint32_t current = window_->GetOptionsDialog()->GetCurrentTab();
    // Emitting the item's signal stands in for a click on it.
    menu->GetItems()[0].chosen->Emit();
    EXPECT_TRUE(window_->GetOptionsDialog()->IsOpen());
    // The dialog still opens when the requested page does not exist; it just keeps the tab it had.
    EXPECT_EQ(window_->GetOptionsDialog()->GetCurrentTab(), current) << "no page 7 without every module page";
    window_->GetOptionsDialog()->CloseToolWindow();
    menu->Hide();
}

TEST_F(IOArea, ResetsOfTheOutputMeterGoToItsOnlyRow)
{
    Dsp<Controller::BoolParam>("Level Meter Output.Enable")->SetValue(true);
    auto* element = dynamic_cast<DSP::PelluxLevelMeter*>(
        plugin_.GetPlugin().GetTransform()->GetDSPSet().FindElement(String("Level Meter Output")));
    ASSERT_NE(element, nullptr);
    DSP::Meter::Level::Level& meter = element->GetInnerMeter();
    std::vector<DSP::Meter::Level::ChannelLevels> records(2);
    {
        // The inner scope ends the feed and joins its thread before the levels are read. With
        // sound still running, a held peak could rise again right after its reset and hide the
        // result.
        SineFeed feed(plugin_.GetPlugin());
        // 0.4 lies below the sine's 0.501, so this waits for real signal and leaves room for the
        // processing to alter the level a little.
        EXPECT_TRUE(TickUntil([&] { return feed.OutputPeak() > 0.4f; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(meter.FillLevels(0, records));
    ASSERT_GE(records.size(), 2u);
    ASSERT_GT(records[0].heldPeak, 0.1f);
    ASSERT_GT(records[1].heldPeak, 0.1f);
    // A request for row 1 of the output meter resets its row 0, channel 1 only.
    Middle().OnMeterEvent(3, 1, 1, false);
    ASSERT_TRUE(meter.FillLevels(0, records));
    // Channel 0 has to keep its peak, or the request would have cleared the whole row. It also
    // leaves a peak for the ignored kinds below to be tested against.
    EXPECT_GT(records[0].heldPeak, 0.1f);
    EXPECT_EQ(records[1].heldPeak, 0.0f);
    // Kinds beyond 5 are ignored.
    Middle().OnMeterEvent(6, 0, 0, true);
    Middle().OnMeterEvent(9, 0, 0, true);
    ASSERT_TRUE(meter.FillLevels(0, records));
    EXPECT_GT(records[0].heldPeak, 0.1f);
    // Kind 4 is within the range, so the peak that survived kinds 6 and 9 is now cleared.
    Middle().OnMeterEvent(4, 0, 0, false);
    ASSERT_TRUE(meter.FillLevels(0, records));
    EXPECT_EQ(records[0].heldPeak, 0.0f);
}

TEST_F(IOArea, TintingWithEqualColoursKeepsEveryMeterColour)
{
    const uint32_t colours[] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFFF2C585u, 0xFF91CEFAu,
                                0xFF000000u, 0x80123456u, 0xFFFFFFFFu, 0xFF7F7F7Fu, 0x00ABCDEFu};
    // Covers black, white and grey, where hue or saturation has no meaning of its own. HSV carries
    // no alpha, so colours come back opaque: 0x80123456 returns as 0xFF123456.
    for (const uint32_t c : colours) {
        SCOPED_TRACE(c);
        const std::array<double, 3> hsv = UI::IOMainWindow_Middle::ToHSV(c);
        EXPECT_EQ(UI::IOMainWindow_Middle::FromHSV(hsv[0], hsv[1], hsv[2]), c | 0xFF000000u);
    }
    UI::IOLevelMeter* meter = Panel().GetInputMeter();
    const std::optional<uint32_t> primary = Middle().GetPaletteColor(String("PrimarySpectrumColor"));
    const std::optional<uint32_t> tan = Middle().GetPaletteColor(String("PelluxDustTan"));
    std::vector<uint32_t> before;
    // Filled in id order and read back by id below, which relies on the ids starting at 0.
    for (uint32_t id = UI::IOLevelMeter::kRed; id <= UI::IOLevelMeter::kKSystemGreen; ++id)
        before.push_back(meter->GetUIntProperty(UI::IOLevelMeter::PropertyName(id)).value_or(0));
    Middle().TintMeterColours(meter, true);
    for (uint32_t id = UI::IOLevelMeter::kRed; id <= UI::IOLevelMeter::kKSystemGreen; ++id) {
        const uint32_t now = meter->GetUIntProperty(UI::IOLevelMeter::PropertyName(id)).value_or(0);
        EXPECT_EQ(now >> 24, 0xFFu);
        // Tinting may leave the colours alone only when the two palette colours are equal;
        // otherwise just the alpha is checked. The inactive clip colour is exempt from the
        // comparison in both cases.
        if (id != UI::IOLevelMeter::kInactiveClip && primary.value_or(0) == tan.value_or(0)) {
            EXPECT_EQ(now & 0xFFFFFFu, before[id] & 0xFFFFFFu);
        }
    }
    Middle().SetReferenceMetering(true);
    EXPECT_EQ(meter->GetStringProperty("LevelMeter Stream Level Result Delegate"),
              String(UI::IOMainWindow_Middle::kReferenceStream));
    // Switching back must restore the input stream's name, so the mode leaves nothing behind on
    // the meter.
    Middle().SetReferenceMetering(false);
    EXPECT_EQ(meter->GetStringProperty("LevelMeter Stream Level Result Delegate"),
              String(UI::IOMainWindow_Middle::kInputStream));
}

TEST_F(IOArea, TheMetersShowTheInstancesSineAndASliderDragChangesItsGain)
{
    for (const char* meter : {"Level Meter Input", "Level Meter Output"}) {
        Dsp<Controller::BoolParam>((std::string(meter) + ".Enable").c_str())->SetValue(true);
        Dsp<Controller::EnumParam>((std::string(meter) + ".Peak/RMS Scale Type").c_str())->SetValue(0);
        Dsp<Controller::EnumParam>((std::string(meter) + ".Display Type").c_str())->SetValue(1);
    }
    Dsp<Controller::BoolParam>("Gain Input.Input Lock")->SetValue(false);
    SineFeed feed(plugin_.GetPlugin());
    UI::IOLevelMeter* in = Panel().GetInputMeter();
    UI::IOLevelMeter* out = Panel().GetOutputMeter();
    const uint32_t inPeak = UI::IOReadoutPanel::ReadoutIndex(UI::IOReadoutPanel::kPeakInput, 0);
    const uint32_t outPeak = UI::IOReadoutPanel::ReadoutIndex(UI::IOReadoutPanel::kPeakOutput, 0);
    // A height above the meter's bottom edge, not a row from the top; the pixel checks below
    // subtract it from the bottom.
    const int32_t minus6 = in->LevelToPixel(kMinus6);
    // The output passes the imager's processing, which leaves a centred signal within a few tenths of a
    // decibel of where it came in.
    const auto outputNear = [&] {
        const std::optional<float> value = Readout(outPeak).ToFloat();
        // Accepts -6.3 to -5.7 dB; a text that gives no number counts as not there yet.
        return value && std::fabs(*value + 6.0f) <= 0.3f;
    };
    // All four must hold in the same tick. The input is unprocessed, so its readout must match
    // exactly and its bar within one pixel; the output gets more room, and its bar is checked on
    // channel 1.
    EXPECT_TRUE(TickUntil([&] {
        return Readout(inPeak) == String("-6.0") && outputNear() && std::abs(in->GetPositions(0).bar - minus6) <= 1 &&
               std::abs(out->GetPositions(1).bar - minus6) <= 2;
    })) << Readout(inPeak).Bytes()
        << " " << Readout(outPeak).Bytes();
    EXPECT_FALSE(feed.Failed());
    Present();

    const UI::Native::DIBSection* image = Host().GetPresentedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1130);
    EXPECT_EQ(image->height, 550);
    // Each meter's bar is lit just below the -6 dB row and dark well above it.
    for (UI::IOLevelMeter* meter : {in, out}) {
        const UI::Rect r = meter->GetFrameRect();
        // Frame rows grow downwards, so the height is taken from the bottom edge. With a bottom of
        // 500 and a height of 300, the level's row is 200 and the lit sample is taken at 204.
        const int32_t row = r.y2 - minus6;
        const int32_t x = r.x1 + meter->GetBarX(0) + meter->GetBarWidth(0) / 2;
        const uint32_t lit = At(UI::Point(x, row + 4));
        // Shifting by 8 leaves the green byte, and half scale, 0x80, parts the lit bar from the
        // unlit one.
        EXPECT_GT((lit >> 8) & 0xFFu, 0x80u) << std::hex << lit << " green";
        // Between the clip light and the -6 dB row: the scale's unlit part.
        const uint32_t dark = At(UI::Point(x, (r.y1 + 14 + row) / 2));
        EXPECT_LT((dark >> 8) & 0xFFu, 0x80u) << std::hex << dark;
    }
    const std::filesystem::path png = TestSupport::PictureFolder() / "io-area.png";
    ASSERT_EQ(Host().WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";

    // Drag the left input fader's handle up by 40 points.
    UI::IOSlider* slider = Panel().GetSlider(0);
    const UI::Rect s = slider->GetFrameRect();
    // The handle's centre sits 21 points above the bottom row at position 0 and rises by one point
    // for each step of position.
    const int32_t centre = s.y1 + (slider->GetHeight() - 1) - 21 - static_cast<int32_t>(slider->GetPosition());
    const UI::Point grip(s.x1 + slider->GetWidth() / 2, centre);
    TestSupport::PostDrag(Host(), grip, UI::Point(grip.x, grip.y - 40));
    Controller::FloatParam* left = Dsp<Controller::FloatParam>("Gain Input.Gain Input Left");
    // Repeats the slider's law from the position after the drag: the range spans -20 to +10 dB,
    // rounded to a tenth. Halfway gives -5.0, two thirds gives 0.0.
    const float expected = std::round((-20.0f + static_cast<float>(slider->GetPosition()) /
                                                    static_cast<float>(slider->GetRange()) * 30.0f) *
                                      10.0f) /
                           10.0f;
    EXPECT_GT(left->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(left->GetValue(), expected);
    // The processed left channel is louder by the new gain.
    const float wanted = kMinus6 * std::pow(10.0f, left->GetValue() / 20.0f);
    // Polls because the new gain shows only in blocks processed after the drag. A gain of +2.0 dB
    // would want 0.501 * 1.259 = 0.631, met within 0.02.
    EXPECT_TRUE(TickUntil([&] { return std::fabs(feed.OutputPeak() - wanted) < 0.02f; }))
        << feed.OutputPeak() << " " << wanted;
    feed.Stop();
}

}  // namespace
