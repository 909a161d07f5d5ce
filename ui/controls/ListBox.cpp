#include "ui/controls/ListBox.h"

#include <algorithm>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/FrameCodes.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

namespace {

constexpr uint32_t kPageUp = 0x21;
constexpr uint32_t kPageDown = 0x22;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;

String Hex2(uint32_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[3] = {digits[(byte >> 4) & 0xF], digits[byte & 0xF], 0};
    return String(text);
}

}  // namespace

// The cell.

ListBoxItem::ListBoxItem(Frame* frame, Window* parent, const String& name, const String& text, int fontId,
                         std::shared_ptr<Image> icon, int32_t cellHeight, const ListBoxItemColors& colors,
                         int32_t cellMargin, std::optional<int> elide)
    : Window(frame, parent, name), colors_(colors), icon_(std::move(icon)), fontId_(fontId), cellMargin_(cellMargin),
      elide_(elide)
{
    SetText(text);
    Resize(100, cellHeight);
}

void ListBoxItem::SetText(const String& text)
{
    // A row retitled on its own (a history's slot letter, say) shows its new text at once.
    if (!(text_ == text))
        InvalidateWhole();
    text_ = text;
    if (hasCustomToolTip_) {
        SetStringProperty("ToolTip", customToolTip_);
        return;
    }
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(fontId_) : nullptr;
    const float scale = GetHostedDisplayScale();
    const int32_t room = GetParent() != nullptr ? GetParent()->GetWidth() : 0;
    const bool wider = font != nullptr && font->GetStringWidth(text_, scale) > room;
    SetStringProperty("ToolTip", wider ? text_ : String());
}

String ListBoxItem::GetShownText() const
{
    String shown = text_;
    if (showNumber_)
        shown += String(": %1").Arg(number_);
    if (showSwatch_ && showSwatchText_) {
        shown +=
            String(": 0x%1%2%3").Arg(Hex2(swatchColor_ >> 16)).Arg(Hex2(swatchColor_ >> 8)).Arg(Hex2(swatchColor_));
        if ((swatchColor_ >> 24) < 0xFF)
            shown += String(" (alpha: 0x%1)").Arg(Hex2(swatchColor_ >> 24));
    }
    return shown;
}

void ListBoxItem::SetCustomToolTip(const String& tip)
{
    customToolTip_ = tip;
    hasCustomToolTip_ = true;
    SetText(text_);
}

void ListBoxItem::ClearCustomToolTip()
{
    customToolTip_ = String();
    hasCustomToolTip_ = false;
    SetText(text_);
}

void ListBoxItem::SetColors(const ListBoxItemColors& colors)
{
    colors_ = colors;
    InvalidateWhole();
}

void ListBoxItem::SetDividerColor(std::optional<uint32_t> color)
{
    dividerColor_ = color;
    InvalidateWhole();
}

void ListBoxItem::SetIconOnLeft(bool left)
{
    iconOnLeft_ = left;
    InvalidateWhole();
}

void ListBoxItem::SetHighlightIcon(bool highlight)
{
    highlightIcon_ = highlight;
    InvalidateWhole();
}

int32_t ListBoxItem::GetIconWidth() const
{
    return icon_ != nullptr ? std::max(icon_->GetSize1x().width, 0) : 0;
}

void ListBoxItem::SetFontId(int fontId)
{
    fontId_ = fontId;
    InvalidateWhole();
}

void ListBoxItem::SetSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    InvalidateWhole();
}

void ListBoxItem::SetHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    InvalidateWhole();
}

void ListBoxItem::SetOpacityLevel(uint8_t level)
{
    SetSubtreeAlpha(level);
}

void ListBoxItem::SetLeftMargin(int32_t margin)
{
    leftMargin_ = margin;
    InvalidateWhole();
}

void ListBoxItem::SetCornerRadius(int32_t radius)
{
    cornerRadius_ = radius;
    InvalidateWhole();
}

void ListBoxItem::SetCellMargin(int32_t margin)
{
    cellMargin_ = margin;
    InvalidateWhole();
}

void ListBoxItem::SetSwatch(uint32_t color, bool show, bool showText)
{
    swatchColor_ = color;
    showSwatch_ = show;
    showSwatchText_ = showText;
    InvalidateWhole();
}

