#include "ui/controls/ToolTip.h"

#include <algorithm>

#include "ui/canvas/Canvas.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

namespace UI {

namespace {

bool StartsCharacter(char byte)
{
    const auto value = static_cast<uint8_t>(byte);
    return value < 0x80 || value >= 0xC0;
}

// The byte position of the next character after the one at `position`.
uint32_t NextCharacter(const std::string& bytes, uint32_t position)
{
    ++position;
    while (position < bytes.size() && !StartsCharacter(bytes[position]))
        ++position;
    return position;
}

// The byte position of the character before the one at `position`.
uint32_t PreviousCharacter(const std::string& bytes, uint32_t position)
{
    while (position > 0) {
        --position;
        if (StartsCharacter(bytes[position]))
            break;
    }
    return position;
}

}  // namespace

ToolTip::ToolTip(Frame* frame) : Window(frame, nullptr, "ToolTip")
{
}

Font* ToolTip::GetTipFont() const
{
    Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetFont(fontId_) : nullptr;
}

float ToolTip::GetTipScale() const
{
    return GetFrameDisplayScale();
}

std::vector<uint32_t> ToolTip::FindBreaks(Font& font, float scale) const
{
    std::vector<uint32_t> breaks;
    const std::string& bytes = text_.Bytes();
    const auto end = static_cast<uint32_t>(bytes.size());
    const auto width = [&](uint32_t from, uint32_t to) {
        return font.GetStringWidth(String(bytes.substr(from, to - from)), scale);
    };
    uint32_t segment = 0;
    while (breaks.size() < kMaxBreaks && segment < end && width(segment, end) > maxWidth_) {
        // 0: no blank or hyphen seen yet; a position after one is never 0.
        uint32_t afterBlank = 0;
        uint32_t breakAt = 0;
        for (uint32_t position = segment; position < end; position = NextCharacter(bytes, position)) {
            if (bytes[position] == '\n') {
                segment = position + 1;
                afterBlank = 0;
                continue;
            }
            const uint32_t next = NextCharacter(bytes, position);
            if (width(segment, next) <= maxWidth_) {
                if (bytes[position] == ' ' || bytes[position] == '-')
                    afterBlank = next;
                continue;
            }
            if (afterBlank != 0) {
                breakAt = afterBlank;
            } else {
                // One character fewer than the widest prefix that fits, but never an empty line:
                // a width that holds at most one character still shows one per line.
                const uint32_t before = PreviousCharacter(bytes, position);
                breakAt = before > segment ? before : std::max(position, NextCharacter(bytes, segment));
            }
            break;
        }
        if (breakAt == 0 || breakAt >= end)
            break;
        breaks.push_back(breakAt);
        segment = breakAt;
    }
    return breaks;
}

void ToolTip::SetText(const String& text)
{
    // Compared with the text as given: the shown one may hold the breaks wrapping inserted.
    if (layoutCount_ != 0 && text == givenText_)
        return;
    givenText_ = text;
    text_ = text;
    if (wrap_) {
        if (Font* font = GetTipFont()) {
            const std::vector<uint32_t> breaks = FindBreaks(*font, GetTipScale());
            for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
                text_.Insert(*it, "\n");
        }
    }
    text_.Split('\n', lines_);
    ++layoutCount_;
    FitToText();
    InvalidateWhole();
}

SimpleToolTip::SimpleToolTip(Frame* frame, Window*) : ToolTip(frame)
{
}

String SimpleToolTip::GetLine(uint32_t index) const
{
    return index < GetLines().size() ? GetLines()[index] : String("");
}

int32_t SimpleToolTip::GetTextWidth() const
{
    Font* const font = GetTipFont();
    if (font == nullptr)
        return 0;
    int32_t widest = 0;
    for (const String& line : GetLines())
        widest = std::max(widest, font->GetStringWidth(line, GetTipScale()));
    return widest;
}

void SimpleToolTip::FitToText()
{
    Font* const font = GetTipFont();
    const int32_t lineHeight = (font != nullptr ? font->GetHeight() : 0) + 2;
    Resize(GetTextWidth() + kHorizontalPadding, lineHeight * static_cast<int32_t>(GetLines().size()) + 2);
}

void SimpleToolTip::Paint(DrawContext& dc)
{
    const uint8_t alpha = GetEffectiveAlpha();
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    dc.FillRect(Rect(0, w - 1, 0, h - 1), DrawContext::kFrame, kFrameColor, alpha);
    dc.FillRect(Rect(1, w - 2, 1, h - 2), DrawContext::kFill, kFillColor, alpha);
    Font* const font = GetText().IsEmpty() ? nullptr : GetTipFont();
    if (font != nullptr) {
        // The rows FitToText sized: the frame and a pixel above the first, two between lines.
        const int32_t lineHeight = font->GetHeight() + 2;
        for (uint32_t i = 0; i < GetLines().size(); ++i)
            dc.DrawText(*font, Point(kHorizontalPadding / 2, 2 + static_cast<int32_t>(i) * lineHeight), GetLine(i),
                        kTextColor, alpha);
    }
    Window::Paint(dc);
}

}  // namespace UI
