#include "ui/controls/Text.h"

#include <string>
#include <utility>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"

namespace UI {

namespace {

constexpr const char* kText = "Text";
constexpr const char* kBackgroundColor = "Background Color";
constexpr const char* kDropShadowEnabled = "Drop Shadow Enabled";
constexpr const char* kDropShadowColor = "Drop Shadow Color";
constexpr const char* kFont = "Font";
constexpr const char* kHAlignment = "HAlignment";
// The frame's default text colour: opaque white.
constexpr uint32_t kDefaultTextColor = 0xFFFFFFFFu;
// U+2026 HORIZONTAL ELLIPSIS in UTF-8.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

bool StartsCharacter(char byte)
{
    const auto value = static_cast<uint8_t>(byte);
    return value < 0x80 || value >= 0xC0;
}

uint8_t Channel(uint32_t color, int shift)
{
    return static_cast<uint8_t>((color >> shift) & 0xFFu);
}

}  // namespace

Text::Text(Frame* frame, Window* parent, const String& name, const String& text, std::optional<unsigned int> fontId,
           uint32_t designPlacement, std::optional<Point> position, std::optional<uint32_t> color,
           std::optional<String> paletteColorName, bool autoSize)
    : Window(frame, parent, name), text_(text), fontId_(fontId), paletteColorName_(std::move(paletteColorName)),
      autoSize_(autoSize)
{
    SetDesignerMode(designPlacement);
    SetEnabled(false);
    AddStyleClass("CanvasText");
    // Base values, not code sets: a layout or the style sheet may still give the label its colour.
    AssignUIntProperty("Color", color.value_or(kDefaultTextColor));
    if (autoSize_)
        DisableSaveSize();
    if (color)
        AssignUIntProperty("Alpha", *color >> 24);
    if (paletteColorName_)
        ApplyPaletteColor();

    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    connect(AddStringProperty(kText, "String", text), [this] { OnTextPropertyChanged(); });
    connect(AddUIntProperty(kBackgroundColor, "Color", 0u), [this] {
        backgroundColor_ = GetUIntProperty(kBackgroundColor);
        InvalidateWhole();
    });
    // The pre-rendered masks carry the shadow, so a change of it renders them anew.
    connect(AddBoolProperty(kDropShadowEnabled, "Bool", true), [this] {
        dropShadowEnabled_ = GetBoolProperty(kDropShadowEnabled).value_or(true);
        DropSnapshot();
        InvalidateWhole();
    });
    dropShadowEnabled_ = GetBoolProperty(kDropShadowEnabled).value_or(true);
    connect(AddUIntProperty(kDropShadowColor, "Color", 0u), [this] {
        dropShadowColor_ = GetUIntProperty(kDropShadowColor);
        DropSnapshot();
        InvalidateWhole();
    });
    connect(AddUIntProperty(kFont, "UInt", 0u), [this] { SetFont(GetUIntProperty(kFont)); });
    RegisterHAlignmentProperty();

    if (position)
        SetPosition(position->x, position->y);
    AutoSize(text_.IsEmpty());
}

Text::~Text() = default;

void Text::RegisterHAlignmentProperty()
{
    if (Canvas* canvas = GetCanvas())
        RegisterCaselessEnumType<HAlignment>(canvas->GetPropertyTypeRegistry(), kHAlignmentTypeName,
                                             {"Left", "Center", "Right"});
    if (Signal<>* signal = GetAddedPropertySignal(AddTypedProperty(kHAlignment, kHAlignmentTypeName, hAlignment_)))
        signal->Connect(*this, [this] { OnHAlignmentPropertyChanged(); });
    OnHAlignmentPropertyChanged();
}

void Text::OnHAlignmentPropertyChanged()
{
    // Deliberately neither re-sized nor repainted: the next paint and auto-size read it.
    if (const std::optional<HAlignment> alignment = GetTypedProperty<HAlignment>(kHAlignment))
        hAlignment_ = *alignment;
}

void Text::OnTextPropertyChanged()
{
    String text = GetStringProperty(kText).value_or(String());
    if (text.Bytes() == text_.Bytes())
        return;
    text_ = std::move(text);
    AutoSize(false);
    DropSnapshot();
    InvalidateWhole();
}

void Text::SetText(String text)
{
    SetStringProperty(kText, std::move(text));
}

String Text::GetText() const
{
    return GetStringProperty(kText).value_or(String());
}

Font* Text::GetTextFont() const
{
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return nullptr;
    return canvas->GetFont(fontId_ ? std::optional<int32_t>(static_cast<int32_t>(*fontId_)) : std::nullopt);
}

void Text::SetFont(std::optional<unsigned int> fontId)
{
    if (fontId == fontId_)
        return;
    fontId_ = fontId;
    AutoSize(false);
    DropSnapshot();
    InvalidateWhole();
    fontChangedSignal_.Emit();
}

void Text::SetAutoSize(bool autoSize)
{
    if (autoSize == autoSize_)
        return;
    autoSize_ = autoSize;
    AutoSize(false);
}

void Text::AutoSize(bool heightOnly)
{
    if (!autoSize_)
        return;
    // A font the canvas lacks has no measurements: the label keeps its size.
    Font* const font = GetTextFont();
    if (font == nullptr)
        return;
    const int32_t oldWidth = GetWidth();
    const int32_t width = text_.IsEmpty() ? 0 : MeasureText(text_);
    const int32_t height = font->GetHeight();
    if (heightOnly) {
        SetHeight(height);
        return;
    }
    SetSize(width, height);
    if (width == oldWidth)
        return;
    const HAlignment alignment = GetTypedProperty<HAlignment>(kHAlignment).value_or(hAlignment_);
    const Rect& bounds = GetBounds();
    if (alignment == HAlignment::Center)
        SetPosition(bounds.x1 - (width - oldWidth) / 2, bounds.y1);
    else if (alignment == HAlignment::Right)
        SetPosition(bounds.x1 + oldWidth - width, bounds.y1);
}

void Text::SetPreRendered(bool preRendered)
{
    if (preRendered == preRendered_)
        return;
    preRendered_ = preRendered;
    DropSnapshot();
}

void Text::SetBackgroundColor(std::optional<uint32_t> color)
{
    if (color)
        SetUIntProperty(kBackgroundColor, *color);
    else
        backgroundColor_.reset();
    InvalidateWhole();
}

float Text::DisplayScale() const
{
    return GetFrameDisplayScale();
}

int32_t Text::MeasureText(const String& text) const
{
    Font* const font = GetTextFont();
    return font != nullptr ? font->GetStringWidth(text, DisplayScale()) : 0;
}

std::optional<unsigned int> Text::CharIndexAtX(int32_t x) const
{
    if (text_.IsEmpty())
        return std::nullopt;
    const std::string& bytes = text_.Bytes();
    int32_t before = 0;
    for (unsigned int i = 0; i < bytes.size(); ++i) {
        const int32_t after = MeasureText(String(bytes.substr(0, i + 1)));
        if (x < (after + before) / 2)
            return i;
        before = after;
    }
    return static_cast<unsigned int>(bytes.size());
}

String Text::ElideToWidth(const String& text, int32_t width) const
{
    if (MeasureText(text) < width)
        return text;
    if (width < MeasureText(kEllipsis))
        return String("");
    const std::string& bytes = text.Bytes();
    std::string result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (StartsCharacter(bytes[i]) && MeasureText(String(result + kEllipsis)) > width) {
            // Back to the start of the last whole character.
            while (!result.empty()) {
                const char last = result.back();
                result.pop_back();
                if (StartsCharacter(last))
                    break;
            }
            break;
        }
        result.push_back(bytes[i]);
    }
    return String(result + kEllipsis);
}

