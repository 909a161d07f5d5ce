#include <memory>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Menu.h"
#include "ui/core/Frame.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperMenu.h"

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

}  // namespace
}  // namespace UI