void ListBoxItem::SetNumber(int32_t number, bool show)
{
    number_ = number;
    showNumber_ = show;
    InvalidateWhole();
}

int32_t ListBoxItem::TextStart() const
{
    int32_t start = leftMargin_;
    if (showSwatch_ || valueCell_.window != nullptr || boolCell_.window != nullptr)
        start = kTextAfterSwatch;
    if (attached_ != nullptr)
        start = attached_->GetWidth() + 2 * leftMargin_;
    if (icon_ != nullptr && iconOnLeft_)
        start = 2 * leftMargin_ + GetIconWidth();
    return start;
}

void ListBoxItem::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t m = cellMargin_;
    const int32_t l = leftMargin_;
    const uint8_t alpha = GetEffectiveAlpha();

    Rect fill(m, w - 1 - m, m, h - 1 - m);
    if (icon_ != nullptr && !highlightIcon_) {
        if (iconOnLeft_)
            fill.x1 = m + l + GetIconWidth();
        else
            fill.x2 = (w - 1 - m) - l - GetIconWidth();
    }
    std::optional<uint32_t> fillColor;
    uint8_t fillAlpha = 0;
    if (selected_) {
        fillColor = colors_.selectedFill.value_or(kDefaultSelectedFill);
        fillAlpha = colors_.selectedFill ? static_cast<uint8_t>(*colors_.selectedFill >> 24) : kDefaultFillAlpha;
    } else if (highlighted_) {
        fillColor = colors_.highlightedFill.value_or(kDefaultHighlightedFill);
        fillAlpha = colors_.highlightedFill ? static_cast<uint8_t>(*colors_.highlightedFill >> 24) : kDefaultFillAlpha;
    } else if (colors_.fill) {
        fillColor = colors_.fill;
        fillAlpha = static_cast<uint8_t>(*colors_.fill >> 24);
    }
    if (fillColor) {
        if (cornerRadius_ > 0)
            dc.DrawRoundRect(fill, cornerRadius_, DrawContext::kFill, *fillColor, fillAlpha);
        else
            dc.DrawRect(fill, DrawContext::kFill, *fillColor, fillAlpha);
    }

    const int32_t textStart = TextStart();
    if (showSwatch_) {
        dc.DrawRect(Rect(l, l + h - 5, 2, h - 3), DrawContext::kFrame, 0xFF000000u, alpha);
        dc.DrawRect(Rect(l + 1, l + h - 6, 3, h - 4), DrawContext::kFill, swatchColor_, alpha);
    }

    uint32_t textColor = colors_.text.value_or(kDefaultText);
    if (highlighted_ && colors_.highlightedText)
        textColor = *colors_.highlightedText;
    else if (selected_)
        textColor = colors_.selectedText.value_or(kDefaultSelectedText);

    Canvas* const canvas = GetCanvas();
    if (Font* const font = canvas != nullptr ? canvas->GetFont(fontId_) : nullptr) {
        String shown = GetShownText();
        if (elide_)
            shown = font->FitText(shown, w - 2 * m - 2 * textStart, *elide_, "\xE2\x80\xA6");
        dc.DrawText(*font, Point(textStart, (h - font->GetHeight()) / 2), shown, textColor, alpha);
    }

    if (icon_ != nullptr) {
        const Size size = icon_->GetSize1x();
        const int32_t x = iconOnLeft_ ? l : w - 2 * m - size.width - l;
        dc.DrawImage(*icon_, Point(x, m + (h - size.height - 2 * m) / 2), alpha);
    }
    if (dividerColor_)
        dc.DrawLine(Point(0, h - 1), Point(w - 1, h - 1), *dividerColor_, false, alpha, 1.0f);
    Window::Paint(dc);
}

// The list.

ListBox::ListBox(Frame* frame, Window* parent, const String& name, const ListBoxItemColors& colors,
                 std::optional<int> elide)
    : Window(frame, parent, name), itemElide(elide), colors_(colors)
{
    scrollView_ = new ScrollView(frame, this, "Scroll View", ScrollView::kVerticalStack, ScrollView::kNever);
    SetBounds(GetBounds().x1, GetBounds().y1, 200, 250);
    RegisterProperties();
    Native::AnnounceControl(this);
}

ListBox::~ListBox()
{
    // The cells are ours, not the scroll view's: they go before it does.
    if (scrollView_ != nullptr)
        scrollView_->ForgetAllContent();
    items_.clear();
}

