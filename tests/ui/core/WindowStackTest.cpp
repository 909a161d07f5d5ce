#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/core/WindowStack.h"

namespace {

using UI::Rect;
using UI::Window;
using UI::WindowStack;

class Stack : public testing::Test, protected TestSupport::FrameOnCanvas {
protected:
    Stack()
    {
        stack.SetBounds(0, 0, 200, 100);
        stack.GetIndexSignal().Connect(stack, [this](unsigned int id) { indices.push_back(id); });
        stack.GetWindowSignal().Connect(stack, [this](Window* window) { selected.push_back(window); });
    }

    std::vector<bool> Visibility(const std::vector<Window*>& windows) const
    {
        std::vector<bool> visible;
        for (const Window* window : windows)
            visible.push_back(window->IsVisible());
        return visible;
    }

    WindowStack stack{&frame, nullptr, "Stack"};
    std::vector<unsigned int> indices;
    std::vector<Window*> selected;
};

TEST_F(Stack, ChildrenRegisterInCreationOrderAndFillTheStack)
{
    auto* a = new Window(&frame, &stack, "A");
    auto* b = new Window(&frame, &stack, "B");
    auto* c = new Window(&frame, &stack, "C");
    EXPECT_EQ(stack.GetWindowId(a), 0u);
    EXPECT_EQ(stack.GetWindowId(b), 1u);
    EXPECT_EQ(stack.GetWindowId(c), 2u);
    EXPECT_EQ(Visibility({a, b, c}), (std::vector<bool>{true, false, false}));
    for (Window* window : {a, b, c})
        EXPECT_EQ(window->GetBounds(), Rect(0, 199, 0, 99));

    stack.Resize(300, 50);
    for (Window* window : {a, b, c})
        EXPECT_EQ(window->GetBounds(), Rect(0, 299, 0, 49)) << "visible or not";

    stack.ShowWindowById(2);
    EXPECT_EQ(Visibility({a, b, c}), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(indices, std::vector<unsigned int>{2});
    EXPECT_EQ(selected, std::vector<Window*>{c});
}

TEST_F(Stack, ExplicitIdsMoveTheNextAutomaticId)
{
    auto* a = new Window(&frame, &stack, "A");
    auto* b = new Window(&frame, &stack, "B");
    Window* w = new Window(&frame, nullptr, "W");
    stack.AddWindow(w, 5);
    EXPECT_EQ(w->GetParent(), &stack);
    EXPECT_EQ(stack.GetWindowId(w), 5u);
    EXPECT_FALSE(w->IsVisible());
    auto* next = new Window(&frame, &stack, "Next");
    EXPECT_EQ(stack.GetWindowId(next), 6u);

    stack.AddWindow(a, 9);
    EXPECT_EQ(stack.GetWindowId(a), 9u);
    EXPECT_EQ(stack.GetWindows().count(0), 0u) << "the old id is free";

    auto* taken = new Window(&frame, nullptr, "Taken");
    stack.AddWindow(taken, 1);
    EXPECT_EQ(taken->GetParent(), &stack);
    EXPECT_EQ(stack.GetWindowId(taken), std::nullopt);
    EXPECT_EQ(stack.GetWindowId(b), 1u);
    EXPECT_TRUE(taken->IsVisible()) << "its visibility is left alone";

    const auto before = stack.GetWindows();
    delete taken;
    EXPECT_EQ(stack.GetWindows(), before);
    delete b;
    EXPECT_EQ(stack.GetWindows().count(1), 0u);
}

TEST_F(Stack, UnknownIdsAndUnregisteredWindowsHideAll)
{
    auto* a = new Window(&frame, &stack, "A");
    auto* b = new Window(&frame, &stack, "B");
    stack.ShowWindowById(7);
    EXPECT_EQ(Visibility({a, b}), (std::vector<bool>{false, false}));
    EXPECT_TRUE(indices.empty());
    EXPECT_EQ(selected, std::vector<Window*>{nullptr});

    auto* loose = new Window(&frame, nullptr, "Loose");
    stack.AddWindow(loose, 0);
    ASSERT_EQ(stack.GetWindowId(loose), std::nullopt);
    loose->Hide();
    stack.ShowWindow(a);
    stack.ShowWindow(loose);
    EXPECT_EQ(Visibility({a, b, loose}), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(indices, (std::vector<unsigned int>{0, 0}));
}

TEST_F(Stack, AWindowCannotJoinItsOwnStack)
{
    stack.AddWindow(&stack, 3);
    stack.AddWindow(nullptr, 4);
    EXPECT_TRUE(stack.GetWindows().empty());
}

}  // namespace