std::shared_ptr<DIBits> Text::RenderText(const String& text, Font& font, Size size, uint32_t color,
                                         std::optional<uint32_t> shadowColor, float scale)
{
    OffscreenMemoryDrawContext context("Pre-rendered Text");
    context.Resize(size, scale);
    context.DrawRect(Rect(0, size.width - 1, 0, size.height - 1), DrawContext::kFill, 0xFF000000u, 255);
    context.DrawText(font, Point(0, 0), text, 0xFFFFFFFFu, 255);
    std::shared_ptr<DIBits> bits = context.Snapshot();
    if (bits == nullptr || bits->pixels == nullptr)
        return bits;
    bits->hasAlpha = true;
    for (int32_t y = 0; y < bits->height; ++y) {
        uint32_t* row = bits->pixels.get() + int64_t{y} * bits->stride;
        for (int32_t x = 0; x < bits->width; ++x) {
            const uint32_t coverage = Channel(row[x], 16);
            if (!shadowColor) {
                row[x] = (coverage << 24) | (color & 0x00FFFFFFu);
                continue;
            }
            // The text at coverage c over its shadow at 3c/4, composited into one straight-alpha
            // pixel, so that one blit yields what drawing both would.
            const uint32_t shadow = coverage * 3 / 4;
            const uint32_t under = shadow * (255 - coverage) / 255;
            const uint32_t alpha = coverage + under;
            if (alpha == 0) {
                row[x] = color & 0x00FFFFFFu;
                continue;
            }
            uint32_t pixel = alpha << 24;
            for (const int shift : {16, 8, 0}) {
                const uint32_t mixed =
                    (Channel(color, shift) * coverage + Channel(*shadowColor, shift) * under + alpha / 2) / alpha;
                pixel |= (mixed > 255 ? 255u : mixed) << shift;
            }
            row[x] = pixel;
        }
    }
    return bits;
}

