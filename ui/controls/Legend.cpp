#include "ui/controls/Legend.h"

#include <algorithm>
#include <cmath>

#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

namespace UI {

namespace {

constexpr uint32_t kOnFrameColor = 0xFF000000u;
constexpr uint32_t kOffFrameColor = 0xFFFFFFFFu;
// The margin at the legend's left, and between items.
constexpr int32_t kMargin = 14;
constexpr int32_t kItemGap = 12;
// Room above and below the swatch, and the padding of the height.
constexpr int32_t kSwatchRoom = 8;
constexpr int32_t kHeightPadding = 6;
// How far right of an item's end a click still counts for it.
constexpr int32_t kClickSlack = 6;

}  // namespace

Legend::Legend(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    SetCursor(Cursor(Cursor::Hand), false);
    SetEnabled(false);
    // Its size follows from its items, so layout files keep none.
    DisableSaveSize();
    for (const PropertyHandle& added :
         {AddBoolProperty(kPlaceTextOnLeft, "Bool", true), AddIntProperty(kTextLabelsYOffset, "Int", 0)}) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, [this] { Relayout(); });
    }
}

Legend::~Legend() = default;

bool Legend::TextOnLeft() const
{
    return GetBoolProperty(kPlaceTextOnLeft).value_or(true);
}

int32_t Legend::FontHeight() const
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont() : nullptr;
    return font != nullptr ? font->GetHeight() : 0;
}

void Legend::AddItem(uint32_t color, const String& text, std::optional<uint32_t> labelColor)
{
    const size_t index = items_.size();
    while (itemStates_.size() <= index) {
        auto state = std::make_shared<Controller::BoolParamMemory>(true);
        state->GetSignal().Connect(*this, [this](bool&) { InvalidateWhole(); });
        itemStates_.push_back(std::move(state));
    }
    LegendItem item;
    item.state = itemStates_[index].get();
    item.state->SetValue(true);
    item.colors = {color};
    item.labelWindow = new Text(GetFrame(), this, String("Legend Item %1").Arg(static_cast<uint32_t>(index)), text);
    item.labelWindow->SetColorProperty(labelColor.value_or(kDefaultLabelColor));
    item.labelWindow->SetPreRendered(true);
    items_.push_back(item);
    Relayout();
    InvalidateWhole();
}

void Legend::PlaceLabel(LegendItem& item, int32_t& x, int32_t y)
{
    item.labelWindow->SetPosition(x, y);
    x += item.labelWindow->GetWidth();
}

void Legend::Relayout()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t fontHeight = FontHeight();
    int32_t required = kMargin;
    for (size_t i = 0; i < items_.size(); ++i)
        required += (i == 0 ? 1 : kItemGap + 1) + items_[i].labelWindow->GetWidth() - 1 + swatchWidth_ + swatchGap_;
    if (!items_.empty())
        required += 1;

    int32_t x = std::max(0, alignRight_ ? w - required - kMargin : kMargin);
    const bool textOnLeft = TextOnLeft();
    const int32_t labelY = (h - fontHeight) / 2 + GetIntProperty(kTextLabelsYOffset).value_or(0);
    const int32_t swatchTop = (h - swatchHeight_) / 2;
    for (LegendItem& item : items_) {
        if (textOnLeft) {
            PlaceLabel(item, x, labelY);
            item.swatch =
                Rect(x + swatchGap_, x + swatchGap_ + swatchWidth_ - 1, swatchTop, swatchTop + swatchHeight_ - 1);
            x = item.swatch.x2 + 1;
        } else {
            item.swatch = Rect(x, x + swatchWidth_ - 1, swatchTop, swatchTop + swatchHeight_ - 1);
            x += swatchWidth_ + swatchGap_;
            PlaceLabel(item, x, labelY);
        }
        x += kItemGap;
    }

    requiredWidth_ = required;
    SetSize(required, std::max(fontHeight, swatchHeight_ + kSwatchRoom) + kHeightPadding);
}

void Legend::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const uint8_t alpha = GetEffectiveAlpha();
    dc.FillRect(Rect(0, w - 1, 0, h - 1), DrawContext::kFill, backgroundColor_,
                static_cast<uint8_t>(backgroundColor_ >> 24));
    if (w >= requiredWidth_) {
        for (const LegendItem& item : items_) {
            const Rect& s = item.swatch;
            const bool on = item.state->GetValue();
            if (on)
                dc.DrawRect(Rect(s.x1 - 1, s.x2 + 1, s.y1 - 1, s.y2 + 1), DrawContext::kFrame, kOnFrameColor, alpha);
            else
                dc.DrawRect(s, DrawContext::kFrame, kOffFrameColor, alpha);
            if (!on)
                continue;
            int32_t right = s.x2;
            if (item.hasFraction)
                right =
                    s.x1 - 1 + static_cast<int32_t>(std::lround(item.fraction * static_cast<float>(s.x2 - s.x1 + 1)));
            if (item.colors.size() == 1) {
                dc.FillRect(Rect(s.x1, right, s.y1, s.y2), DrawContext::kFill, item.colors[0], alpha);
            } else if (item.colors.size() == 2) {
                const int32_t half = s.x1 - 1 + (right - s.x1 + 1) / 2;
                dc.FillRect(Rect(s.x1, half, s.y1, s.y2), DrawContext::kFill, item.colors[0], alpha);
                dc.FillRect(Rect(half + 1, right, s.y1, s.y2), DrawContext::kFill, item.colors[1], alpha);
            }
        }
    }
    Window::Paint(dc);
}

bool Legend::OnLeftDown(const Point& point, uint32_t)
{
    if (GetWidth() < requiredWidth_)
        return true;
    const bool textOnLeft = TextOnLeft();
    for (uint32_t index = 0; index < items_.size(); ++index) {
        const Text* const label = items_[index].labelWindow;
        int32_t right = label->GetBounds().x2 + 1;
        if (textOnLeft)
            right += swatchGap_ + swatchWidth_;
        if (right + kClickSlack >= point.x) {
            itemClicked.Emit(index);
            return true;
        }
    }
    return false;
}

}  // namespace UI
