/*
 * Drives the window animator with a hand-set clock, so that alpha, bounds, text and values can be
 * checked at exact times. The fixture installs the clock at 1000; a test starts animations, moves
 * the clock and calls Tick, which steps what is running. Completions append their names to one
 * list, which shows whether, when and in what order they ran. The cases cover rounding, ids,
 * animations that end at once, chaining, cancelling, and windows deleted while they are being
 * animated.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Hyperlink.h"
#include "ui/controls/Text.h"
#include "ui/core/WindowAnimator.h"
#include "ui/proper/CorvelLabel.h"

namespace {

using UI::LinearMap;
using UI::Rect;
using UI::Window;
using UI::WindowAnimator;

// Counts the animator's value notifications.
class ValueWindow : public Window {
public:
    ValueWindow(UI::Frame* frame, const char* name) : Window(frame, nullptr, name) {}
    // Repeated values are kept too, so the list shows the number of notifications as well as their
    // values.
    void OnAnimationValue() override { values.push_back(GetAnimationValue()); }
    std::vector<float> values;
};

// The order of the members matters: installed refers to clock and is destroyed before it, and
// animator, a and b need the frame inside f.
struct Animator : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    TestSupport::ManualTickCount clock{1000};
    Win::ScopedTickClock installed{clock};
    WindowAnimator& animator = f.frame.GetWindowAnimator();
    Window* a = new Window(&f.frame, nullptr, "a");
    Window* b = new Window(&f.frame, nullptr, "b");
    std::vector<std::string> done;

    // A completion that notes its name.
    WindowAnimator::OptionalCompletion Note(const std::string& name)
    {
        // The name is captured by value because the completion runs long after the argument has
        // gone.
        return [this, name] { done.push_back(name); };
    }
    // The time is counted from 1000, not from the previous tick: TickAt(50) and then TickAt(99)
    // moves on by 49. The clock must be set first, as Tick works with the time it finds.
    void TickAt(uint32_t elapsed)
    {
        clock.Set(1000 + elapsed);
        animator.Tick();
    }
};

TEST(LinearMap, RoundsHalfAwayFromZeroAndAnEmptySpanGivesTheStart)
{
    // Half of 255 is 127.5, which becomes 128 on the rising range and on the falling one. The
    // final value is what gets rounded: rounding the distance first would give 255 - 128 = 127 on
    // the way down.
    EXPECT_EQ(LinearMap<int>(5, 0, 10, 0, 255), 128);
    EXPECT_EQ(LinearMap<int>(5, 0, 10, 255, 0), 128);
    // An input range of 7 to 7 has no width to divide by, so the start of the output range is the
    // answer.
    EXPECT_EQ(LinearMap<int>(3, 7, 7, 42, 99), 42);
    EXPECT_EQ(LinearMap<int>(1, 0, 4, 0, -10), -3);  // -2.5
    EXPECT_EQ(LinearMap<int>(10, 0, 10, 20, -20), -20);
    // Unsigned inputs may map onto a falling range.
    EXPECT_EQ(LinearMap<unsigned int>(5, 0, 10, 7, 0), 4u);  // 3.5
    EXPECT_EQ(LinearMap<unsigned int>(10, 0, 10, 7, 0), 0u);
}

TEST_F(Animator, IdsAreTheSmallestFreeOnes)
{
    // Ids start at 1, as 0 means that nothing was started. The second fade on a gets an id of its
    // own and replaces nothing, so after Finish(2) the free ids are 2 and then 4.
    EXPECT_EQ(animator.FadeIn(std::nullopt, a, 100), 1u);
    EXPECT_EQ(animator.FadeIn(std::nullopt, b, 100), 2u);
    EXPECT_EQ(animator.FadeOut(std::nullopt, a, 100), 3u);
    animator.Finish(2);
    EXPECT_EQ(animator.FadeIn(std::nullopt, b, 100), 2u);
    EXPECT_EQ(animator.FadeIn(std::nullopt, b, 100), 4u);
}

TEST_F(Animator, WhatDoesNotAnimateTakesItsEndValuesAndCompletesAtOnce)
{
    const Rect from(0, 9, 0, 9);
    const Rect to(20, 49, 30, 39);
    struct Case {
        const char* name;
        bool enabled;
        uint32_t duration;
        std::function<uint32_t(WindowAnimator&, Window*, WindowAnimator::OptionalCompletion)> start;
        bool animates;
    };
    const std::vector<Case> cases = {
        {"fade, duration 0", true, 0,
         [](WindowAnimator& an, Window* w, auto c) { return an.FadeOut(1, w, 0, std::nullopt, c); }, false},
        {"fade, animator off", false, 100,
         [](WindowAnimator& an, Window* w, auto c) { return an.FadeOut(1, w, 100, std::nullopt, c); }, false},
        {"move, duration 0", true, 0,
         [&](WindowAnimator& an, Window* w, auto c) { return an.StartMove(1, w, 0, from, to, std::nullopt, c); },
         false},
        {"move, animator off", false, 100,
         [&](WindowAnimator& an, Window* w, auto c) { return an.StartMove(1, w, 100, from, to, std::nullopt, c); },
         false},
        {"forced move, animator off", false, 100,
         [&](WindowAnimator& an, Window* w, auto c) {
             // The last argument forces the move, so it runs although the animator is off.
             return an.StartMove(1, w, 100, from, to, std::nullopt, c, true);
         },
         true},
        {"value, animator off", false, 0,
         [](WindowAnimator& an, Window* w, auto c) { return an.StartValue(1, w, 0.0f, 1.0f, std::nullopt, c); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelled completions run at the next tick. Without this tick before the clear, the
        // "end" of an animation left running by the previous case would turn up in this one's
        // list.
        animator.CancelTag(1);
        animator.Tick();
        done.clear();
        // Neither the alpha nor the bounds equal an end value, so the checks below cannot pass on
        // what was there before.
        a->SetAlpha(200);
        a->SetBounds(1, 1, 5, 5);
        animator.SetEnabled(c.enabled);
        const uint32_t id = c.start(animator, a, Note("end"));
        if (c.animates) {
            EXPECT_NE(id, 0u);
            EXPECT_TRUE(done.empty());
            continue;
        }
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(done, std::vector<std::string>{"end"});
        EXPECT_EQ(animator.GetAnimationCount(), 0u);
        // True for names that start with "fade": these cases are checked by alpha, the remaining
        // ones by bounds.
        if (std::string(c.name).rfind("fade", 0) == 0)
            EXPECT_EQ(a->GetOwnAlpha(), 0);
        else
            EXPECT_EQ(a->GetBounds(), to);
    }
}

TEST_F(Animator, EndValuesComeExactlyOnTheFirstTickAtOrAfterTheEnd)
{
    // At 50 the alpha is 127.5, rounded to 128; at 99 it is 252.45, so 252. The move's top edge is
    // then at 49.5 and its bottom edge at 58.5, giving 50 and 59, so the height stays the same.
    animator.StartFade(std::nullopt, a, 100, 0, 255, std::nullopt, Note("fade"));
    animator.StartMove(std::nullopt, b, 100, Rect(0, 9, 0, 9), Rect(100, 109, 50, 59), std::nullopt, Note("move"));
    EXPECT_EQ(a->GetOwnAlpha(), 0);
    TickAt(50);
    EXPECT_EQ(a->GetOwnAlpha(), 128);
    EXPECT_EQ(b->GetBounds(), Rect(50, 59, 25, 34));
    TickAt(99);
    EXPECT_EQ(a->GetOwnAlpha(), 252);
    EXPECT_EQ(b->GetBounds(), Rect(99, 108, 50, 59));
    EXPECT_TRUE(done.empty());
    // A late tick lands on the end values too.
    TickAt(130);
    EXPECT_EQ(a->GetOwnAlpha(), 255);
    EXPECT_EQ(b->GetBounds(), Rect(100, 109, 50, 59));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(done, (std::vector<std::string>{"fade", "move"}));
    EXPECT_EQ(animator.GetAnimationCount(), 0u);
}

TEST_F(Animator, TypingGainsAByteAboutEveryTenMillisecondsAndNeverSplitsACharacter)
{
    auto* label = new UI::Text(&f.frame, nullptr, "label", "old");
    // Seven bytes over 70 ms make one byte every 10 ms. The label is emptied and made transparent
    // at once, before the first tick.
    animator.StartTyping(std::nullopt, label, 70, "", "Options");
    EXPECT_EQ(label->GetText(), "");
    EXPECT_EQ(label->GetOwnAlpha(), 0);
    for (uint32_t t = 10; t <= 70; t += 10) {
        TickAt(t);
        EXPECT_EQ(label->GetText(), String("Options").Left(t / 10)) << t;
    }
    EXPECT_EQ(label->GetOwnAlpha(), 255);

    // "Grüße" is 7 bytes; ü and ß take two each.
    const String word(
        "Gr\xC3\xBC\xC3\x9F"
        "e");
    // Set back so that TickAt counts from the start of this animation as well.
    clock.Set(1000);
    animator.StartTyping(std::nullopt, label, 70, "", word);
    // After 30 ms three bytes are due, but the third is only half of ü, so the text stays at "Gr"
    // until 40 ms; ß waits from 50 to 60 ms in the same way. The literals are split before the e
    // because it is a hex digit and would be read as part of \x9F.
    const std::vector<std::string> expected = {"G",
                                               "Gr",
                                               "Gr",
                                               "Gr\xC3\xBC",
                                               "Gr\xC3\xBC",
                                               "Gr\xC3\xBC\xC3\x9F",
                                               "Gr\xC3\xBC\xC3\x9F"
                                               "e"};
    for (uint32_t t = 10; t <= 70; t += 10) {
        TickAt(t);
        EXPECT_EQ(label->GetText().Bytes(), expected[t / 10 - 1]) << t;
    }

    // Another window cannot type: it only becomes opaque.
    a->SetAlpha(0);
    // The result 0 says that nothing is running, and the completion has been called before
    // StartTyping returns.
    EXPECT_EQ(animator.StartTyping(std::nullopt, a, 70, "", "x", std::nullopt, Note("typed")), 0u);
    EXPECT_EQ(a->GetOwnAlpha(), 255);
    EXPECT_EQ(done, std::vector<std::string>{"typed"});
}

TEST_F(Animator, OnlyTextLabelsAreTypedIntoAndAnotherWindowsTextPropertyStays)
{
    // A link has a "Text" property of its own, yet it is no label: typing leaves it alone.
    auto* link = new UI::Hyperlink(&f.frame, nullptr, "link", "kept", "https://example.com/", "");
    // Starts transparent, so that the change to opaque can be seen although the text is left
    // alone.
    link->SetAlpha(0);
    EXPECT_EQ(animator.StartTyping(std::nullopt, link, 70, "", "typed"), 0u);
    EXPECT_EQ(link->GetStringProperty("Text"), String("kept"));
    EXPECT_EQ(link->GetOwnAlpha(), 255);
    animator.SetEnabled(false);
    animator.StartTyping(std::nullopt, link, 70, "", "typed");
    EXPECT_EQ(link->GetStringProperty("Text"), String("kept")) << "nor at once while the animator is off";

    // A label of a derived family is a label all the same.
    auto* label = new UI::CorvelLabel(&f.frame, nullptr, "label", "old");
    animator.StartTyping(std::nullopt, label, 70, "", "new");
    EXPECT_EQ(label->GetText(), "new") << "the animator is off: the whole text at once";
    animator.SetEnabled(true);
    animator.StartTyping(std::nullopt, label, 30, "", "abc");
    EXPECT_EQ(label->GetText(), "");
    TickAt(20);
    EXPECT_EQ(label->GetText(), "ab");
}

TEST_F(Animator, AValueRunsHalfASecondAndTellsTheWindowEachStep)
{
    auto* w = new ValueWindow(&f.frame, "value");
    animator.SetEnabled(false);
    // Values ignore the switch that turns the animator off. The first notification, 2.0, comes
    // from the start itself; the two ticks bring 3.0 at half time and 4.0 at the end.
    EXPECT_NE(animator.StartValue(std::nullopt, w, 2.0f, 4.0f), 0u);
    TickAt(250);
    TickAt(500);
    EXPECT_EQ(w->values, (std::vector<float>{2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(animator.GetAnimationCount(), 0u);
}

TEST_F(Animator, AChainedAnimationStartsItsClockWhenTheOneBeforeFinishes)
{
    const uint32_t first = animator.FadeIn(std::nullopt, a, 100, std::nullopt, Note("first"));
    animator.FadeIn(std::nullopt, b, 100, first, Note("second"));
    EXPECT_EQ(b->GetOwnAlpha(), 0);
    TickAt(60);
    EXPECT_EQ(b->GetOwnAlpha(), 0) << "waits";
    // Finishing early runs the completion once and releases the waiter from now.
    animator.Finish(first);
    animator.Finish(first);
    // Finish runs the completion itself, without a tick, and the second call finds no such id and
    // does nothing. The alpha stays at 60 % of 255, which is 153.
    EXPECT_EQ(done, std::vector<std::string>{"first"});
    EXPECT_EQ(a->GetOwnAlpha(), 153) << "stops where it was";
    // The waiter's clock started at 60, when the first one was finished, so 110 is its halfway
    // point and 160 its end.
    TickAt(110);
    EXPECT_EQ(b->GetOwnAlpha(), 128);
    TickAt(160);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Animator, CancellingReleasesWaitersAndRunsTheCompletionsAtTheNextTick)
{
    for (bool byWindow : {false, true}) {
        SCOPED_TRACE(byWindow ? "CancelWindow" : "CancelTag");
        done.clear();
        clock.Set(1000);
        const uint32_t first = animator.FadeIn(7, a, 100, std::nullopt, Note("cancelled"));
        animator.FadeIn(std::nullopt, b, 100, first, Note("waiter"));
        TickAt(40);
        if (byWindow)
            animator.CancelWindow(a);
        else
            animator.CancelTag(7);
        // Cancelling twice loses nothing and runs nothing twice.
        animator.CancelTag(7);
        animator.CancelWindow(a);
        EXPECT_TRUE(done.empty()) << "not from inside the cancel";
        // The freed id goes to a long animation; the waiter must not wait for it.
        EXPECT_EQ(animator.FadeIn(std::nullopt, a, 10000), first);
        // The waiter was released by the cancel at 40, so at 90 it is halfway, 127.5 rounded to
        // 128, even though its predecessor's id now belongs to a fade of 10000 ms.
        TickAt(90);
        EXPECT_EQ(done, std::vector<std::string>{"cancelled"});
        EXPECT_EQ(b->GetOwnAlpha(), 128);
        TickAt(140);
        EXPECT_EQ(done, (std::vector<std::string>{"cancelled", "waiter"}));
        // The long fade is still running; it has to go before the next pass sets the clock back
        // and starts again.
        animator.CancelWindow(a);
        animator.Tick();
    }
}

TEST_F(Animator, CancelTagMatchesUnsetTagsOnlyWithUnset)
{
    animator.FadeIn(std::nullopt, a, 100);
    animator.FadeIn(3, b, 100);
    animator.CancelTag(4);
    EXPECT_EQ(animator.GetAnimationCount(), 2u);
    // An unset tag is no wildcard: the fade without a tag, id 1, goes, and the one tagged 3 stays.
    animator.CancelTag(std::nullopt);
    EXPECT_FALSE(animator.IsRunning(1));
    EXPECT_TRUE(animator.IsRunning(2));
}

TEST_F(Animator, BadInputLosesNothing)
{
    animator.FadeIn(std::nullopt, a, 100);
    // A null window adds nothing but still completes, so that nothing waits for it.
    EXPECT_EQ(animator.FadeIn(std::nullopt, nullptr, 100, std::nullopt, Note("null fade")), 0u);
    EXPECT_EQ(animator.StartMove(std::nullopt, nullptr, 100, Rect(), Rect(), std::nullopt, Note("null move"), true),
              0u);
    EXPECT_EQ(animator.StartValue(std::nullopt, nullptr, 0, 1, std::nullopt, Note("null value")), 0u);
    EXPECT_EQ(done, (std::vector<std::string>{"null fade", "null move", "null value"}));
    // Ids, tags and windows that match nothing are ignored, and the fade on a survives them all.
    animator.Finish(0);
    animator.Finish(99);
    animator.CancelTag(12345);
    animator.CancelWindow(nullptr);
    EXPECT_EQ(animator.GetAnimationCount(), 1u);

    // A completion given without a function fails when it would run.
    animator.FadeIn(std::nullopt, b, 100, std::nullopt, WindowAnimator::Completion());
    // An empty Completion is not the same as nullopt: it is accepted at the start, and calling the
    // empty std::function at the end throws, which Tick lets through to its caller.
    clock.Advance(100);
    EXPECT_THROW(animator.Tick(), std::bad_function_call);
}

// Deletes another window when its alpha changes: the tick must not step that window's animation.
class DeletingWindow : public Window {
public:
    DeletingWindow(UI::Frame* frame, Window** victim) : Window(frame, nullptr, "deleting"), victim_(victim) {}
    void OnAlphaChanged(uint8_t inherited, int sum) override
    {
        Window::OnAlphaChanged(inherited, sum);
        // A fade in starts at alpha 0, so the check for more than 0 puts the deletion off until a
        // tick has raised it. std::exchange clears the test's pointer before the delete, so a
        // further alpha change finds null and deletes nothing twice.
        if (*victim_ != nullptr && GetOwnAlpha() > 0)
            delete std::exchange(*victim_, nullptr);
    }

private:
    Window** victim_;
};

TEST_F(Animator, AWindowGoneDuringATickIsNotStepped)
{
    // The window is deleted through victim during the tick, which leaves the fixture's b dangling;
    // b must not be used after that.
    Window* victim = b;
    auto* deleting = new DeletingWindow(&f.frame, &victim);
    // Started before the victim's move, so that the deletion happens while that move is still
    // waiting for its step in the same pass.
    animator.FadeIn(std::nullopt, deleting, 100);
    animator.StartMove(std::nullopt, victim, 100, Rect(0, 9, 0, 9), Rect(10, 19, 0, 9), std::nullopt, Note("victim"));
    TickAt(50);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(animator.GetAnimationCount(), 1u);
    // Cancelled by the window's removal during the pass: its completion runs after the pass.
    EXPECT_EQ(done, std::vector<std::string>{"victim"});
    TickAt(100);
    EXPECT_EQ(done, std::vector<std::string>{"victim"}) << "once";
    EXPECT_EQ(animator.GetAnimationCount(), 0u);
}

TEST_F(Animator, AWindowThatGoesUnheardOfIsCancelledNotStepped)
{
    // Outside every frame: no removal reaches this animator when it goes.
    auto* detached = new Window(nullptr, nullptr, "detached");
    animator.FadeIn(std::nullopt, detached, 100, std::nullopt, Note("detached"));
    animator.StartMove(std::nullopt, a, 100, Rect(0, 9, 0, 9), Rect(10, 19, 0, 9));
    // The animator still has a fade for this window. The next tick must notice that it is gone,
    // run its completion and carry on with the move of a, which is halfway at 50.
    delete detached;
    TickAt(50);
    EXPECT_EQ(animator.GetAnimationCount(), 1u);
    EXPECT_EQ(done, std::vector<std::string>{"detached"});
    EXPECT_EQ(a->GetBounds(), Rect(5, 14, 0, 9));
}

}  // namespace
