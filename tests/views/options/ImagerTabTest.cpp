/*
 * Drives the Imager options page and checks that its controls, the parameter objects and the
 * page's own list of parameters stay in step. The fixture runs the page over the plugin's DSP set,
 * while the last test swaps in small hand-filled elements so that one parameter can be left out.
 * The rule most tests come back to is that the Q slider and the buffer size box are enabled just
 * while the crossover type is index 1, "Digital". Fixture tests call Build first, since the
 * helpers that read the page go through the pointer it sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "platform/win/Window.h"
#include "tests/support/ParamTestElement.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/options/OptionsPageHost.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "views/options/ImagerTab.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxSlider.h"

namespace {

using UI::Dialog::OptionTab::BoundParam;
using UI::Dialog::OptionTab::ImagerTab;

using OptionsTest::PageHost;

// The page over the product's own DSP set.
class ImagerTabTest : public ::testing::Test {
protected:
    // Both elements are looked up by name and stay owned by the plugin's DSP set; the fixture just
    // borrows the pointers.
    ImagerTabTest()
    {
        DSP::DSPSetBase& set = plugin.GetPlugin().GetTransform()->GetDSPSet();
        imager = set.FindElement(String("Stereo Imager"));
        streamer = set.FindElement(String("AudioStreamer"));
    }
    // This body runs before the members are destroyed, so the page goes while its frame and the
    // parameters it is bound to still exist. Without a Build call the pointer is null and the
    // delete does nothing.
    ~ImagerTabTest() override { delete tab; }

    // Call it once per test: the destructor deletes just the page that the pointer holds last.
    ImagerTab& Build(bool hideCrossover = false)
    {
        tab = new ImagerTab(page.frame(), nullptr, imager, streamer, hideCrossover);
        UI::Window::SetParent(tab, nullptr, page.frame());
        tab->SetBounds(0, 0, 680, 370);
        return *tab;
    }
    Controller::ControllerSet& Imager() { return imager->GetControllerSet(); }
    Controller::EnumParam& Type() { return *Imager().GetEnumController("Crossover Type"); }
    // Answers for both controls at once: the EXPECT_EQ reports a failure if they disagree, so the
    // slider's state can stand for the pair. It has to be an EXPECT, as a fatal ASSERT can't be
    // used in a function that returns a value.
    bool DigitalControlsEnabled() const
    {
        EXPECT_EQ(tab->GetCrossoverQSliderGroup()->IsEnabled(), tab->GetBufferSizeComboBox()->IsEnabled());
        return tab->GetCrossoverQSliderGroup()->IsEnabled();
    }
    uint32_t Brightest(const UI::Rect& r) const { return page.Brightest(r); }
    void WritePicture(const char* name) { page.WritePicture(name); }

    // Members are destroyed in reverse order, so the page host goes before the plugin.
    MainTest::ProductEditorPlugin plugin;
    PageHost page;
    DSP::Element* imager = nullptr;
    DSP::Element* streamer = nullptr;
    ImagerTab* tab = nullptr;
};

TEST_F(ImagerTabTest, OnlyDigitalEnablesTheBufferSizeAndQWhicheverPathChangesTheType)
{
    ASSERT_TRUE(plugin.started);
    Build();
    EXPECT_FALSE(DigitalControlsEnabled()) << "the default \"Hybrid\"";
    Controller::FloatParam& q = *Imager().GetFloatController("Crossover Q");
    Controller::EnumParam& size = *Imager().GetEnumController("Crossover Buffer Size");
    // Both differ from the defaults (5.0 and index 3), so a page that reset them on disabling
    // would be caught by the checks in the loop.
    q.SetValue(12.0f);
    size.SetValue(5);

    struct Step {
        const char* how;
        unsigned int type;
        bool enabled;
    };
    // The type starts at 2, so every step is a real change: 2, 1, 0, 1, 2, 1, 0. "Digital" is thus
    // left towards both other types, and entered from both.
    const Step steps[] = {
        {"the combo box", 1, true},  {"the combo box", 0, false}, {"the parameter", 1, true},
        {"the parameter", 2, false}, {"the combo box", 1, true},  {"the host", 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.how << " " << s.type);
        // The host works with normalized values, so the index is divided by 2, the highest index:
        // 0 becomes 0.0, 1 would be 0.5 and 2 would be 1.0.
        if (std::string(s.how) == "the combo box")
            tab->GetCrossoverTypeComboBox()->CommitSelection(s.type);
        else if (std::string(s.how) == "the parameter")
            Type().SetValue(s.type);
        else
            ASSERT_TRUE(plugin.HostSetParameter("Crossover Type", static_cast<float>(s.type) / 2.0f));
        // Both calls run on every step, whichever path made the change, so that one still waiting
        // in a queue has been delivered before the page is checked.
        Win::PumpMessages();
        imager->DispatchParamChanges();
        EXPECT_EQ(Type().GetValue(), s.type);
        EXPECT_EQ(DigitalControlsEnabled(), s.enabled);
        EXPECT_FLOAT_EQ(q.GetValue(), 12.0f) << "kept while disabled";
        EXPECT_EQ(size.GetValue(), 5u);
    }
}

TEST_F(ImagerTabTest, ResetGivesTheDefaultsAndCancelTheValuesOfTheShowing)
{
    Build();
    const std::vector<BoundParam> bound = tab->GetBoundParams();
    ASSERT_EQ(bound.size(), 5u);
    // The order matters beyond these checks, because the rest of the test picks parameters by
    // position. Entry 1 comes from the streamer, the other four from the imager.
    EXPECT_EQ(bound[0], BoundParam(Imager().GetBoolController("Prevent Antiphase")));
    EXPECT_EQ(bound[1], BoundParam(streamer->GetControllerSet().GetEnumController("Vectorscope Detection Method")));
    EXPECT_EQ(bound[2], BoundParam(Imager().GetFloatController("Crossover Q")));
    EXPECT_EQ(bound[3], BoundParam(&Type()));
    EXPECT_EQ(bound[4], BoundParam(Imager().GetEnumController("Crossover Buffer Size")));

    // BoundParam is a variant with float at index 0, bool at 1 and enum at 2; std::get throws if
    // an entry holds another kind. One tuple lets all five values be compared in a single check.
    auto values = [&] {
        return std::make_tuple(std::get<1>(bound[0])->GetValue(), std::get<2>(bound[1])->GetValue(),
                               std::get<0>(bound[2])->GetValue(), std::get<2>(bound[3])->GetValue(),
                               std::get<2>(bound[4])->GetValue());
    };
    // The snapshot has to be taken before the edits, as it is what RestoreSnapshot goes back to.
    // The tuple is the test's own record of the same moment.
    tab->SnapshotValues();
    const auto shown = values();
    tab->GetPreventAntiphaseCheckBox()->Click();
    tab->GetDetectionMethodComboBox()->CommitSelection(2);
    tab->GetCrossoverTypeComboBox()->CommitSelection(1);
    tab->GetBufferSizeComboBox()->CommitSelection(6);
    std::get<0>(bound[2])->SetValue(33.0f);
    // Proves that the edits took hold; otherwise the restore below could pass with nothing to
    // undo.
    ASSERT_EQ(values(), std::make_tuple(true, 2u, 33.0f, 1u, 6u));
    ASSERT_TRUE(DigitalControlsEnabled());

    tab->RestoreSnapshot();
    EXPECT_EQ(values(), shown);
    EXPECT_FALSE(DigitalControlsEnabled());

    // Moves the type and Q off their defaults again, so the reset has work to do after the
    // restore.
    tab->GetCrossoverTypeComboBox()->CommitSelection(1);
    std::get<0>(bound[2])->SetValue(20.0f);
    tab->ResetToDefaults();
    EXPECT_EQ(values(), std::make_tuple(false, 0u, 5.0f, 2u, 3u));
    EXPECT_EQ(tab->GetBufferSizeComboBox()->GetDisplayedName(), String("1024"));
    EXPECT_FALSE(DigitalControlsEnabled());
}

TEST_F(ImagerTabTest, HiddenCrossoverControlsStayListedAndFollowTheType)
{
    Build(true);
    for (UI::Window* hidden : std::vector<UI::Window*>{tab->GetCrossoverTypeComboBox(), tab->GetBufferSizeComboBox(),
                                                       tab->GetCrossoverQSliderGroup()})
        EXPECT_FALSE(hidden->IsVisible()) << hidden->GetName().Bytes();
    std::vector<UI::Window*> focus;
    tab->AppendFocusControls(focus);
    // The focus order is not the order of the bound list: here Q comes last, while there it stands
    // before the type.
    const std::vector<UI::Window*> expected{tab->GetPreventAntiphaseCheckBox(), tab->GetDetectionMethodComboBox(),
                                            tab->GetCrossoverTypeComboBox(), tab->GetBufferSizeComboBox(),
                                            tab->GetCrossoverQSliderGroup()};
    EXPECT_EQ(focus, expected);
    EXPECT_EQ(tab->GetBoundParams().size(), 5u);
    // Enabled and visible are separate states, so a hidden control must still react to the type.
    Type().SetValue(1);
    EXPECT_TRUE(DigitalControlsEnabled());
}

TEST_F(ImagerTabTest, ThePageIsLaidOutUnderItsGeneralHeading)
{
    Build();
    EXPECT_EQ(tab->GetName(), String("Option Tab Imager"));
    EXPECT_EQ(tab->GetHelpTopic(), 2);
    EXPECT_EQ(tab->GetDesignerMode(), 0u);
    UI::Window* heading = tab->FindChild(String("Imager Label"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetStringProperty("Text"), String("General"));
    EXPECT_NE(tab->FindChild(String("Imager Options Divider")), nullptr);
    struct Place {
        UI::Window* control;
        UI::Rect bounds;
    };
    // Rect takes x1, x2, y1, y2: the first box spans 330 to 429 across and 85 to 109 down. The
    // three combo boxes sit 35 apart, at 85, 120 and 155.
    const Place places[] = {
        {tab->GetDetectionMethodComboBox(), UI::Rect(330, 429, 85, 109)},
        {tab->GetCrossoverTypeComboBox(), UI::Rect(330, 429, 120, 144)},
        {tab->GetBufferSizeComboBox(), UI::Rect(330, 429, 155, 179)},
        {tab->GetCrossoverQSliderGroup(), UI::Rect(261, 435, 190, 213)},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->GetName().Bytes());
        EXPECT_EQ(p.control->GetBounds(), p.bounds);
        EXPECT_TRUE(p.control->HasToolTip());
    }
    EXPECT_EQ(tab->GetPreventAntiphaseCheckBox()->GetBounds().x1, 255);
    EXPECT_EQ(tab->GetPreventAntiphaseCheckBox()->GetBounds().y1, 55);

    // The heading's text and the Q readout "5.0", lit while "Digital" and dimmed after "Hybrid".
    const UI::Rect headingArea(240, 300, 20, 38);
    // The lit value is measured first and serves as the reference for the dimmed one. Were it 200,
    // the readout would have to fall below 100 after "Hybrid".
    const UI::Rect readoutArea(390, 430, 210, 234);
    tab->GetCrossoverTypeComboBox()->CommitSelection(1);
    WritePicture("imager-options-digital.png");
    EXPECT_GT(Brightest(headingArea), 0x90u);
    const uint32_t lit = Brightest(readoutArea);
    EXPECT_GT(lit, 0xC0u);
    tab->GetCrossoverTypeComboBox()->CommitSelection(2);
    WritePicture("imager-options-hybrid.png");
    EXPECT_LT(Brightest(readoutArea), lit / 2);
}

// An element without "Crossover Q": its slider is bound to nothing of the element's and its
// parameter is never snapshot, restored or reset.
TEST(ImagerTabWithoutAParameter, LeavesTheControlUnboundAndOutOfTheList)
{
    PageHost page;
    DSPTest::TestHost host;
    // Each variable starts away from the default registered below (type 1 against 2, size 4
    // against 3), so reset and restore both leave a visible trace. They are declared before the
    // elements that take their addresses, and so outlive them.
    bool antiphase = true;
    unsigned int type = 1;
    unsigned int size = 4;
    unsigned int method = 1;
    const char* const types[] = {"Analog", "Digital", "Hybrid"};
    const char* const sizes[] = {"128", "256", "512", "1024", "2048", "4096", "8192"};
    const char* const methods[] = {"Peak", "RMS", "Envelope"};
    DSPTest::ParamTestElement imager{&host, "Stereo Imager"};
    imager.AddBool("Prevent Antiphase", &antiphase, false);
    // The range holds the lowest and highest index, both included, so {0, 2} needs three names and
    // {0, 6} seven. The number after it is the default.
    imager.AddEnum("Crossover Type", &type, {0, 2}, 2, types);
    imager.AddEnum("Crossover Buffer Size", &size, {0, 6}, 3, sizes);
    DSPTest::ParamTestElement streamer{&host, "AudioStreamer"};
    streamer.AddEnum("Vectorscope Detection Method", &method, {0, 2}, 0, methods);

    auto* tab = new ImagerTab(page.frame(), nullptr, &imager, &streamer, false);
    EXPECT_TRUE(tab->GetCrossoverQSliderGroup()->IsBoundToOwnParam());
    const std::vector<BoundParam> bound = tab->GetBoundParams();
    ASSERT_EQ(bound.size(), 4u);
    for (const BoundParam& entry : bound)
        EXPECT_NE(entry.index(), 0u) << "no float: Q is missing";
    // The type starts at 1, and the rule still applies to a slider that has no parameter of the
    // element's.
    EXPECT_TRUE(tab->GetCrossoverQSliderGroup()->IsEnabled()) << "\"Digital\"";
    // The reset takes the type from 1 to 2; the restore then brings back size 4 and the antiphase
    // flag, which the reset had put at their defaults.
    tab->SnapshotValues();
    tab->ResetToDefaults();
    EXPECT_EQ(imager.GetControllerSet().GetEnumController("Crossover Type")->GetValue(), 2u);
    tab->RestoreSnapshot();
    EXPECT_EQ(imager.GetControllerSet().GetEnumController("Crossover Buffer Size")->GetValue(), 4u);
    EXPECT_TRUE(imager.GetControllerSet().GetBoolController("Prevent Antiphase")->GetValue());
    // The page goes first, while the stack elements it was built over are still alive.
    delete tab;
}

}  // namespace
