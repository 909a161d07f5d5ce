/*
 * Checks when a press and release on an EditText begin an edit, where the entry opens on screen,
 * and where the entered text goes. The trigger tests run without a window, where the owner's text
 * function serves as a counter of edits begun. The fixture tests put the view in a window over a
 * headless host. There BeginEdit runs the entry to its end before it returns, so keystrokes and
 * window messages are posted first and are taken in the order posted. The results can then be
 * checked on the very next line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flex/FlexWindow.h"
#include "flex/PrimitiveEditText.h"
#include "flex/View.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "tests/flex/FlexHostPicture.h"
#include "tests/flex/ViewTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/InlineEdit.h"

namespace {

namespace Edit = Win::EditBox;
using Brisvel::Primitive::EditText;
using FlexTestSupport::Rect;

// Sets the click count alone and leaves the rest of the event at its defaults, so position plays
// no part in the trigger tests.
Brisvel::MouseCompositeEvent Click(int count)
{
    Brisvel::MouseCompositeEvent event;
    event.clickCount = count;
    return event;
}

// The count arrives with the press, while the releases here carry 0. The view therefore has to
// decide at the press and remember the answer until the release. With trigger 1, the pair {down 1,
// up} begins nothing, and the following {down 2, up} begins the one edit.
TEST(EditTextTrigger, OnlyAPressOfTheRequiredCountAndItsReleaseBeginAnEdit)
{
    struct Step {
        bool down;
        int count;
    };
    struct Case {
        const char* what;
        // 0 asks for a single click and 1 for a double click; a value outside these, such as 7,
        // behaves like 0.
        int trigger;
        std::vector<Step> steps;
        int edits;
    };
    const Case cases[] = {
        {"single click", 0, {{true, 1}, {false, 0}}, 1},
        {"double click: the first click edits, the second press does not arm",
         0,
         {{true, 1}, {false, 0}, {true, 2}, {false, 0}},
         1},
        {"double-click trigger, single click", 1, {{true, 1}, {false, 0}}, 0},
        {"double-click trigger, double click", 1, {{true, 1}, {false, 0}, {true, 2}, {false, 0}}, 1},
        {"a press without a release", 0, {{true, 1}}, 0},
        {"a release without a press", 0, {{false, 0}}, 0},
        {"one press, two releases", 0, {{true, 1}, {false, 0}, {false, 0}}, 1},
        {"a third press disarms", 1, {{true, 2}, {true, 1}, {false, 0}}, 0},
        {"another trigger value counts as single", 7, {{true, 1}, {false, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each case, so that a press left without its release cannot arm the next
        // case.
        const auto view = EditText::Create(Rect{0, 0, 40, 20});
        int edits = 0;
        view->GetEditConfig().trigger = c.trigger;
        // Outside a window the edit stops after asking for the text: each call is one edit begun.
        view->GetEditConfig().functions = EditText::EditFunctions{[&edits] {
                                                                      ++edits;
                                                                      return std::optional<String>();
                                                                  },
                                                                  {}};
        for (const Step& step : c.steps) {
            auto event = Click(step.count);
            if (step.down)
                view->OnMouseDown(event);
            else
                view->OnMouseUp(event);
        }
        EXPECT_EQ(edits, c.edits);
    }
}

// The points are in the view's own coordinates: the frame starts at (5, 5), yet (0, 0) hits. The
// far corner (40, 20) is still inside, and half a unit beyond an edge is not.
TEST(EditTextTrigger, HitsItsBoundsEdgesIncludedAndOutsideAWindowChangesNothing)
{
    const auto view = EditText::Create(Rect{5, 5, 40, 20});
    EXPECT_TRUE(view->HitTest({0, 0}));
    EXPECT_TRUE(view->HitTest({40, 20}));
    EXPECT_FALSE(view->HitTest({40.5f, 10}));
    EXPECT_FALSE(view->HitTest({10, -0.5f}));
    view->SetText("kept");
    view->BeginEdit();
    EXPECT_EQ(view->GetText(), String("kept"));
}

// An edit text in a flex window over a headless host; what the user does in the entry is queued
// before the edit opens it.
class EditTextEntry : public FlexTestSupport::FlexHostPicture {
protected:
    // The views are member initialisers, so they exist before this body runs. Flex is switched off
    // on the root so that its children keep the frames they were created with, on which the
    // expected entry positions rest.
    EditTextEntry()
    {
        UI::Native::HostWindowOptions options;
        options.popup = true;
        window_ = Brisvel::Window::Create({0, 0, 300, 120}, canvas_, host_, options);
        root_->SetFlexEnabled(false);
        window_->SetRootView(root_);
        view_->SetText("0.0 dB");
        root_->InsertChild(view_);
    }

    // Posts one character message per UTF-16 unit. An empty string posts nothing, so an accepted
    // entry then returns the text it opened with.
    static void Type(const std::u16string& units)
    {
        for (const char16_t unit : units)
            Edit::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    }
    // Return accepts the entry and Escape cancels it. One of them is posted last before each
    // BeginEdit in these tests, because it is what ends the entry.
    static void Key(int key) { Edit::PostKeyboardInput(Win::WM_KEYDOWN, static_cast<Win::WPARAM>(key), 0); }
    // The entry's rectangle is recorded in screen coordinates, so expected positions in the window
    // have this origin added.
    UI::Point ScreenOrigin() const
    {
        return UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(window_->GetFrame());
    }
    // The record outlasts the entry itself, which lets a test read it after BeginEdit has
    // returned.
    static const UI::Native::InlineEditView& LastEntry() { return UI::Native::GetLastInlineEditView(); }

    std::shared_ptr<Brisvel::View> root_ = FlexTestSupport::MakeView<Brisvel::View>(Rect{0, 0, 300, 120});
    std::shared_ptr<Brisvel::View> group_ = FlexTestSupport::MakeView<Brisvel::View>(Rect{30, 20, 100, 60});
    // The odd width and height put the centre on half units, so the position test can tell one
    // rounding from another.
    std::shared_ptr<EditText> view_ = EditText::Create(Rect{40, 30, 21, 17});
};

TEST_F(EditTextEntry, OpensCentredOnTheViewHalfAsWideAgainWithTheLabelsAlignment)
{
    // Nested: the position is the sum of the frames up to the root. 21 x 17 at (40, 30) inside
    // (30, 20): the centre (80.5, 58.5) rounds away from zero to (81, 59), the width 31.5 to 31.
    group_->SetFlexEnabled(false);
    root_->InsertChild(group_);
    // The constructor already put view_ directly under root_. The expected position counts on this
    // call making group_ its parent.
    group_->InsertChild(view_);
    struct Case {
        int labelAlignment;
        uint32_t entryAlignment;
    };
    // Label alignments 1 and 2 map to centre and right; 0 and the unknown value 5 both give left.
    for (const Case c :
         {Case{1, Edit::ES_CENTER}, Case{2, Edit::ES_RIGHT}, Case{0, Edit::ES_LEFT}, Case{5, Edit::ES_LEFT}}) {
        SCOPED_TRACE(c.labelAlignment);
        view_->GetTextRecord().alignment = c.labelAlignment;
        Key(Edit::VK_ESCAPE);
        view_->BeginEdit();
        const UI::Point centre(ScreenOrigin().x + 81, ScreenOrigin().y + 59);
        // The width of 31 cannot be halved evenly: 15 units go left of the centre and 16 right, so
        // x runs from 66 to 97 in the window. Vertically it is 9 each way, from 50 to 68.
        EXPECT_EQ(LastEntry().rect, (Win::RECT{centre.x - 15, centre.y - 9, centre.x + 16, centre.y + 9}));
        EXPECT_EQ(LastEntry().display.alignment, c.entryAlignment);
        EXPECT_EQ(view_->GetText(), String("0.0 dB")) << "cancelled: nothing changes";
    }
}

TEST_F(EditTextEntry, AnAcceptedTextGoesToTheCommitOrWithoutFunctionsToTheLabel)
{
    // No functions are set yet, so the label itself takes the text. The result is "6" and not "0.0
    // dB6" because the entry opens with its text selected and typing replaces it.
    Type(u"6");
    Key(Edit::VK_RETURN);
    view_->BeginEdit();
    EXPECT_EQ(view_->GetText(), String("6"));

    std::vector<std::string> committed;
    // Records the text without passing it to the label, so the label must still read "6" after
    // each case.
    const auto commit = [&committed](const String& text) { committed.push_back(text.Bytes()); };
    struct Case {
        const char* what;
        std::optional<String> forEditing;
        std::u16string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"the owner's text", String("-3.5"), u"", "-3.5"},
        {"no text from the owner: the label's own", std::nullopt, u"", "6"},
        {"typed over the selection", String("-3.5"), u"12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        committed.clear();
        // A lambda cannot capture a member of c by its plain name, so the value is copied to a
        // local first.
        const std::optional<String> forEditing = c.forEditing;
        view_->GetEditConfig().functions = EditText::EditFunctions{[forEditing] { return forEditing; }, commit};
        Type(c.typed);
        Key(Edit::VK_RETURN);
        view_->BeginEdit();
        EXPECT_EQ(committed, std::vector<std::string>{c.expected});
        EXPECT_EQ(view_->GetText(), String("6")) << "the owner decides what the label shows";
    }

    // The functions of the last case are still installed. An empty list therefore shows that
    // Escape held the commit back, not that there was none to call.
    committed.clear();
    Type(u"9");
    Key(Edit::VK_ESCAPE);
    view_->BeginEdit();
    EXPECT_TRUE(committed.empty()) << "cancelled";

    // Functions without a commit: an accepted entry changes nothing, not even the label.
    view_->GetEditConfig().functions = EditText::EditFunctions{{}, {}};
    Type(u"9");
    Key(Edit::VK_RETURN);
    view_->BeginEdit();
    EXPECT_EQ(view_->GetText(), String("6"));
}

TEST_F(EditTextEntry, AViewThatLeavesItsWindowWhileTheEntryIsOpenCommitsNothingAndSurvives)
{
    int commits = 0;
    // The handler below drops view_, so a weak pointer is needed to start the edit and to see
    // afterwards whether the view has gone.
    std::weak_ptr<EditText> watched = view_;
    view_->GetEditConfig().functions = EditText::EditFunctions{{}, [&commits](const String&) { ++commits; }};
    // A layout reload while the entry is open: the view leaves the tree and its last owner lets go.
    host_->SetMessageHandler(
        [this](Win::HWND, uint32_t, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            view_->RemoveFromParent();
            view_.reset();
            return 0;
        },
        {Win::WM_APP});
    // The order matters: the character arrives first, then the message that removes the view, then
    // the Return. The text is thus accepted after the view has left its window.
    Type(u"4");
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_APP, 0, 0);
    Key(Edit::VK_RETURN);
    // The temporary from lock() owns the view until this statement ends. It keeps the object alive
    // while the edit unwinds, and its end lets the next check find the view expired.
    watched.lock()->BeginEdit();
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(watched.expired()) << "let go once the edit returned";

    // Without functions the label would take the text: it keeps its own.
    auto second = EditText::Create(Rect{10, 10, 40, 20});
    second->SetText("kept");
    root_->InsertChild(second);
    std::weak_ptr<EditText> secondWatched = second;
    // view_ is null from here on, so the handler above must not run again; this one takes its
    // place. The test keeps its own pointer to the second view, which allows its text to be read
    // after the edit.
    host_->SetMessageHandler(
        [&second](Win::HWND, uint32_t, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            second->RemoveFromParent();
            return 0;
        },
        {Win::WM_APP});
    Type(u"lost");
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_APP, 0, 0);
    Key(Edit::VK_RETURN);
    second->BeginEdit();
    EXPECT_EQ(second->GetText(), String("kept"));

    // The editor closing: the window goes while the entry is open.
    root_->InsertChild(second);
    host_->SetMessageHandler(
        [this](Win::HWND, uint32_t, Win::WPARAM, Win::LPARAM) -> Win::LRESULT {
            // Here the view keeps its parent and the window itself goes. root_ is also held by the
            // fixture, so the view tree outlives the window.
            window_.reset();
            return 0;
        },
        {Win::WM_APP});
    Type(u"lost");
    Win::PostMessageW(host_->GetNativeHandle(), Win::WM_APP, 0, 0);
    Key(Edit::VK_RETURN);
    second->BeginEdit();
    EXPECT_EQ(second->GetText(), String("kept"));
}

}  // namespace
