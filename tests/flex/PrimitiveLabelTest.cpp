/*
 * Checks how Label shortens, measures and draws its text, and which changes make it ask for a new
 * layout. The truncation tests call the static TruncateText with made-up measuring functions, so
 * expected results can be worked out by hand and do not depend on a font. The drawing tests record
 * what the label hands to the context, and the metric tests compare it with the bounding box of
 * the default typeface. The layout tests start from a settled tree, so a raised flag comes from
 * the call just made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <yoga/Yoga.h>

#include "flex/Flex.h"
#include "flex/FontFace.h"
#include "flex/PrimitiveLabel.h"
#include "flex/Typeface.h"
#include "flex/View.h"
#include "tests/flex/PrimitiveTestSupport.h"
#include "tests/flex/ViewTestSupport.h"

namespace {

using Brisvel::TextTruncationMode;
using Brisvel::Primitive::Label;
using FlexTestSupport::MakeView;
using FlexTestSupport::Rect;

// Whether every multi-byte sequence of the text is whole.
bool IsWholeUtf8(const std::string& text)
{
    // Walks from lead byte to lead byte. It fails on a continuation byte in lead position, on a
    // sequence running past the end and on a missing continuation byte. For a lone C3 the length
    // is 2, and 0 + 2 > 1 returns false.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A continuation byte in lead position also gets 4 here, but the next check returns before
        // that length is used.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 4;
        if (lead >= 0x80 && lead < 0xC0)
            return false;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// 10 units per character, the ellipsis one character.
float TenPerCharacter(const std::string& text)
{
    float width = 0.0f;
    // Continuation bytes have the top bits 10 and add nothing, so an accented letter stored as C3
    // A9 measures 10 and not 20.
    for (const char c : text)
        width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0.0f : 10.0f;
    return width;
}

// 3 units per byte: a cut inside a character would often fit better, so a whole-character result
// shows that the cut was refused.
float ThreePerByte(const std::string& text)
{
    return 3.0f * static_cast<float>(text.size());
}

// The ellipsis is paid for first and whole characters fill the rest. At width 50, 40 units remain,
// which gives "abcd" plus the ellipsis. At width 60 in the centre mode five characters remain,
// three for the head and two for the tail. Below 10 not even the ellipsis fits and the result is
// empty.
TEST(LabelTruncation, KeepsWholeCharactersAtTheEndsTheModeNames)
{
    const std::string e(Label::kEllipsis);
    struct Case {
        const char* what;
        std::string text;
        float width;
        TextTruncationMode mode;
        std::string expected;
    };
    const Case cases[] = {
        {"fits: whole", "abcdef", 60.0f, TextTruncationMode::EllipsizeEnd, "abcdef"},
        {"fits exactly: whole", "abcdef", 60.0f, TextTruncationMode::EllipsizeCenter, "abcdef"},
        {"narrower than the ellipsis: nothing", "abcdef", 9.0f, TextTruncationMode::EllipsizeEnd, ""},
        {"just the ellipsis", "abcdef", 15.0f, TextTruncationMode::EllipsizeCenter, e},
        {"end keeps leading characters", "abcdefghij", 50.0f, TextTruncationMode::EllipsizeEnd, "abcd" + e},
        {"beginning keeps trailing characters", "abcdefghij", 50.0f, TextTruncationMode::EllipsizeBeginning,
         e + "ghij"},
        {"centre: head first, head never shorter", "abcdefghij", 60.0f, TextTruncationMode::EllipsizeCenter,
         "abc" + e + "ij"},
        {"centre, even split", "abcdefghij", 50.0f, TextTruncationMode::EllipsizeCenter, "ab" + e + "ij"},
        {"accented letters count as one each", "\xC3\xA9t\xC3\xA9 \xC3\xA0 l'\xC3\xAEle", 50.0f,
         TextTruncationMode::EllipsizeEnd, "\xC3\xA9t\xC3\xA9 " + e},
        {"CJK from the end", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95", 30.0f,
         TextTruncationMode::EllipsizeBeginning, e + "\xE6\xB5\x8B\xE8\xAF\x95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Label::TruncateText(c.text, c.width, &TenPerCharacter, c.mode), c.expected);
    }
}

TEST(LabelTruncation, NeverCutsInsideAUtf8Sequence)
{
    // Two-byte, three-byte and four-byte sequences, the last text mixing them with ASCII so that
    // cuts fall next to characters of different lengths.
    const std::string texts[] = {
        "\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB",
        "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95\xE4\xB8\xAD\xE6\x96\x87",
        "a\xF0\x9F\x8E\xB5"
        "b\xE4\xB8\xAD"
        "c\xC3\xA9"
        "d",
    };
    for (const std::string& text : texts) {
        for (const TextTruncationMode mode : {TextTruncationMode::EllipsizeBeginning,
                                              TextTruncationMode::EllipsizeCenter, TextTruncationMode::EllipsizeEnd}) {
            // Starts at 9, the ellipsis's three bytes at 3 units each, and stops short of the full
            // width, so each step has to shorten. At width 13 the first text has 4 units left
            // after the ellipsis: enough for one byte, but its first character needs 6, so none of
            // it may appear.
            for (float width = 9.0f; width < ThreePerByte(text); width += 1.0f) {
                const std::string shown = Label::TruncateText(text, width, &ThreePerByte, mode);
                SCOPED_TRACE(testing::Message() << text << " at " << width);
                EXPECT_TRUE(IsWholeUtf8(shown)) << shown;
                EXPECT_LE(ThreePerByte(shown), width);
            }
        }
    }
}

TEST(Label, StartsCentredOpaqueBlackUntruncatedAndEmptyMeasuresOneLineHigh)
{
    const auto label = Label::Create(Rect{1, 2, 30, 40});
    const Label::TextRecord& record = label->GetTextRecord();
    // The record points back to the label that holds it.
    EXPECT_EQ(record.owner, label.get());
    EXPECT_EQ(record.alignment, 1);
    EXPECT_EQ(record.color, (Brisvel::Color{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(record.truncation);
    EXPECT_EQ(record.typeface, Brisvel::Typeface());
    EXPECT_TRUE(record.text.IsEmpty());
    EXPECT_EQ(label->GetFrame(), (Rect{1, 2, 30, 40}));

    // An empty label has no width but keeps the height of a line, so setting its first text does
    // not change its height.
    const Brisvel::TextSize empty = label->IntrinsicSize();
    EXPECT_EQ(empty.width, 0.0f);
    label->SetText("Hg");
    const Brisvel::TextSize line = label->IntrinsicSize();
    EXPECT_GT(line.width, 0.0f);
    EXPECT_EQ(empty.height, line.height) << "the height is the font's, not the text's";
    // The height is the font's bounding box, rounded up.
    const auto face = Brisvel::Typeface().ResolveSkTypeface();
    ASSERT_NE(face, nullptr);
    const Brisvel::FontFace::BoundingBox box = face->BoundingBoxAt(Brisvel::Typeface::kDefaultSize);
    // The top lies above the baseline and is negative, so bottom minus top adds the two parts: -12
    // and 3 would give 15.
    EXPECT_LT(box.top, 0.0f);
    EXPECT_EQ(line.height, std::ceil(box.bottom - box.top));
    EXPECT_EQ(line.width, std::ceil(line.width)) << "whole units";
}

TEST(Label, ReportsTheWholeWidthWithATruncationModeAndCentresTheBoxOnTheBaseline)
{
    const auto label = Label::Create(Rect{0, 0, 10, 20});
    label->SetText("A rather long label text");
    const Brisvel::TextSize whole = label->IntrinsicSize();
    label->GetTextRecord().truncation = TextTruncationMode::EllipsizeEnd;
    // The label is 10 units wide and may truncate, yet it reports the full text width. Shortening
    // belongs to drawing, so a layout can still give the label all the room it needs.
    EXPECT_EQ(label->IntrinsicSize().width, whole.width);

    const auto face = Brisvel::Typeface().ResolveSkTypeface();
    const Brisvel::FontFace::BoundingBox box = face->BoundingBoxAt(Brisvel::Typeface::kDefaultSize);
    for (const float height : {whole.height, 40.0f, 7.0f}) {
        SCOPED_TRACE(height);
        // Half the spare height goes above the box, and subtracting the negative top moves down to
        // the baseline. For a box from -12 to 3 in a height of 40 that is 12.5 + 12 = 24.5. When
        // the box is taller than the height, the first term goes negative and is not clamped.
        EXPECT_FLOAT_EQ(label->Baseline(height), (height - (box.bottom - box.top)) * 0.5f - box.top);
    }
}

TEST(Label, DrawsAtTheAlignmentOnTheBaselineAndShortensOnlyWithAMode)
{
    const auto label = Label::Create(Rect{0, 0, 101, 30});
    const std::string text = "Stereo width and balance";
    label->SetText(String(text.c_str()));
    struct Case {
        int alignment;
        float x;
    };
    // The label passes an anchor point and the alignment, not a left edge worked out from the text
    // width. The anchor is the left edge, the middle or the right edge; for a width of 101 the
    // middle, 50.5, becomes 51.
    for (const Case c : {Case{0, 0.0f}, Case{1, 51.0f}, Case{2, 101.0f}}) {
        label->GetTextRecord().alignment = c.alignment;
        FlexTestSupport::RecordingDrawContext context;
        label->Draw(label->GetBounds(), context);
        ASSERT_EQ(context.texts.size(), 1u);
        EXPECT_EQ(context.texts[0].text, text);
        EXPECT_EQ(context.texts[0].at, (Brisvel::Point{c.x, label->Baseline(30.0f)})) << c.alignment;
        EXPECT_EQ(context.texts[0].alignment, c.alignment);
    }

    // Leaves the label at the new width after returning. The "(nothing)" result tells a missing
    // draw call apart from an empty string that was drawn.
    const auto drawnAt = [&](float width) {
        label->ModifyFrame([width](Rect& frame) { frame.width = width; });
        FlexTestSupport::RecordingDrawContext context;
        label->Draw(label->GetBounds(), context);
        return context.texts.empty() ? std::string("(nothing)") : context.texts[0].text;
    };
    // Without a mode the text is never shortened, however narrow the label.
    label->GetTextRecord().truncation.reset();
    EXPECT_EQ(drawnAt(2.0f), text);
    label->GetTextRecord().truncation = TextTruncationMode::EllipsizeEnd;
    // Two units are too narrow even for the ellipsis. The label still makes its draw call, with an
    // empty string.
    EXPECT_EQ(drawnAt(2.0f), "");
    EXPECT_EQ(drawnAt(label->IntrinsicSize().width), text) << "fits: whole";
    const std::string shortened = drawnAt(60.0f);
    EXPECT_LT(shortened.size(), text.size());
    // The ellipsis is one character but three bytes in UTF-8, hence the 3 here and in the next
    // check.
    EXPECT_EQ(shortened.substr(shortened.size() - 3), std::string(Label::kEllipsis));
    // rfind with a start position of 0 can match at the beginning alone, so a result of 0 means
    // the text starts with this piece.
    EXPECT_EQ(text.rfind(shortened.substr(0, shortened.size() - 3), 0), 0u) << "a head of the text";
}

// A parent laid out once with the label in it, so that any new dirt shows.
struct LabelInParent : ::testing::Test {
    // FlexStart keeps the parent from stretching the label, so its frame shows its own measured
    // size. The label is laid out as well because ExpectClean also looks at the label's own flag.
    LabelInParent()
    {
        parent->GetFlex().SetAlignItems(Brisvel::FlexAlignment::FlexStart);
        label->SetText("Width");
        parent->InsertChild(label);
        parent->Layout();
        label->Layout();
    }
    // The three flags are separate: the Yoga node's dirt, the parent's need for layout and the
    // label's own.
    void ExpectClean() const
    {
        EXPECT_FALSE(YGNodeIsDirty(label->GetYogaNode()));
        EXPECT_FALSE(parent->NeedsLayout());
        EXPECT_FALSE(label->NeedsLayout());
    }

    std::shared_ptr<Brisvel::View> parent = MakeView<Brisvel::View>(Rect{0, 0, 200, 100});
    // Starts with an empty frame, so a size found later must have come from the layout.
    std::shared_ptr<Label> label = Label::Create(Rect{});
};

TEST_F(LabelInParent, TakesItsIntrinsicSizeFromTheLayoutAndOnlyTextOrTypefaceDirtyIt)
{
    const Brisvel::TextSize size = label->IntrinsicSize();
    EXPECT_EQ(label->GetFrame(), (Rect{0, 0, size.width, size.height}));
    ExpectClean();

    // A colour does not affect the measured size, so all three flags must stay down.
    label->SetTextColor(Brisvel::Color{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(label->GetTextRecord().color, (Brisvel::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    ExpectClean();

    label->SetText("A wider text");
    EXPECT_TRUE(YGNodeIsDirty(label->GetYogaNode()));
    EXPECT_TRUE(parent->NeedsLayout());
    EXPECT_TRUE(label->NeedsLayout());
    parent->Layout();
    label->Layout();
    EXPECT_EQ(label->GetFrame().width, label->IntrinsicSize().width);
    EXPECT_GT(label->GetFrame().width, size.width);

    parent->Layout();
    // The text change has been laid out by now, so the flags checked next come from the typeface.
    label->SetTypeface(Brisvel::Typeface(Brisvel::GenericFontFamily::SansSerif, 24.0f));
    EXPECT_TRUE(YGNodeIsDirty(label->GetYogaNode()));
    EXPECT_TRUE(parent->NeedsLayout());
    parent->Layout();
    EXPECT_EQ(label->GetFrame().height, label->IntrinsicSize().height);
    EXPECT_GT(label->GetFrame().height, size.height);
}

// With no parent to lay it out, the label resizes itself on a typeface change and keeps its origin
// at (5, 6). A new text leaves the frame as it was.
TEST(Label, WithoutAParentATypefaceResizesItAndATextDoesNot)
{
    const auto label = Label::Create(Rect{5, 6, 7, 8});
    label->SetText("Balance");
    EXPECT_EQ(label->GetFrame(), (Rect{5, 6, 7, 8}));
    const Brisvel::Typeface large(Brisvel::GenericFontFamily::SansSerif, 20.0f);
    label->SetTypeface(large);
    EXPECT_EQ(label->GetTextRecord().typeface, large);
    const Brisvel::TextSize size = label->IntrinsicSize();
    EXPECT_EQ(label->GetFrame(), (Rect{5, 6, size.width, size.height}));
    // Its own typeface again: the same object is not copied onto itself.
    label->SetTypeface(label->GetTextRecord().typeface);
    EXPECT_EQ(label->GetTextRecord().typeface, large);
}

}  // namespace