void ListBox::RegisterProperties()
{
    const auto connect = [this](const PropertyHandle& added, auto&& effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, effect);
    };
    const auto eachItem = [this](auto&& apply) {
        for (const std::shared_ptr<ListBoxItem>& item : items_)
            apply(*item);
    };
    if (Canvas* canvas = GetCanvas())
        RegisterDefaultFontType(canvas->GetPropertyTypeRegistry());

    connect(AddBoolProperty("Icon On Left", "Bool", false), [this, eachItem] {
        iconOnLeft_ = GetBoolProperty("Icon On Left").value_or(false);
        eachItem([this](ListBoxItem& item) { item.SetIconOnLeft(iconOnLeft_); });
    });
    connect(AddBoolProperty("Highlight Icon", "Bool", true), [this, eachItem] {
        highlightIcon_ = GetBoolProperty("Highlight Icon").value_or(true);
        eachItem([this](ListBoxItem& item) { item.SetHighlightIcon(highlightIcon_); });
    });
    connect(AddIntProperty("Cell Height", "Int", kDefaultCellHeight), [this, eachItem] {
        cellHeight_ = GetIntProperty("Cell Height").value_or(kDefaultCellHeight);
        // A window is never less than empty, whatever height a layout gave.
        eachItem([this](ListBoxItem& item) { item.ResizeHeight(std::max(cellHeight_, 0)); });
        scrollView_->UpdateContentLayout();
    });
    connect(AddIntProperty("Cell Margin", "Int", 0), [this, eachItem] {
        cellMargin_ = GetIntProperty("Cell Margin").value_or(0);
        eachItem([this](ListBoxItem& item) { item.SetCellMargin(cellMargin_); });
    });
    connect(AddIntProperty("Cell Left Margin", "Int", 4), [this, eachItem] {
        const int32_t margin = GetIntProperty("Cell Left Margin").value_or(4);
        eachItem([margin](ListBoxItem& item) { item.SetLeftMargin(margin); });
    });
    connect(AddUIntProperty("Cell Round Rect Raidus", "UInt", 0u), [this, eachItem] {
        const auto radius = static_cast<int32_t>(GetUIntProperty("Cell Round Rect Raidus").value_or(0u));
        eachItem([radius](ListBoxItem& item) { item.SetCornerRadius(radius); });
    });
    connect(AddUIntProperty("Border Color", "Color", GetBorderColor()), [this] {
        borderColor_ = GetUIntProperty("Border Color");
        InvalidateWhole();
    });
    connect(AddUIntProperty("Divider Color", "Color", GetBorderColor()), [this, eachItem] {
        dividerColor_ = GetUIntProperty("Divider Color");
        eachItem([this](ListBoxItem& item) { item.SetDividerColor(dividerColor_); });
    });
    connect(AddTypedProperty<DefaultFont>("Font", kDefaultFontTypeName, DEFAULTFONT_NORMAL), [this, eachItem] {
        fontId_ = static_cast<int>(GetTypedProperty<DefaultFont>("Font").value_or(DEFAULTFONT_NORMAL));
        eachItem([this](ListBoxItem& item) { item.SetFontId(fontId_); });
    });
    connect(AddUIntProperty("Disabled Item Alpha", "UInt", 125u), [this] {
        disabledItemAlpha_ =
            static_cast<uint8_t>(std::min(GetUIntProperty("Disabled Item Alpha").value_or(125u), 255u));
        for (uint32_t i = 0; i < items_.size(); ++i) {
            ListBoxItem& item = *items_[i];
            item.SetDisabledAlpha(disabledItemAlpha_);
            const bool dimmed = dimAfterSelection && selectionIndex.IsValid() && i > selectionIndex.Get();
            if (!item.IsEnabled() || dimmed)
                item.SetOpacityLevel(disabledItemAlpha_);
        }
    });

    // Registration emits nothing: what a style sheet gave is read back here.
    iconOnLeft_ = GetBoolProperty("Icon On Left").value_or(false);
    highlightIcon_ = GetBoolProperty("Highlight Icon").value_or(true);
    cellHeight_ = GetIntProperty("Cell Height").value_or(kDefaultCellHeight);
    cellMargin_ = GetIntProperty("Cell Margin").value_or(0);
    borderColor_ = GetUIntProperty("Border Color");
    fontId_ = static_cast<int>(GetTypedProperty<DefaultFont>("Font").value_or(DEFAULTFONT_NORMAL));
    disabledItemAlpha_ = static_cast<uint8_t>(std::min(GetUIntProperty("Disabled Item Alpha").value_or(125u), 255u));
}

