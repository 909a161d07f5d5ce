/*
 * Tests edit fields directly in a frame without a native window: how numbers are read, clamped and
 * formatted, which signals fire, and how text, tool tip and colours reach the child that shows
 * them. Make builds a field under the root window and wires its signals to shared counters. An
 * inline entry blocks until it is accepted or rejected, so a test queues the typing or the
 * rejection first and then calls what opens the entry. The counters run on through a test, so many
 * expectations are running totals.
 */
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "ui/controls/Borders.h"
#include "ui/controls/Edit.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/platform/InlineEdit.h"

namespace UI {
namespace {

namespace Box = Win::EditBox;

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// How often each signal of a field fired.
struct Counts {
    int started = 0;
    int committed = 0;
    int altClicked = 0;
    int changed = 0;
};

// A field in a frame without a native window: the inline entry opens from the screen's origin,
// and what the user types there is queued before the entry runs.
struct Edits : ::testing::Test {
    // Comes before the root window, which is created in this frame and has to be destroyed ahead
    // of it.
    TestSupport::EntryFrame f;
    Window root{&f.frame, nullptr, "Root"};
    Counts counts;

    Edits()
    {
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
    }
    ~Edits() override
    {
        Win::PumpMessages();
        Win::ResetInputState();
    }

    // The signals are connected after construction, so the initial text does not count as a
    // change.
    template <typename E = Edit>
    E* Make(const String& text = String(""))
    {
        auto* edit = new E(&f.frame, &root, "Gain Edit", text);
        edit->editStarted.Connect(*edit, [this] { ++counts.started; });
        edit->editCommitted.Connect(*edit, [this] { ++counts.committed; });
        edit->altClicked.Connect(*edit, [this] { ++counts.altClicked; });
        edit->textChanged.Connect(*edit, [this] { ++counts.changed; });
        return edit;
    }
    // Only queues input. The EditInline call, click or key that follows runs the entry that
    // consumes it.
    static void Accept(const std::u16string& typed) { TestSupport::TypeAndAccept(typed); }
    static void Reject() { TestSupport::RejectEntry(); }
};

std::string Shown(const std::optional<String>& text)
{
    // Tells a missing value, a null text and an empty text apart, since the cases expect different
    // outcomes for them.
    if (!text)
        return "(none)";
    return text->IsNull() ? "(null)" : text->CString();
}

TEST_F(Edits, NumericTextIsParsedClampedAndWrittenAnew)
{
    // One text against one range. Under a valid range a text that holds no number becomes null,
    // while an empty one stays empty. In hex mode the prefixes 0x and $ are read but 0X is not,
    // and ff without a prefix keeps its text and gives no value.
    struct Case {
        const char* text;
        float minimum;
        float maximum;
        bool hex;
        const char* expected;  // null: a null text
        std::optional<float> value;
    };
    const Case cases[] = {
        // The default range 1 to 0 is no range: nothing is read.
        {"abc", 1.0f, 0.0f, false, "abc", std::nullopt},     {"12.34", 1.0f, 0.0f, false, "12.34", std::nullopt},
        {"12.34", 0.0f, 10.0f, false, "10.0", 10.0f},        {"-3", 0.0f, 10.0f, false, "0.0", 0.0f},
        {"4.25", 0.0f, 10.0f, false, "4.2", 4.25f},          {"abc", 0.0f, 10.0f, false, nullptr, std::nullopt},
        {"", 0.0f, 10.0f, false, "", std::nullopt},          {"0x1f", 0.0f, 255.0f, true, "0x1F", 31.0f},
        {"$ff", 0.0f, 255.0f, true, "0xFF", 255.0f},         {"0x1FF", 0.0f, 255.0f, true, "0x1FF", 255.0f},
        {"ff", 0.0f, 255.0f, true, "ff", std::nullopt},      {"0X1F", 0.0f, 255.0f, true, nullptr, std::nullopt},
        {"0xzz", 0.0f, 255.0f, true, nullptr, std::nullopt}, {"0x", 0.0f, 255.0f, true, nullptr, std::nullopt},
        {"12", 0.0f, 255.0f, true, "12.0", 12.0f},           {"0x1f", 0.0f, 255.0f, false, nullptr, std::nullopt},
    };
    Edit* const edit = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->minimum = c.minimum;
        edit->maximum = c.maximum;
        edit->hexInput = c.hex;
        String text(c.text);
        // Rewrites the string passed in and records the number in the field. The number is clamped
        // but not rounded with the text: 4.25 is written as 4.2 and still reads 4.25, and 0x1FF
        // keeps its digits while the value is 255.
        edit->NormalizeNumericText(text);
        EXPECT_EQ(Shown(text), c.expected != nullptr ? std::string(c.expected) : std::string("(null)"));
        // One field serves all cases, so a text without a number also has to clear the value left
        // by the case before: abc after 4.25 reads as no value.
        EXPECT_EQ(edit->GetValue(), c.value);
    }
}

TEST_F(Edits, AutomaticDecimalsGrowForValuesSmallAgainstTheRange)
{
    // The decimals shrink as the value gains digits. Against a maximum of 50, whose next power of
    // ten is 100, 40 needs none, 5 gets one and 0.5 gets two; maxDecimals stops it there. A value
    // that is tiny against the range is written as plain 0.
    struct Case {
        float maximum;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {50.0f, "5", "5.0"},
        {50.0f, "0.5", "0.50"},
        {50.0f, "0.05", "0.05"},  // three places, capped at two
        {50.0f, "0.000001", "0"},
        {50.0f, "40", "40"},
        // A range ending on a power of ten belongs to that power, not the next.
        {100.0f, "5", "5.0"},
        {100.0f, "50", "50"},
        // An unbounded range still ends the search for its power of ten.
        {std::numeric_limits<float>::infinity(), "5", "5.00"},
    };
    Edit* const edit = Make();
    edit->minimum = 0.0f;
    edit->decimals = 0;
    edit->maxDecimals = 2;
    edit->autoDecimals = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " of " + std::to_string(c.maximum));
        // Has to precede SetText, which formats against the range in force at that moment.
        edit->maximum = c.maximum;
        edit->SetText(c.text);
        EXPECT_EQ(Shown(edit->GetText()), c.expected);
        EXPECT_EQ(Shown(edit->GetTextChild()->GetText()), c.expected);
    }
    edit->SetText("");
    EXPECT_TRUE(edit->FormatNumber().IsNull()) << "no value, no number";
}

