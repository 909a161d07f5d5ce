/*
 * Checks the base class of the options pages and the tab buttons above them, each without the
 * dialog. The page tests hang small bound controls below a bare page and look at which parameters
 * it finds, and at how it snapshots, restores and resets them. The tab tests build real buttons on
 * a hosted frame with the product's palette and compare sizes, images and painted pixels. Controls
 * hold pointers to parameters in the fixture, so the page has to go before the parameters do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <variant>
#include <vector>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/GestureCountingParam.h"
#include "tests/support/HostedFrame.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/controls/Box.h"
#include "ui/controls/ParamView.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Image.h"
#include "views/options/OptionTabBase.h"
#include "views/options/PelluxOptionsTab.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using UI::Dialog::OptionTab::BoundParam;

// A control of any of the three kinds, bound to the parameter given (or to a private one).
template <typename T>
class View : public UI::Window, public UI::ParamView<T> {
public:
    // The window base is listed first and so is constructed before the parameter view, which
    // receives this as its window.
    View(UI::Frame* frame, UI::Window* parent, const String& name, typename UI::ParamView<T>::P* param)
        : UI::Window(frame, parent, name), UI::ParamView<T>(this, param)
    {
    }
};

class Page : public UI::Dialog::OptionTab::Base {
public:
    // The last four numbers come back as the lengths of the button, slider, check box and combo
    // box lists. They are all different, so a mix-up between the lists would show.
    Page(UI::Frame* frame) : Base(frame, nullptr, String("Spectrum"), 2, 0, 1, 2, 3) {}
    void AppendFocusControls(std::vector<UI::Window*>&) override {}
    void OnResetToDefaults() override { ++resets; }
    int resets = 0;
};

// The starting values double as the defaults that a reset returns to: 2 for gain and 1 for scale.
struct OptionTabBase : ::testing::Test {
    TestSupport::HostedFrame hosted;
    TestSupport::GestureCountingParam gain{2.0f, {0.0f, 10.0f}};
    Controller::BoolParamMemory hold{true};
    Controller::EnumParamMemory scale{1, {String("Linear"), String("Log"), String("Mel")}};
    Controller::FloatParamMemory inner{7.0f, {0.0f, 10.0f}};
    Page* page = new Page(hosted.frame);

    // Runs before the members are destroyed, so the page is deleted while the parameters and the
    // frame are still there. The tests themselves delete none of the controls they create under
    // it.
    ~OptionTabBase() override { delete page; }
};

TEST_F(OptionTabBase, TheBoundControlsAreFoundDepthFirstAndABoundViewIsNotLookedInto)
{
    // page ─ box ─ group ─ gain (float)
    //      │     └ unbound float view ─ scale (enum)
    //      ├ hold (bool) ─ inner (float, inside a bound view)
    //      └ unbound bool view
    auto* box = new UI::Box(hosted.frame, page, String("Box"));
    auto* group = new UI::Box(hosted.frame, box, String("Group"));
    new View<float>(hosted.frame, group, String("Gain"), &gain);
    // This view has no parameter from the fixture, so it is left out of the result, but the search
    // still goes through it and finds scale below.
    auto* unbound = new View<float>(hosted.frame, box, String("Unbound"), nullptr);
    new View<unsigned int>(hosted.frame, unbound, String("Scale"), &scale);
    auto* holdView = new View<bool>(hosted.frame, page, String("Hold"), &hold);
    // Its parent is bound, so the search stops there and inner must not appear in the list.
    new View<float>(hosted.frame, holdView, String("Inner"), &inner);
    new View<bool>(hosted.frame, page, String("Unbound Bool"), nullptr);

    // The entries hold pointers, so equality means the same parameter objects in the same order,
    // not merely equal values.
    const std::vector<BoundParam> expected{BoundParam(&gain), BoundParam(&scale), BoundParam(&hold)};
    EXPECT_EQ(page->GetBoundParams(), expected);
    EXPECT_EQ(page->GetBoundParams()[1].index(), 2u) << "an enumeration";
}

TEST_F(OptionTabBase, CancelRestoresTheLatestShowingAsOftenAsAsked)
{
    new View<float>(hosted.frame, page, String("Gain"), &gain);
    new View<bool>(hosted.frame, page, String("Hold"), &hold);
    new View<unsigned int>(hosted.frame, page, String("Scale"), &scale);

    page->RestoreSnapshot();
    EXPECT_FLOAT_EQ(gain.GetValue(), 2.0f) << "nothing before the first snapshot";

    page->SnapshotValues();
    gain.SetValue(4.5f);
    hold.SetValue(false);
    scale.SetValue(2);
    // Replaces the first snapshot. A restore must now give 4.5, false and 2 rather than the
    // initial 2.0, true and 1.
    page->SnapshotValues();  // shown again after OK
    gain.SetValue(9.0f);
    hold.SetValue(true);
    scale.SetValue(0);
    for (int cancel = 0; cancel < 2; ++cancel) {
        SCOPED_TRACE(cancel);
        page->RestoreSnapshot();
        EXPECT_FLOAT_EQ(gain.GetValue(), 4.5f);
        EXPECT_FALSE(hold.GetValue());
        EXPECT_EQ(scale.GetValue(), 2u);
        // Moves the value away again so that the second round has something to restore; a snapshot
        // that was used up by the first restore would leave 1.0.
        gain.SetValue(1.0f);
    }
}

TEST_F(OptionTabBase, ResetSetsEveryDefaultAgain)
{
    new View<float>(hosted.frame, page, String("Gain"), &gain);
    new View<unsigned int>(hosted.frame, page, String("Scale"), &scale);
    scale.SetValue(2);
    // Taken as a baseline so that only the gestures of the reset are counted.
    const int before = gain.begins;
    page->ResetToDefaults();
    EXPECT_FLOAT_EQ(gain.GetValue(), 2.0f);
    EXPECT_EQ(scale.GetValue(), 1u);
    EXPECT_EQ(gain.begins, before + 1) << "set again, though at its default";
    EXPECT_EQ(page->resets, 1);
}

TEST_F(OptionTabBase, APageIsNamedAfterItsTabAndKeepsItsListsEmpty)
{
    EXPECT_EQ(page->GetName(), String("Option Tab Spectrum"));
    EXPECT_EQ(page->GetTabButtonName(), String("Spectrum Tab"));
    EXPECT_EQ(page->GetHelpTopic(), 2);
    EXPECT_EQ(page->GetDesignerMode(), 2u);
    EXPECT_EQ(page->GetButtons().size(), 0u);
    // One null entry: the constructor reserves the slots, and a page fills them later.
    EXPECT_EQ(page->GetSliders(), std::vector<UI::Window*>(1, nullptr));
    EXPECT_EQ(page->GetCheckBoxes().size(), 2u);
    EXPECT_EQ(page->GetComboBoxes().size(), 3u);
    EXPECT_TRUE(page->GetExtras().empty());
    EXPECT_FALSE(page->HasSnapshot());
}

// The palette and the fonts are installed before any tab exists, since a tab measures its caption
// and picks its colours from them.
struct OptionsTabButton : ::testing::Test {
    OptionsTabButton()
    {
        hosted.canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
        hosted.canvas.InstallDefaultFonts();
    }
    TestSupport::HostedFrame hosted;
};

TEST_F(OptionsTabButton, ItIsAsWideAsItsCaptionAndKeepsItsCaptionColourInEveryState)
{
    UI::PelluxOptionsTab tab(hosted.frame, nullptr, String("Imager Tab"), String("Imager"));
    UI::Text* caption = tab.GetCaption();
    EXPECT_EQ(caption->GetBounds().x1, 10);
    EXPECT_EQ(caption->GetBounds().y1, 7);
    const int32_t textWidth = caption->MeasureText(String("Imager"));
    ASSERT_GT(textWidth, 0);
    // The caption starts 10 from the left and the same margin follows it, hence the 20. A text 40
    // wide gives a tab 60 wide, and the 20 x 26 source image is stretched to that width with its
    // height unchanged.
    EXPECT_EQ(tab.GetWidth(), textWidth + 20);
    for (const auto& image : {tab.GetSelectedImage(), tab.GetUnselectedImage()}) {
        SCOPED_TRACE(image->GetName().Bytes());
        ASSERT_TRUE(image->GetSourceImage());
        EXPECT_EQ(image->GetSourceImage()->GetSize1x(), UI::Size(20, 26)) << "from the archive";
        EXPECT_EQ(image->GetStretchedSize1x(), UI::Size(textWidth + 20, 26));
    }

    struct State {
        bool selected;
        bool enabled;
    };
    // Covers all four combinations, with one flag changing from each state to the next.
    const State states[] = {{false, true}, {true, true}, {true, false}, {false, false}};
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << s.selected << s.enabled);
        tab.SetSelected(s.selected);
        tab.SetEnabled(s.enabled);
        EXPECT_EQ(caption->GetUIntProperty("Color"), 0xFFEBEBEBu);
        EXPECT_EQ(caption->GetOwnAlpha(), 0xFF);
    }
}

TEST_F(OptionsTabButton, TooLowASizeKeepsAndPaintsTheBitmapsItHad)
{
    UI::PelluxOptionsTab tab(hosted.frame, nullptr, String("IO Tab"), String("I/O"));
    tab.Resize(60, 24);
    tab.SetSelected(true);
    const std::shared_ptr<UI::Image> built = tab.GetSelectedImage()->GetStretchedImage();
    ASSERT_EQ(tab.GetSelectedImage()->GetStretchedSize1x(), UI::Size(60, 24));
    tab.Resize(60, 5);
    // Compares the shared pointers, so the very same image must still be in use, not an equal one
    // built again.
    EXPECT_EQ(tab.GetSelectedImage()->GetStretchedImage(), built);
    EXPECT_EQ(tab.GetUnselectedImage()->GetStretchedSize1x(), UI::Size(60, 24));

    tab.SetAlpha(255);
    // Row 2 is still inside the tab's height of 5, so the pixel shows what the low tab really
    // paints.
    EXPECT_EQ(TestSupport::WindowPixels(tab).Rgb(30, 2), 0x313A42u) << "the kept picture is painted";
}

// Two tabs in a row on the dialog's dark ground, the first one selected: each its own block with
// its caption in the palette's tab text colour.
TEST_F(OptionsTabButton, TheTabRowPaintsBothLooks)
{
    auto* row = new UI::Box(hosted.frame, nullptr, String("Tab Parent"));
    UI::Window::SetParent(row, nullptr, hosted.frame);
    row->SetBounds(0, 0, 400, 300);
    row->SetColorProperty(0xFF13161Au);
    auto* general = new UI::PelluxOptionsTab(hosted.frame, row, String("General Tab"), String("General"));
    auto* imager = new UI::PelluxOptionsTab(hosted.frame, row, String("Imager Tab"), String("Imager"));
    general->SetBounds(10, 10, general->GetWidth(), 26);
    imager->SetBounds(general->GetBounds().x2 + 3, 10, imager->GetWidth(), 26);
    general->SetSelected(true);
    hosted.frame->SetPaintEnabled(true);
    auto& native = static_cast<UI::Native::HostWindowWindows&>(*hosted.host);
    hosted.host->RequestUpdate();
    Win::PumpMessages();
    const std::filesystem::path png = TestSupport::PictureFolder() / "options-tabs.png";
    ASSERT_EQ(native.WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";

    // Sampled 2 in from the tab's left edge and 22 below its top. That is outside the caption area
    // scanned below, so the pixel is the tab's own ground.
    EXPECT_EQ(TestSupport::PresentedPixel(native, 12, 32), 0xFF313A42u) << "selected";
    EXPECT_EQ(TestSupport::PresentedPixel(native, imager->GetBounds().x1 + 2, 32), 0xFF1E2429u) << "unselected";
    EXPECT_EQ(TestSupport::PresentedPixel(native, 5, 5), 0xFF13161Au) << "the row's ground";
    uint32_t brightest = 0;
    for (const UI::Window* tab : {static_cast<UI::Window*>(general), static_cast<UI::Window*>(imager)}) {
        const UI::Rect r = tab->GetBounds();
        // Scans the caption area, inset by 10 at the sides and starting 7 down, for the highest
        // blue value. The two grounds have only 0x42 and 0x29 there, so a value above 0xC0 must
        // come from the text; the limit stays under 0xEB to allow for smoothed edges.
        for (int32_t y = r.y1 + 7; y < r.y1 + 20; ++y)
            for (int32_t x = r.x1 + 10; x < r.x2 - 10; ++x)
                brightest = std::max(brightest, TestSupport::PresentedPixel(native, x, y) & 0xFFu);
        EXPECT_GT(brightest, 0xC0u) << "caption text in EBEBEB";
        // Starts over for the second tab, which would otherwise pass on the first one's
        // brightness.
        brightest = 0;
    }
    // The row was created without a parent, so the test deletes it itself while the hosted frame
    // still exists.
    delete row;
}

}  // namespace
