/*
 * Tests a window through its design interface: a value set on one side is read back on the other,
 * so both must work on the same window state. Later tests cover layout keys, reloading,
 * reparenting, replacing the interface and the layout-loaded notification. A child made with new
 * belongs to its parent once attached, so raw pointers to it go stale when a reload or
 * DeleteWindow removes it. Rectangles are written left, right, top, bottom, with both ends
 * included.
 */
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/core/WindowStack.h"

namespace {

using Quendle::DesignInterface;
using UI::Point;
using UI::Rect;
using UI::Window;

class DesignedWindow : public testing::Test, protected TestSupport::FrameOnCanvas {
protected:
    UI::WindowStack parent{&frame, nullptr, "Parent"};
    // Must stay below parent, since members are initialized in declaration order. The window keeps
    // ownership of the interface.
    DesignInterface* design = parent.GetDesignInterface();
};

TEST_F(DesignedWindow, ReadsAndChangesTheWindow)
{
    EXPECT_EQ(design->GetKind(), 2u);
    EXPECT_EQ(design->GetWindow(), &parent);
    EXPECT_EQ(design->GetPropertyHolder(), &parent);
    EXPECT_EQ(design->GetName(), String("Parent"));
    EXPECT_EQ(design->GetDisplayName(), String("Parent"));
    EXPECT_EQ(design->GetTypeInfo(), typeid(UI::WindowStack));
    EXPECT_EQ(design->GetFrame(), &frame);
    EXPECT_EQ(design->GetParent(), nullptr);
    EXPECT_TRUE(design->GetChildren().empty());
    EXPECT_FALSE(design->IsPositionFixed());
    EXPECT_FALSE(design->IsControl());
    EXPECT_FALSE(design->IsDialog());
    EXPECT_TRUE(design->GetSaveFlag());

    // Left 5, right 14, top 6, bottom 25 make a window 10 wide and 20 high. It has no parent, so
    // its frame position is its own origin, (5, 6).
    design->SetBounds(Rect(5, 14, 6, 25));
    EXPECT_EQ(parent.GetBounds(), Rect(5, 14, 6, 25));
    EXPECT_EQ(design->GetBounds(), Rect(5, 14, 6, 25));
    EXPECT_EQ(design->GetFramePosition(), Point(5, 6));
    design->SetLayoutRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(parent.GetLayoutRect(), Rect(1, 2, 3, 4));
    design->SetVisible(false);
    EXPECT_FALSE(design->IsVisible());
    EXPECT_TRUE(design->IsEnabled());
    // Flag and mode are linked: once the flag is on, the mode reads 3.
    design->SetDesignerFlag(true);
    EXPECT_TRUE(design->GetDesignerFlag());
    EXPECT_EQ(design->GetDesignerMode(), 3u);
    design->SetDesignerMode(0);
    EXPECT_EQ(parent.GetDesignerMode(), 0u);
    design->SetCreatedByLayout(true);
    EXPECT_TRUE(design->IsCreatedByLayout());
    // SetWidth pins the width, which SetBounds above did not do, so the width now counts as fixed
    // and the height does not.
    parent.SetWidth(10);
    EXPECT_TRUE(design->IsFixedWidth());
    EXPECT_FALSE(design->IsFixedHeight());
}

TEST_F(DesignedWindow, LayoutKeysAreOptional)
{
    // "No key" and "empty key" are different states: the first reads as nullopt, the second as an
    // optional that holds a string.
    EXPECT_EQ(design->GetLayoutKey(), std::nullopt);
    design->SetLayoutKey(String());
    EXPECT_EQ(design->GetLayoutKey(), std::optional<String>(String(""))) << "stored non-null";
    design->SetLayoutKey("Main");
    EXPECT_EQ(parent.GetLayoutKey(), String("Main"));
}

TEST_F(DesignedWindow, ReloadWithoutKeyOnlyDeletesLayoutChildren)
{
    auto* fromLayout = new Window(&frame, &parent, "FromLayout");
    fromLayout->SetCreatedByLayout(true);
    auto* fromCode = new Window(&frame, &parent, "FromCode");
    // No key was set, so there is nothing to load, yet the child marked as made by a layout is
    // still deleted. fromLayout dangles from here on.
    design->ReloadLayout();
    EXPECT_EQ(parent.GetChildren(), std::vector<Window*>{fromCode});
}

TEST_F(DesignedWindow, ChildrenAndReparenting)
{
    auto* a = new Window(&frame, &parent, "A");
    auto* b = new Window(&frame, nullptr, "B");
    EXPECT_EQ(design->GetChildren(), std::vector<DesignInterface*>{a->GetDesignInterface()});
    EXPECT_EQ(a->GetDesignInterface()->GetParent(), design);

    // Called on the new parent with the child as argument. b is appended after a, and the window
    // list and the interface list keep the same order.
    design->Reparent(b->GetDesignInterface());
    EXPECT_EQ(b->GetParent(), &parent);
    EXPECT_EQ(design->GetChildren(), (std::vector<DesignInterface*>{a->GetDesignInterface(), b->GetDesignInterface()}));

    // A design interface that is no window's (a flex view's) is ignored.
    class ViewDesign : public UI::Window::DesignInterface {
    public:
        // No window stands behind this interface, so the calls made on it below must cope with a
        // null one.
        ViewDesign() : UI::Window::DesignInterface(nullptr) {}
    } view;
    // Implements the interface without deriving from the window's own class, and reports kind 1
    // and a null window.
    struct Foreign final : public DesignInterface {
        Util::PropertyHolder* GetPropertyHolder() const override { return nullptr; }
        bool GetSaveXPosition() const override { return false; }
        bool GetSaveYPosition() const override { return false; }
        bool GetSaveWidth() const override { return false; }
        bool GetSaveHeight() const override { return false; }
        bool GetSaveProperties() const override { return false; }
        const std::type_info& GetTypeInfo() const override { return typeid(Foreign); }
        Window* GetWindow() const override { return nullptr; }
        String GetName() const override { return String(); }
        String GetDisplayName() const override { return String(); }
        void SetVisible(bool) override {}
        bool IsVisible() const override { return false; }
        bool IsEnabled() const override { return false; }
        bool GetDesignerFlag() const override { return false; }
        void SetDesignerFlag(bool) override {}
        Rect GetBounds() const override { return Rect(); }
        Point GetFramePosition() const override { return Point(); }
        void SetBounds(const Rect&) override {}
        void SetLayoutRect(const Rect&) override {}
        bool IsPositionFixed() const override { return false; }
        bool IsFixedWidth() const override { return false; }
        bool IsFixedHeight() const override { return false; }
        UI::Frame* GetFrame() const override { return nullptr; }
        DesignInterface* GetParent() const override { return nullptr; }
        std::vector<DesignInterface*> GetChildren() const override { return {}; }
        void Reparent(DesignInterface*) override {}
        std::optional<String> GetLayoutKey() const override { return std::nullopt; }
        void SetLayoutKey(const String&) override {}
        void ReloadLayout() override {}
        uint32_t GetDesignerMode() const override { return 0; }
        void SetDesignerMode(uint32_t) override {}
        bool IsCreatedByLayout() const override { return false; }
        void SetCreatedByLayout(bool) override {}
        bool GetSaveFlag() const override { return false; }
        bool SaveLayout(bool) override { return false; }
        void OnLayoutLoaded() override {}
        uint32_t GetKind() const override { return 1; }
        void SetFlexEnabled(bool) override {}
        bool IsControl() const override { return false; }
        bool IsDialog() const override { return false; }
        void DeleteWindow() override {}
    } foreign;
    design->Reparent(&foreign);
    // view reports kind 2 just as a real window's interface does, so the kind alone cannot show
    // that there is no window to attach. With foreign and null refused as well, the count stays at
    // 2.
    design->Reparent(&view);
    design->Reparent(nullptr);
    EXPECT_EQ(parent.GetChildren().size(), 2u);
    EXPECT_EQ(view.GetKind(), 2u);
    EXPECT_EQ(view.GetName(), String());

    // Deletes the window itself and takes it out of its parent's list, so b must not be used
    // afterwards.
    b->GetDesignInterface()->DeleteWindow();
    EXPECT_EQ(parent.GetChildren(), std::vector<Window*>{a});
}

TEST_F(DesignedWindow, AReplacedInterfaceAnswersForTheWindowInTheTree)
{
    auto* child = new Window(&frame, &parent, "Child");
    class Renamed : public UI::Window::DesignInterface {
    public:
        using UI::Window::DesignInterface::DesignInterface;
        String GetDisplayName() const override { return "Renamed"; }
    };
    auto replacement = std::make_unique<Renamed>(child);
    // Taken before the move, because replacement is null once the window owns the object.
    DesignInterface* const installed = replacement.get();
    child->SetDesignInterface(std::move(replacement));
    child->SetDesignInterface(nullptr);
    EXPECT_EQ(child->GetDesignInterface(), installed) << "a null interface leaves the window with one";
    // The parent's list must hold the child's current interface, not the one the child was created
    // with.
    ASSERT_EQ(design->GetChildren(), std::vector<DesignInterface*>{installed});
    EXPECT_EQ(design->GetChildren()[0]->GetDisplayName(), String("Renamed"));
    EXPECT_EQ(installed->GetParent(), design);
}

TEST_F(DesignedWindow, OnLayoutLoadedReachesTheWindow)
{
    TestSupport::CallLog log;
    // Declared after log, because the probe keeps its address and also logs its own destruction.
    TestSupport::ProbeWindow probe(&frame, nullptr, "Probe", &log);
    log.clear();
    probe.GetDesignInterface()->OnLayoutLoaded();
    EXPECT_EQ(log, TestSupport::CallLog{"loaded Probe"});
}

}  // namespace
