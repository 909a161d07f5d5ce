#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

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

namespace UI {
namespace {

struct CorvelTypes : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    WindowFactory factory;
    Window* root = nullptr;

    CorvelTypes()
    {
        root = new Window(&f.frame, nullptr, "Root");
        f.frame.SetRootWindow(root);
    }
    Window* Create(const char* type, const char* name)
    {
        Quendle::DesignInterface* made = factory.CreateWindow(type, &f.frame, root->GetDesignInterface(), name);
        return made != nullptr ? made->GetWindow() : nullptr;
    }
};

TEST_F(CorvelTypes, MenuMakesTheFamilysMenuInTheParentAndIsNamedBack)
{
    RegisterCorvelControlTypes(factory);
    ASSERT_TRUE(factory.Contains("Menu"));
    Window* made = Create("Menu", "Context");
    auto* menu = dynamic_cast<CorvelProperMenu*>(made);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetParent(), root);
    EXPECT_EQ(menu->GetName(), String("Context"));
    EXPECT_FALSE(menu->IsVisible()) << "a menu waits to be shown";
    EXPECT_EQ(factory.GetRegisteredTypeName(menu->GetDesignInterface()), String("Menu"));
    EXPECT_EQ(Create("menu", "Other"), nullptr) << "names are compared exactly";
}

TEST_F(CorvelTypes, ASecondCallAndAnEarlierMenuChangeNothing)
{
    ASSERT_TRUE(factory.RegisterWindowType<Menu>("Menu"));
    RegisterCorvelControlTypes(factory);
    const std::size_t registered = factory.GetTypeNames().size();
    RegisterCorvelControlTypes(factory);
    Window* made = Create("Menu", "Plain");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<CorvelProperMenu*>(made), nullptr) << "the earlier creator stays";
    EXPECT_EQ(factory.GetTypeNames().size(), registered);
}

