/*
 * Exercises the registration that lets a layout create the module controls by type name. The
 * fixture supplies a factory and a root window; a test registers the rows, creates windows through
 * the factory or a layout, and checks their class, parent and the type name the factory reports
 * for them. Further tests run the registration twice or let a name or a class be taken beforehand,
 * which shows that earlier entries win. Since the factory comes with the fixture's canvas, the row
 * counts start from nothing in each test.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/FilePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/ThresholdGroup.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "views/imager/SingleValueMeter.h"
#include "views/meters/ThresholdMeter.h"
#include "views/modules/BandEnableView.h"
#include "views/modules/ModuleControlTypes.h"
#include "views/modules/TaskListBox.h"
#include "views/spectrum/SpectrumUI.h"

namespace {

// Member order matters here: root and factory are both initialised from f, so f has to come first.
// The test framework builds a new fixture for each test, so no row registered on this factory
// carries over to the next one.
struct ModuleControlTypes : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    std::unique_ptr<UI::Window> root = std::make_unique<UI::Window>(&f.frame, nullptr, "Root");
    UI::WindowFactory& factory = f.canvas.GetWindowFactory();

    // The root goes first, while the frame it was made on still exists.
    ~ModuleControlTypes() override { root.reset(); }

    // Creates a window under root the way a layout does, by type name. A name the factory does not
    // know gives null, which the tests use as the sign of a refusal, so callers that expect a
    // window assert on the result first.
    UI::Window* Create(const char* typeName, const char* name)
    {
        Quendle::DesignInterface* made = factory.CreateWindow(typeName, &f.frame, root->GetDesignInterface(), name);
        return made != nullptr ? made->GetWindow() : nullptr;
    }
};

TEST_F(ModuleControlTypes, ThresholdSliderMakesAGroupWithItsThreeOwnSliderGroups)
{
    RegisterModuleControlTypes(factory);
    auto* group = dynamic_cast<UI::ThresholdGroup*>(Create("Threshold Slider", "Gate"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), String("Gate"));
    EXPECT_EQ(group->GetParent(), root.get());
    // The cast gives null for a missing child as well as for one of another class, so one check
    // covers both.
    for (UI::Window* child :
         {group->GetLeftSliderGroup(), group->GetSecondLeftSliderGroup(), group->GetRightSliderGroup()})
        EXPECT_NE(dynamic_cast<UI::SimpleSliderGroup*>(child), nullptr) << "the group builds its sliders";
    EXPECT_NE(group->GetMeter(), nullptr);
    EXPECT_EQ(factory.GetRegisteredTypeName(group->GetDesignInterface()), String("Threshold Slider"))
        << "the design tools write this name back";
    EXPECT_EQ(Create("threshold slider", "Other"), nullptr) << "names compare exactly";
}

TEST_F(ModuleControlTypes, TheMetersAreLayoutTypesWithTheirLayoutDefaults)
{
    RegisterModuleControlTypes(factory);
    auto* spectrum = dynamic_cast<UI::SpectrumUI*>(Create("Spectrum", "Source Spectrum UI"));
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->GetParent(), root.get());
    // The rate a spectrum assumes while no stream is bound to it.
    EXPECT_EQ(spectrum->GetSampleRate(), 44100.0f);
    EXPECT_EQ(spectrum->GetSubscriptionCount(), 0u) << "unbound until the layout names a stream";
    EXPECT_EQ(spectrum->GetPeakHoldTimeController(), nullptr);
    auto* meter = dynamic_cast<UI::SingleValueMeter*>(Create("Single Value Meter", "Width Meter"));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetSubscriptionCount(), 0u);
    EXPECT_NE(meter->FindProperty("Single Value Result Delegate"), nullptr);
    EXPECT_EQ(factory.GetRegisteredTypeName(meter->GetDesignInterface()), String("Single Value Meter"));
    // With the meters' registration run, as the editor runs it, a threshold row carries the drawing
    // meter.
    UI::RegisterMeterTypes();
    // Made after the meter registration on purpose: only then is the group's meter expected to be
    // the drawing class. The first test runs without that call and asks merely for some meter.
    auto* group = dynamic_cast<UI::ThresholdGroup*>(Create("Threshold Slider", "Gate"));
    ASSERT_NE(group, nullptr);
    EXPECT_NE(dynamic_cast<UI::ThresholdMeter*>(group->GetMeter()), nullptr);
}

TEST_F(ModuleControlTypes, AnEarlierRowKeepsItsNameAndASecondRunChangesNothing)
{
    // Takes the name with a plain window before the table is registered, so the table's own row
    // for it meets an occupied name.
    factory.RegisterWindowType<UI::Window>("Threshold Slider");
    RegisterModuleControlTypes(factory);
    RegisterModuleControlTypes(factory);
    UI::Window* made = Create("Threshold Slider", "Gate");
    ASSERT_NE(made, nullptr);
    // The window is known to exist here, so a null cast means that it is of the class registered
    // first.
    EXPECT_EQ(dynamic_cast<UI::ThresholdGroup*>(made), nullptr) << "the first registration wins";
    // The earlier row plus the six table rows with other names make seven; the second run adds
    // none.
    EXPECT_EQ(factory.GetTypeNames().size(), 7u) << "one row per name, however often it runs";
}

TEST_F(ModuleControlTypes, ALayoutNamingTheTypeLoadsAndWritesItBack)
{
    RegisterModuleControlTypes(factory);
    TestSupport::ScratchFolder folder;
    root->SetBounds(0, 0, 400, 300);
    // The layout goes through a real file in the scratch folder, so reading and, further down,
    // writing take the same path as a stored layout.
    ASSERT_TRUE(TestSupport::LoadLayoutText(f.frame, *root, folder, "UI/Layouts/Gate.layout",
                                            "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
                                            "<NewChild Name=\"Gate Threshold\" Type=\"Threshold Slider\" X=\"10\" "
                                            "Y=\"20\" Width=\"200\" Height=\"150\" />\n"
                                            "</QxCanvasLayout-1>\n"));
    auto* group = dynamic_cast<UI::ThresholdGroup*>(root->FindChild("Gate Threshold"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetBounds().x1, 10);
    EXPECT_EQ(group->GetBounds().y1, 20);

    // Saves what hangs below root, starting from the window tree alone; the type name in the file
    // can therefore come only from the factory's record of the class.
    ASSERT_TRUE(UI::SaveCanvasLayout(FilePath::FromDirectoryText(String(folder.Path().string())),
                                     "UI/Layouts/Saved.layout", &f.frame, root->GetDesignInterface(), {}));
    std::ifstream in(folder.File("UI/Layouts/Saved.layout"), std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Name and Type are expected side by side and in this order; on a failure the whole saved text
    // is printed.
    EXPECT_NE(saved.find("Name=\"Gate Threshold\" Type=\"Threshold Slider\""), std::string::npos) << saved;
}

TEST_F(ModuleControlTypes, TheSevenRowsComeInTableOrderAndNameTheirClasses)
{
    std::vector<std::string> names;
    for (const ModuleControlType& row : ModuleControlTypeTable())
        names.emplace_back(row.name);
    // Comparing the complete list catches a row that is missing, added or moved, which a search
    // for single names would not.
    EXPECT_EQ(names, (std::vector<std::string>{"Spectrum", "Threshold Slider", "Single Value Meter", "Dynamics Curve",
                                               "Processing Mode View", "Band Enable View", "Task List Box"}));

    RegisterModuleControlTypes(factory);
    // Equal counts mean that no row was refused, neither for its name nor for its class.
    EXPECT_EQ(factory.GetTypeNames().size(), names.size());
    for (const ModuleControlType& row : ModuleControlTypeTable()) {
        SCOPED_TRACE(row.name);
        UI::Window* made = Create(row.name, row.name);
        ASSERT_NE(made, nullptr);
        // Taken on the object, typeid gives its dynamic class and demands an exact match, where a
        // cast would also accept a derived class.
        EXPECT_EQ(typeid(*made), row.type);
        EXPECT_EQ(made->GetName(), String(row.name)) << "the name passes unchanged";
        EXPECT_EQ(made->GetParent(), root.get());
        EXPECT_EQ(factory.GetRegisteredTypeName(made->GetDesignInterface()), String(row.name));
    }
    // The windows made in the loop stay under root, each named after its type, so they can be
    // found by type name here.
    auto* box = dynamic_cast<UI::TaskListBox*>(root->FindChild("Task List Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetItems().empty()) << "empty until an owner sets its tasks";
    auto* bands = dynamic_cast<UI::BandEnableView*>(root->FindChild("Band Enable View"));
    ASSERT_NE(bands, nullptr);
    EXPECT_EQ(factory.GetRegisteredTypeName(bands->GetDesignInterface()), String("Band Enable View"));
}

TEST_F(ModuleControlTypes, NamesCompareExactly)
{
    RegisterModuleControlTypes(factory);
    // The variants differ in case, in a space before or after, in missing inner spaces and in a
    // trailing tab: the lookup neither folds case nor trims.
    for (const char* other : {"task list box", "Task List Box ", " Task List Box", "TaskListBox", "Band enable view",
                              "Processing Mode View\t"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(factory.Contains(other));
        EXPECT_EQ(Create(other, "Other"), nullptr);
    }
}

TEST_F(ModuleControlTypes, AClassRegisteredUnderAnotherNameLeavesItsRowOut)
{
    // The counterpart to the taken name above: here the class is taken. One class has one name, so
    // the factory can answer which type name belongs to a window; a second row would make that
    // ambiguous.
    factory.RegisterWindowType<UI::TaskListBox>("Steps");
    RegisterModuleControlTypes(factory);
    EXPECT_FALSE(factory.Contains("Task List Box")) << "the factory refuses a class twice";
    EXPECT_TRUE(factory.Contains("Band Enable View")) << "the other rows stay";
    UI::Window* made = Create("Steps", "Steps");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(factory.GetRegisteredTypeName(made->GetDesignInterface()), String("Steps"));
}

}  // namespace