TEST_F(Edits, SetTextSignalsOnlyARealChange)
{
    Edit* const edit = Make();
    edit->SetText(String());
    EXPECT_EQ(counts.changed, 0) << "null is the empty text";
    // The default range is still set, so the text is stored as given and the second call finds
    // nothing new.
    edit->SetText("Bass");
    edit->SetText("Bass");
    EXPECT_EQ(counts.changed, 1);
    EXPECT_EQ(edit->GetTextChild()->GetText(), String("Bass"));
    EXPECT_EQ(counts.committed, 0);

    // From here on texts are normalised: 7 is stored as 7.0, so setting 7.0 afterwards is no
    // change and the count stays at 2.
    edit->minimum = 0.0f;
    edit->maximum = 10.0f;
    edit->SetText("7");
    edit->SetText("7.0");
    EXPECT_EQ(counts.changed, 2) << "7 and 7.0 read the same";
    EXPECT_EQ(edit->GetValue(), 7.0f);
}

TEST_F(Edits, AnAcceptedEntryNormalisesAndCommitsARejectedOneChangesNothing)
{
    // The committed column is a running total, so the order of the rows matters. The rejected row
    // repeats the text and the total of the row before it.
    struct Case {
        std::u16string typed;  // empty: rejected
        const char* expected;
        int committed;
    };
    const Case cases[] = {
        {u"12.34", "10.0", 1}, {u"10", "10.0", 2},     // the same text commits again
        {u"", "10.0", 2},      {u"abc", "(null)", 3},  // no number: a null text, committed all the same
        {u"-3", "0.0", 4},
    };
    Edit* const edit = Make();
    edit->minimum = 0.0f;
    edit->maximum = 10.0f;
    edit->SetText("5");
    // Taken after the initial SetText, so a later difference could only come from the entries.
    const int changed = counts.changed;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        if (c.typed.empty())
            Reject();
        else
            Accept(c.typed);
        // Returns only when the entry has ended, which is why its input is queued beforehand and
        // IsEditing is false right after.
        edit->EditInline();
        EXPECT_FALSE(edit->IsEditing());
        EXPECT_EQ(Shown(edit->GetText()), c.expected);
        EXPECT_EQ(counts.committed, c.committed);
    }
    EXPECT_EQ(counts.started, 5);
    EXPECT_EQ(counts.changed, changed) << "an entry is no SetText";

    // No input is queued for this call, because no entry opens that would consume it.
    edit->editable = false;
    edit->EditInline();
    EXPECT_EQ(counts.started, 5) << "a read-only field opens nothing";
}

