/*
 * Checks what RegisterCorvelControlTypes puts into a window factory, and how the windows made from
 * it behave. The first tests create windows by type name, directly through a factory that starts
 * empty, and check class, parent, name and the way back from a window to its type name. The
 * container tests then bind parameters and watch visibility follow them. The layout tests register
 * with the canvas's own factory instead, set up the key paths, load a layout file and look the
 * windows up by name; the last one also drags the controls by calling their mouse handlers.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Menu.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Frame.h"
#include "ui/proper/CorvelButtonGroup.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelDivider.h"
#include "ui/proper/CorvelEditBox.h"
#include "ui/proper/CorvelLabel.h"
#include "ui/proper/CorvelProperCheckBox.h"
#include "ui/proper/CorvelProperComboBox.h"
#include "ui/proper/CorvelProperComboButton.h"
#include "ui/proper/CorvelProperMenu.h"
#include "ui/proper/CorvelProperOnOffButton.h"
#include "ui/proper/CorvelProperPushButton.h"
#include "ui/proper/CorvelProperRadioButton.h"
#include "ui/proper/CorvelProperSlider.h"
#include "ui/proper/CorvelRadioButtonView.h"
#include "ui/proper/CorvelScrubText.h"
#include "ui/proper/CorvelThumbScrubText.h"

namespace UI {
namespace {

// Tells the two button group types apart, which share one class and differ in the parameter they
// view. A null window gives false.
bool IsBoolView(Window* window)
{
    return dynamic_cast<ParamView<bool>*>(window) != nullptr;
}

// Registration is left to the tests, so that some can put a type of their own into the factory
// first. This factory is separate from the canvas's, which the layout tests use.
struct CorvelTypes : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    WindowFactory factory;
    Window* root = nullptr;

    CorvelTypes()
    {
        root = new Window(&f.frame, nullptr, "Root");
        f.frame.SetRootWindow(root);
    }
    // Makes a window under root and returns null when the factory does not know the type. The
    // factory deals in design interfaces, so both the parent and the result go through them.
    Window* Create(const char* type, const char* name)
    {
        Quendle::DesignInterface* made = factory.CreateWindow(type, &f.frame, root->GetDesignInterface(), name);
        return made != nullptr ? made->GetWindow() : nullptr;
    }
};

TEST_F(CorvelTypes, MenuMakesTheFamilysMenuInTheParentAndIsNamedBack)
{
    // Without this call the factory would know no types, and Create would return null.
    RegisterCorvelControlTypes(factory);
    ASSERT_TRUE(factory.Contains("Menu"));
    Window* made = Create("Menu", "Context");
    auto* menu = dynamic_cast<CorvelProperMenu*>(made);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetParent(), root);
    EXPECT_EQ(menu->GetName(), String("Context"));
    EXPECT_FALSE(menu->IsVisible()) << "a menu waits to be shown";
    // The lookup also works backwards, from a window's design interface to the name it was
    // registered under.
    EXPECT_EQ(factory.GetRegisteredTypeName(menu->GetDesignInterface()), String("Menu"));
    EXPECT_EQ(Create("menu", "Other"), nullptr) << "names are compared exactly";
}

TEST_F(CorvelTypes, ASecondCallAndAnEarlierMenuChangeNothing)
{
    // The name is taken by the plain class before the family registers, which must then leave this
    // entry alone and still add its others.
    ASSERT_TRUE(factory.RegisterWindowType<Menu>("Menu"));
    RegisterCorvelControlTypes(factory);
    // Counted after the first call, so the comparison at the end shows whether the second one
    // added anything.
    const std::size_t registered = factory.GetTypeNames().size();
    RegisterCorvelControlTypes(factory);
    Window* made = Create("Menu", "Plain");
    ASSERT_NE(made, nullptr);
    // The window exists but is not the family's class, so it came from the creator registered
    // first.
    EXPECT_EQ(dynamic_cast<CorvelProperMenu*>(made), nullptr) << "the earlier creator stays";
    EXPECT_EQ(factory.GetTypeNames().size(), registered);
}

TEST_F(CorvelTypes, EachRowMakesItsOwnClassAndIsNamedBack)
{
    RegisterCorvelControlTypes(factory);
    // A row pairs a type name with a check of the class it makes. The lambdas capture nothing,
    // which lets them convert to a plain function pointer.
    struct Row {
        const char* type;
        bool (*isRight)(Window*);
    };
    // There are 19 rows, and the size check below expects 19 names, so a newly registered type
    // fails the test until it gets a row here.
    const Row rows[] = {
        {"Container visible on bool", [](Window* w) { return dynamic_cast<ParamView<bool>*>(w) != nullptr; }},
        {"Container visible on enum", [](Window* w) { return dynamic_cast<ParamView<unsigned int>*>(w) != nullptr; }},
        {"Label", [](Window* w) { return dynamic_cast<CorvelLabel*>(w) != nullptr; }},
        {"Thumb Scrub", [](Window* w) { return dynamic_cast<CorvelThumbScrubText*>(w) != nullptr; }},
        {"Corvel Scrub Text",
         [](Window* w) {
             // The second cast rules out the Thumb Scrub class, so this row cannot pass by making
             // the neighbouring type.
             return dynamic_cast<CorvelScrubText*>(w) != nullptr && dynamic_cast<CorvelThumbScrubText*>(w) == nullptr;
         }},
        {"On Off Button", [](Window* w) { return dynamic_cast<CorvelProperOnOffButton*>(w) != nullptr; }},
        {"Slider (Horizontal)",
         [](Window* w) {
             // Both slider rows make the same group class, so the direction of the slider inside
             // is what tells them apart.
             auto* group = dynamic_cast<CorvelProperSliderGroup*>(w);
             return group != nullptr && !group->GetSlider()->IsVertical();
         }},
        {"Slider (Vertical)",
         [](Window* w) {
             auto* group = dynamic_cast<CorvelProperSliderGroup*>(w);
             return group != nullptr && group->GetSlider()->IsVertical();
         }},
        {"Check Box", [](Window* w) { return dynamic_cast<CorvelProperCheckBox*>(w) != nullptr; }},
        {"Combo Box", [](Window* w) { return dynamic_cast<CorvelProperComboBox*>(w) != nullptr; }},
        {"Combo Button", [](Window* w) { return dynamic_cast<CorvelProperComboButton*>(w) != nullptr; }},
        {"Edit Box", [](Window* w) { return dynamic_cast<CorvelEditBox*>(w) != nullptr; }},
        {"Push Button", [](Window* w) { return dynamic_cast<CorvelProperPushButton*>(w) != nullptr; }},
        {"Divider", [](Window* w) { return dynamic_cast<CorvelDivider*>(w) != nullptr; }},
        {"Button Group bool",
         [](Window* w) { return dynamic_cast<CorvelButtonGroup*>(w) != nullptr && IsBoolView(w); }},
        {"Button Group enum",
         [](Window* w) { return dynamic_cast<CorvelButtonGroup*>(w) != nullptr && !IsBoolView(w); }},
        {"Corvel Radio Button", [](Window* w) { return dynamic_cast<CorvelProperRadioButton*>(w) != nullptr; }},
        {"Radio Button View", [](Window* w) { return dynamic_cast<CorvelRadioButtonView*>(w) != nullptr; }},
        {"Menu", [](Window* w) { return dynamic_cast<CorvelProperMenu*>(w) != nullptr; }},
    };
    // The two containers are checked by their own tests below.
    EXPECT_EQ(factory.GetTypeNames().size(), 19u);
    for (const Row& row : rows) {
        // The type name serves as the window's name too, which keeps the names under root
        // different.
        Window* made = Create(row.type, row.type);
        ASSERT_NE(made, nullptr) << row.type;
        EXPECT_TRUE(row.isRight(made)) << row.type;
        EXPECT_EQ(made->GetParent(), root) << row.type;
        // Catches two rows that make the same class but are confused on the way back, such as the
        // two sliders.
        EXPECT_EQ(factory.GetRegisteredTypeName(made->GetDesignInterface()), String(row.type));
    }
    auto* label = dynamic_cast<CorvelLabel*>(Create("Label", "Empty"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->GetText().IsNull()) << "an empty text, not the null one";
}

TEST_F(CorvelTypes, AButtonGroupRowReturnsTheGroupsWindowBoundToAPrivateParameter)
{
    RegisterCorvelControlTypes(factory);
    // Both kinds are checked alike, because the group is reached through several base classes in
    // either case.
    for (const char* type : {"Button Group bool", "Button Group enum"}) {
        SCOPED_TRACE(type);
        Quendle::DesignInterface* made = factory.CreateWindow(type, &f.frame, root->GetDesignInterface(), "Mode");
        ASSERT_NE(made, nullptr);
        Window* window = made->GetWindow();
        auto* group = dynamic_cast<CorvelButtonGroup*>(window);
        ASSERT_NE(group, nullptr);
        // With several bases, a base part can lie at another address than the whole object. The
        // factory has to hand out the converted pointer, since calls through an unconverted one
        // would go wrong.
        EXPECT_EQ(static_cast<Window*>(group), window) << "the window part, not the group's first base";
        // Goes from the interface to the window and back, and must arrive at the same interface.
        EXPECT_EQ(window->GetDesignInterface(), made);
        EXPECT_EQ(window->GetParent(), root);
        EXPECT_EQ(window->GetName(), String("Mode"));
    }
    // Nothing is bound here and no key path is given, so the parameter found is one the group came
    // with.
    auto* flag = dynamic_cast<ParamView<bool>*>(Create("Button Group bool", "Flag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_NE(flag->GetParam(), nullptr) << "the private default parameter";
}

TEST_F(CorvelTypes, AnEarlierLabelStaysAndNamesAreComparedExactly)
{
    // A divider stands in under the name Label, because its class cannot be mistaken for the
    // family's label.
    ASSERT_TRUE(factory.RegisterWindowType<CorvelDivider>("Label"));
    RegisterCorvelControlTypes(factory);
    EXPECT_NE(dynamic_cast<CorvelDivider*>(Create("Label", "Heading")), nullptr) << "the earlier class";
    // Near misses: other capitals, a trailing space, and Slider without its direction. None of
    // them may find a type.
    for (const char* type : {"corvel scrub text", "Corvel scrub text", "Corvel Scrub Text ", "Slider"})
        EXPECT_EQ(Create(type, "Other"), nullptr) << type;
    const std::size_t registered = factory.GetTypeNames().size();
    RegisterCorvelControlTypes(factory);
    EXPECT_EQ(factory.GetTypeNames().size(), registered);
}

// Containers are local to the registry, so the tests reach them through the factory and their
// parameter views.
struct Containers : CorvelTypes {
    // Starts at false, the value for which a container without a rule of its own is hidden once
    // bound.
    Controller::BoolParamMemory flag{false};
    // Indexes 0 to 3, starting at 0. The upper end belongs to the range, as the cases with index 3
    // need it.
    Controller::EnumParamMemory band{0u, value_range<unsigned int>(0u, 3u)};

    // The base constructor has already made the root, so the helpers below can create containers
    // at once.
    Containers() { RegisterCorvelControlTypes(factory); }
    // With nullopt the rule is left unassigned, which tests the default of showing for true. The
    // rule is set before the parameter is bound, the reverse of what Enum does, so both orders are
    // used.
    Window* Bool(const char* name, std::optional<bool> whenTrue)
    {
        Window* made = Create("Container visible on bool", name);
        if (whenTrue)
            made->SetBoolProperty("Visible When True", *whenTrue);
        // Replaces the container's private parameter with the shared one. The cast is not checked,
        // so the type has to be registered by then.
        dynamic_cast<ParamView<bool>*>(made)->BindParam(&flag);
        return made;
    }
    // equalTo is signed because the property is an Int, which lets a test ask for -1, an index the
    // parameter never has.
    Window* Enum(const char* name, int equalTo)
    {
        Window* made = Create("Container visible on enum", name);
        dynamic_cast<ParamView<unsigned int>*>(made)->BindParam(&band);
        made->SetIntProperty("Visible When Equal To", equalTo);
        return made;
    }
};

TEST_F(Containers, BoolContainersShowForTheirValueAndAPairShowsExactlyOne)
{
    Window* whenTrue = Bool("Single band", std::nullopt);
    // Together with the first container this makes a pair on one flag with opposite rules, so one
    // of them is shown for either value.
    Window* whenFalse = Bool("All bands", false);
    auto* child = new Window(&f.frame, whenTrue, "Inside");
    // The second true in a row is there to show that setting the same value again does not flip
    // anything.
    for (bool value : {true, false, true, true, false}) {
        flag.SetValue(value);
        EXPECT_EQ(whenTrue->IsVisible(), value) << value;
        EXPECT_EQ(whenFalse->IsVisible(), !value) << value;
        EXPECT_TRUE(child->IsVisible()) << "children keep their own flag";
        // The container hides the child on screen without touching the child's own flag, so
        // showing the container again brings the child back as it was.
        EXPECT_EQ(child->IsVisibleOnScreen(), value);
    }
    // The loop ends with false, so turning the rule round must show the container although the
    // flag does not change.
    whenTrue->SetBoolProperty("Visible When True", false);
    EXPECT_TRUE(whenTrue->IsVisible()) << "the rule applies at once: the value is false";
}

TEST_F(Containers, EnumContainersShowOnlyForTheirIndex)
{
    struct Case {
        int equalTo;
        unsigned int index;
        bool shown;
    };
    // The cases cover a match at both ends of the range, misses on either side, and -1, which
    // matches neither 0 nor 3.
    const Case cases[] = {
        {2, 0, false}, {2, 2, true}, {2, 3, false}, {0, 0, true}, {-1, 0, false}, {-1, 3, false}, {3, 3, true},
    };
    for (const Case& c : cases) {
        // The index is set before the page exists, so this checks the state a page takes up when
        // it is bound and given its rule, not its answer to a change.
        band.SetValue(c.index);
        Window* page = Enum("Page", c.equalTo);
        EXPECT_EQ(page->IsVisible(), c.shown) << c.equalTo << " at " << c.index;
        // Removes the page before the index moves on, so there is one window called Page at a
        // time.
        delete page;
    }

    // The band is still 3 from the last case, so this page starts hidden.
    Window* page = Enum("Page 2", 2);
    band.SetValue(3);
    EXPECT_FALSE(page->IsVisible());
    // The rule changes from 2 to 3 while the band stays at 3, so the page has to compare again on
    // its own.
    page->SetIntProperty("Visible When Equal To", 3);
    EXPECT_TRUE(page->IsVisible()) << "shown at once, without a parameter change";
    band.SetValue(1);
    EXPECT_FALSE(page->IsVisible());
}

TEST_F(Containers, WithoutAParameterAContainerStaysVisibleUntilItsRuleIsAssigned)
{
    // Neither window is bound to anything here, and a fresh container does not apply its default
    // rule yet.
    Window* onBool = Create("Container visible on bool", "Bool");
    Window* onEnum = Create("Container visible on enum", "Enum");
    EXPECT_TRUE(onBool->IsVisible());
    EXPECT_TRUE(onEnum->IsVisible());
    // The private parameters hold false and 0.
    onBool->SetBoolProperty("Visible When True", true);
    EXPECT_FALSE(onBool->IsVisible());
    onEnum->SetIntProperty("Visible When Equal To", 1);
    EXPECT_FALSE(onEnum->IsVisible());
    // The private index is 0, so the container hides for 1 and comes back for 0.
    onEnum->SetIntProperty("Visible When Equal To", 0);
    EXPECT_TRUE(onEnum->IsVisible());
}

// The key path and the rule may come in either order in a layout; each container ends bound and
// showing by its rule.
TEST_F(Containers, ALayoutBindsContainersByKeyPathWhateverTheOrderOfItsProperties)
{
    // Single gives no rule, All gives its rule before the key path, and Band3 gives it after, so a
    // default and both orders are covered in one load.
    const char* const layout =
        "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
        "<NewChild Name=\"Single\" Type=\"Container visible on bool\" X=\"0\" Y=\"0\" Width=\"50\" Height=\"50\">"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.SingleBand\" />"
        "</NewChild>\n"
        "<NewChild Name=\"All\" Type=\"Container visible on bool\" X=\"0\" Y=\"0\" Width=\"50\" Height=\"50\">"
        "<Property Name=\"Visible When True\" Type=\"Bool\" Value=\"false\" />"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.SingleBand\" />"
        "</NewChild>\n"
        "<NewChild Name=\"Band3\" Type=\"Container visible on enum\" X=\"0\" Y=\"0\" Width=\"50\" Height=\"50\">"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.ActiveBand\" />"
        "<Property Name=\"Visible When Equal To\" Type=\"Int\" Value=\"3\" />"
        "</NewChild>\n"
        "</QxCanvasLayout-1>\n";
    Controller::KeyValueCodingMap dsp;
    // A boost::any is read back by the exact type it was given, so the pointer is stored as the
    // base class that the key path lookup deals in and not as the parameter's own class.
    dsp.SetValueForKey("SingleBand", boost::any(static_cast<Controller::KVCObject*>(&flag)));
    dsp.SetValueForKey("ActiveBand", boost::any(static_cast<Controller::KVCObject*>(&band)));
    // Puts the map under the name dsp, the first part of the key paths in the layout.
    f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    // The layout is loaded into a frame on this canvas, so the types are registered with the
    // canvas's factory and not with the fixture's.
    RegisterCorvelControlTypes(f.canvas.GetWindowFactory());
    // Both values are set before loading, so the first visibility checks show what the containers
    // worked out while being bound.
    flag.SetValue(true);
    band.SetValue(3);

    TestSupport::ScratchFolder folder;
    const std::filesystem::path file = folder.File("UI/Layout/Pages.layout");
    // Opening a stream does not create missing folders, so they are made first.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before it is loaded.
    std::ofstream(file, std::ios::binary) << layout;
    ASSERT_TRUE(LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Pages.layout", &f.frame,
                                 root->GetDesignInterface()));
    Window* single = root->FindChild("Single");
    Window* all = root->FindChild("All");
    Window* band3 = root->FindChild("Band3");
    ASSERT_TRUE(single != nullptr && all != nullptr && band3 != nullptr);
    // The same address means the container left its private parameter for the one on the key path.
    EXPECT_EQ(dynamic_cast<ParamView<bool>*>(all)->GetParam(), &flag);
    EXPECT_EQ(dynamic_cast<ParamView<unsigned int>*>(band3)->GetParam(), &band);
    EXPECT_TRUE(single->IsVisible());
    EXPECT_FALSE(all->IsVisible());
    EXPECT_TRUE(band3->IsVisible());
    // Both parameters change after loading, and all three containers must turn to the opposite
    // state.
    flag.SetValue(false);
    band.SetValue(0);
    EXPECT_FALSE(single->IsVisible());
    EXPECT_TRUE(all->IsVisible());
    EXPECT_FALSE(band3->IsVisible());
}

// The value controls as the editor's layouts use them: made by their display names, bound by key
// path, each changing its own parameter when the user drags or double-clicks it.
TEST_F(CorvelTypes, ALayoutOfValueControlsBindsThemAndTheyChangeTheirParameters)
{
    // The key path comes last in these entries, so units, label and abbreviation are in place
    // before the control is bound.
    const char* const layout =
        "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
        "<NewChild Name=\"Width\" Type=\"Slider (Horizontal)\" X=\"60\" Y=\"20\" Width=\"100\" Height=\"21\">"
        "<Property Name=\"Label\" Type=\"String\" Value=\"Width\" />"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Width\" />"
        "</NewChild>\n"
        "<NewChild Name=\"Balance\" Type=\"Slider (Vertical)\" X=\"200\" Y=\"20\" Width=\"41\" Height=\"100\">"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Balance\" />"
        "</NewChild>\n"
        "<NewChild Name=\"Crossover\" Type=\"Corvel Scrub Text\" X=\"60\" Y=\"80\" Width=\"50\" Height=\"14\">"
        "<Property Name=\"Units\" Type=\"String\" Value=\"Hz\" />"
        "<Property Name=\"Abbreviate Thousands\" Type=\"Bool\" Value=\"true\" />"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Crossover\" />"
        "</NewChild>\n"
        "<NewChild Name=\"Depth\" Type=\"Thumb Scrub\" X=\"60\" Y=\"120\" Width=\"40\" Height=\"25\">"
        "<Property Name=\"Label Text\" Type=\"String\" Value=\"Depth\" />"
        "<Property Name=\"Controller Key Path\" Type=\"KeyPath\" Value=\"dsp.Depth\" />"
        "</NewChild>\n"
        "</QxCanvasLayout-1>\n";
    // The value given first is also the one a parameter goes back to on a reset, as the
    // double-click on Depth at the end shows. The ranges decide how far a dragged pixel goes.
    Controller::FloatParamMemory width(50.0f, {0.0f, 75.0f});
    Controller::FloatParamMemory balance(0.0f, {-75.0f, 75.0f});
    Controller::FloatParamMemory crossover(2500.0f, {20.0f, 20000.0f}, "Hz");
    Controller::FloatParamMemory depth(50.0f, {0.0f, 100.0f});
    Controller::KeyValueCodingMap dsp;
    // The names decay to const char*, so the pairs share one type and fit into one list.
    for (auto [key, param] : {std::pair{"Width", &width}, std::pair{"Balance", &balance},
                              std::pair{"Crossover", &crossover}, std::pair{"Depth", &depth}})
        dsp.SetValueForKey(key, boost::any(static_cast<Controller::KVCObject*>(param)));
    f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    WindowFactory& canvasFactory = f.canvas.GetWindowFactory();
    RegisterCorvelControlTypes(canvasFactory);

    TestSupport::ScratchFolder folder;
    const std::filesystem::path file = folder.File("UI/Layout/Values.layout");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << layout;
    ASSERT_TRUE(LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Values.layout", &f.frame,
                                 root->GetDesignInterface()));
    auto* widthGroup = dynamic_cast<CorvelProperSliderGroup*>(root->FindChild("Width"));
    auto* balanceGroup = dynamic_cast<CorvelProperSliderGroup*>(root->FindChild("Balance"));
    auto* readout = dynamic_cast<CorvelScrubText*>(root->FindChild("Crossover"));
    auto* thumb = dynamic_cast<CorvelThumbScrubText*>(root->FindChild("Depth"));
    // The checks below dereference these pointers, so a missing control or a wrong class stops the
    // test here.
    ASSERT_TRUE(widthGroup != nullptr && balanceGroup != nullptr && readout != nullptr && thumb != nullptr);
    const std::pair<Window*, const char*> named[] = {{widthGroup, "Slider (Horizontal)"},
                                                     {balanceGroup, "Slider (Vertical)"},
                                                     {readout, "Corvel Scrub Text"},
                                                     {thumb, "Thumb Scrub"}};
    for (const auto& [window, row] : named)
        EXPECT_EQ(canvasFactory.GetRegisteredTypeName(window->GetDesignInterface()), String(row));
    EXPECT_EQ(widthGroup->GetParam(), &width);
    EXPECT_EQ(readout->GetParam(), &crossover);
    // Abbreviate Thousands turns 2500 Hz into 2.50, and the k goes to the unit label.
    EXPECT_EQ(readout->GetShownText(), String("2.50"));
    EXPECT_EQ(readout->GetUnitLabel()->GetText(), String("kHz"));
    ASSERT_NE(thumb->GetLabelWindow(), nullptr);
    EXPECT_EQ(thumb->GetLabelWindow()->GetText(), String("Depth"));

    // The horizontal handle from 50 to 10, the vertical one up by 30.
    Slider& widthSlider = *widthGroup->GetSlider();
    // The handle's centre lies 12 pixels plus its position from the edge, so at 50 it is at 62.
    // Its travel is 75 pixels for 0 to 75, one unit each, and 40 pixels to the left give 10.
    ASSERT_TRUE(widthSlider.OnLeftDown(Point(62, 10), Frame::kLeftButton));
    widthSlider.OnMouseMove(Point(22, 10), Frame::kLeftButton);
    widthSlider.OnLeftUp(Point(22, 10), 0);
    EXPECT_FLOAT_EQ(width.GetValue(), 10.0f);
    Slider& balanceSlider = *balanceGroup->GetSlider();
    // Rows count downwards, so the centre is measured from the last row, 99. At value 0 the handle
    // is about halfway along its 75 pixels of travel.
    const int centre = 99 - 12 - static_cast<int>(balanceSlider.GetPosition());
    ASSERT_TRUE(balanceSlider.OnLeftDown(Point(20, centre), Frame::kLeftButton));
    balanceSlider.OnMouseMove(Point(20, centre - 30), Frame::kLeftButton);
    balanceSlider.OnLeftUp(Point(20, centre - 30), 0);
    // The range of 150 over 75 pixels makes 2 units a pixel, so 30 pixels up give 60. The
    // tolerance takes in the pixel that rounding can cost.
    EXPECT_NEAR(balance.GetValue(), 60.0f, 2.5f);

    // The readout dragged up by 3 pixels (10 Hz each over its wide range), the wheel turned by
    // 10 pixels (a unit each) and reset.
    ASSERT_TRUE(readout->OnLeftDown(Point(2, 2), Frame::kLeftButton));
    // From row 2 to row -1 the pointer leaves the control at the top, and the drag must go on
    // there: 3 * 10 = 30 is added to 2500.
    readout->OnMouseMove(Point(2, -1), Frame::kLeftButton);
    readout->OnLeftUp(Point(2, -1), 0);
    EXPECT_FLOAT_EQ(crossover.GetValue(), 2530.0f);
    EXPECT_EQ(readout->GetShownText(), String("2.53"));
    ASSERT_TRUE(thumb->OnLeftDown(Point(10, 10), Frame::kLeftButton));
    // Ten pixels up at one unit each take the value from 50 to 60.
    thumb->OnMouseMove(Point(10, 0), Frame::kLeftButton);
    thumb->OnLeftUp(Point(10, 0), 0);
    EXPECT_FLOAT_EQ(depth.GetValue(), 60.0f);
    // The picture shown depends on the value: another frame than 0 away from the starting value,
    // and frame 0 again after the reset.
    EXPECT_NE(thumb->GetFrameIndex(), 0u);
    thumb->OnLeftDoubleClick(Point(10, 10), Frame::kLeftButton);
    EXPECT_FLOAT_EQ(depth.GetValue(), 50.0f);
    EXPECT_EQ(thumb->GetFrameIndex(), 0u);
}

}  // namespace
}  // namespace UI
