/*
 * Exercises the preset group that shows a preset browser either in a separate tool window or in an
 * inline panel. The fixture hands the group both windows and a settings store on a fake registry,
 * then records the two visibility signals in vectors. Most tests switch the browser with
 * TogglePresetBrowser and compare the window state, the recorded signals and the stored values.
 * The tool window's place travels as text: it is written on closing and parsed again on the next
 * opening, with stored offsets as the fallback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "ui/fileview/FileExplorerView.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/HostedFrame.h"
#include "tests/support/ScratchFolder.h"
#include "tests/views/options/TestPresetWindow.h"
#include "ui/controls/DialogBase.h"
#include "ui/core/PlatformSupport.h"
#include "views/options/PresetGroupBase.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/KeyForwarding.h"

namespace {

using OptionsTest::TestPresetWindow;
using UI::PresetGroupBase;
using UI::Rect;

// The inline browser panel; it shows and closes at once.
class BrowserPanel : public UI::Dialog::Base {
public:
    explicit BrowserPanel(UI::Frame* frame) : Base(frame, "Preset Browser", "Presets", 4) {}
    void GetFocusChain(std::vector<UI::Window*>&) override {}
};

// The main window's host and a tool window whose frame holds the preset window.
class PresetGroup : public ::testing::Test {
protected:
    PresetGroup()
    {
        // The tool window shares the main window's canvas, so main has to exist before it and
        // outlive it.
        tool.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&main.canvas, "Preset Tool", nullptr,
                                                                                  nullptr));
        window = new TestPresetWindow(tool->GetFrame(), nullptr, nullptr, nullptr);
        window->GetFileView()->SetRootFolderText(String(scratch.Path().string().c_str()));
        group.SetParts({window, main.host.get(), tool.get(), &settings, nullptr, false});
        // The recorders keep every signal in order, so a test can tell a missing or repeated one
        // from a correct final state.
        group.BrowserVisibilityChanged.Connect(tracker, [this](bool& shown) { browser.push_back(shown); });
        group.ToolWindowVisibilityChanged.Connect(tracker, [this](bool& open) { toolWindow.push_back(open); });
    }
    ~PresetGroup() override
    {
        // A test may end with the tool window still open. It is closed here while the group, the
        // preset window and the recorders are all alive.
        if (group.IsToolWindowOpen())
            tool->Close();
        // The preset window sits in the tool window's frame, so it is deleted before the host that
        // owns the frame is reset.
        delete window;
        tool.reset();
        Win::PumpMessages();
    }

    TestSupport::ScratchFolder scratch{"qx-group"};
    TestSupport::HostedFrame main;
    std::unique_ptr<UI::Native::HostWindow> tool;
    // The group receives the address of this store. Declared before the group, it is destroyed
    // after it.
    Util::ConfigFile settings{String("SOFTWARE/QxTest/Presets"), std::make_shared<TestSupport::FakeRegistry>()};
    TestPresetWindow* window = nullptr;
    PresetGroupBase group;
    Trackable tracker;
    std::vector<bool> browser;
    std::vector<bool> toolWindow;
};

// The corners are inclusive, so a width is right - left + 1: 409 - 10 + 1 = 400, and likewise 519
// - 20 + 1 = 500. The size in the text must agree with that on both axes. A right edge of 9 gives
// 0, which matches its text, yet an empty rectangle is refused too.
TEST(PresetPlacement, OnlySixNumbersWithMatchingCornersAreARectangle)
{
    const struct {
        const char* text;
        // Rect takes both x values and then both y values, whereas the text pairs them as corners:
        // (10,20)-(409,519) becomes Rect(10, 409, 20, 519).
        std::optional<Rect> rect;
    } cases[] = {
        {"[(10,20)-(409,519) 400x500]", Rect(10, 409, 20, 519)},
        {"[(-300,5)-(-1,104) 300x100]", Rect(-300, -1, 5, 104)},
        {"[(10,20)-(409,519) 400x400]", std::nullopt},
        {"[(10,20)-(409,519) 401x500]", std::nullopt},
        {"[(10,20)-(9,519) 0x500]", std::nullopt},
        {"[(10,20)-(409,519) 400x500", std::nullopt},
        {"[(10,20)-(409,519)]", std::nullopt},
        {"(10,20)-(409,519) 400x500", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PresetGroupBase::ParsePlacement(c.text), c.rect);
    }
    const Rect rect(10, 409, 20, 519);
    EXPECT_EQ(PresetGroupBase::ParsePlacement(rect.ToString()), rect) << "the form the group writes";
}

// A valid placement wins over the offsets: the first case opens at (10,20) although an offset of
// 30 is stored. When the text fails to parse, the main window's client origin plus the offsets
// decides, and with no offsets stored each one counts as 100. Both fallbacks open at 320 by 480,
// since the edges are inclusive.
TEST_F(PresetGroup, TheToolWindowOpensWhereItWasStoredOrBesideTheMainWindow)
{
    const struct {
        const char* name;
        std::optional<const char*> placement;
        std::optional<int32_t> offset;
        // Counted from the main window's client origin.
        bool besideMain;
        Rect expected;
    } cases[] = {
        {"stored", "[(10,20)-(409,519) 400x500]", 30, false, Rect(10, 409, 20, 519)},
        {"inconsistent", "[(10,20)-(409,519) 400x400]", 30, true, Rect(30, 30 + 319, 30, 30 + 479)},
        {"nothing stored", std::nullopt, std::nullopt, true, Rect(100, 100 + 319, 100, 100 + 479)},
    };
    // The rectangle is the tool window's outer one.
    const UI::Point mainOrigin = main.host->GetClientOrigin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.placement) {
            settings.SetString(group.GetPlacementValueName(), *c.placement);
            settings.SetInt(group.GetOffsetXValueName(), *c.offset);
            settings.SetInt(group.GetOffsetYValueName(), *c.offset);
        }
        // The shared store still holds the values of the earlier cases, so the case with nothing
        // stored needs a store of its own.
        Util::ConfigFile empty(String("SOFTWARE/QxTest/Presets"), std::make_shared<TestSupport::FakeRegistry>());
        if (!c.placement)
            group.SetParts({window, main.host.get(), tool.get(), &empty, nullptr, false});
        group.TogglePresetBrowser();
        ASSERT_TRUE(group.IsToolWindowOpen());
        EXPECT_EQ(tool->GetRestoredRect(), c.expected.Translated(c.besideMain ? mainOrigin : UI::Point(0, 0)));
        EXPECT_TRUE(tool->GetFrame()->IsPaintEnabled());
        EXPECT_TRUE(window->GetFileView()->IsScanned()) << "the preset window was prepared";
        tool->Close();
        Win::PumpMessages();
        // The local store dies with this iteration, so the group must be pointed back at the
        // fixture's store first.
        group.SetParts({window, main.host.get(), tool.get(), &settings, nullptr, false});
    }
    // Only the openings are recorded. Closing the host directly raises neither signal, unlike
    // closing through the toggle.
    EXPECT_EQ(browser, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(toolWindow, (std::vector<bool>{true, true, true}));
}

TEST_F(PresetGroup, ClosingStoresTheRectangleAndTheOffsets)
{
    group.TogglePresetBrowser();
    ASSERT_TRUE(group.IsToolWindowOpen());
    tool->SetBounds(150, 260, 300, 200);
    Win::PumpMessages();
    // Both expectations are read while the window is still open, because the next toggle closes
    // it.
    const Rect moved = tool->GetRestoredRect();
    const UI::Point origin = tool->GetClientOrigin();
    group.TogglePresetBrowser();
    EXPECT_FALSE(group.IsToolWindowOpen());
    EXPECT_EQ(browser, (std::vector<bool>{true, false}));
    EXPECT_EQ(toolWindow, (std::vector<bool>{true, false}));
    EXPECT_EQ(settings.GetString(group.GetPlacementValueName(), ""), moved.ToString());
    // The offsets are the distance between the two client origins, while the placement text holds
    // the tool window's outer rectangle.
    EXPECT_EQ(settings.GetInt(group.GetOffsetXValueName(), 0), origin.x - main.host->GetClientOrigin().x);
    EXPECT_EQ(settings.GetInt(group.GetOffsetYValueName(), 0), origin.y - main.host->GetClientOrigin().y);

    group.TogglePresetBrowser();
    EXPECT_EQ(tool->GetRestoredRect(), moved) << "it opens again where it was left";
}

// Keys the tool window leaves alone go to the main window: queued in the one host that needs it.
TEST_F(PresetGroup, ForwardedKeysArePostedOnlyInThatHost)
{
    // The name is accepted with or without a folder, an extension or capitals; another program's
    // name and an empty one are not.
    const struct {
        const char* executable;
        bool posted;
    } cases[] = {{"REAPER.exe", true}, {"/opt/Reaper64/reaper", true}, {"Live 11", false}, {"", false}};
    int heard = 0;
    main.host->SetMessageHandler(
        [&heard](Win::HWND, uint32_t, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            ++heard;
            return 0;
        },
        {Win::WM_KEYDOWN});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(UI::Native::PostsForwardedKeys(String(c.executable)), c.posted);
        group.SetHostExecutableName(String(c.executable));
        group.TogglePresetBrowser();
        Win::PumpMessages();
        // Keys left over from opening the window must not count towards this case.
        heard = 0;
        // SendMessageW returns only after the window has handled the key. A key passed on directly
        // has therefore been heard by now, while a posted one still waits in the queue until
        // messages are pumped. In both cases the total is one, so the key is never delivered
        // twice.
        Win::SendMessageW(tool->GetNativeHandle(), Win::WM_KEYDOWN, 0x76, 0);
        EXPECT_EQ(heard, c.posted ? 0 : 1);
        Win::PumpMessages();
        EXPECT_EQ(heard, 1);
        group.TogglePresetBrowser();
        Win::PumpMessages();
    }
}

// With a panel and the inline flag set, the same toggle shows and hides the panel. The preset
// window is still scanned, but the tool window stays closed and its signal stays silent.
TEST_F(PresetGroup, InlineTheBrowserIsThePanel)
{
    auto* panel = new BrowserPanel(main.frame);
    group.SetParts({window, main.host.get(), tool.get(), &settings, panel, true});
    group.TogglePresetBrowser();
    EXPECT_EQ(panel->GetState(), UI::Dialog::Base::kShown);
    EXPECT_TRUE(window->GetFileView()->IsScanned());
    EXPECT_FALSE(group.IsToolWindowOpen());
    group.TogglePresetBrowser();
    EXPECT_EQ(panel->GetState(), UI::Dialog::Base::kHidden);
    EXPECT_EQ(browser, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toolWindow.empty());
}

// Only the folder and the last extension are cut off, so a dot inside the name survives. Without a
// selection, or without a preset window at all, the name is null and not an empty string.
TEST_F(PresetGroup, TheCurrentNameIsTheSelectedPresetsBaseName)
{
    EXPECT_TRUE(group.GetCurrentPresetName().IsNull());
    window->GetFileView()->SetSelectedPath(String("/presets/Sub/Wide Room.v2.xyz"));
    EXPECT_EQ(group.GetCurrentPresetName(), String("Wide Room.v2"));
    EXPECT_TRUE(PresetGroupBase().GetCurrentPresetName().IsNull()) << "no window";
}

}  // namespace
