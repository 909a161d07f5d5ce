/*
 * Tests how a view presents itself to the layout designer through the design interface of its
 * backing window. The designer, the layout reader and the layout writer see these interfaces
 * alone, so the tests change views, parents or windows and then compare the answers: names,
 * property holders, whether position and size are fixed or saved, the design state and the bounds.
 * Three kinds of view are set against each other: plain ones, ones with properties, and ones
 * wrapped around a classic window that has settings of its own. The last tests build a small tree
 * and take it through a walk, a save and a load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "QxBase/Util/FilePath.h"
#include "flex/HasPropertiesBase.h"
#include "flex/LayoutContainer.h"
#include "flex/View.h"
#include "flex/ViewDesignInterface.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"

namespace Quendle {

// A view over a classic window, as far as these tests need one: the window backs the view, lends
// it its property holder and answers the designer through the wrapped-window interface.
template <typename T>
class View : public Brisvel::View, public Brisvel::HasPropertiesBase {
public:
    // The same window serves both bases: the view uses it as its backing window, and the
    // properties base borrows it as a holder, so the wrapper makes no holder of its own.
    View(T* window, const Rect& frame)
        : Brisvel::View(window, frame), Brisvel::HasPropertiesBase(window), window_(window)
    {
        // The window takes ownership of the interface, which refers back to this view. Setting it
        // here, after the bases are built, makes the wrapped-window interface the one the window
        // answers with.
        window->SetDesignInterface(std::make_unique<internal::ViewDesignInterface>(window, *this));
    }

    T& GetClassicWindow() const { return *window_; }

private:
    T* window_;
};

}  // namespace Quendle

namespace DesignTest {

// Adds nothing but a type of its own, in a named namespace, so that the tests can expect a fixed
// class name and type info.
class MeterView : public Brisvel::View {
public:
    using Brisvel::View::View;
};

// The inherited constructors are those of the view, so the properties base is default-constructed
// and owns its holder.
class PropertiedView : public Brisvel::View, public Brisvel::HasPropertiesBase {
public:
    using Brisvel::View::View;
};

}  // namespace DesignTest

namespace {

using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;
using Quendle::DesignInterface;
using Wrapped = Quendle::View<TestSupport::FilledWindow>;

// The result belongs to the backing window, so it is valid only while the view and its window
// exist.
DesignInterface* Design(const Brisvel::View& view)
{
    return view.GetBackingWindow()->GetDesignInterface();
}

std::shared_ptr<Brisvel::View> Named(const std::string& name, const Rect& frame = {})
{
    auto view = MakeView(frame);
    view->SetName(name);
    return view;
}

// A classic window that a view takes over; the view owns it from then on.
std::shared_ptr<Wrapped> MakeWrapped(const std::string& name, const Rect& frame = {}, uint32_t color = 0xFF000000u)
{
    // The name given here is the window's. The view has a name of its own, which stays empty until
    // SetName is called, and some tests depend on that difference.
    auto* window = new TestSupport::FilledWindow(nullptr, nullptr, String(std::string(name)), color);
    return MakeView<Wrapped>(window, frame);
}

// The seven answers fall into two groups that change together for views without settings of their
// own: whether the designer may move or size the view, and whether a layout file records where it
// is.
void ExpectGeometryRules(const DesignInterface* design, bool fixed, bool saved)
{
    EXPECT_EQ(design->IsPositionFixed(), fixed);
    EXPECT_EQ(design->IsFixedWidth(), fixed);
    EXPECT_EQ(design->IsFixedHeight(), fixed);
    EXPECT_EQ(design->GetSaveXPosition(), saved);
    EXPECT_EQ(design->GetSaveYPosition(), saved);
    EXPECT_EQ(design->GetSaveWidth(), saved);
    EXPECT_EQ(design->GetSaveHeight(), saved);
}

TEST(ViewDesignInterfaceTest, EveryViewsBackingWindowAnswersForTheView)
{
    auto view = MakeView<DesignTest::MeterView>(Rect{});
    auto* design = dynamic_cast<Brisvel::ViewDesignInterface*>(Design(*view));
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(&design->GetView(), view.get());
    EXPECT_EQ(design->GetWindow(), view->GetBackingWindow());
    // The type reported is that of the object, not of the base class through which the interface
    // refers to it.
    EXPECT_EQ(design->GetTypeInfo(), typeid(DesignTest::MeterView));
    EXPECT_FALSE(design->IsControl());
    EXPECT_FALSE(design->IsDialog());
}

TEST(ViewDesignInterfaceTest, DisplayNameIsTheNameWithTheDescriptionOrElseTheClass)
{
    struct Case {
        const char* name;
        const char* description;
        const char* shown;
    };
    // The description is put in quotes and follows the name after a space. The class name appears
    // only when both are empty, so an unnamed view can still be told apart in the designer's tree.
    const Case cases[] = {
        {"Gain", "", "Gain"},
        {"Gain", "Main", "Gain 'Main'"},
        {"", "Main", "'Main'"},
        {"", "", "DesignTest::MeterView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.description);
        auto view = MakeView<DesignTest::MeterView>(Rect{});
        view->SetName(c.name);
        view->SetDescription(c.description);
        EXPECT_EQ(Design(*view)->GetDisplayName(), String(c.shown));
        EXPECT_EQ(Design(*view)->GetName(), String(c.name));
    }
}

TEST(ViewDesignInterfaceTest, OnlyViewsWithPropertiesOfferAHolder)
{
    auto plain = MakeView(Rect{});
    EXPECT_EQ(Design(*plain)->GetPropertyHolder(), nullptr);
    EXPECT_FALSE(Design(*plain)->GetSaveProperties());

    auto propertied = MakeView<DesignTest::PropertiedView>(Rect{});
    // The holder is offered because this class also derives from the properties base. The
    // comparison is by address: the designer must edit the view's own holder and not a copy.
    EXPECT_EQ(Design(*propertied)->GetPropertyHolder(), &propertied->GetPropertyHolder());
    EXPECT_TRUE(Design(*propertied)->GetSaveProperties());

    auto wrapped = MakeWrapped("Meter");
    EXPECT_EQ(Design(*wrapped)->GetPropertyHolder(), &wrapped->GetClassicWindow()) << "borrowed from the window";
    EXPECT_TRUE(Design(*wrapped)->GetSaveProperties());
}

// What the designer may move and what a layout saves follow the parent's layout.
TEST(ViewDesignInterfaceTest, AChildOfAFlexLayoutIsFixedAndSavesNoGeometry)
{
    auto root = MakeView(Rect{0, 0, 200, 100});
    auto child = MakeView(Rect{});
    auto wrapped = MakeWrapped("Meter");
    root->InsertChild(child);
    root->InsertChild(wrapped);
    ASSERT_EQ(Design(*root)->GetKind(), Brisvel::ViewDesignInterface::kLaysOutChildrenByFlex);
    {
        SCOPED_TRACE("flex on");
        // A new view has flex enabled, so the children are placed by their parent: the designer
        // may not move them, and a saved position would be overwritten by the layout.
        ExpectGeometryRules(Design(*child), true, false);
        ExpectGeometryRules(Design(*wrapped), true, false);
    }
    {
        SCOPED_TRACE("the root has no parent");
        // With no parent to place it, a root gives the same answers as a child in a flex layout.
        ExpectGeometryRules(Design(*root), true, false);
    }

    // The children are not touched here; their answers change because they are worked out from the
    // parent at each question.
    root->SetFlexEnabled(false);
    EXPECT_EQ(Design(*root)->GetKind(), Brisvel::ViewDesignInterface::kPlacesChildrenFreely);
    {
        SCOPED_TRACE("flex off");
        ExpectGeometryRules(Design(*child), false, true);
        ExpectGeometryRules(Design(*wrapped), false, true);
    }

    // The designer's own switch reaches the view.
    Design(*root)->SetFlexEnabled(true);
    EXPECT_TRUE(root->IsFlexEnabled());
    ExpectGeometryRules(Design(*child), true, false);
}

TEST(ViewDesignInterfaceTest, AContainersFlexEnabledPropertyDecidesTheGeometryRules)
{
    auto container = MakeView<Brisvel::LayoutContainer>(Rect{0, 0, 200, 100});
    auto child = MakeView(Rect{});
    container->InsertChild(child);
    ExpectGeometryRules(Design(*child), true, false);

    // Setting the property alone has to switch the layout as well, since this is the route a
    // property editor or a loaded layout takes.
    ASSERT_TRUE(container->SetProperty("FlexEnabled", false));
    EXPECT_EQ(Design(*container)->GetKind(), Brisvel::ViewDesignInterface::kPlacesChildrenFreely);
    ExpectGeometryRules(Design(*child), false, true);

    // The designer's switch goes through the property, so that a saved layout says what it shows.
    Design(*container)->SetFlexEnabled(true);
    EXPECT_TRUE(container->IsFlexEnabled());
    // If the switch changed the view and not its property, the holder would still say false and
    // that value would go into the next saved layout.
    EXPECT_EQ(container->GetPropertyHolder().GetBoolProperty("FlexEnabled"), std::optional<bool>(true));
    ExpectGeometryRules(Design(*child), true, false);
    EXPECT_EQ(Design(*container)->GetPropertyHolder(), &container->GetPropertyHolder());
}

TEST(ViewDesignInterfaceTest, AWrappedWindowKeepsItsOwnSaveOptionsAndFixedSizesOutsideFlex)
{
    auto root = MakeView(Rect{0, 0, 200, 100});
    root->SetFlexEnabled(false);
    auto wrapped = MakeWrapped("Meter");
    root->InsertChild(wrapped);
    TestSupport::FilledWindow& window = wrapped->GetClassicWindow();
    // The wrapped window adds limits to what the parent allows. Geometry is saved when both agree,
    // so the position is lost and the size is kept. A size is fixed when either says so, so the
    // window's width of 30 counts although the parent places its children freely.
    window.DisableSavePosition();
    window.SetWidth(30);
    const DesignInterface* design = Design(*wrapped);
    EXPECT_FALSE(design->GetSaveXPosition());
    EXPECT_FALSE(design->GetSaveYPosition());
    EXPECT_TRUE(design->GetSaveWidth());
    EXPECT_TRUE(design->GetSaveHeight());
    EXPECT_FALSE(design->IsPositionFixed());
    EXPECT_TRUE(design->IsFixedWidth()) << "the window's own fixed width";
    EXPECT_FALSE(design->IsFixedHeight());

    // A plain view has no such options of its own: its parent decides alone.
    auto plain = MakeView(Rect{});
    root->InsertChild(plain);
    // The same call on a plain view's backing window changes nothing in the answers, because the
    // interface does not consult it.
    plain->GetBackingWindow()->DisableSavePosition();
    ExpectGeometryRules(Design(*plain), false, true);
}

TEST(ViewDesignInterfaceTest, UnderAClassicWindowAViewMovesButSavesNoGeometry)
{
    FlexTestSupport::PaintedFrame painted;
    UI::Window main(&painted.frame, nullptr, "Main");
    auto root = MakeView(Rect{0, 0, 50, 50});
    UI::Window::SetParent(root->GetBackingWindow(), &main);
    ASSERT_EQ(Design(*root)->GetParent(), main.GetDesignInterface());
    // A third combination beside the two above: under flex a view is fixed and not saved, under a
    // free parent it is movable and saved, and here it is movable but not saved.
    ExpectGeometryRules(Design(*root), false, false);
    // The link is undone while both windows still exist. The locals are destroyed in reverse
    // order, the view first and the classic window after it.
    UI::Window::SetParent(root->GetBackingWindow(), nullptr);
}

TEST(ViewDesignInterfaceTest, ALayoutKeyGivesAWrappedWindowItsDesignState)
{
    auto wrapped = MakeWrapped("Meter");
    DesignInterface* design = Design(*wrapped);
    const TestSupport::FilledWindow& window = wrapped->GetClassicWindow();
    design->SetLayoutKey("Meter Panel");
    // Giving a key stores state 2 in the window as well, and clearing the key puts the state back
    // to 0.
    EXPECT_EQ(window.GetDesignerMode(), 2u);
    EXPECT_EQ(window.GetLayoutKey(), String("Meter Panel"));
    design->SetLayoutKey("");
    EXPECT_EQ(window.GetDesignerMode(), 0u);
    // An empty key is still a key: the optional holds an empty string and does not go back to
    // nullopt.
    EXPECT_EQ(design->GetLayoutKey(), std::optional<String>(String("")));

    // A plain view's state is computed, never stored: only the key reaches its window.
    auto plain = MakeView(Rect{});
    const uint32_t before = plain->GetBackingWindow()->GetDesignerMode();
    Design(*plain)->SetLayoutKey("Meter Panel");
    Design(*plain)->SetDesignerMode(1);
    EXPECT_EQ(plain->GetBackingWindow()->GetDesignerMode(), before);
    EXPECT_EQ(plain->GetBackingWindow()->GetLayoutKey(), String("Meter Panel"));
}

TEST(ViewDesignInterfaceTest, TheDesignStateComesFromTheNameTheKeyAndTheParent)
{
    // The key is optional so that a view that never got one can be told from a view whose key was
    // cleared.
    struct Case {
        const char* name;
        std::optional<const char*> key;
        bool child;
        uint32_t state;
    };
    // The rules apply in order. An empty name gives 4 whatever else is set. A key with text then
    // gives 2, for a child and a root alike. Otherwise a child gives 0 and a root 3. So "Gain"
    // with an empty key and no parent passes the first two rules and ends at 3.
    const Case cases[] = {
        {"", std::nullopt, true, 4},       // never saved
        {"", "Panel", true, 4},            // not even with a file
        {"Gain", std::nullopt, false, 3},  // the top of a tree
        {"Gain", std::nullopt, true, 0},   // saved in its parent's file
        {"Gain", "Panel", true, 2},        // saved in a file of its own
        {"Gain", "Panel", false, 2},       // also at the top
        {"Gain", "", true, 0},             // an empty key names no file
        {"Gain", "", false, 3},            // the top again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + (c.key ? *c.key : "none") + (c.child ? "/child" : "/root"));
        auto root = MakeView(Rect{});
        auto view = Named(c.name);
        if (c.child)
            root->InsertChild(view);
        if (c.key)
            Design(*view)->SetLayoutKey(*c.key);
        EXPECT_EQ(Design(*view)->GetDesignerMode(), c.state);
        // The save flag follows the name alone: a view that cannot be found by name cannot be
        // restored from a file.
        EXPECT_EQ(Design(*view)->GetSaveFlag(), *c.name != '\0');
    }
}

TEST(ViewDesignInterfaceTest, AWrappedWindowsDesignStateIsItsOwnUntilTheViewHasAName)
{
    auto root = MakeView(Rect{});
    auto wrapped = MakeWrapped("Meter");
    root->InsertChild(wrapped);
    DesignInterface* design = Design(*wrapped);
    // The view has no name yet, so a computed state would be 4; the answer of 1 shows that the
    // window's stored state is used.
    design->SetDesignerMode(1);
    EXPECT_EQ(design->GetDesignerMode(), 1u) << "the window's state, stored";

    wrapped->SetName("Meter");
    design->SetLayoutKey("Meter Panel");
    EXPECT_EQ(design->GetDesignerMode(), 2u);
    // Whether the key counts is the window's save flag, not the name.
    wrapped->GetClassicWindow().SetSaveFlag(false);
    EXPECT_FALSE(design->GetSaveFlag());
    EXPECT_EQ(design->GetDesignerMode(), 0u);
}

TEST(ViewDesignInterfaceTest, SetBoundsMovesAChildAndLeavesARootAlone)
{
    auto root = MakeView(Rect{3, 4, 200, 100});
    root->SetFlexEnabled(false);
    auto child = MakeView(Rect{1, 1, 2, 2});
    root->InsertChild(child);

    // The rectangle takes left, right, top and bottom with both ends included. So (5, 14, 6, 25)
    // means x 5, y 6, a width of 14 - 5 + 1 = 10 and a height of 25 - 6 + 1 = 20. The root ignores
    // it and keeps its frame.
    Design(*root)->SetBounds(UI::Rect(5, 14, 6, 25));
    EXPECT_EQ(root->GetFrame(), (Rect{3, 4, 200, 100}));
    EXPECT_EQ(root->GetBackingWindow()->GetBounds(), UI::Rect(3, 202, 4, 103));

    Design(*child)->SetBounds(UI::Rect(5, 14, 6, 25));
    EXPECT_EQ(child->GetFrame(), (Rect{5, 6, 10, 20}));
    EXPECT_EQ(Design(*child)->GetBounds(), UI::Rect(5, 14, 6, 25));
    // The backing window follows the view's frame, so code that looks at the window sees the same
    // place as the designer.
    EXPECT_EQ(child->GetBackingWindow()->GetBounds(), UI::Rect(5, 14, 6, 25));

    // A layout rectangle means nothing to a plain view; a wrapped window keeps it.
    const UI::Rect unchanged = child->GetBackingWindow()->GetLayoutRect();
    Design(*child)->SetLayoutRect(UI::Rect(0, 9, 0, 19));
    EXPECT_EQ(child->GetBackingWindow()->GetLayoutRect(), unchanged);
    auto wrapped = MakeWrapped("Meter");
    Design(*wrapped)->SetLayoutRect(UI::Rect(0, 9, 0, 19));
    EXPECT_EQ(wrapped->GetClassicWindow().GetLayoutRect(), UI::Rect(0, 9, 0, 19));
}

TEST(ViewDesignInterfaceTest, BoundsAreTheIntegralFrameWithInclusiveCorners)
{
    struct Case {
        Rect frame;
        UI::Rect bounds;
    };
    // The near edge is rounded down and the far edge up, then one is taken off because the corner
    // is included. In the first case the frame runs from 0.5 to 10.5, which widens to 0 and 11 and
    // gives 0 to 10. A negative size counts backwards: x 10 with width -4 covers 6 to 10 and gives
    // 6 to 9.
    const Case cases[] = {
        {{0.5f, 0.5f, 10, 10}, UI::Rect(0, 10, 0, 10)},
        {{2.25f, 3.75f, 4.5f, 1}, UI::Rect(2, 6, 3, 4)},
        {{-1.5f, -0.5f, 3, 1}, UI::Rect(-2, 1, -1, 0)},
        {{10, 6, -4, 2}, UI::Rect(6, 9, 6, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.x) + "," + std::to_string(c.frame.y));
        auto view = MakeView(c.frame);
        EXPECT_EQ(Design(*view)->GetBounds(), c.bounds);
    }
}

TEST(ViewDesignInterfaceTest, OriginSumsTheFramesBelowTheRootRoundedHalfAwayFromZero)
{
    struct Case {
        float middleX, middleY, childX, childY;
        UI::Point origin;
    };
    // The frames are added first and the sum is rounded once: 10.25 + 0.25 = 10.5 gives 11, while
    // rounding each part would give 10. Likewise -3 + 0.49 = -2.51 gives -3. The root's own offset
    // of 100 is left out of the sum.
    const Case cases[] = {
        {0, 0, 0.5f, -0.5f, UI::Point(1, -1)},
        {0, 0, 1.5f, -1.5f, UI::Point(2, -2)},
        {10.25f, 20, 0.25f, 0.4f, UI::Point(11, 20)},
        {-3, 0, 0.49f, 2.5f, UI::Point(-3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.childX) + "," + std::to_string(c.childY));
        auto root = MakeView(Rect{100, 100, 400, 400});
        // Flex is turned off on both parents so that the layout does not replace the frames under
        // test.
        root->SetFlexEnabled(false);
        auto middle = MakeView(Rect{c.middleX, c.middleY, 50, 50});
        middle->SetFlexEnabled(false);
        auto child = MakeView(Rect{c.childX, c.childY, 5, 5});
        root->InsertChild(middle);
        middle->InsertChild(child);
        EXPECT_EQ(Design(*child)->GetFramePosition(), c.origin);
        EXPECT_EQ(Design(*root)->GetFramePosition(), UI::Point(0, 0)) << "the root places the tree, not itself";
    }
}

TEST(ViewDesignInterfaceTest, ReparentAppendsAViewOrAdoptsAWindow)
{
    FlexTestSupport::PaintedFrame painted;
    auto root = MakeView(Rect{0, 0, 200, 100});
    painted.Host(*root);
    auto first = MakeView(Rect{});
    auto other = MakeView(Rect{});
    auto wrapped = MakeWrapped("Meter");
    root->InsertChild(first);

    // The call is made on the new parent and takes the child as its argument, which is the reverse
    // of what the method's name may suggest.
    Design(*root)->Reparent(Design(*other));
    Design(*root)->Reparent(Design(*wrapped));
    EXPECT_EQ(root->GetChildren(), (std::vector<std::shared_ptr<Brisvel::View>>{first, other, wrapped}));
    // The windows must stand in the same order as the views, so both lists are checked.
    EXPECT_EQ(
        root->GetBackingWindow()->GetChildren(),
        (std::vector<UI::Window*>{first->GetBackingWindow(), other->GetBackingWindow(), wrapped->GetBackingWindow()}));

    // A view taken from its place leaves it; one that would hold its own ancestor is refused.
    Design(*first)->Reparent(Design(*other));
    EXPECT_EQ(other->GetParent().lock(), first);
    // The root is an ancestor of this view, so taking it in would close a loop. The view itself
    // and null are refused in the same way, with the tree left as it was.
    Design(*other)->Reparent(Design(*root));
    Design(*other)->Reparent(Design(*other));
    Design(*other)->Reparent(nullptr);
    EXPECT_EQ(root->GetParent().lock(), nullptr);
    EXPECT_TRUE(other->GetChildren().empty());

    auto* classic = new TestSupport::FilledWindow(&painted.frame, nullptr, "Classic", 0xFF000000u);
    Design(*first)->Reparent(classic->GetDesignInterface());
    EXPECT_EQ(classic->GetParent(), first->GetBackingWindow());
    // The adopted window is no view, so it is missing from the view's children, yet the interface
    // lists it after them.
    EXPECT_EQ(Design(*first)->GetChildren().back(), classic->GetDesignInterface());
    // The window was made with new and stays with the test, which deletes it while its parent and
    // its frame are still there.
    delete classic;
}

TEST(ViewDesignInterfaceTest, RemoveTakesTheViewFromItsParent)
{
    auto root = MakeView(Rect{});
    auto child = MakeView(Rect{});
    auto kept = MakeView(Rect{});
    root->InsertChild(child);
    root->InsertChild(kept);
    const std::weak_ptr<Brisvel::View> weak = child;
    child.reset();

    // The parent held the last reference: the view, its window and the interface go in the call.
    Design(*root->GetChildren().front())->DeleteWindow();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(root->GetChildren(), std::vector<std::shared_ptr<Brisvel::View>>{kept});

    // The test still holds this view, so the call can only unlink it: it survives without a
    // parent, and its window leaves the root's window.
    Design(*kept)->DeleteWindow();
    EXPECT_EQ(kept->GetParent().lock(), nullptr);
    EXPECT_TRUE(root->GetBackingWindow()->GetChildren().empty());
    Design(*root)->DeleteWindow();
    EXPECT_NE(root->GetBackingWindow(), nullptr) << "a root stays as it is";
}

// The layout reader and writer and the designer's tree walk work through design interfaces alone.
class ViewDesignTree : public ::testing::Test {
protected:
    ViewDesignTree()
    {
        root->SetName("Panel");
        // Flex is off for the root and for the inner parent so that the frames given to the
        // members stay as they are and count as saved geometry.
        root->SetFlexEnabled(false);
        painted.Host(*root);
        gain->SetFlexEnabled(false);
        wrapped->SetName("Meter");
        // The order of these calls is the order of the children, and so the order the walk and the
        // files are expected to follow.
        root->InsertChild(gain);
        root->InsertChild(unnamed);
        root->InsertChild(wrapped);
        gain->InsertChild(knob);
    }

    // Lists display names depth first, a parent before its children, with two more spaces for each
    // level. On the way it checks that each child names as its parent the interface that listed
    // it, so both directions of the tree have to agree.
    std::vector<std::string> Walk(DesignInterface* design) const
    {
        std::vector<std::string> names;
        // Kept in a std::function because the lambda calls itself and needs a name it can capture.
        std::function<void(DesignInterface*, const std::string&)> visit = [&](DesignInterface* at,
                                                                              const std::string& indent) {
            names.push_back(indent + at->GetDisplayName().Bytes());
            for (DesignInterface* child : at->GetChildren()) {
                EXPECT_EQ(child->GetParent(), at);
                visit(child, indent + "  ");
            }
        };
        visit(design, "");
        return names;
    }

    std::string ReadFile(const std::string& relative) const
    {
        std::ifstream in(folder.Path() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The frame and the folder are declared before the views, so they are destroyed after them and
    // the hosted windows never outlive their frame.
    FlexTestSupport::PaintedFrame painted;
    TestSupport::ScratchFolder folder;
    std::shared_ptr<Brisvel::View> root = MakeView(Rect{0, 0, 200, 100});
    std::shared_ptr<Brisvel::View> gain = Named("Gain", Rect{12, 8, 40, 20});
    std::shared_ptr<Brisvel::View> knob = Named("Knob", Rect{2, 3, 10, 10});
    std::shared_ptr<DesignTest::MeterView> unnamed = MakeView<DesignTest::MeterView>(Rect{0, 50, 10, 10});
    std::shared_ptr<Wrapped> wrapped = MakeWrapped("Meter Window", Rect{60, 30, 30, 20});
};

TEST_F(ViewDesignTree, WalkingTheChildInterfacesFromTheRootReachesEveryView)
{
    // The unnamed view shows its class, and the wrapped one shows the view's name and not the
    // window's "Meter Window".
    EXPECT_EQ(Walk(Design(*root)),
              (std::vector<std::string>{"Panel", "  Gain", "    Knob", "  DesignTest::MeterView", "  Meter"}));
    const std::vector<UI::Window*>& tops = painted.frame.GetTopLevelWindows();
    EXPECT_NE(std::find(tops.begin(), tops.end(), root->GetBackingWindow()), tops.end());
    EXPECT_EQ(root->GetBackingWindow()->GetDesignInterface(), Design(*root));
}

TEST_F(ViewDesignTree, TheLayoutWriterSavesNamedViewsWhereTheyStand)
{
    ASSERT_TRUE(UI::SaveCanvasLayout(FilePath::FromDirectoryText(String(folder.Path().string())),
                                     "UI/Layouts/Panel.layout", &painted.frame, Design(*root), {}));
    const std::string saved = ReadFile("UI/Layouts/Panel.layout");
    // Positions are relative to the parent: the inner view is written at 2 and 3, not at 14 and
    // 11, its place in the root.
    EXPECT_NE(saved.find("<Child Name=\"Gain\" X=\"12\" Y=\"8\" Width=\"40\" Height=\"20\">"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<Child Name=\"Knob\" X=\"2\" Y=\"3\" Width=\"10\" Height=\"10\""), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<Child Name=\"Meter\" X=\"60\" Y=\"30\" Width=\"30\" Height=\"20\""), std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("MeterView"), std::string::npos) << "an unnamed view is never saved";

    // Under a flex layout the layout computes the geometry: only the name is written.
    gain->SetFlexEnabled(true);
    ASSERT_TRUE(UI::SaveCanvasLayout(FilePath::FromDirectoryText(String(folder.Path().string())),
                                     "UI/Layouts/Panel.layout", &painted.frame, Design(*root), {}));
    // The second save replaced the file, so it has to be read again.
    const std::string flexed = ReadFile("UI/Layouts/Panel.layout");
    EXPECT_EQ(flexed.find("<Child Name=\"Knob\" X="), std::string::npos) << flexed;
}

TEST_F(ViewDesignTree, TheLayoutReaderFindsViewsByNameAndMovesThem)
{
    const std::filesystem::path file = folder.Path() / "UI/Layouts/Panel.layout";
    // An output stream creates the file but not its folders, so these have to exist first.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that is destroyed at the end of this statement. That writes out
    // and closes the file before the reader opens it.
    std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
                                             "<Child Name=\"Gain\" X=\"20\" Y=\"10\" Width=\"50\" Height=\"30\">"
                                             "<Child Name=\"Knob\" X=\"4\" /></Child>"
                                             "<Child Name=\"Meter\" Y=\"40\" Hidden=\"true\" />"
                                             "</QxCanvasLayout-1>\n";
    ASSERT_TRUE(UI::LoadCanvasLayout(FilePath(String(folder.Path().string())), "UI/Layouts/Panel.layout",
                                     &painted.frame, Design(*root)));
    EXPECT_EQ(gain->GetFrame(), (Rect{20, 10, 50, 30}));
    // Attributes that the file leaves out keep their present values: with X alone given, this view
    // moves from 2 to 4 and keeps its y of 3 and its size. In the same way the wrapped window
    // takes the new Y of 40 and keeps the rest.
    EXPECT_EQ(knob->GetFrame(), (Rect{4, 3, 10, 10}));
    EXPECT_EQ(wrapped->GetFrame(), (Rect{60, 40, 30, 20}));
    EXPECT_FALSE(wrapped->GetBackingWindow()->IsVisible());
}

}  // namespace
