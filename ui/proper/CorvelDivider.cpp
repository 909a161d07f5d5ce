#include "ui/proper/CorvelDivider.h"

#include <cstdint>
#include <optional>

#include "ui/canvas/Canvas.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

constexpr const char* kColorId = "Color ID";

}  // namespace

CorvelDivider::CorvelDivider(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    // Resized, not fixed: a layout's bounds must still size it.
    ResizeWidth(1);
    ResizeHeight(10);
    if (Signal<>* signal = GetAddedPropertySignal(AddStringProperty(kColorId, "String", String())))
        signal->Connect(*this, [this] { OnColorIdChanged(); });
}

void CorvelDivider::OnColorIdChanged()
{
    const String name = GetStringProperty(kColorId).value_or(String());
    if (name.IsEmpty())
        return;
    const std::optional<uint32_t> color = GetPaletteColor(name);
    if (!color)
        return;
    SetColorProperty(*color);
    InvalidateWhole();
}

void CorvelDivider::Paint(DrawContext& dc)
{
    // Read at every paint, so that a zero colour follows palette edits without a notification.
    const uint32_t own = GetUIntProperty("Color").value_or(0u);
    uint32_t color = own;
    uint8_t alpha = static_cast<uint8_t>(own >> 24);
    if (own == 0u) {
        Canvas* const canvas = GetCanvas();
        color = GetPaletteColor(kColorEntry).value_or(0u);
        alpha = canvas != nullptr ? canvas->GetPaletteAlpha(kAlphaEntry).value_or(0) : 0;
    }
    dc.FillRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), DrawContext::kFill, color, alpha);
}

}  // namespace UI
