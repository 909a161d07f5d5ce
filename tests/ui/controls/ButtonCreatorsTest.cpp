/*
 * Checks the two ways buttons are created: through the canvas's default creator functions and
 * through a factory filled with the layout widget types. Both return a base pointer, so
 * dynamic_cast reveals which class was really made.
 */
#include <memory>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Button.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {
namespace {

struct ButtonCreators : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
};

TEST_F(ButtonCreators, TheDefaultSetMakesTheSimpleButtonAndCheckBox)
{
    const BasicWindowCreators& creators = f.canvas.GetBasicWindowCreators();
    // Asserted first because calling an empty creator would end the whole run and not just fail
    // this test.
    ASSERT_TRUE(creators.pushButton);
    ASSERT_TRUE(creators.checkBox);
    PushButton* const push = creators.pushButton(&f.frame, &root, "OK", "OK", "Confirm");
    auto* simple = dynamic_cast<SimplePushButton*>(push);
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->GetParent(), &root);
    EXPECT_EQ(simple->GetCaptionText(), String("OK"));
    ASSERT_NE(simple->GetLabel(), nullptr);
    EXPECT_EQ(simple->GetLabel()->GetText(), String("Confirm"));
    CheckBox* const check = creators.checkBox(&f.frame, &root, "Link", "Link");
    EXPECT_NE(dynamic_cast<SimpleCheckBox*>(check), nullptr);
    EXPECT_EQ(check->GetLabel()->GetText(), String("Link"));
    EXPECT_TRUE(check->IsBoundToOwnParam());
}

TEST_F(ButtonCreators, TheLayoutCatalogueMakesTheThreeButtonTypes)
{
    WindowFactory factory;
    RegisterLayoutWidgetTypes(factory);
    struct Case {
        const char* type;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        bool (*is)(Window*);
    };
    const Case cases[] = {
        {"SimplePushButton", [](Window* w) { return dynamic_cast<SimplePushButton*>(w) != nullptr; }},
        {"PushButton", [](Window* w) { return dynamic_cast<PushButton*>(w) != nullptr; }},
        {"SimpleCheckBox", [](Window* w) { return dynamic_cast<SimpleCheckBox*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The factory deals in design interfaces: it takes the parent as one and returns the new
        // window as one, so the window has to be fetched from it.
        Quendle::DesignInterface* const made = factory.CreateWindow(c.type, &f.frame, root.GetDesignInterface(), "B");
        ASSERT_NE(made, nullptr);
        Window* const window = made->GetWindow();
        EXPECT_TRUE(c.is(window));
        // A SimplePushButton passes the PushButton cast as well, so this name check is what tells
        // those two types apart.
        EXPECT_EQ(factory.GetRegisteredTypeName(made), String(c.type)) << "each class keeps its own name";
        if (auto* push = dynamic_cast<PushButton*>(window)) {
            EXPECT_TRUE(push->GetCaptionText().IsEmpty());
            EXPECT_EQ(push->GetLabel(), nullptr) << "no label text, no label window";
        }
        // Removes this round's button before the next type is made under the same root.
        delete window;
    }
}

}  // namespace
}  // namespace UI
