/*
 * Tests the options page for the I/O meters, whose controls edit the input meter while the page
 * copies most of its settings to the output meter. The fixture finds the meters in a real plug-in
 * and connects the key paths; Build() then makes the page, so a test can set values before it
 * exists. Changes go from a control to the input meter's parameter, from there to the output meter
 * and to the choice of visible scale. Snapshot, restore and reset cover nine listed parameters,
 * and the copying ends when the page is deleted. A last test uses small stand-alone meters with
 * ten display types.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/ParamTestElement.h"
#include "tests/support/ProductEditor.h"
#include "tests/views/options/OptionsPageHost.h"
#include "ui/controls/ParamView.h"
#include "views/options/IOTab.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"

namespace {

using OptionsTest::PageHost;
using UI::Dialog::OptionTab::BoundParam;
using UI::Dialog::OptionTab::IOTab;

// Index of "Short Term" in the "Display Type" parameter.
constexpr unsigned int kShortTerm = 6;

// The page over the product's own meters, its layout's key paths resolving as in the editor.
class IOTabTest : public ::testing::Test {
protected:
    IOTabTest() : page(690, 370)
    {
        DSP::DSPSetBase& set = plugin.GetPlugin().GetTransform()->GetDSPSet();
        input = set.FindElement(String("Level Meter Input"));
        output = set.FindElement(String("Level Meter Output"));
        global = set.FindElement(String("Global"));
        // Has to come before Build(): the page's controls find their parameters by key path as its
        // layout loads.
        page.ResolveKeyPaths(&set, plugin.GetContext());
    }
    // Deletes the page before the members it works on are destroyed. A test that deletes the page
    // itself must set tab to null, or it would be deleted twice here.
    ~IOTabTest() override { delete tab; }

    // Not called by the constructor, so that a test can first put the meters into a state the page
    // has to pick up when it is made.
    IOTab& Build()
    {
        tab = new IOTab(page.frame(), nullptr, String(IOTab::kTabName), input, output);
        UI::Window::SetParent(tab, nullptr, page.frame());
        tab->SetBounds(0, 0, 690, 370);
        return *tab;
    }
    UI::Window& Child(const char* name) const
    {
        UI::Window* child = tab->FindChild(String(name));
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }
    // Which of the three scale combo boxes show, and whether true peaks can be chosen.
    std::tuple<bool, bool, bool, bool> Shown() const
    {
        // Order of the four values: RMS/Peak, K-System and LUFS scale visible, then true peaks
        // enabled. The default "RMS" type gives {true, false, false, true}.
        return {Child("RMS/Peak Scale").IsVisible(), Child("K-System Scale").IsVisible(),
                Child("LUFS Scale").IsVisible(), Child("Detect True Peaks").IsEnabled()};
    }
    // The result of the lookup is dereferenced, so the name must belong to an enum parameter that
    // this meter has.
    static Controller::EnumParam& Enum(DSP::Element* meter, const char* name)
    {
        return *meter->GetControllerSet().GetEnumController(String(name));
    }
    static Controller::BoolParam& Bool(DSP::Element* meter, const char* name)
    {
        return *meter->GetControllerSet().GetBoolController(String(name));
    }

    MainTest::ProductEditorPlugin plugin;
    PageHost page;
    DSP::Element* input = nullptr;
    DSP::Element* output = nullptr;
    DSP::Element* global = nullptr;
    IOTab* tab = nullptr;
};

TEST_F(IOTabTest, TheDisplayTypeShowsOneScaleAndDecidesTruePeaks)
{
    ASSERT_TRUE(plugin.started);
    Build();
    struct Case {
        unsigned int type;
        std::tuple<bool, bool, bool, bool> shown;  // RMS/Peak, K-System, LUFS, true peaks
    };
    // Type 3 shows the K-System scale; 5, 6 and 7 show the LUFS scale and are the ones that
    // disable true peaks; 0, 4 and 8 show the RMS/Peak scale. The order moves between the groups,
    // so the visible scale has to switch several times. Type 4 comes last because its name is
    // checked after the loop.
    const Case cases[] = {
        {3, {false, true, false, true}},  {kShortTerm, {false, false, true, false}}, {8, {true, false, false, true}},
        {5, {false, false, true, false}}, {7, {false, false, true, false}},          {0, {true, false, false, true}},
        {4, {true, false, false, true}},
    };
    auto* type = static_cast<UI::PelluxComboBox*>(&Child("Type"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Chosen on the combo box, so one step tests the whole path: the input meter's value, the
        // visible scale and the copy in the output meter.
        type->CommitSelection(c.type);
        EXPECT_EQ(Enum(input, "Display Type").GetValue(), c.type);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Enum(output, "Display Type").GetValue(), c.type);
    }
    EXPECT_EQ(type->GetDisplayedName(), String("Single Peak"));
}

TEST_F(IOTabTest, OpenedOnShortTermOnlyTheLoudnessScaleShowsBeforeThePaint)
{
    // Set before the page exists, so no change arrives afterwards: the page must apply the rule to
    // the current value while it is being built.
    Enum(input, "Display Type").SetValue(kShortTerm);
    Build();
    EXPECT_EQ(Shown(), std::make_tuple(false, false, true, false));
    // The scale combo boxes and their captions, after the choice.
    page.WritePicture("io-options-short-term.png");
    // The area is drawn in from the combo box's bounds, by 4 on the left, 20 on the right and 3 at
    // top and bottom, so that its frame does not count as bright text.
    const UI::Rect lufs = Child("LUFS Scale").GetBounds();
    EXPECT_GT(page.Brightest(UI::Rect(lufs.x1 + 4, lufs.x2 - 20, lufs.y1 + 3, lufs.y2 - 3)), 0xC0u)
        << "the LUFS scale's value";
    // Rect takes x1, x2, y1, y2: this samples x from 240 to 300 and y from 20 to 38.
    EXPECT_GT(page.Brightest(UI::Rect(240, 300, 20, 38)), 0x90u) << "the heading";
}

TEST_F(IOTabTest, EveryControlIsBoundByItsKeyPathToTheLiveParameter)
{
    Build();
    struct Binding {
        const char* control;
        const char* element;  // as the DSP set names it
        const char* param;
    };
    DSP::DSPSetBase& set = plugin.GetPlugin().GetTransform()->GetDSPSet();
    // The key paths reach the element's parameters through the DSP set's published holders.
    const auto published = [&set](const char* element, const char* param, auto* kind) {
        using P = std::remove_pointer_t<decltype(kind)>;
        return Controller::KeyValueCoding::FindByKeyPath<P>(&set, String(element) + "." + param);
    };
    const Binding bindings[] = {
        {"Enable IO Meters Checkbox", "Level Meter Input", "Enable"},
        {"Detect True Peaks", "Level Meter Input", "Detect Intersample Peaks"},
        {"Use legacy bypass auto gain match behavior", "Global", "Global AutoGain Legacy Behavior"},
        {"Show Peak Hold", "Level Meter Input", "Show Peak Hold"},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.control);
        auto* view = dynamic_cast<UI::ParamView<bool>*>(&Child(b.control));
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(view->IsBoundToOwnParam());
        // Compares addresses, not values: the control must hold the very parameter that the key
        // path leads to, not another one that happens to be equal.
        EXPECT_EQ(view->GetParam(), published(b.element, b.param, static_cast<Controller::BoolParam*>(nullptr)));
        // Taking the opposite of the current value guarantees a change whatever the default is. It
        // is written through the control's parameter and read back from the element.
        const bool flipped = !Bool(set.FindElement(String(b.element)), b.param).GetValue();
        view->GetParam()->SetValue(flipped);
        EXPECT_EQ(set.FindElement(String(b.element))->GetBoolValue(DSP::kUISide, b.param), flipped);
    }
    const Binding enums[] = {
        {"Type", "Level Meter Input", "Display Type"},
        {"RMS/Peak Scale", "Level Meter Input", "Peak/RMS Scale Type"},
        {"LUFS Scale", "Level Meter Input", "LUFS Scale Type"},
        {"K-System Scale", "Level Meter Input", "K-System Scale Type"},
        {"Source", "Level Meter Input", "Meter Source"},
        {"Peak Hold Time (ms)", "Level Meter Input", "Peak Hold Time"},
        {"Integration Time", "Level Meter Input", "RMS Time"},
        {"Readout", "Level Meter Input", "Readout Type"},
    };
    for (const Binding& b : enums) {
        SCOPED_TRACE(b.control);
        auto* view = dynamic_cast<UI::ParamView<unsigned int>*>(&Child(b.control));
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(view->IsBoundToOwnParam());
        EXPECT_EQ(view->GetParam(), published(b.element, b.param, static_cast<Controller::EnumParam*>(nullptr)));
        // The K-System scale is the one control in this list that may lack a tooltip.
        EXPECT_TRUE(Child(b.control).HasToolTip() || std::string(b.control) == "K-System Scale");
    }
    EXPECT_EQ(static_cast<UI::PelluxCheckBox&>(Child("Detect True Peaks")).GetStringProperty("Label"),
              String("Detect \"True Peaks\""));

    // A choice on the page is the element's value at once on the UI side and, after the next
    // block, on the processing side.
    static_cast<UI::PelluxComboBox&>(Child("Source")).CommitSelection(1);
    EXPECT_EQ(input->GetEnumValue(DSP::kUISide, "Meter Source"), 1u);
    // The processing side takes over a new value with a block, so the checks of that side have to
    // wait for this one. Both meters are checked, as the choice is copied to the output meter too.
    ASSERT_TRUE(OptionsTest::ProcessOneBlock(plugin.GetPlugin()));
    EXPECT_EQ(input->GetEnumValue(DSP::kDSPSide, "Meter Source"), 1u);
    EXPECT_EQ(output->GetEnumValue(DSP::kDSPSide, "Meter Source"), 1u);
}

TEST_F(IOTabTest, TheOutputMeterFollowsTheInputMeterOneWayWhileThePageExists)
{
    // Apart before the page: the page brings the output meter to the input meter's values.
    Enum(input, "RMS Time").SetValue(4);
    Build();
    // The 4 was set before the page existed, so the output meter can have it only from the copy
    // made while the page was built.
    EXPECT_EQ(Enum(output, "RMS Time").GetValue(), 4u);

    for (const char* name : IOTab::kMirroredBools) {
        SCOPED_TRACE(name);
        // Flipping the current value makes sure there is a change to follow; writing a value
        // already set could pass without any copying.
        const bool flipped = !Bool(input, name).GetValue();
        Bool(input, name).SetValue(flipped);
        EXPECT_EQ(Bool(output, name).GetValue(), flipped);
    }
    for (const char* name : IOTab::kMirroredEnums) {
        SCOPED_TRACE(name);
        Controller::EnumParam& in = Enum(input, name);
        // Picks an index that differs from the current one and that a list of two entries already
        // has: 1 if the value is 0, otherwise 0.
        const unsigned int other = in.GetValue() == 0 ? 1 : 0;
        in.SetValue(other);
        EXPECT_EQ(Enum(output, name).GetValue(), other);
    }
    // "Peak/RMS Scale Type" and "Enable LUFS" follow although the page does not list them.
    const std::vector<BoundParam> bound = tab->GetBoundParams();
    EXPECT_EQ(std::count(bound.begin(), bound.end(), BoundParam(&Enum(input, "Peak/RMS Scale Type"))), 0);
    EXPECT_EQ(std::count(bound.begin(), bound.end(), BoundParam(&Bool(input, "Enable LUFS"))), 0);

    // Nothing goes back from the output meter.
    Enum(output, "Readout Type").SetValue(0);
    Enum(input, "Readout Type").SetValue(1);
    // Here the input meter is at 1 and the output meter has followed. Setting the output to 0
    // pulls them apart, and the input must stay at 1.
    Enum(output, "Readout Type").SetValue(0);
    EXPECT_EQ(Enum(input, "Readout Type").GetValue(), 1u);

    // The host changes the input meter while the editor is closed.
    delete tab;
    // Cleared so that the fixture's destructor does not delete the page again.
    tab = nullptr;
    const unsigned int kept = Enum(output, "Display Type").GetValue();
    // The new value always differs from the one the output meter kept: 4 if that was 3, otherwise
    // 3. A link that outlived the page would therefore show.
    Enum(input, "Display Type").SetValue(kept == 3 ? 4 : 3);
    EXPECT_EQ(Enum(output, "Display Type").GetValue(), kept);
}

TEST_F(IOTabTest, ResetSetsTheNineListedDefaultsOnBothMetersAndCancelTheShowing)
{
    Build();
    const std::vector<BoundParam> bound = tab->GetBoundParams();
    const std::vector<BoundParam> expected{
        &Bool(input, "Enable"),         &Bool(input, "Show Peak Hold"),  &Bool(input, "Detect Intersample Peaks"),
        &Enum(input, "Display Type"),   &Enum(input, "LUFS Scale Type"), &Enum(input, "Meter Source"),
        &Enum(input, "Peak Hold Time"), &Enum(input, "RMS Time"),        &Enum(input, "Readout Type"),
    };
    // Compares pointers and order, so the list must name these very parameters of the input meter,
    // booleans first.
    EXPECT_EQ(bound, expected);

    // Reads the nine listed parameters of either meter in one fixed order, so that whole states
    // can be compared in a single step.
    const auto values = [this](DSP::Element* meter) {
        return std::make_tuple(Bool(meter, "Enable").GetValue(), Bool(meter, "Show Peak Hold").GetValue(),
                               Bool(meter, "Detect Intersample Peaks").GetValue(),
                               Enum(meter, "Display Type").GetValue(), Enum(meter, "LUFS Scale Type").GetValue(),
                               Enum(meter, "Meter Source").GetValue(), Enum(meter, "Peak Hold Time").GetValue(),
                               Enum(meter, "RMS Time").GetValue(), Enum(meter, "Readout Type").GetValue());
    };
    // The snapshot is taken before the changes below; restoring later goes back to this moment and
    // not to the defaults.
    tab->SnapshotValues();
    const auto shown = values(input);
    Bool(input, "Enable").SetValue(false);
    Bool(input, "Show Peak Hold").SetValue(false);
    Bool(input, "Detect Intersample Peaks").SetValue(true);
    Enum(input, "Display Type").SetValue(kShortTerm);
    Enum(input, "LUFS Scale Type").SetValue(3);
    Enum(input, "Meter Source").SetValue(1);
    Enum(input, "Peak Hold Time").SetValue(6);
    Enum(input, "RMS Time").SetValue(0);
    Enum(input, "Readout Type").SetValue(1);
    // From here on the parameters are not in the list: two scale types, "Enable LUFS" and the
    // global legacy switch. Restore and reset must both leave them as set here.
    Enum(input, "Peak/RMS Scale Type").SetValue(4);
    Enum(input, "K-System Scale Type").SetValue(2);
    Bool(input, "Enable LUFS").SetValue(false);
    Controller::BoolParam& legacy = Bool(global, "Global AutoGain Legacy Behavior");
    legacy.SetValue(!legacy.GetValue());
    const bool legacyValue = legacy.GetValue();

    tab->RestoreSnapshot();
    EXPECT_EQ(values(input), shown);
    // The list holds parameters of the input meter alone; the output meter gets back to its old
    // values because it follows them.
    EXPECT_EQ(values(output), shown);

    // Moves the type away from its default again after the restore, so the reset has something to
    // undo. Short Term also hides the RMS/Peak scale and disables true peaks, and both must come
    // back.
    Enum(input, "Display Type").SetValue(kShortTerm);
    tab->ResetToDefaults();
    // "Display Type" goes to the element's own default, index 0 "RMS".
    const auto defaults = std::make_tuple(true, true, false, 0u, 1u, 0u, 3u, 2u, 0u);
    EXPECT_EQ(values(input), defaults);
    EXPECT_EQ(values(output), defaults);
    EXPECT_EQ(Shown(), std::make_tuple(true, false, false, true)) << "the rule follows the reset";
    // The 4, the 2 and the false were written before the restore and have now survived the restore
    // and the reset, on both meters.
    for (DSP::Element* meter : {input, output}) {
        EXPECT_EQ(Enum(meter, "Peak/RMS Scale Type").GetValue(), 4u);
        EXPECT_EQ(Enum(meter, "K-System Scale Type").GetValue(), 2u);
        EXPECT_FALSE(Bool(meter, "Enable LUFS").GetValue());
    }
    // The global switch belongs to neither meter and keeps its flipped value as well.
    EXPECT_EQ(legacy.GetValue(), legacyValue);
}

TEST_F(IOTabTest, TheFocusOrderIsThePagesListWithHiddenScalesKept)
{
    Build();
    std::vector<UI::Window*> focus;
    // Appends to the vector it is given, so the test starts with an empty one to see the page's
    // own list.
    tab->AppendFocusControls(focus);
    std::vector<std::string> names;
    for (UI::Window* window : focus)
        names.push_back(window->GetName().Bytes());
    const std::vector<std::string> expected{"Enable IO Meters Checkbox",
                                            "Detect True Peaks",
                                            "Use legacy bypass auto gain match behavior",
                                            "Type",
                                            "RMS/Peak Scale",
                                            "LUFS Scale",
                                            "K-System Scale",
                                            "Source",
                                            "Peak Hold Time (ms)",
                                            "Show Peak Hold",
                                            "Integration Time",
                                            "Readout"};
    EXPECT_EQ(names, expected);
    // With the default type this scale is hidden, yet it is in the list above: the list does not
    // depend on which scale is showing.
    EXPECT_FALSE(Child("LUFS Scale").IsVisible());
    EXPECT_EQ(tab->GetName(), String("Option Tab I/O"));
    EXPECT_EQ(tab->GetHelpTopic(), 2);
    EXPECT_EQ(tab->GetDesignerMode(), 0u);
    EXPECT_EQ(tab->GetCheckBoxes().size(), 1u);
    EXPECT_EQ(tab->GetComboBoxes().size(), 0u);
}

// The Part's meters name ten display types, with "Integrated (Dia)" at 8: both 8 and 9 are
// plain level displays.
TEST(IOTabOverTenDisplayTypes, EightAndNineShowTheRmsPeakScale)
{
    // No key paths are resolved here, so the page has to work from the two elements passed to its
    // constructor.
    PageHost page(690, 370);
    DSPTest::TestHost host;
    const char* const names[] = {"RMS",       "Peak",       "RMS + Peak", "K-System",         "Single Peak",
                                 "Momentary", "Short Term", "Integrated", "Integrated (Dia)", "Short Term + Max Peak"};
    // The elements are given the addresses of these two variables, so they are declared first and
    // outlive both meters.
    unsigned int inType = 2, outType = 2;
    DSPTest::ParamTestElement in{&host, "Level Meter Input"};
    // The range 0 to 9 has one entry for each of the ten names, and index 2, "RMS + Peak", is the
    // default as well as the starting value.
    in.AddEnum("Display Type", &inType, {0, 9}, 2, names);
    DSPTest::ParamTestElement out{&host, "Level Meter Output"};
    out.AddEnum("Display Type", &outType, {0, 9}, 2, names);
    auto* tab = new IOTab(page.frame(), nullptr, String(IOTab::kTabName), &in, &out);
    Controller::EnumParam& type = *in.GetControllerSet().GetEnumController("Display Type");
    // Type 3 stands between 8 and 9, so the RMS/Peak scale has to go and come back; with 8 and 9
    // alone, a page that never reacted would pass.
    for (unsigned int value : {8u, 3u, 9u}) {
        SCOPED_TRACE(value);
        type.SetValue(value);
        EXPECT_EQ(tab->FindChild(String("RMS/Peak Scale"))->IsVisible(), value != 3);
        EXPECT_EQ(tab->FindChild(String("K-System Scale"))->IsVisible(), value == 3);
        EXPECT_TRUE(tab->FindChild(String("Detect True Peaks"))->IsEnabled());
        // The output meter follows here too, although it has no other parameter that the page
        // copies.
        EXPECT_EQ(out.GetControllerSet().GetEnumController("Display Type")->GetValue(), value);
    }
    // Of the nine listed parameters these meters have only the type.
    EXPECT_EQ(tab->GetBoundParams().size(), 1u);
    // Deleted by hand while the meters, the host and the page frame are still in scope, since the
    // tab uses them.
    delete tab;
}

}  // namespace
