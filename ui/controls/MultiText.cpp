#include "ui/controls/MultiText.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Font.h"

namespace UI {

namespace {

constexpr const char* kText = "Text";
constexpr const char* kFont = "Font";
constexpr const char* kJustification = "Justification";

bool IsContinuationByte(char byte)
{
    const auto value = static_cast<uint8_t>(byte);
    return value >= 0x80 && value < 0xC0;
}

// A space or one of the control characters tab, line feed, vertical tab, form feed, return.
bool IsBreakable(char byte)
{
    return byte == ' ' || (byte >= 9 && byte <= 13);
}

}  // namespace

MultiText::MultiText(Frame* frame, Window* parent, const String& name, const String& text,
                     std::optional<unsigned int> fontId, bool fitToLines, Justification justification,
                     std::optional<uint32_t> color)
    : Window(frame, parent, name), text_(text), fontId_(fontId), fitToLines_(fitToLines), justification_(justification)
{
    SetDesignerMode(0);
    if (color)
        AssignUIntProperty("Color", *color);
    SetEnabled(false);
    SetBounds(GetBounds().x1, GetBounds().y1, 100, 30);
    if (fitToLines_) {
        FitWidthToLines();
        FitHeightToLines();
    }

    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kText, "String", text)))
        signal->Connect(*this, [this] {
            String changed = GetStringProperty(kText).value_or(String());
            if (changed.Bytes() == text_.Bytes())
                return;
            text_ = std::move(changed);
            LayoutLines();
        });
    if (Signal<>* signal = GetAddedPropertySignal(AddUIntProperty(kFont, "UInt", 0u)))
        signal->Connect(*this, [this] {
            const std::optional<unsigned int> font = GetUIntProperty(kFont);
            if (font == fontId_)
                return;
            fontId_ = font;
            LayoutLines();
        });
    RegisterJustificationProperty();
}

MultiText* MultiText::Create(Frame* frame, Window* parent, const String& name)
{
    return new MultiText(frame, parent, name, String(""));
}

MultiText::~MultiText()
{
    // The lines go while they are still children, so none is left behind as a top-level window.
    DropLines();
}

void MultiText::RegisterJustificationProperty()
{
    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<Justification>(canvas->GetPropertyTypeRegistry(), kJustificationTypeName,
                                                {"Left", "Center", "Right"});
    if (Signal<>* signal =
            GetAddedPropertySignal(AddTypedProperty(kJustification, kJustificationTypeName, justification_)))
        signal->Connect(*this, [this] { OnJustificationPropertyChanged(); });
    OnJustificationPropertyChanged();
}

void MultiText::OnJustificationPropertyChanged()
{
    const std::optional<Justification> justification = GetTypedProperty<Justification>(kJustification);
    if (!justification || *justification == justification_)
        return;
    justification_ = *justification;
    LayoutLines();
}

void MultiText::SetText(String text)
{
    SetStringProperty(kText, std::move(text));
}

void MultiText::DropLines()
{
    // Taken out first: deleting a line reaches back into this window's child list.
    std::vector<std::shared_ptr<Text>> lines = std::move(lines_);
    lines_.clear();
    lines.clear();
}

std::shared_ptr<Text> MultiText::CreateLine()
{
    auto* const line = new Text(GetFrame(), this, String("Text %1").Arg(static_cast<uint32_t>(lines_.size())), "",
                                std::nullopt, 4, std::nullopt, std::nullopt, std::nullopt, true);
    line->SetOwnedByParent(false);
    std::shared_ptr<Text> held(line);
    lines_.push_back(held);
    ApplyLineStyle(*line);
    return held;
}

void MultiText::ApplyLineStyle(Text& line)
{
    line.SetFont(fontId_);
}

int32_t MultiText::LineHeight() const
{
    Canvas* const canvas = GetCanvas();
    Font* const font =
        canvas != nullptr
            ? canvas->GetFont(fontId_ ? std::optional<int32_t>(static_cast<int32_t>(*fontId_)) : std::nullopt)
            : nullptr;
    return font != nullptr ? font->GetHeight() : 0;
}

void MultiText::LayoutLines()
{
    laidOutSize_ = Size(GetWidth(), GetHeight());
    layoutValid_ = true;
    ++layoutCount_;
    DropLines();
    const std::shared_ptr<Text> first = CreateLine();
    const int32_t width = GetWidth();
    std::vector<String> pieces;
    std::vector<int32_t> indents;
    SplitLines(text_, width, *first, pieces, indents);
    for (std::size_t h = 0; h < pieces.size(); ++h) {
        const std::shared_ptr<Text> line = h == 0 ? first : CreateLine();
        line->SetText(pieces[h]);
        const int32_t lineWidth = line->GetWidth();
        int32_t x = indents[h];
        if (justification_ == Justification::Center)
            x = width / 2 - lineWidth / 2;
        else if (justification_ == Justification::Right)
            x = indents[h] + width - lineWidth;
        const auto y = static_cast<int32_t>(h) * (line->GetHeight() + lineSpacing_);
        line->SetBounds(x, y, lineWidth, line->GetHeight());
    }
    OnColorChanged();
    OnAlphaChanged(GetInheritedAlpha(), 0);
}