TEST_F(Edits, TheEntryOpensCentredOverTheFieldAtItsWidth)
{
    Edit* const edit = Make("Name");
    // The centre is at x 40 + 60 = 100 and y 30 + 12 = 42. The entry keeps the width of 120, from
    // 40 to 160, and centres its own height on 42.
    edit->SetBounds(40, 30, 120, 24);
    edit->alignment = 2;
    // A rejected entry is enough here, as the view it opened with can still be read after it has
    // closed.
    Reject();
    edit->EditInline();
    const Win::RECT rect = Native::GetLastInlineEditView().rect;
    EXPECT_EQ(rect.left, 100 - 60);
    EXPECT_EQ(rect.right, 100 + 60);
    EXPECT_EQ(rect.top, 42 - Native::kInlineEditHeight / 2);
    EXPECT_EQ(Native::GetLastInlineEditView().display.alignment, Box::ES_RIGHT);

    // A multi-line field opens near its top.
    Edit multi(&f.frame, &root, "Notes", "a", true);
    // The field starts at y 100, so the entry is centred 10 below its top edge and not on its
    // middle at 130.
    multi.SetBounds(0, 100, 80, 60);
    Reject();
    multi.EditInline();
    EXPECT_EQ(Native::GetLastInlineEditView().rect.top, 110 - Native::kInlineEditHeight / 2);
}

TEST_F(Edits, ExcludedCharactersLeaveTheTypedText)
{
    Edit* const edit = Make();
    // Both characters are dropped from the typed text. With the default range nothing is parsed,
    // so the result is 152 and not 152.0.
    edit->excludedCharacters = {',', ';'};
    Accept(u"1,5;2");
    edit->EditInline();
    EXPECT_EQ(edit->GetText(), String("152"));
}

TEST_F(Edits, ClicksAndKeysOpenTheEntryAltClicksResetOrSignal)
{
    Edit* const edit = Make("0.0");
    edit->minimum = 0.0f;
    edit->maximum = 1.0f;

    Reject();
    // The click runs the whole entry before it returns, so the field holds the focus and is no
    // longer handling a click.
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(counts.started, 1);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), edit);
    EXPECT_FALSE(edit->IsHandlingClick());

    struct Key {
        uint32_t code;
        bool opens;
    };
    for (const Key key : {Key{Edit::kKeypadEnter, true}, Key{Edit::kF2, true}, Key{13, false}, Key{'A', false}}) {
        SCOPED_TRACE(key.code);
        const int before = counts.started;
        // Queued only for keys that open the entry; a rejection left unread would end the next
        // entry instead.
        if (key.opens)
            Reject();
        EXPECT_EQ(edit->OnKeyDown(key.code, 0, false), key.opens);
        EXPECT_EQ(counts.started - before, key.opens ? 1 : 0);
    }

    // Alt without a default and without signals is a plain click.
    Win::SetKeyDown(Win::VK_MENU, true);
    const int before = counts.started;
    Reject();
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(counts.started, before + 1);

    // With a default value an Alt click writes it as the text and commits it. No entry runs, so no
    // input is queued for it.
    edit->defaultValue = 0.5f;
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(edit->GetText(), String("0.5"));
    EXPECT_EQ(edit->GetTextChild()->GetText(), String("0.5"));
    EXPECT_EQ(counts.committed, 1);
    EXPECT_EQ(counts.started, before + 1) << "a reset opens no entry";

    // The signal takes precedence over the default: altClicked fires, and the commit count stays
    // at 1.
    edit->altClickSignals = true;
    EXPECT_TRUE(edit->OnLeftDown(Point(5, 5), 0));
    EXPECT_EQ(counts.altClicked, 1);
    EXPECT_EQ(counts.committed, 1);
    EXPECT_EQ(counts.started, before + 1);
}

