#include "ui/controls/ComboBoxPopup.h"

#include <algorithm>
#include <cmath>

#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

ComboBoxPopup::ComboBoxPopup(Native::HostWindow* hostWindow, ComboBox* comboBox)
    : Window(hostWindow != nullptr ? hostWindow->GetFrame() : nullptr, nullptr,
             String("%1 Popup").Arg(comboBox != nullptr ? comboBox->GetName() : String(""))),
      hostWindow_(hostWindow), comboBox_(comboBox)
{
    Native::AnnounceControl(this);
    SetWantsHoverMoves(true);
    AddCheckedUIntProperty(kMaxStringWidth, "Checked UInt", checked_value<unsigned int>());
    GetPropertyChangedSignal(kMaxStringWidth).Connect(*this, [this] { Invalidate(); });
}

ComboBoxPopup::~ComboBoxPopup() = default;

uint32_t ComboBoxPopup::GetItemCount() const
{
    return comboBox_ != nullptr ? static_cast<uint32_t>(comboBox_->GetItemNames().size()) : 0;
}

int32_t ComboBoxPopup::GetRowHeight() const
{
    return comboBox_ != nullptr ? comboBox_->GetHeight() : 0;
}

int32_t ComboBoxPopup::VisibleScrollBarWidth() const
{
    const ScrollView* const view = comboBox_ != nullptr ? comboBox_->GetPopupScrollView() : nullptr;
    if (view == nullptr || !view->IsVerticalBarShown() || view->GetVerticalScrollBar() == nullptr)
        return 0;
    return view->GetVerticalScrollBar()->GetWidth();
}

Font* ComboBoxPopup::GetListFont() const
{
    Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetFont(fontId_ ? std::optional<int32_t>(static_cast<int32_t>(*fontId_))
                                                       : std::optional<int32_t>(0))
                             : nullptr;
}

std::pair<int32_t, int32_t> ComboBoxPopup::ComputeSize()
{
    if (GetItemCount() == 0)
        return {-1, -1};
    Font* const font = GetListFont();
    const float scale = GetFrameDisplayScale();
    int32_t widest = 0;
    if (font != nullptr) {
        for (const String& name : comboBox_->GetItemNames())
            widest = std::max(widest, font->GetStringWidth(name, scale));
    }
    const int32_t margin = comboBox_->GetTextMargin();
    const int32_t bar = VisibleScrollBarWidth();
    int32_t width = widest + (bar > 0 ? bar + 3 * margin : 2 * margin);
    if (!comboBox_->GetItemColors().empty())
        width += GetRowHeight();
    width = std::max(width, comboBox_->GetWidth());
    return {width, static_cast<int32_t>(GetItemCount()) * GetRowHeight()};
}

std::pair<int32_t, int32_t> ComboBoxPopup::GetOffset()
{
    return {0, GetRowHeight() + 1};
}

void ComboBoxPopup::SetHoverIndex(std::optional<unsigned int> index)
{
    highlight_ = index;
    Invalidate();
}

Rect ComboBoxPopup::GetItemRect(unsigned int row) const
{
    const int32_t bar = VisibleScrollBarWidth();
    const auto top = static_cast<int32_t>(row) * kAccessibleRowHeight;
    return Rect(1, GetWidth() - 2 - (bar > 0 ? bar - 1 : 0), top + 1, top + kAccessibleRowHeight);
}

std::optional<unsigned int> ComboBoxPopup::HitTest(const Point& point) const
{
    const int32_t rowHeight = GetRowHeight();
    if (rowHeight < 1 || point.y <= 0)
        return std::nullopt;
    const auto row = static_cast<unsigned int>(point.y / rowHeight);
    return row < GetItemCount() ? std::optional<unsigned int>(row) : std::nullopt;
}

bool ComboBoxPopup::RowMeetsClip(const DrawContext& dc, int32_t row, int32_t rowHeight)
{
    const Rect clip = dc.GetClipRect();
    const int32_t top = dc.GetOrigin().y + row * rowHeight;
    return top + 2 * rowHeight >= clip.y1 && top - rowHeight <= clip.y2;
}

void ComboBoxPopup::CloseList(bool focusBox)
{
    if (comboBox_ != nullptr)
        comboBox_->OnPopupClosed();
    OnClosing();
    open_ = false;
    if (hostWindow_ != nullptr)
        hostWindow_->RequestClose();
    if (focusBox && comboBox_ != nullptr && comboBox_->TakesFocusOnClick() && comboBox_->GetFrame() != nullptr) {
        comboBox_->RequestFocus();
        FrameSurface::Of(comboBox_->GetFrame())->ActivateHostWindow();
    }
}

void ComboBoxPopup::ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot)
{
    keyboardHighlight_.Connect(tracker, std::move(slot));
}

std::optional<String> ComboBoxPopup::GetAccessibleItemName(int32_t id) const
{
    if (id < 1 || static_cast<uint32_t>(id) > GetItemCount())
        return std::nullopt;
    return comboBox_->GetItemNames()[static_cast<size_t>(id) - 1];
}

Rect ComboBoxPopup::GetAccessibleItemFrameRect(uint32_t index) const
{
    const Rect list = GetAccessibleFrameRect();
    return GetItemRect(index).Translated(Point(list.x1, list.y1));
}