void MultiText::SplitLines(const String& text, int32_t width, const Text& measure, bool fitToLines,
                           std::vector<String>& lines, std::vector<int32_t>& indents)
{
    if (width <= 0) {
        lines.push_back(text);
        indents.push_back(0);
        return;
    }
    if (text.IsEmpty()) {
        lines.push_back(String(""));
        indents.push_back(0);
        return;
    }
    const auto emit = [&](std::string piece, int32_t indent) {
        lines.push_back(String(std::move(piece)).Trimmed());
        indents.push_back(indent);
    };
    const auto measured = [&](const std::string& bytes, std::size_t count) {
        return measure.MeasureText(String(bytes.substr(0, count)));
    };
    std::string remainder = text.Bytes();
    int32_t indent = 0;
    int32_t hanging = 0;
    std::size_t i = 0;
    while (i <= remainder.size()) {
        if (i < remainder.size() && IsContinuationByte(remainder[i])) {
            ++i;
            continue;
        }
        if (i < remainder.size() && remainder[i] == '\n') {
            emit(remainder.substr(0, i), indent);
            remainder.erase(0, i + 1);
            indent = 0;
            hanging = 0;
            i = 0;
            continue;
        }
        if (i < remainder.size() && remainder[i] == '\t') {
            remainder.erase(i, 1);
            hanging = measured(remainder, i) + 2;
            continue;
        }
        if (!fitToLines && i > 0 && measured(remainder, i) > width) {
            std::size_t hard = 0;
            std::size_t j = i;
            while (j > 0) {
                --j;
                if (!IsContinuationByte(remainder[j])) {
                    hard = j;
                    break;
                }
            }
            // The space that overflowed may itself be the break: what stands before it fits.
            std::size_t soft = 0;
            for (std::size_t k = hard + 1; k-- > 1;) {
                if (IsBreakable(remainder[k])) {
                    soft = k;
                    break;
                }
            }
            // A first character wider than the width still makes a line of its own, so that
            // splitting always moves on.
            const std::size_t cut = soft > 0 ? soft : (hard > 0 ? hard : i);
            if (cut == remainder.size())
                break;
            emit(remainder.substr(0, cut), indent);
            remainder.erase(0, cut);
            indent = hanging;
            i = 0;
            continue;
        }
        ++i;
    }
    emit(remainder, indent);
}

void MultiText::FitWidthToLines(std::optional<unsigned int> line)
{
    if (lines_.empty() || (line && *line >= lines_.size()))
        return;
    int32_t width = 0;
    if (line) {
        width = lines_[*line]->GetWidth();
    } else {
        for (const std::shared_ptr<Text>& each : lines_)
            width = std::max(width, each->GetWidth());
    }
    SetBounds(GetBounds().x1, GetBounds().y1, width, GetHeight());
}

void MultiText::FitHeightToLines(std::optional<int32_t> count)
{
    const int32_t n = count.value_or(static_cast<int32_t>(lines_.size()));
    SetBounds(GetBounds().x1, GetBounds().y1, GetWidth(), lineSpacing_ * (n - 1) + n * LineHeight());
}

void MultiText::SetLineSpacing(int32_t spacing)
{
    if (spacing == lineSpacing_)
        return;
    lineSpacing_ = spacing;
    LayoutLines();
}

void MultiText::Layout()
{
    if (!layoutValid_ || laidOutSize_.width != GetWidth() || laidOutSize_.height != GetHeight())
        LayoutLines();
}

void MultiText::OnColorChanged()
{
    const uint32_t color = GetColor();
    for (const std::shared_ptr<Text>& line : lines_)
        line->SetColorProperty(color);
}

void MultiText::OnAlphaChanged(uint8_t, int)
{
    for (const std::shared_ptr<Text>& line : lines_)
        line->SetAlpha(GetOwnAlpha());
}

void MultiText::OnDisplayScaleChanged()
{
    FitWidthToLines();
    FitHeightToLines();
    layoutValid_ = false;
}

bool MultiText::OnLeftDown(const Point&, uint32_t)
{
    mouseDownSignal_.Emit();
    return true;
}

bool MultiText::OnLeftDoubleClick(const Point&, uint32_t)
{
    doubleClickSignal_.Emit();
    return true;
}

}  // namespace UI