std::shared_ptr<ListBoxItem> ListBox::InsertItem(const String& text, std::shared_ptr<Image> icon,
                                                 std::optional<uint32_t> index)
{
    const auto count = static_cast<uint32_t>(items_.size());
    const uint32_t at = index ? std::min(*index, count) : count;
    if (selectionIndex.IsValid() && selectionIndex.Get() >= at)
        selectionIndex = checked_value<unsigned int>(selectionIndex.Get() + 1);
    auto item = std::make_shared<ListBoxItem>(
        GetFrame(), scrollView_, String("ListBoxItem %1").Arg(static_cast<int32_t>(count)), text, fontId_,
        std::move(icon), std::max(cellHeight_, 0), colors_, cellMargin_, itemElide);
    // The list box owns the cell through its reference; the scroll view only shows it.
    item->SetOwnedByParent(false);
    item->SetIconOnLeft(iconOnLeft_);
    item->SetHighlightIcon(highlightIcon_);
    item->SetDividerColor(dividerColor_);
    item->SetLeftMargin(GetIntProperty("Cell Left Margin").value_or(4));
    item->SetCornerRadius(static_cast<int32_t>(GetUIntProperty("Cell Round Rect Raidus").value_or(0u)));
    item->SetDisabledAlpha(disabledItemAlpha_);
    items_.insert(items_.begin() + at, item);
    item->SetEnabled(IsEnabled());
    item->SetOpacityLevel(IsEnabled() ? 255 : item->GetDisabledAlpha());
    scrollView_->InsertContent(at, item.get());
    InvalidateWhole();
    return item;
}

void ListBox::Clear()
{
    scrollView_->ForgetAllContent();
    // A cell an owner still holds stays a window of the scroll view: hidden, it shows nothing.
    for (const std::shared_ptr<ListBoxItem>& item : items_) {
        if (item.use_count() > 1)
            item->Hide();
    }
    items_.clear();
    selectionIndex = checked_value<unsigned int>(0, false);
    InvalidateWhole();
}

String ListBox::GetAccessibleValueText() const
{
    return GetSelection() ? GetItemText(*GetSelection()) : String("No selection");
}

void ListBox::ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot)
{
    selectionChanged.Connect(tracker, std::move(slot));
}

std::optional<String> ListBox::GetAccessibleItemName(int32_t id) const
{
    return GetItemText(static_cast<uint32_t>(id) - 1);
}

Rect ListBox::GetAccessibleItemFrameRect(uint32_t index) const
{
    const ListBoxItem* const item = GetItem(index);
    return item != nullptr ? item->GetAccessibleFrameRect() : Rect(0, -1, 0, -1);
}

bool ListBox::IsAccessibleItemSelected(int32_t id) const
{
    const ListBoxItem* const item = GetItem(static_cast<uint32_t>(id) - 1);
    return item != nullptr && item->IsSelected();
}

std::vector<uint32_t> ListBox::GetAccessibleSelection() const
{
    std::vector<uint32_t> selected;
    if (IsMultiSelection()) {
        for (uint32_t i = 0; i < GetItemCount(); ++i) {
            if (GetItem(i)->IsSelected())
                selected.push_back(i);
        }
    } else if (GetSelection()) {
        selected.push_back(*GetSelection());
    }
    return selected;
}

String ListBox::GetItemText(uint32_t index) const
{
    return index < items_.size() ? items_[index]->GetText() : String("");
}

std::optional<uint32_t> ListBox::FindItem(const String& text) const
{
    for (uint32_t i = 0; i < items_.size(); ++i) {
        if (std::string(items_[i]->GetText().CString()) == text.CString())
            return i;
    }
    return std::nullopt;
}

void ListBox::SelectItem(uint32_t index, bool scroll)
{
    if (index >= items_.size())
        return;
    selectionIndex = checked_value<unsigned int>(index);
    if (scroll) {
        scrollView_->ScrollContentIntoView(items_[index].get());
        InvalidateWhole();
    }
    for (uint32_t i = 0; i < items_.size(); ++i)
        items_[i]->SetSelected(i == index);
    ApplyDimming();
    InvalidateWhole();
}

