#include "flex/PrimitiveLabel.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "flex/FontFace.h"
#include "ui/core/Window.h"

namespace Brisvel::Primitive {

namespace {

// The label's font at its size, for measuring outside a paint. Metrics are hinted as the draw
// context's image surfaces hint them, so that a measured width is the width drawn at scale 1.
class MeasuringFont {
public:
    MeasuringFont(const FontFace& face, float size) : box_(face.BoundingBoxAt(size))
    {
        cairo_matrix_t fontMatrix;
        cairo_matrix_t deviceMatrix;
        cairo_matrix_init_scale(&fontMatrix, size, size);
        cairo_matrix_init_identity(&deviceMatrix);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        font_ = cairo_scaled_font_create(face.CairoFace(), &fontMatrix, &deviceMatrix, options);
        cairo_font_options_destroy(options);
    }
    MeasuringFont(const MeasuringFont&) = delete;
    MeasuringFont& operator=(const MeasuringFont&) = delete;
    ~MeasuringFont() { cairo_scaled_font_destroy(font_); }

    float Width(const std::string& text) const
    {
        if (text.empty() || cairo_scaled_font_status(font_) != CAIRO_STATUS_SUCCESS)
            return 0.0f;
        cairo_text_extents_t extents;
        cairo_scaled_font_text_extents(font_, text.c_str(), &extents);
        return static_cast<float>(extents.x_advance);
    }
    const FontFace::BoundingBox& Box() const { return box_; }

private:
    FontFace::BoundingBox box_;
    cairo_scaled_font_t* font_ = nullptr;
};

// The bytes of the UTF-8 character that starts at `at`, never beyond `end`; a stray continuation
// or an invalid lead byte counts as one character, so ill-formed text still advances.
size_t CharacterLength(const std::string& text, size_t at, size_t end)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    size_t n = 1;
    while (n < length && at + n < end && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// Where the character that ends at `end` starts, never before `begin`.
size_t PreviousCharacterStart(const std::string& text, size_t begin, size_t end)
{
    size_t at = end - 1;
    while (at > begin && end - at < 4 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

}  // namespace

std::shared_ptr<Label> Label::Create(const Rect& frame)
{
    auto label = std::make_shared<Label>(frame);
    label->Setup();
    return label;
}

Label::Label(const Rect& frame) : View(frame)
{
    record_.owner = this;
}

Label::~Label() = default;

void Label::MarkLayoutDirty()
{
    MarkMeasuredNodeDirty(*this);
    if (const std::shared_ptr<View> parent = GetParent().lock())
        parent->SetNeedsLayout();
}

void Label::SetText(const String& text)
{
    record_.text = text;
    MarkLayoutDirty();
    SetNeedsLayout();
    Invalidate();
}

void Label::SetTextColor(const Color& color)
{
    record_.color = color;
    Invalidate();
}

void Label::SetTypeface(const Typeface& typeface)
{
    if (&typeface != &record_.typeface)
        record_.typeface = typeface;
    if (GetParent().lock() != nullptr) {
        MarkLayoutDirty();
    } else {
        const TextSize size = IntrinsicSize();
        ModifyFrame([size](Rect& frame) {
            frame.width = size.width;
            frame.height = size.height;
        });
    }
    Invalidate();
}

std::shared_ptr<const FontFace> Label::ResolveFace()
{
    if (face_ == nullptr || !(faceTypeface_ == record_.typeface)) {
        face_ = record_.typeface.ResolveSkTypeface();
        faceTypeface_ = record_.typeface;
    }
    return face_;
}

TextSize Label::IntrinsicSize()
{
    std::shared_ptr<const FontFace> face = ResolveFace();
    if (!face)
        return {};
    const std::string_view text = ApplyCJKFallback(record_.text.Bytes(), face, record_.typeface);
    const MeasuringFont font(*face, record_.typeface.GetSize());
    return {std::ceil(font.Width(std::string(text))), std::ceil(font.Box().bottom - font.Box().top)};
}

float Label::TextWidth(const std::string& text)
{
    std::shared_ptr<const FontFace> face = ResolveFace();
    if (!face)
        return 0.0f;
    const MeasuringFont font(*face, record_.typeface.GetSize());
    return std::ceil(font.Width(std::string(ApplyCJKFallback(text, face, record_.typeface))));
}

float Label::Baseline(float height)
{
    std::shared_ptr<const FontFace> face = ResolveFace();
    if (!face)
        return height * 0.5f;
    ApplyCJKFallback(record_.text.Bytes(), face, record_.typeface);
    const FontFace::BoundingBox box = face->BoundingBoxAt(record_.typeface.GetSize());
    return (height - (box.bottom - box.top)) * 0.5f + std::fabs(box.top);
}

YGSize Label::MeasureForYoga(float, float)
{
    const TextSize size = IntrinsicSize();
    return YGSize{size.width, size.height};
}

void Label::Draw(const Rect& bounds, DrawContext& context)
{
    // The drawing state belongs to the one implementation; another context draws with its own.
    auto* const state = dynamic_cast<Quendle::DrawContext*>(&context);
    if (state != nullptr) {
        state->antiAlias = true;
        state->fillColor = record_.color;
        // This context writes text in its stroke colour.
        state->strokeColor = record_.color;
    }
    // The text sits in the content box: a padding the layout gave the label is room around it.
    const YGNodeRef node = GetYogaNode();
    const float left = node != nullptr ? YGNodeLayoutGetPadding(node, YGEdgeLeft) : 0.0f;
    const float top = node != nullptr ? YGNodeLayoutGetPadding(node, YGEdgeTop) : 0.0f;
    const float right = node != nullptr ? YGNodeLayoutGetPadding(node, YGEdgeRight) : 0.0f;
    const float bottom = node != nullptr ? YGNodeLayoutGetPadding(node, YGEdgeBottom) : 0.0f;
    const float width = std::max(0.0f, bounds.width - left - right);
    const float y = top + Baseline(std::max(0.0f, bounds.height - top - bottom));
    const float x = std::round(left + (record_.alignment == 0 ? 0.0f : record_.alignment == 2 ? width : width * 0.5f));
    if (!record_.truncation) {
        context.DrawText(record_.typeface, record_.text.Bytes(), Point{x, y}, record_.alignment);
        return;
    }
    std::shared_ptr<const FontFace> face = ResolveFace();
    if (!face)
        return;
    const std::string text(ApplyCJKFallback(record_.text.Bytes(), face, record_.typeface));
    const MeasuringFont font(*face, record_.typeface.GetSize());
    const std::string shown = TruncateText(
        text, width, [&font](const std::string& candidate) { return font.Width(candidate); }, *record_.truncation);
    context.DrawText(record_.typeface, shown, Point{x, y}, record_.alignment);
}

std::string Label::TruncateText(const std::string& text, float width, const Measure& measure, TextTruncationMode mode,
                                std::string_view ellipsis)
{
    if (measure(text) <= width)
        return text;
    const std::string e(ellipsis);
    if (measure(e) > width)
        return std::string();
    const bool growsHead = mode == TextTruncationMode::EllipsizeCenter || mode == TextTruncationMode::EllipsizeEnd;
    const bool growsTail =
        mode == TextTruncationMode::EllipsizeCenter || mode == TextTruncationMode::EllipsizeBeginning;
    size_t headEnd = 0;
    size_t tailStart = text.size();
    const auto fits = [&](size_t head, size_t tail) {
        return measure(text.substr(0, head) + e + text.substr(tail)) <= width;
    };
    while (headEnd < tailStart && (growsHead || growsTail)) {
        if (growsHead) {
            const size_t next = headEnd + CharacterLength(text, headEnd, tailStart);
            if (!fits(next, tailStart))
                break;
            headEnd = next;
        }
        if (growsTail && headEnd < tailStart) {
            const size_t previous = PreviousCharacterStart(text, headEnd, tailStart);
            if (!fits(headEnd, previous))
                break;
            tailStart = previous;
        }
    }
    return text.substr(0, headEnd) + e + text.substr(tailStart);
}

}  // namespace Brisvel::Primitive