TEST_F(Edits, ALongTextIsElidedWithTheFullTextAsToolTip)
{
    Edit* const edit = Make();
    edit->elideLongText = true;
    edit->ResizeWidth(60);
    const String tip("Band name");
    // This tip has to survive eliding. The full text stands in for it while the shown text is cut,
    // and it returns once the text fits or eliding is turned off.
    edit->SetStringProperty("ToolTip", tip);
    const String longText("A rather long band name that cannot fit");

    edit->SetText("Low");
    EXPECT_FALSE(edit->IsTextElided());
    EXPECT_EQ(edit->GetToolTipText(), tip) << "the owner's tip stays while nothing was elided";

    edit->SetText(longText);
    EXPECT_TRUE(edit->IsTextElided());
    const String shown = edit->GetTextChild()->GetText();
    EXPECT_TRUE(shown.EndsWith(kEllipsis)) << shown.CString();
    // The cut text, ellipsis included, must fit the width that remains after the margin on both
    // sides.
    EXPECT_LE(edit->GetTextChild()->MeasureText(shown), 60 - 2 * edit->margin);
    EXPECT_EQ(edit->GetText(), longText) << "only the shown text is short";
    EXPECT_EQ(edit->GetToolTipText(), longText);

    edit->ResizeWidth(400);
    EXPECT_FALSE(edit->IsTextElided());
    EXPECT_EQ(edit->GetTextChild()->GetText(), longText);
    EXPECT_EQ(edit->GetToolTipText(), tip);

    // Without a tip of its own the field's tip goes once the text fits again.
    Edit* const plain = Make();
    plain->elideLongText = true;
    plain->ResizeWidth(60);
    plain->SetText(longText);
    EXPECT_EQ(plain->GetToolTipText(), longText);
    plain->SetText("Low");
    EXPECT_FALSE(plain->HasToolTip());

    // Turned off, the saved tip returns.
    edit->ResizeWidth(60);
    EXPECT_EQ(edit->GetToolTipText(), longText);
    // Setting this member changes nothing on screen by itself; UpdateDisplay applies it.
    edit->elideLongText = false;
    edit->UpdateDisplay();
    EXPECT_EQ(edit->GetTextChild()->GetText(), longText);
    EXPECT_EQ(edit->GetToolTipText(), tip);
}

TEST_F(Edits, TheTextChildIsPlacedByAlignmentAndMargin)
{
    Edit* const edit = Make("Mid");
    Text* const text = edit->GetTextChild();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), String(Edit::kTextChildName));
    EXPECT_EQ(edit->GetMultiTextChild(), nullptr);
    EXPECT_EQ(edit->GetWidth(), 100);
    EXPECT_EQ(edit->GetHeight(), 20);
    // Measured rather than written as a number, so the positions hold for whatever font is in use.
    const int32_t w = text->MeasureText("Mid");
    struct Case {
        int alignment;
        int32_t x;
    };
    // With a width of 100 and a margin of 3, alignment 0 starts at 3, 1 is centred and 2 ends 3
    // short of the right edge.
    for (const Case c : {Case{0, 3}, Case{1, (100 - w) / 2}, Case{2, 100 - 3 - w}}) {
        SCOPED_TRACE(c.alignment);
        edit->alignment = c.alignment;
        edit->Layout();
        EXPECT_EQ(text->GetBounds().x1, c.x);
        EXPECT_EQ(text->GetBounds().y1, 10 - text->GetHeight() / 2);
    }

    Edit multi(&f.frame, &root, "Notes", "one\ntwo", true);
    MultiText* const lines = multi.GetMultiTextChild();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(multi.GetTextChild(), nullptr);
    EXPECT_EQ(lines->GetName(), String(Edit::kMultiTextChildName));
    // Set before SetBounds, which places the child: 80 by 50 less 4 on all sides leaves x 4 to 75
    // and y 4 to 45.
    multi.margin = 4;
    multi.SetBounds(0, 0, 80, 50);
    EXPECT_EQ(lines->GetBounds(), Rect(4, 75, 4, 45));
    multi.SetText("three");
    EXPECT_EQ(lines->GetText(), String("three"));
}