TEST_F(CorvelTypes, EachRowMakesItsOwnClassAndIsNamedBack)
{
    RegisterCorvelControlTypes(factory);
    struct Row {
        const char* type;
        bool (*isRight)(Window*);
    };
    const Row rows[] = {
        {"Container visible on bool", [](Window* w) { return dynamic_cast<ParamView<bool>*>(w) != nullptr; }},
        {"Container visible on enum", [](Window* w) { return dynamic_cast<ParamView<unsigned int>*>(w) != nullptr; }},
        {"Label", [](Window* w) { return dynamic_cast<CorvelLabel*>(w) != nullptr; }},
        {"On Off Button", [](Window* w) { return dynamic_cast<CorvelProperOnOffButton*>(w) != nullptr; }},
        {"Check Box", [](Window* w) { return dynamic_cast<CorvelProperCheckBox*>(w) != nullptr; }},
        {"Combo Box", [](Window* w) { return dynamic_cast<CorvelProperComboBox*>(w) != nullptr; }},
        {"Combo Button", [](Window* w) { return dynamic_cast<CorvelProperComboButton*>(w) != nullptr; }},
        {"Edit Box", [](Window* w) { return dynamic_cast<CorvelEditBox*>(w) != nullptr; }},
        {"Push Button", [](Window* w) { return dynamic_cast<CorvelProperPushButton*>(w) != nullptr; }},
        {"Divider", [](Window* w) { return dynamic_cast<CorvelDivider*>(w) != nullptr; }},
    };
    for (const Row& row : rows) {
        Window* made = Create(row.type, row.type);
        ASSERT_NE(made, nullptr) << row.type;
        EXPECT_TRUE(row.isRight(made)) << row.type;
        EXPECT_EQ(made->GetParent(), root) << row.type;
        EXPECT_EQ(factory.GetRegisteredTypeName(made->GetDesignInterface()), String(row.type));
    }
    auto* label = dynamic_cast<CorvelLabel*>(Create("Label", "Empty"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->GetText().IsNull()) << "an empty text, not the null one";
}

// Containers are local to the registry, so the tests reach them through the factory and their
// parameter views.
struct Containers : CorvelTypes {
    Controller::BoolParamMemory flag{false};
    Controller::EnumParamMemory band{0u, value_range<unsigned int>(0u, 3u)};

    Containers() { RegisterCorvelControlTypes(factory); }
    Window* Bool(const char* name, std::optional<bool> whenTrue)
    {
        Window* made = Create("Container visible on bool", name);
        if (whenTrue)
            made->SetBoolProperty("Visible When True", *whenTrue);
        dynamic_cast<ParamView<bool>*>(made)->BindParam(&flag);
        return made;
    }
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
    Window* whenFalse = Bool("All bands", false);
    auto* child = new Window(&f.frame, whenTrue, "Inside");
    for (bool value : {true, false, true, true, false}) {
        flag.SetValue(value);
        EXPECT_EQ(whenTrue->IsVisible(), value) << value;
        EXPECT_EQ(whenFalse->IsVisible(), !value) << value;
        EXPECT_TRUE(child->IsVisible()) << "children keep their own flag";
        EXPECT_EQ(child->IsVisibleOnScreen(), value);
    }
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
    const Case cases[] = {
        {2, 0, false}, {2, 2, true}, {2, 3, false}, {0, 0, true}, {-1, 0, false}, {-1, 3, false}, {3, 3, true},
    };
    for (const Case& c : cases) {
        band.SetValue(c.index);
        Window* page = Enum("Page", c.equalTo);
        EXPECT_EQ(page->IsVisible(), c.shown) << c.equalTo << " at " << c.index;
        delete page;
    }

    Window* page = Enum("Page 2", 2);
    band.SetValue(3);
    EXPECT_FALSE(page->IsVisible());
    page->SetIntProperty("Visible When Equal To", 3);
    EXPECT_TRUE(page->IsVisible()) << "shown at once, without a parameter change";
    band.SetValue(1);
    EXPECT_FALSE(page->IsVisible());
}

TEST_F(Containers, WithoutAParameterAContainerStaysVisibleUntilItsRuleIsAssigned)
{
    Window* onBool = Create("Container visible on bool", "Bool");
    Window* onEnum = Create("Container visible on enum", "Enum");
    EXPECT_TRUE(onBool->IsVisible());
    EXPECT_TRUE(onEnum->IsVisible());
    // The private parameters hold false and 0.
    onBool->SetBoolProperty("Visible When True", true);
    EXPECT_FALSE(onBool->IsVisible());
    onEnum->SetIntProperty("Visible When Equal To", 1);
    EXPECT_FALSE(onEnum->IsVisible());
    onEnum->SetIntProperty("Visible When Equal To", 0);
    EXPECT_TRUE(onEnum->IsVisible());
}

// The key path and the rule may come in either order in a layout; each container ends bound and
// showing by its rule.
TEST_F(Containers, ALayoutBindsContainersByKeyPathWhateverTheOrderOfItsProperties)
{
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
    dsp.SetValueForKey("SingleBand", boost::any(static_cast<Controller::KVCObject*>(&flag)));
    dsp.SetValueForKey("ActiveBand", boost::any(static_cast<Controller::KVCObject*>(&band)));
    f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    RegisterCorvelControlTypes(f.canvas.GetWindowFactory());
    flag.SetValue(true);
    band.SetValue(3);

    TestSupport::ScratchFolder folder;
    const std::filesystem::path file = folder.File("UI/Layout/Pages.layout");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << layout;
    ASSERT_TRUE(LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layout/Pages.layout", &f.frame,
                                 root->GetDesignInterface()));
    Window* single = root->FindChild("Single");
    Window* all = root->FindChild("All");
    Window* band3 = root->FindChild("Band3");
    ASSERT_TRUE(single != nullptr && all != nullptr && band3 != nullptr);
    EXPECT_EQ(dynamic_cast<ParamView<bool>*>(all)->GetParam(), &flag);
    EXPECT_EQ(dynamic_cast<ParamView<unsigned int>*>(band3)->GetParam(), &band);
    EXPECT_TRUE(single->IsVisible());
    EXPECT_FALSE(all->IsVisible());
    EXPECT_TRUE(band3->IsVisible());
    flag.SetValue(false);
    band.SetValue(0);
    EXPECT_FALSE(single->IsVisible());
    EXPECT_TRUE(all->IsVisible());
    EXPECT_FALSE(band3->IsVisible());
}

}  // namespace
}  // namespace UI