void ListBox::ApplyDimming()
{
    if (!dimAfterSelection || !selectionIndex.IsValid())
        return;
    for (uint32_t i = 0; i < items_.size(); ++i)
        items_[i]->SetOpacityLevel(i > selectionIndex.Get() ? disabledItemAlpha_ : 255);
}

void ListBox::ScrollToItem(std::optional<uint32_t> index)
{
    const std::optional<uint32_t> target = index ? index : GetSelection();
    if (!target || *target >= items_.size())
        return;
    scrollView_->ScrollContentIntoView(items_[*target].get());
    InvalidateWhole();
}

void ListBox::SetItemColors(std::optional<uint32_t> text, std::optional<uint32_t> selectedText,
                            std::optional<uint32_t> highlightedFill, std::optional<uint32_t> selectedFill,
                            std::optional<uint32_t> fill, std::optional<uint32_t> highlightedText)
{
    colors_ = ListBoxItemColors{text, selectedText, highlightedFill, highlightedText, selectedFill, fill};
    for (const std::shared_ptr<ListBoxItem>& item : items_)
        item->SetColors(colors_);
}

bool ListBox::SetFontProperty(int fontId)
{
    return ReplaceTypedProperty("Font", static_cast<DefaultFont>(fontId));
}

std::optional<uint32_t> ListBox::ItemIndexAtPoint(const Point& point) const
{
    const Point inFrame(point.x + GetFramePosition().x, point.y + GetFramePosition().y);
    for (uint32_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->IsVisible() && items_[i]->GetFrameRect().Contains(inFrame))
            return i;
    }
    return std::nullopt;
}

void ListBox::ClickItem(uint32_t index)
{
    if (index >= items_.size())
        return;
    const Rect cell = items_[index]->GetFrameRect();
    const Point centre(cell.x1 + static_cast<int32_t>(cell.Width()) / 2 - GetFramePosition().x,
                       cell.y1 + static_cast<int32_t>(cell.Height()) / 2 - GetFramePosition().y);
    OnLeftDown(centre, 0);
    OnLeftUp(centre, 0);
}

void ListBox::SelectRange(uint32_t index)
{
    const uint32_t from = std::min(anchorIndex, index);
    const uint32_t to = std::max(anchorIndex, index);
    for (uint32_t i = 0; i < items_.size(); ++i)
        items_[i]->SetSelected(i >= from && i <= to);
    selectionIndex = checked_value<unsigned int>(index);
}

void ListBox::EmitSelection()
{
    checked_value<unsigned int> selection = selectionIndex;
    selectionChanged.Emit(selection);
}

bool ListBox::OnLeftDown(const Point& point, uint32_t modifiers)
{
    if (items_.empty())
        return false;
    Frame* const frame = GetFrame();
    if (focusOnClick && frame != nullptr && IsVisible() && IsEnabled())
        RequestFocus();
    if (shiftClickSignals && (modifiers & FrameCodes::kShift) != 0) {
        shiftClicked.Emit();
        return true;
    }
    if (altClickSignals && (modifiers & FrameCodes::kAlt) != 0) {
        altClicked.Emit();
        return true;
    }
    if (scrollOnly)
        return true;
    const std::optional<uint32_t> hit = ItemIndexAtPoint(point);
    if (hit && iconOnLeft_) {
        const ListBoxItem& item = *items_[*hit];
        if (point.x < scrollView_->GetBounds().x1 + item.GetIconWidth() + 2 * item.GetLeftMargin()) {
            iconClicked.Emit(*hit);
            return true;
        }
    }
    bool selected = false;
    if (hit && multiSelect && (modifiers & FrameCodes::kCtrl) != 0) {
        ListBoxItem& item = *items_[*hit];
        item.SetSelected(!item.IsSelected());
        selectionIndex = checked_value<unsigned int>(*hit);
        anchorIndex = *hit;
        selected = true;
    } else if (hit && multiSelect && (modifiers & FrameCodes::kShift) != 0) {
        SelectRange(*hit);
        selected = true;
    } else if (hit) {
        const bool same = selectionIndex.IsValid() && selectionIndex.Get() == *hit;
        if (!same) {
            SelectItem(*hit, true);
            anchorIndex = *hit;
            selected = true;
        } else if (reselectSignals) {
            selected = true;
        }
    }
    if (selected) {
        ScrollToItem();
        EmitSelection();
    }
    InvalidateWhole();
    return true;
}