int32_t Text::AlignedX(int32_t contentWidth) const
{
    switch (hAlignment_) {
    case HAlignment::Center:
        return (GetWidth() - contentWidth) / 2;
    case HAlignment::Right:
        return GetWidth() - contentWidth;
    case HAlignment::Left:
        break;
    }
    return 0;
}

void Text::Paint(DrawContext& dc)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const uint32_t color = GetColor();
    const uint8_t alpha = GetEffectiveAlpha();
    const bool shadow = dropShadowEnabled_ && dropShadowColor_.has_value();
    if (preRendered_ && (snapshot_ == nullptr || snapshot_->scale != dc.GetScale())) {
        Font* const font = GetTextFont();
        DropSnapshot();
        if (!text_.IsEmpty() && font != nullptr && width > 0 && height > 0) {
            snapshot_ = RenderText(text_, *font, Size(width, height), color, std::nullopt, dc.GetScale());
            // The shadow as a mask of its own, so that both blend at their own alphas as the
            // glyphs would; one combined mask is exact only at full opacity.
            if (shadow && snapshot_ != nullptr) {
                shadowSnapshot_ = snapshot_->Clone();
                DIBits::Colorize(shadowSnapshot_, *dropShadowColor_, false);
            }
        }
    }
    if (backgroundColor_)
        dc.FillRect(Rect(0, width - 1, 0, height - 1), DrawContext::kFill, *backgroundColor_,
                    static_cast<uint8_t>(*backgroundColor_ >> 24));
    if (snapshot_ != nullptr && snapshot_->pixels != nullptr) {
        const auto logicalWidth = static_cast<int32_t>(static_cast<float>(snapshot_->width) / snapshot_->scale);
        const auto logicalHeight = static_cast<int32_t>(static_cast<float>(snapshot_->height) / snapshot_->scale);
        const Rect source(0, logicalWidth - 1, 0, logicalHeight - 1);
        const Point at(AlignedX(logicalWidth), 0);
        if (shadowSnapshot_ != nullptr)
            dc.DrawBits(*shadowSnapshot_, source, at, static_cast<uint8_t>(3 * alpha / 4));
        dc.DrawBits(*snapshot_, source, at, alpha);
    } else if (!text_.IsEmpty()) {
        if (Font* const font = GetTextFont()) {
            const int32_t x = AlignedX(MeasureText(text_));
            if (shadow)
                dc.DrawText(*font, Point(x, 0), text_, *dropShadowColor_, static_cast<uint8_t>(3 * alpha / 4));
            dc.DrawText(*font, Point(x, 0), text_, color, alpha);
        }
    }
    Window::Paint(dc);
}

void Text::SetCenterY(int32_t y)
{
    const Rect& bounds = GetBounds();
    const int32_t height = bounds.y2 - bounds.y1 + 1;
    SetBounds(bounds.x1, y - height / 2, bounds.x2 - bounds.x1 + 1, height);
}

void Text::ApplyPaletteColor()
{
    const uint32_t color = ResolvePaletteColor(paletteColorName_).value_or(0u);
    SetColorProperty(color);
    SetAlpha(static_cast<uint8_t>(color >> 24));
}

void Text::OnColorChanged()
{
    DropSnapshot();
    InvalidateWhole();
}

void Text::OnAlphaChanged(uint8_t, int)
{
    DropSnapshot();
    InvalidateWhole();
}

void Text::OnPaletteChanged()
{
    if (paletteColorName_)
        ApplyPaletteColor();
}

void Text::OnDisplayScaleChanged()
{
    // An empty label keeps its width, as it did when it was made.
    AutoSize(text_.IsEmpty());
}

bool Text::OnLeftDown(const Point&, uint32_t)
{
    mouseDownSignal_.Emit();
    return true;
}

bool Text::OnLeftUp(const Point&, uint32_t)
{
    return false;
}

bool Text::OnLeftDoubleClick(const Point&, uint32_t)
{
    doubleClickSignal_.Emit();
    return true;
}

bool Text::OnRightDown(const Point& point, uint32_t modifiers)
{
    Point inFrame = point + GetFramePosition();
    rightMouseDownSignal_.Emit(inFrame, static_cast<unsigned int>(modifiers));
    return true;
}

}  // namespace UI