bool ComboBoxPopup::IsAccessibleItemSelected(int32_t id) const
{
    const std::optional<uint32_t> current = GetHoverIndex();
    return current && int64_t{*current} + 1 == id;
}

std::vector<uint32_t> ComboBoxPopup::GetAccessibleSelection() const
{
    const std::optional<uint32_t> current = GetHoverIndex();
    return current ? std::vector<uint32_t>{*current} : std::vector<uint32_t>{};
}

void ComboBoxPopup::ChooseAccessibleItem(std::optional<uint32_t> index)
{
    if (index)
        ChooseItem(*index);
    else if (const std::optional<uint32_t> current = GetHoverIndex())
        ChooseItem(*current);
    Close();
}

void ComboBoxPopup::Close()
{
    if (!open_)
        return;
    CloseList(comboBox_ == nullptr || !comboBox_->IsCommitting());
}

void ComboBoxPopup::CommitAndClose(const Point& point)
{
    if (const std::optional<unsigned int> row = HitTest(point))
        chosen_.Emit(*row);
    if (open_)
        CloseList(true);
}

void ComboBoxPopup::Paint(DrawContext& dc)
{
    const uint8_t a = GetEffectiveAlpha();
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t rh = GetRowHeight();
    const int32_t sb = VisibleScrollBarWidth();
    dc.DrawRect(Rect(0, w - 1, 0, h - 1), DrawContext::kFrame, borderColor_, a);
    dc.DrawRect(Rect(1, w - 2, 1, h - 2), DrawContext::kFill, fillColor_, a);
    if (highlight_) {
        const int32_t top = highlightInsetY_ + rh * static_cast<int32_t>(*highlight_);
        dc.DrawRect(Rect(highlightInsetX_, w - 1 - highlightInsetX_ - sb, top, top + rh - 2 * highlightInsetY_ - 1),
                    DrawContext::kFill, highlightColor_, static_cast<uint8_t>(std::min(a + 100, 255)));
    }
    Font* const font = GetListFont();
    if (comboBox_ == nullptr || font == nullptr)
        return;
    const std::vector<String>& names = comboBox_->GetItemNames();
    const std::vector<uint32_t>& colors = comboBox_->GetItemColors();
    const std::optional<checked_value<unsigned int>> maxWidth = GetCheckedUIntProperty(kMaxStringWidth);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!RowMeetsClip(dc, static_cast<int32_t>(i), rh))
            continue;
        const int32_t c = 2 + static_cast<int32_t>(i) * rh;
        String name = names[i];
        if (maxWidth && maxWidth->IsValid())
            name = font->FitText(name, static_cast<int32_t>(maxWidth->value), 0);
        int32_t x = namesCentered_ ? static_cast<int32_t>(static_cast<uint32_t>(w - sb) / 2) -
                                         font->GetStringWidth(name, dc.GetScale()) / 2
                                   : comboBox_->GetTextMargin();
        if (!colors.empty()) {
            x += rh;
            dc.DrawRect(Rect(3, rh - 4, c + 1, c + rh - 6), DrawContext::kFill, colors[i], a);
            dc.DrawRect(Rect(2, rh - 3, c, c + rh - 5), DrawContext::kFrame, 0xFF000000u, a);
        }
        const int32_t y = (rh - font->GetHeight()) / 2 + c - 2;
        dc.DrawText(*font, Point(x, y), name, 0xFFFFFFFFu, a);
    }
}

bool ComboBoxPopup::OnLeftDown(const Point& point, uint32_t)
{
    CommitAndClose(point);
    return true;
}

bool ComboBoxPopup::OnMouseMove(const Point& point, uint32_t)
{
    if (comboBox_ == nullptr || !comboBox_->GetPressPoint())
        return true;
    if (!comboBox_->IsListTracking()) {
        const Point cursor = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(comboBox_->GetFrame());
        const Point press = *comboBox_->GetPressPoint();
        const Point pressInFrame(press.x + comboBox_->GetFramePosition().x, press.y + comboBox_->GetFramePosition().y);
        if (std::hypot(static_cast<double>(cursor.x - pressInFrame.x), static_cast<double>(cursor.y - pressInFrame.y)) <
            ComboBox::kDragThreshold)
            return true;
        comboBox_->SetListTracking(true);
    }
    const std::optional<unsigned int> row = HitTest(point);
    if (row && row != highlight_) {
        highlight_ = row;
        Invalidate();
    }
    return true;
}

bool ComboBoxPopup::OnKeyDown(uint32_t key, uint32_t, bool)
{
    switch (key) {
    case ComboBox::kReturnKey:
    case ComboBox::kKeypadEnterKey:
        if (highlight_)
            chosen_.Emit(*highlight_);
        CloseList(true);
        return true;
    case ComboBox::kEscapeKey:
        CloseList(true);
        return true;
    case ComboBox::kUpKey:
    case ComboBox::kLeftKey:
    case ComboBox::kDownKey:
    case ComboBox::kRightKey: {
        const uint32_t n = GetItemCount();
        if (n == 0)
            return true;
        const bool forward = key == ComboBox::kDownKey || key == ComboBox::kRightKey;
        const unsigned int next = ComboBox::StepIndex(highlight_, n, forward);
        if (highlight_ && next == *highlight_)
            return true;
        SetHoverIndex(next);
        OnKeyboardHover(next);
        keyboardHighlight_.Emit();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace UI
