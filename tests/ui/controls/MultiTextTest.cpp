#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Font.h"

namespace UI {
namespace {

// U+2022 BULLET in UTF-8.
constexpr const char* kBullet = "\xE2\x80\xA2";

struct MultiTexts : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Font& font = *f.canvas.GetFont();
    const int32_t lh = font.GetHeight();

    MultiTexts() { root.SetBounds(0, 0, 400, 300); }

    int32_t Width(const std::string& text) { return font.GetStringWidth(String(text.c_str()), 1.0f); }

    static std::vector<std::string> Texts(const MultiText& text)
    {
        std::vector<std::string> lines;
        for (const auto& line : text.GetLines())
            lines.push_back(line->GetText().Bytes());
        return lines;
    }
};

TEST_F(MultiTexts, LineFeedsSplitIntoLinesSpacedByTheLineHeight)
{
    MultiText text(&f.frame, &root, "Text", "a\nb");
    EXPECT_FALSE(text.IsEnabled());
    EXPECT_EQ(text.GetDesignerMode(), 0u);
    EXPECT_EQ(text.GetWidth(), 100);
    EXPECT_EQ(text.GetHeight(), 30);
    ASSERT_EQ(Texts(text), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text.GetLines()[0]->GetName(), String("Text 0"));
    EXPECT_EQ(text.GetLines()[1]->GetName(), String("Text 1"));
    EXPECT_EQ(text.GetLines()[0]->GetBounds().y1, 0);
    EXPECT_EQ(text.GetLines()[1]->GetBounds().y1, lh);
    EXPECT_EQ(text.GetChildren().size(), 2u) << "no line windows left from the first layouts";

    text.SetLineSpacing(-3);
    EXPECT_EQ(text.GetLines()[1]->GetBounds().y1, lh - 3);
    text.FitHeightToLines();
    EXPECT_EQ(text.GetHeight(), 2 * lh - 3);
    text.FitHeightToLines(0);
    EXPECT_EQ(text.GetHeight(), 3) << "spacing x (-1)";
}

TEST_F(MultiTexts, WrappingBreaksAtTheLastFittingSpaceAndCutsLongWords)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        std::vector<std::string> expected;
    };
    const std::string longWord = "Stereoization";
    const Case cases[] = {
        {"fits", "Stereo width", Width("Stereo width") + 1, {"Stereo width"}},
        {"before the last space that fits", "one two three", Width("one two") + 2, {"one two", "three"}},
        {"the overflowing space itself", "one two three", Width("one two") + 1, {"one two", "three"}},
        {"a word wider than the width", longWord, Width("Stereoiz"), {"Stereoiz", "ation"}},
        {"width 0: one piece with its line feeds", "a\nb", 0, {"a\nb"}},
        {"empty", "", 50, {""}},
        {"an empty line between", "a\n\nb", 50, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiText text(&f.frame, &root, "Text", "");
        text.SetBounds(0, 0, c.width, 30);
        text.SetText(String(c.text.c_str()));
        EXPECT_EQ(Texts(text), c.expected);
    }
}

TEST_F(MultiTexts, ACharacterWiderThanTheWidthStillMovesOn)
{
    MultiText text(&f.frame, &root, "Text", "");
    text.SetBounds(0, 0, 1, 30);
    text.SetText("WWW");
    EXPECT_EQ(Texts(text), (std::vector<std::string>{"W", "W", "W"}));
}

TEST_F(MultiTexts, ATabHangsTheContinuationLinesUntilALineFeed)
{
    const std::string bullet = std::string(kBullet) + "\t";
    const std::string sentence = "the band keeps its width";
    const int32_t indent = Width(kBullet) + 2;
    MultiText text(&f.frame, &root, "Text", "");
    text.SetBounds(0, 0, Width(std::string(kBullet) + "the band"), 200);
    text.SetText(String(bullet + sentence + "\nand the next line goes on"));
    const auto& lines = text.GetLines();
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0]->GetText().Bytes(), std::string(kBullet) + "the band");
    EXPECT_EQ(lines[0]->GetBounds().x1, 0);
    std::size_t h = 1;
    for (; h < lines.size() && lines[h]->GetText().Bytes().rfind("and", 0) != 0; ++h) {
        SCOPED_TRACE(lines[h]->GetText().CString());
        EXPECT_EQ(lines[h]->GetBounds().x1, indent);
        EXPECT_LE(lines[h]->GetWidth() + indent, text.GetWidth() + indent);
    }
    ASSERT_LT(h, lines.size()) << "the line after the line feed";
    for (; h < lines.size(); ++h)
        EXPECT_EQ(lines[h]->GetBounds().x1, 0) << lines[h]->GetText().CString();
}

