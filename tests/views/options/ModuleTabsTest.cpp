/*
 * Checks the options pages of the equalizer, dynamics, exciter and dynamic EQ modules. The structs
 * register named parameters over their own variables, and the fixture keeps the host, the page
 * window and the elements that several tests share. Tests build a page over those elements and
 * compare its list of bound parameters with the ones looked up by name. Most then change a setting
 * through a control or a parameter and look for the effect elsewhere: in the post equalizer, in a
 * text or in the enabled state of other controls. Elements must outlive the pages built over them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "tests/support/ParamTestElement.h"
#include "tests/views/options/OptionsPageHost.h"
#include "ui/controls/Text.h"
#include "views/options/ModuleTabs.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxSlider.h"

// The family's other modules are not part of this system: their pages run over test elements
// that declare the parameters the pages name, with the kinds the pages expect.
namespace {

using OptionsTest::PageHost;
using UI::Dialog::OptionTab::BoundParam;
using UI::Dialog::OptionTab::DynamicEQTab;
using UI::Dialog::OptionTab::DynamicsTab;
using UI::Dialog::OptionTab::EQTab;
using UI::Dialog::OptionTab::ExciterTab;

// The position of a name is the value of its parameter, so the order and the count must fit the
// ranges given to AddEnum: five names for {0, 4}, seven for {0, 6}, three for {0, 2}. The tests
// rely on "Digital" being 1.
const char* const kResolutions[] = {"Low", "Medium", "High", "Very High", "Maximum"};
const char* const kBufferSizes[] = {"128", "256", "512", "1024", "2048", "4096", "8192"};
const char* const kCrossoverTypes[] = {"Analog", "Digital", "Hybrid"};

// An equalizer's page parameters, each element with variables of its own.
struct Equalizer : DSPTest::ParamTestElement {
    // The member initializers have already run when this body takes the addresses, so the
    // variables hold their starting values by then.
    Equalizer(DSP::ElementHost* host, const char* name) : ParamTestElement(host, name)
    {
        AddBool("Soft Saturation", &saturation, false);
        AddBool("Show Extra Curves", &extraCurves, false);
        AddFloat("Alt Solo Q", &altSoloQ, {0.1f, 40.0f}, 2.0f);
        AddEnum("EQ Resolution", &resolution, {0, 4}, 2, kResolutions);
        AddEnum("Buffer Size", &bufferSize, {0, 6}, 3, kBufferSizes);
    }
    bool saturation = false, extraCurves = false;
    // These starting values repeat the defaults registered above, so a page over a fresh element
    // opens at its defaults; resolution 2, for one, gives the 4095 sample text.
    float altSoloQ = 2.0f;
    unsigned int resolution = 2, bufferSize = 3;
};

// A module with the shared crossover parameters, and the dynamics' look-ahead when asked.
struct CrossoverModule : DSPTest::ParamTestElement {
    CrossoverModule(DSP::ElementHost* host, const char* name, bool lookahead) : ParamTestElement(host, name)
    {
        // The dynamics page lists four parameters and the exciter page three, and this is the one
        // that makes the difference.
        if (lookahead)
            AddFloat("Lookahead", &lookaheadMs, {0.0f, 20.0f}, 2.0f);
        AddFloat("Crossover Q", &q, {1.0f, 40.0f}, 5.0f);
        AddEnum("Crossover Type", &type, {0, 2}, 2, kCrossoverTypes);
        AddEnum("Crossover Buffer Size", &bufferSize, {0, 6}, 3, kBufferSizes);
    }
    // The look-ahead variable exists in both cases, but without the flag no parameter refers to
    // it.
    float lookaheadMs = 2.0f, q = 5.0f;
    unsigned int type = 2, bufferSize = 3;
};

struct ModulePages : ::testing::Test {
    // "Musical Units" lives on an element of its own because the equalizer and dynamic EQ pages
    // both show it.
    ModulePages()
    {
        spectrumState.AddBool("Musical Units", &musicalUnits, false);
        dynamicEQ.AddFloat("Alt Solo Q", &dynamicEQAltSoloQ, {0.1f, 40.0f}, 2.0f);
    }
    // Finds a parameter by name and kind. The pointer is dereferenced unchecked, so the element
    // must have registered that name with that kind; a type other than BoolParam or FloatParam
    // goes to the enum lookup.
    template <class P>
    static P& Param(DSPTest::ParamTestElement& element, const char* name)
    {
        Controller::ControllerSet& set = element.GetControllerSet();
        // The branches have to be chosen at compile time: each getter yields a different class,
        // and a plain if would also compile the returns that don't match P.
        if constexpr (std::is_same_v<P, Controller::BoolParam>)
            return *set.GetBoolController(name);
        else if constexpr (std::is_same_v<P, Controller::FloatParam>)
            return *set.GetFloatController(name);
        else
            return *set.GetEnumController(name);
    }
    // Puts the page into the window's frame at the window's full size and hands ownership back to
    // the caller. Tests that just read lists and names do without it.
    template <class Tab>
    std::unique_ptr<Tab> Show(std::unique_ptr<Tab> tab)
    {
        UI::Window::SetParent(tab.get(), nullptr, page.frame());
        tab->SetBounds(0, 0, 690, 370);
        return tab;
    }
    // Turns windows into names so that a focus list can be compared in order and a mismatch is
    // readable.
    static std::vector<std::string> Names(const std::vector<UI::Window*>& windows)
    {
        std::vector<std::string> names;
        for (const UI::Window* window : windows)
            names.push_back(window->GetName().Bytes());
        return names;
    }

    // Declaration order matters: the host and the plain variables come before the elements that
    // take their addresses, so they are destroyed after them. Pages are locals of the tests and go
    // before all of these.
    PageHost page{690, 370};
    DSPTest::TestHost host;
    bool musicalUnits = false;
    float dynamicEQAltSoloQ = 2.0f;
    DSPTest::ParamTestElement spectrumState{&host, "SpectrumState"};
    DSPTest::ParamTestElement dynamicEQ{&host, "Dynamic EQ"};
    Equalizer equalizer{&host, "Equalizer"};
    Equalizer post{&host, "Post Equalizer"};
};

TEST_F(ModulePages, TheEqualizerListsSixParametersOrElevenWithAPostEqualizer)
{
    auto alone = std::make_unique<EQTab>(page.frame(), nullptr, &equalizer, nullptr, &spectrumState);
    // Entries compare by kind and by address, so a parameter of the same name from the wrong
    // equalizer would not match.
    const std::vector<BoundParam> six{
        &Param<Controller::BoolParam>(spectrumState, "Musical Units"),
        &Param<Controller::BoolParam>(equalizer, "Soft Saturation"),
        &Param<Controller::BoolParam>(equalizer, "Show Extra Curves"),
        &Param<Controller::FloatParam>(equalizer, "Alt Solo Q"),
        &Param<Controller::EnumParam>(equalizer, "EQ Resolution"),
        &Param<Controller::EnumParam>(equalizer, "Buffer Size"),
    };
    EXPECT_EQ(alone->GetBoundParams(), six);
    alone.reset();

    auto tab = std::make_unique<EQTab>(page.frame(), nullptr, &equalizer, &post, &spectrumState);
    // With a post equalizer the first six entries stay as they were and its five follow, 6 + 5 =
    // 11. "Musical Units" is not listed twice, as it belongs to neither equalizer.
    std::vector<BoundParam> eleven = six;
    eleven.insert(
        eleven.end(),
        {&Param<Controller::BoolParam>(post, "Soft Saturation"),
         &Param<Controller::BoolParam>(post, "Show Extra Curves"), &Param<Controller::FloatParam>(post, "Alt Solo Q"),
         &Param<Controller::EnumParam>(post, "EQ Resolution"), &Param<Controller::EnumParam>(post, "Buffer Size")});
    EXPECT_EQ(tab->GetBoundParams(), eleven);
    std::vector<UI::Window*> focus;
    tab->AppendFocusControls(focus);
    // This page adds none of its controls to the focus order, unlike the dynamics, exciter and
    // dynamic EQ pages.
    EXPECT_TRUE(focus.empty());
    EXPECT_EQ(tab->GetName(), String("Option Tab Equalizer"));
    EXPECT_EQ(tab->GetHelpTopic(), 2);
}

TEST_F(ModulePages, ThePostEqualizerFollowsFourSettingsFromAnySource)
{
    auto tab = Show(std::make_unique<EQTab>(page.frame(), nullptr, &equalizer, &post, &spectrumState));
    // The lists hand out plain windows, so the casts depend on position. Check boxes are "Musical
    // Units", "Soft Saturation", "Show Extra Curves"; combo boxes are resolution, then buffer
    // size.
    auto* saturationBox = static_cast<UI::PelluxCheckBox*>(tab->GetCheckBoxes()[1]);
    auto* resolutionBox = static_cast<UI::PelluxComboBox*>(tab->GetComboBoxes()[0]);
    auto* bufferBox = static_cast<UI::PelluxComboBox*>(tab->GetComboBoxes()[1]);

    // Through the page's controls, then through the parameters.
    saturationBox->Click();
    // 4 and 6 are the highest indexes and differ from the defaults 2 and 3, so the post equalizer
    // can't match by chance.
    resolutionBox->CommitSelection(4);
    bufferBox->CommitSelection(6);
    EXPECT_TRUE(Param<Controller::BoolParam>(post, "Soft Saturation").GetValue());
    EXPECT_EQ(Param<Controller::EnumParam>(post, "EQ Resolution").GetValue(), 4u);
    EXPECT_EQ(Param<Controller::EnumParam>(post, "Buffer Size").GetValue(), 6u);

    // The second round uses values unlike those the first left behind, so every check needs a
    // fresh copy. Alt Solo Q is tried just here, through its parameter.
    Param<Controller::BoolParam>(equalizer, "Soft Saturation").SetValue(false);
    Param<Controller::FloatParam>(equalizer, "Alt Solo Q").SetValue(12.5f);
    Param<Controller::EnumParam>(equalizer, "EQ Resolution").SetValue(1);
    Param<Controller::EnumParam>(equalizer, "Buffer Size").SetValue(0);
    EXPECT_FALSE(Param<Controller::BoolParam>(post, "Soft Saturation").GetValue());
    EXPECT_FLOAT_EQ(Param<Controller::FloatParam>(post, "Alt Solo Q").GetValue(), 12.5f);
    EXPECT_EQ(Param<Controller::EnumParam>(post, "EQ Resolution").GetValue(), 1u);
    EXPECT_EQ(Param<Controller::EnumParam>(post, "Buffer Size").GetValue(), 0u);

    // Not these two.
    static_cast<UI::PelluxCheckBox*>(tab->GetCheckBoxes()[2])->Click();
    static_cast<UI::PelluxCheckBox*>(tab->GetCheckBoxes()[0])->Click();
    // Confirms that the click did reach the main equalizer; without that, the unchanged post value
    // would prove nothing.
    EXPECT_TRUE(Param<Controller::BoolParam>(equalizer, "Show Extra Curves").GetValue());
    EXPECT_FALSE(Param<Controller::BoolParam>(post, "Show Extra Curves").GetValue());
    EXPECT_TRUE(Param<Controller::BoolParam>(spectrumState, "Musical Units").GetValue());

    // The page's Reset reaches the post equalizer through its own list.
    tab->ResetToDefaults();
    // The resolution stood at 1 after the second round, so 2 shows that the default has arrived.
    EXPECT_EQ(Param<Controller::EnumParam>(post, "EQ Resolution").GetValue(), 2u);
    EXPECT_FALSE(Param<Controller::BoolParam>(post, "Show Extra Curves").GetValue());
}

// Each step in resolution doubles the length, less one: index r gives 2^(10 + r) - 1 samples, so 0
// gives 1023, 2 gives 4095 and 4 gives 16383.
TEST_F(ModulePages, TheFilterSizeTextFollowsEveryResolution)
{
    auto tab = Show(std::make_unique<EQTab>(page.frame(), nullptr, &equalizer, nullptr, &spectrumState));
    EXPECT_EQ(tab->GetFilterSizeText()->GetText(), String("Filter Size: 4095 samples")) << "index 2 when built";
    const char* const expected[] = {"Filter Size: 1023 samples", "Filter Size: 2047 samples",
                                    "Filter Size: 4095 samples", "Filter Size: 8191 samples",
                                    "Filter Size: 16383 samples"};
    auto* resolutionBox = static_cast<UI::PelluxComboBox*>(tab->GetComboBoxes()[0]);
    // The page starts at index 2, and no value follows itself, so the text has to change each
    // time. Even indexes go through the combo box and odd ones through the parameter, which covers
    // both paths.
    for (unsigned int r : {4u, 0u, 3u, 1u, 2u}) {
        SCOPED_TRACE(r);
        if (r % 2 == 0)
            resolutionBox->CommitSelection(r);
        else
            Param<Controller::EnumParam>(equalizer, "EQ Resolution").SetValue(r);
        EXPECT_EQ(tab->GetFilterSizeText()->GetText(), String(expected[r]));
    }
    // The function is static and takes a bare index, so it can be asked for 5, one beyond what "EQ
    // Resolution" can hold.
    EXPECT_EQ(EQTab::FilterSizeText(5), String("")) << "no length beyond the table";
    EXPECT_EQ(tab->GetFilterSizeText()->GetBounds().x1, 416);
    EXPECT_EQ(tab->GetFilterSizeText()->GetBounds().y1, 150);
    EXPECT_TRUE(tab->GetFilterSizeText()->HasToolTip());
    page.WritePicture("equalizer-options.png");
    const UI::Rect text = tab->GetFilterSizeText()->GetBounds();
    EXPECT_GT(page.Brightest(text), 0x80u) << "the filter size";
}

TEST_F(ModulePages, OnlyTheDigitalCrossoverEnablesQAndBufferSize)
{
    // The elements are declared before the pages and are therefore destroyed after them.
    CrossoverModule dynamics{&host, "Dynamics", true};
    CrossoverModule exciter{&host, "Exciter", false};
    auto dynamicsTab = Show(std::make_unique<DynamicsTab>(page.frame(), nullptr, &dynamics));
    auto exciterTab = std::make_unique<ExciterTab>(page.frame(), nullptr, &exciter);

    struct Page {
        const char* name;
        UI::Dialog::OptionTab::Base* tab;
        CrossoverModule* element;
        UI::Window* q;
        std::vector<std::string> focus;
        size_t bound;
    };
    // The Q slider's position depends on the page: look-ahead takes index 0 on the dynamics page
    // and pushes Q to 1. In the focus order look-ahead comes last instead.
    const Page pages[] = {
        {"Dynamics",
         dynamicsTab.get(),
         &dynamics,
         dynamicsTab->GetSliders()[1],
         {"Crossover Type ComboBox", "Crossover Buffer Size ComboBox", "Crossover Q Slider", "Look Ahead Slider"},
         4},
        {"Exciter",
         exciterTab.get(),
         &exciter,
         exciterTab->GetSliders()[0],
         {"Crossover Type ComboBox", "Crossover Buffer Size ComboBox", "Crossover Q Slider"},
         3},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        UI::Window* size = p.tab->GetComboBoxes()[1];
        EXPECT_FALSE(p.q->IsEnabled()) << "\"Hybrid\" when built";
        EXPECT_FALSE(size->IsEnabled());
        auto* type = static_cast<UI::PelluxComboBox*>(p.tab->GetComboBoxes()[0]);
        // From "Hybrid" this goes 2, 1, 0, 1, 2, so "Digital" is entered from and left to both
        // other types. Ending on 2 makes the SetValue(1) after the loop a real change.
        for (unsigned int value : {1u, 0u, 1u, 2u}) {
            SCOPED_TRACE(value);
            type->CommitSelection(value);
            EXPECT_EQ(p.q->IsEnabled(), value == 1);
            EXPECT_EQ(size->IsEnabled(), value == 1);
        }
        Param<Controller::EnumParam>(*p.element, "Crossover Type").SetValue(1);
        EXPECT_TRUE(p.q->IsEnabled()) << "from the parameter";
        std::vector<UI::Window*> focus;
        p.tab->AppendFocusControls(focus);
        EXPECT_EQ(Names(focus), p.focus);
        EXPECT_EQ(p.tab->GetBoundParams().size(), p.bound);
    }
    // Gives the page type 0 directly, while the parameter still holds 1 from the loop. Look-ahead
    // is slider 0 and must not depend on the crossover type.
    dynamicsTab->OnCrossoverTypeChanged(0);
    EXPECT_TRUE(dynamicsTab->GetSliders()[0]->IsEnabled()) << "look-ahead stays enabled";
    // Look-ahead leads the list; the shared three follow in the same order as on the exciter page:
    // Q, type, buffer size.
    const std::vector<BoundParam> dynamicsParams{&Param<Controller::FloatParam>(dynamics, "Lookahead"),
                                                 &Param<Controller::FloatParam>(dynamics, "Crossover Q"),
                                                 &Param<Controller::EnumParam>(dynamics, "Crossover Type"),
                                                 &Param<Controller::EnumParam>(dynamics, "Crossover Buffer Size")};
    EXPECT_EQ(dynamicsTab->GetBoundParams(), dynamicsParams);
    const std::vector<BoundParam> exciterParams{&Param<Controller::FloatParam>(exciter, "Crossover Q"),
                                                &Param<Controller::EnumParam>(exciter, "Crossover Type"),
                                                &Param<Controller::EnumParam>(exciter, "Crossover Buffer Size")};
    EXPECT_EQ(exciterTab->GetBoundParams(), exciterParams);
    EXPECT_EQ(exciterTab->FindChild(String("Crossover Type ComboBox Label Text"))->GetStringProperty("Text"),
              String("Type"));
    EXPECT_EQ(dynamicsTab->GetSliders()[0]->GetBounds().y1, 170);
    // Both pages were built on the same frame, so the exciter page is hidden to keep it out of the
    // dynamics picture.
    exciterTab->Hide();
    page.WritePicture("dynamics-options.png");
}

TEST_F(ModulePages, TheDynamicEQListsItsCheckBoxAndSlider)
{
    auto tab = std::make_unique<DynamicEQTab>(page.frame(), nullptr, &dynamicEQ, &spectrumState);
    // The first entry comes from the shared spectrum element and the second from the dynamic EQ
    // itself, so the page needs both.
    const std::vector<BoundParam> expected{&Param<Controller::BoolParam>(spectrumState, "Musical Units"),
                                           &Param<Controller::FloatParam>(dynamicEQ, "Alt Solo Q")};
    EXPECT_EQ(tab->GetBoundParams(), expected);
    std::vector<UI::Window*> focus;
    tab->AppendFocusControls(focus);
    EXPECT_EQ(Names(focus), (std::vector<std::string>{"Musical Units CheckBox", "Alt Solo Q Slider"}));
    EXPECT_EQ(tab->GetName(), String("Option Tab Dynamic EQ"));
    EXPECT_EQ(tab->FindChild(String("DynEQ_Gen_Label"))->GetStringProperty("Text"), String("General"));
    // Moves Q off its default of 2.0, so that the reset has something to undo.
    Param<Controller::FloatParam>(dynamicEQ, "Alt Solo Q").SetValue(9.0f);
    tab->ResetToDefaults();
    EXPECT_FLOAT_EQ(Param<Controller::FloatParam>(dynamicEQ, "Alt Solo Q").GetValue(), 2.0f);
}

}  // namespace