bool ListBox::OnLeftUp(const Point&, uint32_t)
{
    if (HasMouseCapture())
        ReleaseMouse();
    InvalidateWhole();
    return true;
}

bool ListBox::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    if (scrollOnly)
        return true;
    const std::optional<uint32_t> hit = ItemIndexAtPoint(point);
    const bool modified = (modifiers & (FrameCodes::kCtrl | FrameCodes::kShift | FrameCodes::kAlt)) != 0;
    if ((multiSelect && modified) || !doubleClickSignals || !hit)
        return OnLeftDown(point, modifiers);
    if (Window* attached = items_[*hit]->GetAttachedWindow()) {
        const Point inFrame(point.x + GetFramePosition().x, point.y + GetFramePosition().y);
        if (attached->GetFrameRect().Contains(inFrame))
            return false;
    }
    itemDoubleClicked.Emit(*hit);
    return true;
}

bool ListBox::OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers)
{
    if (!wheelSignals || (modifiers & FrameCodes::kCtrl) == 0 || (modifiers & FrameCodes::kShift) == 0)
        return false;
    if (const std::optional<uint32_t> hit = ItemIndexAtPoint(point))
        itemWheel.Emit(*hit, static_cast<float>(delta) / FrameCodes::kWheelNotch);
    return true;
}

bool ListBox::OnKeyDown(uint32_t key, uint32_t modifiers, bool)
{
    if (items_.empty())
        return false;
    const int32_t cell = StepCellHeight();
    const auto count = static_cast<int32_t>(items_.size());
    const bool hasSelection = selectionIndex.IsValid();
    const auto selection = static_cast<int32_t>(selectionIndex.Get());
    const Point offset = scrollView_->GetScrollOffset();
    int32_t step = 0;
    switch (key) {
    case kPageUp:
        step = -(GetHeight() / cell);
        break;
    case kPageDown:
        step = GetHeight() / cell;
        break;
    case kEnd:
        step = hasSelection ? count - selection - 1 : (scrollView_->GetContentSize().height - offset.y) / cell;
        break;
    case kHome:
        step = hasSelection ? -selection : -(offset.y / cell);
        break;
    case kLeft:
        if (sideKeySignals) {
            sideKey.Emit(true);
            return true;
        }
        step = -1;
        break;
    case kUp:
        step = -1;
        break;
    case kRight:
        if (sideKeySignals) {
            sideKey.Emit(false);
            return true;
        }
        step = 1;
        break;
    case kDown:
        step = 1;
        break;
    default:
        return false;
    }
    if (scrollOnly) {
        const Point moved = scrollView_->ClampScrollOffset(offset.x, offset.y + step * cell);
        if (moved != offset)
            scrollView_->ScrollTo(moved.x, moved.y);
        InvalidateWhole();
        return true;
    }
    const checked_value<unsigned int> before = selectionIndex;
    if (hasSelection) {
        const auto target = static_cast<uint32_t>(std::clamp(selection + step, 0, count - 1));
        if (multiSelect && (modifiers & FrameCodes::kShift) != 0) {
            SelectRange(target);
        } else {
            SelectItem(target, true);
            anchorIndex = target;
        }
    } else {
        SelectItem(0, true);
    }
    ScrollToItem();
    if (!(before == selectionIndex)) {
        EmitSelection();
        keyStep.Emit(step);
    }
    InvalidateWhole();
    return true;
}

void ListBox::Paint(DrawContext& dc)
{
    const Rect client = GetClientRect();
    dc.DrawRect(client, DrawContext::kFill, GetCachedColor(), GetEffectiveAlpha());
    Window::Paint(dc);
    if (borderColor_)
        dc.DrawRect(client, DrawContext::kFrame, *borderColor_, static_cast<uint8_t>(*borderColor_ >> 24));
}

void ListBox::Layout()
{
    if (scrollView_ != nullptr)
        scrollView_->SetBounds(ScrollViewRect());
}

}  // namespace UI