TEST_F(MultiTexts, JustificationPlacesEachLine)
{
    const int32_t width = 200;
    for (const Justification j : {Justification::Left, Justification::Center, Justification::Right}) {
        SCOPED_TRACE(static_cast<int>(j));
        MultiText text(&f.frame, &root, "Text", "", std::nullopt, false, j);
        text.SetBounds(0, 0, width, 60);
        text.SetText(String(std::string(kBullet) + "\tGain\nWidth"));
        for (const auto& line : text.GetLines()) {
            const int32_t lw = line->GetWidth();
            const int32_t x = line->GetBounds().x1;
            switch (j) {
            case Justification::Left:
                EXPECT_EQ(x, 0);
                break;
            case Justification::Center:
                EXPECT_EQ(x, width / 2 - lw / 2);
                break;
            case Justification::Right:
                EXPECT_EQ(x, width - lw);
                break;
            }
        }
    }

    // A hanging indent moves right-justified continuation lines, and never centred ones.
    for (const Justification j : {Justification::Center, Justification::Right}) {
        MultiText text(&f.frame, &root, "Text", "", std::nullopt, false, j);
        text.SetBounds(0, 0, Width("ab cd"), 60);
        text.SetText("ab\tcd ef gh");
        ASSERT_GT(text.GetLines().size(), 1u);
        const Text& second = *text.GetLines()[1];
        const int32_t indent = Width("ab") + 2;
        EXPECT_EQ(second.GetBounds().x1, j == Justification::Center ? text.GetWidth() / 2 - second.GetWidth() / 2
                                                                    : indent + text.GetWidth() - second.GetWidth());
    }
}

TEST_F(MultiTexts, FittingToLinesSizesTheWindowAndDoesNotWrap)
{
    const std::string longLine = "a long line that is much wider than one hundred pixels";
    MultiText text(&f.frame, &root, "Text", String(longLine + "\nshort"), std::nullopt, true);
    EXPECT_EQ(Texts(text), (std::vector<std::string>{longLine, "short"}));
    EXPECT_EQ(text.GetWidth(), Width(longLine));
    EXPECT_EQ(text.GetHeight(), 2 * lh);
    text.FitWidthToLines(1u);
    EXPECT_EQ(text.GetWidth(), Width("short"));
    text.FitWidthToLines(2u);
    EXPECT_EQ(text.GetWidth(), Width("short")) << "no such line";
}

TEST_F(MultiTexts, TheSameTextFontOrJustificationLaysOutNothing)
{
    MultiText text(&f.frame, &root, "Text", "Gain");
    auto& registry = f.canvas.GetPropertyTypeRegistry();
    const uint32_t before = text.GetLayoutCount();
    text.SetText("Gain");
    text.SetUIntProperty("Font", 0u);
    const uint32_t afterFont = text.GetLayoutCount();
    EXPECT_EQ(afterFont, before + 1) << "no font id and font 0 differ";
    text.SetUIntProperty("Font", 0u);
    registry.DeserializeProperty(text, "Justification", MultiText::kJustificationTypeName, "left").Emit();
    text.SetLineSpacing(0);
    text.SetBounds(text.GetBounds());
    EXPECT_EQ(text.GetLayoutCount(), afterFont);

    registry.DeserializeProperty(text, "Justification", MultiText::kJustificationTypeName, "RIGHT").Emit();
    EXPECT_EQ(text.GetJustification(), Justification::Right);
    registry.DeserializeProperty(text, "Justification", MultiText::kJustificationTypeName, "Justified").Emit();
    EXPECT_EQ(text.GetJustification(), Justification::Right) << "refused";
    text.SetText("Width");
    text.Resize(150, 30);
    EXPECT_EQ(text.GetLayoutCount(), afterFont + 3);
}

TEST_F(MultiTexts, LinesTakeTheColourFontAndAlphaOfTheText)
{
    f.canvas.CreateFont(3, FontDescription("Arial", 20.0f));
    MultiText text(&f.frame, &root, "Text", "a\nb", 3u, false, Justification::Left, 0xFF336699u);
    text.SetAlpha(200);
    for (const auto& line : text.GetLines()) {
        EXPECT_EQ(line->GetFontId(), 3u);
        EXPECT_EQ(line->GetColor(), 0xFF336699u);
        EXPECT_EQ(line->GetOwnAlpha(), 200u);
    }
    text.SetColorProperty(0xFF00FF00u);
    text.SetText("c\nd");
    for (const auto& line : text.GetLines())
        EXPECT_EQ(line->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(text.GetLines()[1]->GetBounds().y1, f.canvas.GetFont(3)->GetHeight());
}

TEST_F(MultiTexts, ALayoutMakesThemByTypeName)
{
    WindowFactory factory;
    RegisterLayoutWidgetTypes(factory);
    Quendle::DesignInterface* const made =
        factory.CreateWindow("MultiText", &f.frame, root.GetDesignInterface(), "Help MultiText");
    ASSERT_NE(made, nullptr);
    auto* const text = dynamic_cast<MultiText*>(made->GetWindow());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetParent(), &root);
    EXPECT_EQ(text->GetText(), String(""));
    EXPECT_EQ(factory.GetRegisteredTypeName(made), String("MultiText"));
    text->SetStringProperty("Text", String("a\nb"));
    EXPECT_EQ(text->GetLines().size(), 2u);
}

}  // namespace
}  // namespace UI
