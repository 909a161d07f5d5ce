/*
 * Checks a watcher that reports when a window's whole chain, the window and all its ancestors,
 * turns visible or hidden. Each table case builds two small window trees, hides some windows,
 * makes the watcher and then runs steps that hide, show or move windows or destroy the watcher. A
 * listener on the watcher's signal collects what is emitted during each step, and that must match
 * the step's list exactly. A last test shows that a stopped watcher reports nothing more.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/Trackable.h"
#include "ui/core/Window.h"
#include "ui/graphics/AncestorChainWatcher.h"

namespace {

using UI::Window;

// Two trees: top > middle > watched, and another top ("other") with a child of its own.
struct Trees {
    Trees()
    {
        // The second argument is the parent, so each parent has to be made before its children.
        top = new Window(nullptr, nullptr, "Top");
        middle = new Window(nullptr, top, "Middle");
        watched = new Window(nullptr, middle, "Watched");
        other = new Window(nullptr, nullptr, "Other");
        otherChild = new Window(nullptr, other, "OtherChild");
    }
    ~Trees()
    {
        // Only the two tops are deleted here; the windows below them go with their parents. Top
        // goes first because one case moves it under other.
        delete top;
        delete other;
    }
    // Maps the letters in the table to windows. Any letter without its own case, such as the 'c'
    // used in the table, means otherChild.
    Window* Named(char name) const
    {
        switch (name) {
        case 'T':
            return top;
        case 'M':
            return middle;
        case 'W':
            return watched;
        case 'O':
            return other;
        default:
            return otherChild;
        }
    }

    Window* top;
    Window* middle;
    Window* watched;
    Window* other;
    Window* otherChild;
};

// One step: an action on a window, then what the watcher emitted during it.
struct Step {
    enum Action { kHide, kShow, kMoveUnder, kDestroyWatcher } action;
    char window;
    // For kMoveUnder: the new parent.
    char parent;
    // An empty list is a check too: the step must emit nothing.
    std::vector<bool> emitted;
};

struct Case {
    const char* name;
    // The watched window ('W', or 'T' for a window without a parent) and what is hidden first.
    char watched;
    // Each letter is a window hidden before the watcher is made, so the watcher has to work out
    // its first state from the chain and not from signals.
    std::string hiddenBefore;
    bool visibleAtStart;
    std::vector<Step> steps;
};

TEST(AncestorChainWatcher, FollowsShowHideAndMovesAlongTheChain)
{
    using S = Step;
    // In the first case hiding T emits false, and hiding M changes nothing since the chain is
    // hidden already. Showing T still leaves M hidden, and only showing M makes the chain visible
    // and emits true. In the third, M goes under otherChild, so the chain becomes W, M,
    // otherChild, other, and T no longer counts.
    const Case cases[] = {
        {"the top hidden emits false once; a second hidden ancestor nothing; true after the last shown",
         'W',
         "",
         true,
         {{S::kHide, 'T', 0, {false}}, {S::kHide, 'M', 0, {}}, {S::kShow, 'T', 0, {}}, {S::kShow, 'M', 0, {true}}}},
        {"moved under a hidden parent: false, and the old ancestors stop counting",
         'W',
         "O",
         true,
         {{S::kMoveUnder, 'W', 'O', {false}},
          {S::kHide, 'T', 0, {}},
          {S::kShow, 'O', 0, {true}},
          {S::kHide, 'M', 0, {}},
          {S::kShow, 'T', 0, {}},
          {S::kHide, 'O', 0, {false}}}},
        {"a middle ancestor moved relinks above it and keeps the links below",
         'W',
         "",
         true,
         {{S::kMoveUnder, 'M', 'c', {}},
          {S::kHide, 'T', 0, {}},
          {S::kHide, 'c', 0, {false}},
          {S::kShow, 'c', 0, {true}},
          {S::kHide, 'M', 0, {false}},
          {S::kShow, 'M', 0, {true}},
          {S::kHide, 'O', 0, {false}}}},
        {"the watched window itself counts", 'W', "", true, {{S::kHide, 'W', 0, {false}}, {S::kShow, 'W', 0, {true}}}},
        {"made under a hidden ancestor it starts false and emits true when shown",
         'W',
         "M",
         false,
         {{S::kShow, 'M', 0, {true}}}},
        {"a window without a parent follows itself alone",
         'T',
         "",
         true,
         {{S::kHide, 'O', 0, {}}, {S::kHide, 'T', 0, {false}}, {S::kHide, 'M', 0, {}}, {S::kShow, 'T', 0, {true}}}},
        {"given a parent, a top window follows the new chain",
         'T',
         "O",
         true,
         {{S::kMoveUnder, 'T', 'O', {false}}, {S::kShow, 'O', 0, {true}}}},
        {"after the watcher went, the former chain calls nothing of it",
         'W',
         "",
         true,
         {{S::kDestroyWatcher, 0, 0, {}},
          {S::kHide, 'T', 0, {}},
          {S::kShow, 'T', 0, {}},
          {S::kMoveUnder, 'W', 'O', {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trees trees;
        for (const char hidden : c.hiddenBefore)
            trees.Named(hidden)->Hide();
        // Held by pointer so that a step can destroy it early. It is declared after the trees and
        // so is destroyed before the windows it watches.
        auto watcher = std::make_unique<UI::AncestorChainWatcher>(trees.Named(c.watched));
        EXPECT_EQ(watcher->IsChainVisible(), c.visibleAtStart);
        Trackable tracker;
        std::vector<bool> emitted;
        watcher->GetChangedSignal().Connect(tracker, [&](bool visible) { emitted.push_back(visible); });
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Cleared before each action, so values from an earlier step can't satisfy this one.
            emitted.clear();
            switch (step.action) {
            case Step::kHide:
                trees.Named(step.window)->Hide();
                break;
            case Step::kShow:
                trees.Named(step.window)->Show();
                break;
            case Step::kMoveUnder:
                Window::SetParent(trees.Named(step.window), trees.Named(step.parent));
                break;
            case Step::kDestroyWatcher:
                watcher.reset();
                break;
            }
            EXPECT_EQ(emitted, step.emitted);
            // The last value emitted must agree with the state the watcher gives when asked. Steps
            // that emit nothing, and those after the watcher is gone, have no value to compare.
            if (watcher != nullptr && !step.emitted.empty()) {
                EXPECT_EQ(watcher->IsChainVisible(), step.emitted.back());
            }
        }
    }
}

TEST(AncestorChainWatcher, StopEndsTheReports)
{
    Trees trees;
    UI::AncestorChainWatcher watcher(trees.watched);
    Trackable tracker;
    int emitted = 0;
    watcher.GetChangedSignal().Connect(tracker, [&](bool) { ++emitted; });
    // The watcher and the connection both stay alive, so the silence below comes from Stop alone.
    // The old chain, a move and the new chain are each tried.
    watcher.Stop();
    trees.top->Hide();
    Window::SetParent(trees.watched, trees.other);
    trees.other->Hide();
    EXPECT_EQ(emitted, 0);
}

}  // namespace
