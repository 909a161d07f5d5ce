/*
 * Builds the spectrum options page over the DSP set of a test plugin and checks which parameters a
 * snapshot and a reset reach, the keyboard focus order, and the layout with its picture. The tests
 * act on controls by their names in the layout and read the outcome from the spectrum element's
 * controllers, which go by other names. The frequency scale is the exception: its parameter is
 * found by key path from the canvas. gtest constructs the fixture anew for each test, so changed
 * settings do not carry over through its members.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "context/PelluxContextBase.h"
#include "controller/ControllerSet.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/options/OptionsPageHost.h"
#include "ui/controls/ParamView.h"
#include "views/options/SpectrumTab.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"

namespace {

using OptionsTest::PageHost;
using UI::Dialog::OptionTab::BoundParam;

// The page over the product's spectrum element, its layout's key paths resolving as in the editor.
class SpectrumTabTest : public ::testing::Test {
protected:
    SpectrumTabTest() : page(690, 370)
    {
        // The order matters: the key paths get their DSP set and context before the tab is built,
        // so that a control bound by path, such as "Freq Scale", has a parameter to find.
        DSP::DSPSetBase& set = plugin.GetPlugin().GetTransform()->GetDSPSet();
        spectrum = set.FindElement(String("Spectrum"));
        page.ResolveKeyPaths(&set, plugin.GetContext());
        tab = new UI::Dialog::OptionTab::Spectrum(page.frame(), nullptr, spectrum);
        UI::Window::SetParent(tab, nullptr, page.frame());
        tab->SetBounds(0, 0, 690, 370);
    }
    // A destructor's body runs before the members are destroyed, so the tab goes while page,
    // plugin and the spectrum element still exist.
    ~SpectrumTabTest() override { delete tab; }

    Controller::EnumParam& Enum(const char* name) { return *spectrum->GetControllerSet().GetEnumController(name); }
    Controller::BoolParam& Bool(const char* name) { return *spectrum->GetControllerSet().GetBoolController(name); }
    // Takes the control's name, not the parameter's: "Average Time" is the box that sets "Spectrum
    // Average Window Size".
    UI::PelluxComboBox& Combo(const char* name) const
    {
        auto* combo = dynamic_cast<UI::PelluxComboBox*>(tab->FindChild(String(name)));
        EXPECT_NE(combo, nullptr) << name;
        return *combo;
    }
    // This parameter lies under "Global UI", outside the spectrum element, so Enum() is not the
    // way to reach it.
    Controller::EnumParam& FreqScale()
    {
        return *Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(&page.canvas,
                                                                                 String("Global UI.FreqScaleType"));
    }
    // The seven settings as one tuple, so that a single comparison covers them. The expected
    // tuples in the tests depend on this order: fill, peak hold, type, average, window size,
    // window type, hold time.
    auto Values()
    {
        return std::make_tuple(Bool("Spectrum Fill").GetValue(), Bool("Spectrum Show Peak Hold").GetValue(),
                               Enum("Spectrum Type").GetValue(), Enum("Spectrum Average Window Size").GetValue(),
                               Enum("Spectrum Window Size").GetValue(), Enum("Spectrum Window Type").GetValue(),
                               Enum("Spectrum Peak Hold Time").GetValue());
    }

    // Declared ahead of page, so it is constructed first and destroyed after it; the constructor
    // body relies on both being ready.
    MainTest::ProductEditorPlugin plugin;
    PageHost page;
    DSP::Element* spectrum = nullptr;
    UI::Dialog::OptionTab::Spectrum* tab = nullptr;
};

TEST_F(SpectrumTabTest, CancelAndResetCoverTheSevenSettingsButNotTheFrequencyScale)
{
    // Comparing vectors also checks the order, so a complete list in another order fails too.
    const std::vector<BoundParam> expected{
        &Bool("Spectrum Fill"),           &Bool("Spectrum Show Peak Hold"),
        &Enum("Spectrum Type"),           &Enum("Spectrum Average Window Size"),
        &Enum("Spectrum Window Size"),    &Enum("Spectrum Window Type"),
        &Enum("Spectrum Peak Hold Time"),
    };
    EXPECT_EQ(tab->GetBoundParams(), expected);
    // The combo box is viewed through its parameter interface to compare addresses: the box must
    // show the very parameter that the key path finds.
    auto* scale = dynamic_cast<UI::ParamView<unsigned int>*>(&Combo("Freq Scale"));
    ASSERT_FALSE(scale->IsBoundToOwnParam());
    EXPECT_EQ(scale->GetParam(), &FreqScale());

    // The snapshot is taken before the first change; RestoreSnapshot below goes back to this
    // state.
    tab->SnapshotValues();
    const auto shown = Values();
    static_cast<UI::PelluxCheckBox*>(tab->FindChild(String("Fill Spectrum")))->Click();
    static_cast<UI::PelluxCheckBox*>(tab->FindChild(String("Show Peak Hold")))->Click();
    Combo("Spectrum Type").CommitSelection(2);
    Combo("Average Time").CommitSelection(5);
    Combo("Window Size").CommitSelection(0);
    Combo("Window Type").CommitSelection(1);
    Combo("Peak Hold Time").CommitSelection(5);
    // Picks a value the scale does not have, so that the commit is a real change: 0 becomes 1, and
    // anything else becomes 0.
    const unsigned int otherScale = FreqScale().GetValue() == 0 ? 1 : 0;
    Combo("Freq Scale").CommitSelection(otherScale);
    // An ASSERT, since restoring proves nothing unless the changes arrived. The check boxes are
    // expected inverted because a click toggles them; the numbers are the indices committed above,
    // in the order of Values().
    ASSERT_EQ(Values(), std::make_tuple(!std::get<0>(shown), !std::get<1>(shown), 2u, 5u, 0u, 1u, 5u));
    // A commit is visible on the UI side at once; the DSP side is read after one block has been
    // processed.
    EXPECT_EQ(spectrum->GetEnumValue(DSP::kUISide, "Spectrum Window Type"), 1u);
    ASSERT_TRUE(OptionsTest::ProcessOneBlock(plugin.GetPlugin()));
    EXPECT_EQ(spectrum->GetEnumValue(DSP::kDSPSide, "Spectrum Window Type"), 1u);
    ASSERT_EQ(FreqScale().GetValue(), otherScale);

    // Seven settings go back, while the scale keeps the value chosen after the snapshot.
    tab->RestoreSnapshot();
    EXPECT_EQ(Values(), shown);
    EXPECT_EQ(FreqScale().GetValue(), otherScale);

    // Moves the window size off its default index 3, so that the reset has something to undo after
    // the restore.
    Combo("Window Size").CommitSelection(1);
    tab->ResetToDefaults();
    // Fill on, no peak hold, "Linear", the settings' average time, "4096", "Hann", "500".
    const unsigned int average = Enum("Spectrum Average Window Size").GetDefault();
    // The average is compared with the parameter's own default, the others with fixed indices. The
    // two names checked next tie index 3 to "4096" and index 4 to "Hann".
    EXPECT_EQ(Values(), std::make_tuple(true, false, 0u, average, 3u, 4u, 2u));
    EXPECT_EQ(Combo("Window Size").GetDisplayedName(), String("4096"));
    EXPECT_EQ(Combo("Window Type").GetDisplayedName(), String("Hann"));
    EXPECT_EQ(FreqScale().GetValue(), otherScale);
}

TEST_F(SpectrumTabTest, TheFocusOrderLeavesOutTheScaleAndEveryMissingControl)
{
    // Collects the list afresh on each call, so the second call sees the page after the deletion.
    const auto names = [this] {
        std::vector<UI::Window*> focus;
        tab->AppendFocusControls(focus);
        std::vector<std::string> found;
        for (UI::Window* window : focus)
            found.push_back(window->GetName().Bytes());
        return found;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Spectrum Type", "Fill Spectrum", "Peak Hold Time", "Show Peak Hold",
                                                 "Window Type", "Window Size", "Average Time"}));
    // A layout without "Window Type".
    delete tab->FindChild(String("Window Type"));
    // The same list less one name: the remaining controls keep their order.
    EXPECT_EQ(names(), (std::vector<std::string>{"Spectrum Type", "Fill Spectrum", "Peak Hold Time", "Show Peak Hold",
                                                 "Window Size", "Average Time"}));
}

TEST_F(SpectrumTabTest, ThePageIsLaidOutUnderItsSpectrumHeading)
{
    EXPECT_EQ(tab->GetName(), String("Option Tab Spectrum"));
    EXPECT_EQ(tab->GetHelpTopic(), 2);
    EXPECT_EQ(tab->GetDesignerMode(), 0u);
    EXPECT_EQ(tab->GetCheckBoxes().size(), 2u);
    // Six combo boxes are placed below, but five are counted here, as many as there are enum
    // settings in the snapshot.
    EXPECT_EQ(tab->GetComboBoxes().size(), 5u);
    EXPECT_EQ(tab->FindChild(String("General"))->GetStringProperty("Text"), String("Spectrum"));
    struct Place {
        const char* name;
        int32_t y;
    };
    const Place places[] = {{"Spectrum Type", 55}, {"Peak Hold Time", 90}, {"Window Type", 125},
                            {"Window Size", 161},  {"Average Time", 196},  {"Freq Scale", 231}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        // Rect takes x1, x2, y1, y2: "Spectrum Type" spans 250 to 349 across and 55 to 79 down.
        EXPECT_EQ(Combo(p.name).GetBounds(), UI::Rect(250, 349, p.y, p.y + 24));
        EXPECT_TRUE(Combo(p.name).HasToolTip());
    }
    page.WritePicture("spectrum-options.png");
    // The heading draws in its disabled alpha: this layout does not raise it as the others do.
    EXPECT_GT(page.Brightest(UI::Rect(240, 300, 20, 38)), 0x40u) << "the heading";
    const UI::Rect type = Combo("Spectrum Type").GetBounds();
    // The probe is inset from the box's edges, more so on the right, to measure the text and not
    // the frame: here x 254 to 325 and y 59 to 75.
    EXPECT_GT(page.Brightest(UI::Rect(type.x1 + 4, type.x2 - 24, type.y1 + 4, type.y2 - 4)), 0xC0u)
        << "\"Linear\" in the box";
}

}  // namespace
