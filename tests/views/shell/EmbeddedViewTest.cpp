/*
 * Checks how a classic window behaves once it is wrapped as a view in the flex tree: its size,
 * frame, focus, properties and lifetime. Each test makes a swatch window through MakeView and most
 * insert it into a root pane that fills the 500 by 300 host. Placement in a frame and layout take
 * effect at Present, so tests that look at the window's frame, size, pixels or focus present
 * first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/Pane.h"
#include "flex/ViewListeners.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/WindowRef.h"
#include "views/shell/EmbeddedView.h"

namespace {

using Rect = Brisvel::View::Rect;
using ShellTest::SwatchWindow;

// A pane that hears its descendants' focus.
class FocusPane : public Brisvel::Pane, public Brisvel::FocusListener {
public:
    using Pane::Pane;
    void OnDescendantFocusGained(Brisvel::View* view) override { heard.push_back({view, true}); }
    void OnDescendantFocusLost(Brisvel::View* view) override { heard.push_back({view, false}); }
    // The defaulted comparison lets a test compare the whole vector, so order, missing entries and
    // surplus entries all count.
    struct Heard {
        Brisvel::View* view;
        bool gained;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
};

class EmbeddedViewTest : public ShellTest::FlexHost {
protected:
    EmbeddedViewTest() : FlexHost(500.0f, 300.0f)
    {
        pane_ = std::make_shared<FocusPane>(Rect{0.0f, 0.0f, 500.0f, 300.0f});
        pane_->Setup();
        window_->SetRootView(pane_);
    }
    ~EmbeddedViewTest() override { pane_.reset(); }

    std::shared_ptr<Quendle::View<SwatchWindow>> MakeSwatch()
    {
        // The last two arguments are the window's own size, 230 by 400. It differs from the pane's
        // 500 by 300 so that a size set by layout can be told from the initial one.
        return Quendle::MakeView<SwatchWindow>(*canvas_, String(""), 0xFF20A040u, 230, 400);
    }

    std::shared_ptr<FocusPane> pane_;
};

TEST_F(EmbeddedViewTest, TheViewStartsAtTheWindowsSizeAndLayoutSizesTheWindow)
{
    auto view = MakeSwatch();
    SwatchWindow* window = view->GetWindow();
    EXPECT_EQ(view->GetFrame().x, 0.0f);
    EXPECT_EQ(view->GetFrame().y, 0.0f);
    EXPECT_EQ(view->GetFrame().width, 230.0f);
    EXPECT_EQ(view->GetFrame().height, 400.0f);
    EXPECT_EQ(window->GetFrame(), nullptr) << "it belongs to nothing until the tree places it";
    EXPECT_EQ(window->GetParent(), nullptr);

    Brisvel::Flex& flex = view->GetFlex();
    // Absolute with all edges at 0 stretches the view over its parent, which is why the window
    // goes from 230 by 400 to 500 by 300.
    flex.SetPositionType(Brisvel::FlexPosition::Absolute);
    flex.SetPosition(Brisvel::FlexEdge::All, 0.0f);
    pane_->InsertChild(view);
    Present();
    EXPECT_EQ(window->GetFrame(), &frame());
    EXPECT_EQ(window->GetWidth(), 500);
    EXPECT_EQ(window->GetHeight(), 300);
    EXPECT_EQ(Presented(250, 150), 0xFF20A040u) << "the window paints itself";
}

TEST_F(EmbeddedViewTest, FocusOfTheWindowReachesTheFocusListeningAncestors)
{
    auto view = MakeSwatch();
    pane_->InsertChild(view);
    Present();
    // The window needs a frame before it can take the focus, hence the Present above. Setting the
    // focus to null afterwards produces the lost event.
    frame().SetFocusWindow(view->GetWindow());
    frame().SetFocusWindow(nullptr);
    EXPECT_EQ(pane_->heard, (std::vector<FocusPane::Heard>{{view.get(), true}, {view.get(), false}}));
}

TEST_F(EmbeddedViewTest, TheViewsPropertiesAreTheWindowsOwn)
{
    auto view = MakeSwatch();
    EXPECT_FALSE(view->OwnsPropertyHolder());
    // The cast to the base class is needed for comparing addresses: the holder must be the very
    // window object, not a copy of its properties.
    EXPECT_EQ(&view->GetPropertyHolder(), static_cast<Util::PropertyHolder*>(view->GetWindow()));
    view->GetWindow()->AddTypedProperty<float>("Gain", "Float", 1.0f);
    EXPECT_TRUE(view->SetProperty("Gain", 0.5f));
    EXPECT_EQ(view->GetWindow()->GetFloatProperty("Gain"), 0.5f);
    EXPECT_NE(dynamic_cast<Quendle::internal::ViewDesignInterface*>(view->GetWindow()->GetDesignInterface()), nullptr);
}

TEST_F(EmbeddedViewTest, TheWindowGoesWithItsView)
{
    auto view = MakeSwatch();
    pane_->InsertChild(view);
    Present();
    // The reference is taken while the window is alive and tests false once it is destroyed, so it
    // can be checked safely after the view is gone.
    const UI::WindowRef window(view->GetWindow());
    view->RemoveFromParent();
    // Removal drops the tree's hold on the view and this reset drops the test's own, after which
    // the window must be gone too.
    view.reset();
    EXPECT_FALSE(window);
}

TEST_F(EmbeddedViewTest, TheHoldingFrameIsMadeOnceWithoutAHostWindow)
{
    EXPECT_EQ(canvas_->GetHoldingFrame(), nullptr);
    auto first = MakeSwatch();
    UI::Frame* holding = canvas_->GetHoldingFrame();
    ASSERT_NE(holding, nullptr);
    EXPECT_EQ(holding->GetName(), String(""));
    EXPECT_EQ(holding->GetHostWindow(), nullptr);
    // Rect takes x1, x2, y1, y2 with inclusive ends, so an end of -1 with a start of 0 means a
    // width and height of 0.
    EXPECT_EQ(holding->GetRect(), UI::Rect(0, -1, 0, -1));
    auto second = Quendle::MakeView<SwatchWindow>(*canvas_, String("Panel Window Stack"), 0xFF000000u, 10, 10);
    EXPECT_EQ(canvas_->GetHoldingFrame(), holding);
    EXPECT_EQ(second->GetName(), "Panel Window Stack") << "a named window names its view";
    EXPECT_EQ(first->GetName(), "");
}

}  // namespace