TEST_F(Edits, ColoursAndDimmingReachTheTextChild)
{
    Edit* const edit = Make("x");
    Text* const text = edit->GetTextChild();
    edit->SetUIntProperty(Edit::kTextColor, 0xFF112233u);
    EXPECT_EQ(edit->GetTextColor(), 0xFF112233u);
    EXPECT_EQ(text->GetColor(), 0xFF112233u);
    edit->SetColorProperty(0xFF445566u);
    EXPECT_EQ(text->GetColor(), 0xFF445566u);
    edit->SetAlpha(200);
    EXPECT_EQ(text->GetOwnAlpha(), 200);
    // Back to opaque, so that the effective alpha below shows the dimming alone.
    edit->SetAlpha(255);

    edit->SetEnabled(false);
    EXPECT_EQ(text->GetEffectiveAlpha(), Edit::kDisabledAlpha);
    edit->SetEnabled(true);
    EXPECT_EQ(text->GetEffectiveAlpha(), 255);
    // Cleared while the field is enabled; the SetEnabled(false) that follows must then leave the
    // text at full alpha.
    edit->dimWhenDisabled = false;
    edit->SetEnabled(false);
    EXPECT_EQ(text->GetEffectiveAlpha(), 255);

    edit->SetBoolProperty(Edit::kDrawBorder, false);
    edit->SetBoolProperty(Edit::kDrawFill, true);
    EXPECT_FALSE(edit->GetDrawBorder());
    EXPECT_TRUE(edit->GetDrawFill());
}

// A simple field whose text child covers it whole in red, to show where the text is clipped.
TEST_F(Edits, ASimpleEditClipsItsTextInsideAShadowedBorderOnly)
{
    constexpr uint32_t kRed = 0xFFFF0000u;
    // For one border style, the inset at which the text is clipped and whether the corner shows
    // the border. On row 8 the text's red is expected from x 0 without a border, from x 1 inside
    // the outline and from x 2 inside the shadow.
    struct Case {
        Borders::BorderStyle style;
        int32_t inset;
        bool border;  // drawn over the corner pixel
    };
    const Case cases[] = {
        {Borders::kNone, 0, false},
        {Borders::kOutline, 0, true},
        {Borders::kShadowFromTop, 2, true},
    };
    SimpleEdit* const edit = Make<SimpleEdit>("");
    EXPECT_EQ(edit->GetBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(edit->GetBorderColor(), 0xFF000000u);
    EXPECT_EQ(edit->GetBorders().GetStyle(), Borders::kOutline);
    EXPECT_EQ(edit->GetColor(), 0xFF000000u);
    edit->SetBounds(0, 0, 40, 16);
    Text* const text = edit->GetTextChild();
    text->SetBackgroundColor(kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        edit->SetBorderStyleProperty(Edit::kBorderType, c.style);
        EXPECT_EQ(edit->GetBorderInset(), c.inset);
        // Stretched over the whole field again after the style was set, so that only the clip or
        // the border can keep red from the edge.
        text->SetBounds(0, 0, 40, 16);
        const TestSupport::WindowPixels pixels(*edit);
        EXPECT_EQ((pixels.At(0, 0) | 0xFF000000u) != kRed, c.border);
        // The text reaches the clip (or the border line) and stops there.
        EXPECT_EQ(pixels.At(std::max(c.inset, c.border ? 1 : 0), 8) | 0xFF000000u, kRed);
        // With an inset of 0 the pixel before the clip would be at x -1, outside the picture.
        if (c.inset > 0) {
            EXPECT_NE(pixels.At(c.inset - 1, 8) | 0xFF000000u, kRed);
        }
        EXPECT_EQ(pixels.At(20, 8) | 0xFF000000u, kRed);
    }
}

TEST_F(Edits, ASimpleEditPassesItsColoursToTextAndBorder)
{
    SimpleEdit* const edit = Make<SimpleEdit>("");
    edit->SetBounds(0, 0, 30, 12);
    edit->SetUIntProperty(Edit::kBackgroundColor, 0xFF203040u);
    EXPECT_EQ(edit->GetTextChild()->GetBackgroundColor(), 0xFF203040u);
    edit->SetUIntProperty(Edit::kBorderColor, 0xFF00FF00u);
    EXPECT_EQ(edit->GetBorders().GetColor(), checked_value<unsigned int>(0xFF00FF00u));
    const TestSupport::WindowPixels pixels(*edit);
    // The text is empty, so (15, 10) shows the child's background, while (0, 6) lies on the left
    // border line.
    EXPECT_EQ(pixels.At(15, 10) | 0xFF000000u, 0xFF203040u);
    EXPECT_EQ(pixels.At(0, 6) | 0xFF000000u, 0xFF00FF00u);
}

}  // namespace
}  // namespace UI
