/*
 * Follows a new window from the choice of its type to its placement in the designed frame. The
 * fixture registers its types before it opens the tool, whose list is expected to hold them. A
 * choice in the combo box or a click on an example sets the selected type and moves the highlight,
 * while design mode's selection supplies the parent. Create passes type, name and parent on, and
 * the next click in the designed frame makes the window, selects it and frees the tool's controls
 * for another. The last test builds the tool on a plain canvas to see it with no types.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/Trackable.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/WindowMaker.h"
#include "tests/design/DesignScene.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/HostWindow.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

// The window maker over window types that the test registers: the list in byte order, the
// examples, the choice by combo or click, the parent status line and the hand-over to design mode.
namespace {

using DesignTest::DesignScene;
using DesignTest::Element;
using UI::ExampleWindowItem;
using UI::Frame;
using UI::Point;
using UI::Rect;
using UI::Window;
using UI::WindowMaker;

// Distinct classes: the factory takes each class under one name only.
class ZetaWindow : public Window {
    using Window::Window;
};
// A control that takes the clicks over it, as a real button does.
class MidWindow : public Window {
public:
    using Window::Window;
    // Returning true consumes the click, so the item around the example gets it only if the tool
    // sees to that; the click test depends on this.
    bool OnLeftDown(const Point&, uint32_t) override { return true; }
    bool OnLeftUp(const Point&, uint32_t) override { return true; }
};
class AppleWindow : public Window {
    using Window::Window;
};
// Just lends its type to the "Alpha" registration, whose creator returns null; no window of this
// class is made.
class EmptyWindow : public Window {
    using Window::Window;
};

// A creator of windows of one class and size.
template <typename W>
UI::WindowFactory::Creator Sized(int32_t width, int32_t height)
{
    // The size is captured by value, as the creator runs long after this function has returned. A
    // null parent gives a window without one, and the bounds set here are the size that an example
    // is shrunk from.
    return [width, height](Frame* f, Element* parent, String& name) -> Element* {
        auto* const window = new W(f, parent != nullptr ? parent->GetWindow() : nullptr, name);
        window->SetBounds(0, 0, width, height);
        return window->GetDesignInterface();
    };
}

class WindowMakerTest : public DesignScene {
protected:
    WindowMakerTest()
    {
        root->SetBounds(0, 0, 400, 300);
        UI::WindowFactory& factory = canvas->GetWindowFactory();
        // Registered out of order; one creator makes nothing.
        factory.RegisterWindowType("Zeta", Sized<ZetaWindow>(200, 40), typeid(ZetaWindow));
        // "Alpha" sorts first, so the type chosen at the start is also the one that has no
        // example.
        factory.RegisterWindowType(
            "Alpha", [](Frame*, Element*, String&) -> Element* { return nullptr; }, typeid(EmptyWindow));
        factory.RegisterWindowType("Mid", Sized<MidWindow>(30, 20), typeid(MidWindow));
        factory.RegisterWindowType("apple", Sized<AppleWindow>(60, 12), typeid(AppleWindow));
        DesignOn();
        Aid()->ShowWindowMaker();
        maker = Aid()->GetWindowMaker();
    }

    // The match respects case. A miss marks the test as failed but does not stop it, so a caller
    // that uses the result must check it for null.
    ExampleWindowItem* Item(const char* type) const
    {
        for (ExampleWindowItem* item : maker->GetItems()) {
            if (item->GetWindowTypeName() == String(type))
                return item;
        }
        ADD_FAILURE() << "no item " << type;
        return nullptr;
    }
    // Collects the highlighted items in list order instead of stopping at the first, so a
    // highlight left behind on an earlier choice shows up.
    std::vector<std::string> Highlighted() const
    {
        std::vector<std::string> names;
        for (ExampleWindowItem* item : maker->GetItems()) {
            if (item->IsSelected())
                names.push_back(item->GetWindowTypeName().Bytes());
        }
        return names;
    }
    std::string Status() const { return maker->GetParentText()->GetText().Bytes(); }
    // SetText() alone does not stand for a finished edit; the emitted signal is what tells the
    // tool that the name was entered.
    void TypeName(const char* name)
    {
        maker->GetNameEdit()->SetText(name);
        maker->GetNameEdit()->editCommitted.Emit();
    }

    WindowMaker* maker = nullptr;
};

TEST_F(WindowMakerTest, ListsTheTypesInByteOrderWithTheFirstChosen)
{
    ASSERT_NE(maker, nullptr);
    // 'Z' is 0x5A and 'a' is 0x61, so "Zeta" comes before "apple", unlike in a dictionary.
    const std::vector<String> expected{"Alpha", "Mid", "Zeta", "apple"};
    const std::vector<String> listed = maker->GetTypeComboBox()->GetItemNames();
    EXPECT_EQ(listed, expected) << "byte order: upper-case initials first";
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(maker->GetItems().size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(maker->GetItems()[i]->GetWindowTypeName(), listed[i]);
        EXPECT_EQ(maker->GetItems()[i]->GetName(), String("Example Item %1").Arg(listed[i]));
    }
    EXPECT_EQ(maker->GetTypeComboBox()->GetSelection(), std::optional<unsigned int>(0u));
    EXPECT_EQ(maker->GetSelectedType(), String("Alpha"));
    EXPECT_EQ(Highlighted(), std::vector<std::string>{"Alpha"});

    // Its own tool window, out of design mode, on the maker's grey.
    UI::Native::HostWindow* const host = Aid()->GetWindowMakerHost();
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), maker);
    EXPECT_EQ(host->GetTitle(), String("Window Maker"));
    EXPECT_TRUE(host->GetOptions().toolWindow);
    EXPECT_FALSE(host->GetOptions().minimizeBox);
    EXPECT_FALSE(host->GetOptions().maximizeBox);
    // The smallest size equals the client size that the tool opens with.
    EXPECT_EQ(host->GetSizeLimits().minWidth, std::optional<int32_t>(300));
    EXPECT_EQ(host->GetSizeLimits().minHeight, std::optional<int32_t>(150));
    EXPECT_EQ(host->GetClientRect().Width(), 300u);
    EXPECT_EQ(host->GetClientRect().Height(), 150u);
    // Keeps the tool's own controls out of design mode, which would otherwise treat them as
    // windows to edit.
    EXPECT_TRUE(GetDesign(*host->GetFrame()).IsDesignExcluded());
    EXPECT_EQ(host->GetFrame()->GetBackgroundColor(), 0xFFCCCCCDu);
    // In a client area of 300 x 150 this leaves 10 pixels at the left, right and bottom: 289 is
    // 299 - 10 and 139 is 149 - 10. The view is 35 high, as much as the tallest item below.
    EXPECT_EQ(maker->GetScrollView()->GetBounds(), Rect(10, 289, 105, 139));
    EXPECT_EQ(maker->GetScrollView()->GetBorderColor(), std::optional<uint32_t>(0xFF000000u));
    // The order in which the keyboard focus moves: type, name, Create.
    EXPECT_EQ(host->GetFrame()->GetFocus().GetFocusChain(),
              (std::vector<Window*>{maker->GetTypeComboBox(), maker->GetNameEdit(), maker->GetCreateButton()}));
    // A type is chosen already, but there is no name yet.
    EXPECT_FALSE(maker->GetCreateButton()->IsEnabled());
}

TEST_F(WindowMakerTest, ExamplesAreRealWindowsShrunkIntoTheirItems)
{
    struct Case {
        const char* type;
        bool example;
        Rect exampleSize;
        int32_t itemHeight;
    };
    // Width and height are limited separately, without keeping the proportions: 200 x 40 becomes
    // 100 x 25, while 30 x 20 and 60 x 12 fit and stay. An item is as high as its example plus 5
    // pixels above and 5 below, so 25 gives 35; without an example it is 20.
    const Case cases[] = {
        {"Zeta", true, Rect(0, 99, 0, 24), 35},
        {"Mid", true, Rect(0, 29, 0, 19), 30},
        {"apple", true, Rect(0, 59, 0, 11), 22},
        {"Alpha", false, Rect(), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ExampleWindowItem* const item = Item(c.type);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetHeight(), c.itemHeight);
        EXPECT_EQ(item->GetParent(), maker->GetScrollView());
        UI::Text* const text = item->GetTypeText();
        EXPECT_EQ(text->GetText(), String(c.type));
        // Centred with integer division: a text 14 high in an item 35 high would start at 10.
        EXPECT_EQ(text->GetBounds().TopLeft(), Point(5, (c.itemHeight - text->GetHeight()) / 2));
        Window* const example = item->GetExampleWindow();
        ASSERT_EQ(example != nullptr, c.example);
        if (example == nullptr)
            continue;
        EXPECT_EQ(example->GetName(), String("Example Window"));
        EXPECT_EQ(example->GetParent(), item);
        // The example is there to be looked at, not designed, so its designer mode is off.
        EXPECT_EQ(example->GetDesignerMode(), 0u);
        EXPECT_EQ(example->GetWidth(), static_cast<int32_t>(c.exampleSize.Width()));
        EXPECT_EQ(example->GetHeight(), static_cast<int32_t>(c.exampleSize.Height()));
        // Coordinates include their last pixel: in an item 280 wide the last column is 279, and x2
        // is 274.
        EXPECT_EQ(example->GetBounds().x2, item->GetWidth() - 1 - 5) << "5 pixels from the right edge";
        EXPECT_EQ(example->GetBounds().y1, 5);
    }
    // The chosen item is grey, the others white, under their children.
    ExampleWindowItem* const chosen = maker->GetItems().front();
    // Painting the item alone into a memory context shows its background without the rest of the
    // tool.
    UI::OffscreenMemoryDrawContext dc("Item");
    dc.Resize(UI::Size(chosen->GetWidth(), chosen->GetHeight()), 1.0f);
    dc.SetClipRect(Rect(0, chosen->GetWidth() - 1, 0, chosen->GetHeight() - 1));
    chosen->Paint(dc);
    // The index stays within row 0, so no stride is needed. It is the next to last column, inside
    // the margin at the right.
    EXPECT_EQ(dc.GetDIBSection()->pixels[chosen->GetWidth() - 2], 0xFFBBBBBBu);
    chosen->SetSelected(false);
    chosen->Paint(dc);
    EXPECT_EQ(dc.GetDIBSection()->pixels[chosen->GetWidth() - 2], 0xFFFFFFFFu);
}

TEST_F(WindowMakerTest, AClickOrTheComboChoosesTheTypeAndShowsItsItem)
{
    // A click on the example itself, in the maker's own frame, picks its type.
    ExampleWindowItem* const mid = Item("Mid");
    ASSERT_NE(mid, nullptr);
    ASSERT_NE(mid->GetExampleWindow(), nullptr);
    Frame* const tool = maker->GetFrame();
    // Two pixels inside the example, in frame coordinates, which is what HandleMouseEvent() takes.
    const Point on = mid->GetExampleWindow()->GetFrameRect().TopLeft() + Point(2, 2);
    // An item scrolled out of the view could not be hit, and the click would test something else.
    ASSERT_LT(on.y, maker->GetScrollView()->GetFrameRect().y2) << "inside the viewport";
    tool->HandleMouseEvent(Frame::kLeftDown, on, 0, 0, 0);
    tool->HandleMouseEvent(Frame::kLeftUp, on, 0, 0, 0);
    EXPECT_EQ(maker->GetSelectedType(), String("Mid"));
    EXPECT_EQ(Highlighted(), std::vector<std::string>{"Mid"});
    const std::vector<String>& names = maker->GetTypeComboBox()->GetItemNames();
    // The selection is optional and is dereferenced in the next check.
    ASSERT_TRUE(maker->GetTypeComboBox()->GetSelection());
    EXPECT_EQ(names[*maker->GetTypeComboBox()->GetSelection()], String("Mid"));

    // The list shows about one item at a time: choosing the last scrolls down to it.
    const unsigned int last = static_cast<unsigned int>(names.size() - 1);
    // Works like the user's choice in the drop-down, so the tool has to react to it by itself.
    maker->GetTypeComboBox()->CommitSelection(last);
    EXPECT_EQ(maker->GetSelectedType(), names[last]);
    EXPECT_EQ(Highlighted(), std::vector<std::string>{names[last].Bytes()});
    UI::ScrollView* const view = maker->GetScrollView();
    const UI::ScrollView::Item* const shown = view->FindItem(maker->GetItems().back());
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(view->GetScrollOffset().y, 0);
    // Item positions and the scroll offset share the content's coordinates. Top and bottom are
    // both compared, so the whole item has to be in view and not just an edge of it.
    EXPECT_GE(shown->position.y, view->GetScrollOffset().y);
    EXPECT_LE(shown->position.y + maker->GetItems().back()->GetHeight(),
              view->GetScrollOffset().y + view->GetViewportSize().height);
}

TEST_F(WindowMakerTest, CreateHandsTypeNameAndParentToDesignModeAndWaitsForThePlacement)
{
    Window* const a = Child(root, "a", 10, 10, 50, 40);
    Window* const b = Child(root, "b", 100, 10, 50, 40);
    EXPECT_EQ(Status(), WindowMaker::kNoneSelectedText);
    Aid()->SetSelection({E(a)});
    // The status follows the Design Aid's selection at once, with no call to the tool.
    EXPECT_EQ(Status(), "Parent: a");
    EXPECT_EQ(maker->GetParentElement(), E(a));
    Aid()->SetSelection({E(a), E(b)});
    EXPECT_EQ(Status(), WindowMaker::kSeveralSelectedText);
    // With two windows selected there is no single parent to pick, so none is used.
    EXPECT_EQ(maker->GetParentElement(), nullptr);

    maker->OnExampleItemClicked(Item("Mid"));
    // A type without a name is not enough.
    EXPECT_FALSE(maker->GetCreateButton()->IsEnabled());
    TypeName("made");
    EXPECT_TRUE(maker->GetCreateButton()->IsEnabled());
    TypeName("");
    EXPECT_FALSE(maker->GetCreateButton()->IsEnabled()) << "an empty name makes nothing";
    TypeName("made");
    maker->GetCreateButton()->GetClickedSignal().Emit();
    EXPECT_EQ(Design().GetPendingCommand(), std::optional<int>(UI::Design::kPlaceNewWindow));
    EXPECT_EQ(Status(), "Click to place the new Mid 'made'");
    // While the placement is pending, type and name must not change under it, so the controls are
    // locked until the click comes.
    for (Window* control :
         std::vector<Window*>{maker->GetTypeComboBox(), maker->GetNameEdit(), maker->GetCreateButton()})
        EXPECT_FALSE(control->IsEnabled()) << control->GetName().Bytes();

    // The click in the designed frame places it at the point, under no parent of the selection.
    EXPECT_TRUE(frame->HandleMouseEvent(Frame::kLeftDown, Point(200, 150), 0, 0, 0));
    EXPECT_TRUE(frame->HandleMouseEvent(Frame::kLeftUp, Point(200, 150), 0, 0, 0));
    EXPECT_FALSE(Design().GetPendingCommand());
    ASSERT_EQ(Design().GetSelection().size(), 1u);
    Window* const made = Design().GetSelection().front()->GetWindow();
    EXPECT_EQ(made->GetName(), String("made"));
    // The two windows were selected when Create was pressed, and neither may become the parent.
    EXPECT_NE(made->GetParent(), a);
    EXPECT_NE(made->GetParent(), b);
    EXPECT_EQ(made->GetFrameRect().TopLeft(), Point(200, 150));
    // Clearing the name after the placement also disables Create, so the next window needs a name
    // of its own.
    EXPECT_TRUE(maker->GetNameEdit()->GetText().IsEmpty());
    EXPECT_TRUE(maker->GetNameEdit()->IsEnabled());
    EXPECT_TRUE(maker->GetTypeComboBox()->IsEnabled());
    EXPECT_FALSE(maker->GetCreateButton()->IsEnabled());
    EXPECT_EQ(Status(), "Parent: made") << "the new window is the selection now";

    // With one window selected, the new one goes inside it.
    TypeName("inner");
    maker->GetCreateButton()->GetClickedSignal().Emit();
    // "made" is 30 x 20 with its corner at (200, 150), so this point lies inside it.
    EXPECT_TRUE(frame->HandleMouseEvent(Frame::kLeftDown, Point(205, 155), 0, 0, 0));
    EXPECT_TRUE(frame->HandleMouseEvent(Frame::kLeftUp, Point(205, 155), 0, 0, 0));
    ASSERT_EQ(Design().GetSelection().size(), 1u);
    EXPECT_EQ(Design().GetSelection().front()->GetWindow()->GetParent(), made);
}

TEST(WindowMakerWithoutTypes, SaysSoAndTakesNoName)
{
    UI::Canvas canvas("UI/Layout");
    canvas.GetWindowFactory();
    UI::Frame frame(&canvas, Point(0, 0), Rect(0, 299, 0, 149), "Maker Frame");
    // The checks below hold just for an empty list of types, so the test is skipped on a canvas
    // that brings its own.
    if (!canvas.GetWindowFactory().GetTypeNames().empty())
        GTEST_SKIP() << "this canvas registers types of its own";
    auto* const maker = new WindowMaker(&frame, nullptr);
    EXPECT_EQ(maker->GetParentText()->GetText(), String(WindowMaker::kNoTypesText));
    EXPECT_EQ(maker->GetParentText()->GetStringProperty("ToolTip"),
              std::optional<String>(WindowMaker::kNoTypesToolTip));
    // The tooltip must break the line between its first sentence and the hint that starts with
    // "See".
    EXPECT_NE(String(WindowMaker::kNoTypesToolTip).Bytes().find(".\nSee "), std::string::npos);
    EXPECT_FALSE(maker->GetNameEdit()->IsEnabled());
    EXPECT_TRUE(maker->GetItems().empty());
    EXPECT_TRUE(maker->GetSelectedType().IsEmpty());
    // Create with nothing to place on does nothing.
    maker->OnCreateClicked();
    // The message must survive the click on Create, with no placement text in its place.
    EXPECT_EQ(maker->GetParentText()->GetText(), String(WindowMaker::kNoTypesText));
}

}  // namespace
