/*
 * Draws a drop-down selector and its list, and turns mouse input into selection changes.
 * Construction loads the arrows, attaches the popup, connects the parameter write-back and ends
 * with a layout and a palette read, because painting, hit tests and width sums use the rectangles
 * and colours cached there. A press sets one of three pressed flags under mouse capture; the
 * release clears them and either steps, commits a popup row or falls through to ComboBox. The
 * popup asks the box for item names and preferred width, and both share kRowHeight, so row
 * painting, hit testing and sizing must change together.
 */
#include "ui/proper/CorvelProperComboBox.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/HostWindow.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

namespace {

// Gives 0 when the canvas, its palette or the entry is missing, so a button state without an alpha
// entry is drawn fully transparent.
uint8_t PaletteAlpha(const Window& window, const char* name)
{
    Canvas* const canvas = window.GetCanvas();
    const Palette* const palette = canvas != nullptr ? canvas->GetPalette() : nullptr;
    return palette != nullptr ? palette->GetAlpha(name).value_or(0) : 0;
}

// A "Checked Color" property when it holds a colour, else the palette entry (0 when missing).
uint32_t CheckedOrPalette(const Window& window, const char* property, const char* entry)
{
    if (const std::optional<checked_value<unsigned int>> set = window.GetCheckedUIntProperty(property);
        set && set->IsValid())
        return set->value;
    return window.GetPaletteColor(entry).value_or(0u);
}

}  // namespace

CorvelProperComboBox::CorvelProperComboBox(Frame* frame, Window* parent, const String& name, const String& label,
                                           Controller::EnumParam* param)
    : ComboBox(frame, parent, name, label, param, std::nullopt, 1), constructedParam_(param)
{
    AddProperties();
}

CorvelProperComboBox::~CorvelProperComboBox() = default;

void CorvelProperComboBox::AddProperties()
{
    upArrow_ = Image::Create(kUpArrowImage);
    downArrow_ = Image::Create(kDownArrowImage);
    dropArrow_ = Image::Create(kDropArrowImage);
    // Fills in a popup only where none is set yet and a host window exists to carry it. The
    // popup's constructor reads no colours, so the palette is read here before the popup is handed
    // over.
    if (GetPopup() == nullptr && GetPopupHostWindow() != nullptr) {
        auto* popup = new CorvelProperComboBoxPopup(GetPopupHostWindow(), this);
        popup->OnPaletteChanged();
        SetPopup(popup);
    }
    SetBounds(GetBounds().x1, GetBounds().y1, kNoItemsWidth, GetHeight());
    if (GetLabel() != nullptr)
        SetLabelGap(kLabelGap);
    // Writes a new selection back to the parameter as minimum + index: with a minimum of 3, index
    // 2 stores 5. Nothing is written without a selection or once the box is bound to another
    // parameter, and an equal value is not set again.
    GetChangedSignal().Connect(*this, [this] {
        const std::optional<unsigned int>& selection = GetSelection();
        if (!selection || constructedParam_ == nullptr || GetParam() != constructedParam_)
            return;
        const unsigned int value = constructedParam_->GetRange().minimum + *selection;
        if (constructedParam_->GetValue() != value)
            constructedParam_->SetValue(value);
    });
    // Each colour property starts out as a default checked value. A later change runs the whole
    // palette pass, since the text colour, the marking colour and the arrow tints all depend on
    // these properties.
    for (const char* property : {kTextColorEnabled, kTextColorDisabled, kMarkingColorEnabled, kMarkingColorDisabled}) {
        if (Signal<>* signal = GetAddedPropertySignal(
                AddCheckedUIntProperty(property, "Checked Color", checked_value<unsigned int>())))
            signal->Connect(*this, [this] { OnPaletteChanged(); });
    }
    // The buttons' rectangles are known from the start, also when no bounds change follows.
    Layout();
    // Comes after the images are created, because this pass also tints them. Called during
    // construction, it runs this class's version even when a subclass overrides it.
    OnPaletteChanged();
}

void CorvelProperComboBox::SetStepButtons(bool show, bool reversed)
{
    stepButtons_ = show;
    reversedSteps_ = reversed;
    InvalidateWhole();
}

// Picks the enabled or disabled pair, so it must run again whenever the enabled state changes and
// not only on a palette change. TintImages has to follow it, or the arrows keep the former marking
// colour.
void CorvelProperComboBox::ReadColors()
{
    const bool enabled = IsEnabled();
    textColor_ = CheckedOrPalette(*this, enabled ? kTextColorEnabled : kTextColorDisabled, "ComboBoxTextColor");
    markingColor_ =
        CheckedOrPalette(*this, enabled ? kMarkingColorEnabled : kMarkingColorDisabled, "ComboBoxButtonMarkingColor");
}

void CorvelProperComboBox::TintImages()
{
    for (const std::shared_ptr<Image>& image : {upArrow_, downArrow_, dropArrow_})
        if (image != nullptr)
            image->SetTintColor(markingColor_);
}

void CorvelProperComboBox::SetDropArrowImage(std::shared_ptr<Image> image)
{
    // A null image is accepted: Paint then draws no arrow and gives the item text the arrow's
    // room. The tint is applied here because TintImages last ran on the previous image.
    dropArrow_ = std::move(image);
    if (dropArrow_ != nullptr)
        dropArrow_->SetTintColor(markingColor_);
    InvalidateWhole();
}

void CorvelProperComboBox::OnPaletteChanged()
{
    ReadColors();
    const auto color = [this](const char* entry) { return GetPaletteColor(entry).value_or(0u); };
    labelColor_ = color("ComboBoxLabelTextColor");
    outlineColor_ = color("ComboBoxOutlineColor");
    fillColor_ = color("ComboBoxFillColor");
    buttonOutlineColor_ = color("ComboBoxButtonOutlineColor");
    buttonFillColor_ = color("ComboBoxButtonFillColor");
    pressedAlpha_ = PaletteAlpha(*this, "ComboBoxButtonPressedAlpha");
    unpressedAlpha_ = PaletteAlpha(*this, "ComboBoxButtonUnpressedAlpha");
    TintImages();
    if (Text* const label = GetLabel())
        label->SetColorProperty(labelColor_);
    // The popup's scroll view is reached through the box, so its borders are reset and it is
    // repainted from here. The popup's own colours are read in its own OnPaletteChanged.
    if (ScrollView* const view = GetPopupScrollView()) {
        view->SetBorders(0, std::nullopt);
        view->InvalidateWhole();
    }
    InvalidateWhole();
}

void CorvelProperComboBox::OnEnabledChanged(bool enabled)
{
    // The alpha set here returns through GetEffectiveAlpha when the box paints. The colours are
    // read again as well, since a disabled box may have its own text and marking colours.
    const uint8_t alpha = enabled ? 255 : kDisabledAlpha;
    SetSubtreeAlpha(alpha);
    if (Text* const label = GetLabel())
        label->SetSubtreeAlpha(alpha);
    ReadColors();
    TintImages();
    InvalidateWhole();
}

void CorvelProperComboBox::OnFocusIn()
{
    focus_.Emit();
}

String CorvelProperComboBox::GetValueText() const
{
    const Text* const label = GetLabel();
    return label != nullptr ? label->GetText() : String("");
}

void CorvelProperComboBox::Layout()
{
    // The last pixel column and row, as Rect takes x1, x2, y1, y2 with inclusive ends. A box of
    // 100 by 20 gives w = 99 and h = 19: the drop button spans x 89 to 98 and y 1 to 16, the step
    // buttons x 74 to 85, with y 2 to 8 for the upper and 11 to 17 for the lower.
    const int32_t w = GetWidth() - 1;
    const int32_t h = GetHeight() - 1;
    dropRect_ = Rect(w - 10, w - 1, 1, std::min(16, h - 1));
    upRect_ = Rect(w - 25, w - 14, 2, 8);
    downRect_ = Rect(w - 25, w - 14, h - 8, h - 2);
    // The hit areas reach past the drawn buttons towards the box's edges, which makes the small
    // targets easier to press. At height 20 they cover y 0 to 9 and y 11 to 19, so they do not
    // overlap.
    upHitRect_ = Rect(upRect_.x1, upRect_.x2, upRect_.y1 - 2, upRect_.y2 + 1);
    downHitRect_ = Rect(downRect_.x1, downRect_.x2, downRect_.y1, downRect_.y2 + 2);
    ComboBox::Layout();
}

uint8_t CorvelProperComboBox::ButtonAlpha(bool pressed) const
{
    // Combines the palette's alpha for the button state with the window's effective alpha, so the
    // buttons fade along with a disabled box.
    return ScaleAlpha(pressed ? pressedAlpha_ : unpressedAlpha_, GetEffectiveAlpha());
}

int32_t CorvelProperComboBox::TextAreaRight() const
{
    // The column just left of the first button shown: at width 100 it is 73 with step buttons and
    // 88 without. It relies on the rectangles from the last Layout.
    return (stepButtons_ ? upRect_.x1 : dropRect_.x1) - 1;
}

Rect CorvelProperComboBox::GetTextEntryArea()
{
    return Rect(0, TextAreaRight(), 0, GetHeight() - 1);
}

Font* CorvelProperComboBox::GetBoxFont() const
{
    Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetFont(0) : nullptr;
}

void CorvelProperComboBox::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth() - 1;
    const int32_t h = GetHeight() - 1;
    const uint32_t alpha = GetEffectiveAlpha();
    // The frame ends at w - 14 and the fill lies one pixel inside it. At width 100 the field
    // covers x 0 to 85, and the drop button's own frame covers x 88 to 99.
    dc.DrawRect(Rect(0, w - 14, 0, h), DrawContext::kFrame, outlineColor_, ScaleAlpha(outlineColor_ >> 24, alpha));
    dc.DrawRect(Rect(1, w - 15, 1, h - 1), DrawContext::kFill, fillColor_, ScaleAlpha(fillColor_ >> 24, alpha));
    dc.DrawRect(Rect(dropRect_.x1 - 1, dropRect_.x2 + 1, dropRect_.y1 - 1, dropRect_.y2 + 1), DrawContext::kFrame,
                outlineColor_, ScaleAlpha(outlineColor_ >> 24, alpha));

    if (stepButtons_) {
        const struct {
            const Rect& rect;
            bool pressed;
            const std::shared_ptr<Image>& image;
        } steps[] = {{upRect_, upPressed_, upArrow_}, {downRect_, downPressed_, downArrow_}};
        for (const auto& step : steps) {
            const uint8_t a = ButtonAlpha(step.pressed);
            dc.DrawRect(step.rect, DrawContext::kFrame, buttonOutlineColor_, a);
            dc.DrawRect(step.rect, DrawContext::kFill, buttonFillColor_, a);
            if (step.image != nullptr)
                dc.DrawImage(*step.image, Point(step.rect.x1, step.rect.y1), a);
        }
    }

    // The drop button's alphas scale the colours' own by the button state's.
    const double weight = static_cast<double>(ButtonAlpha(dropPressed_)) / 255.0;
    const auto weighted = [weight](uint32_t color) {
        return static_cast<uint8_t>(std::lround(static_cast<double>(color >> 24) * weight));
    };
    dc.DrawRect(dropRect_, DrawContext::kFill, buttonFillColor_, weighted(buttonFillColor_));
    dc.DrawRect(dropRect_, DrawContext::kFrame, buttonOutlineColor_, weighted(buttonOutlineColor_));
    int32_t arrowWidth = 0;
    // An image without a width counts as no arrow, so arrowWidth stays 0 and the text may run
    // further right.
    if (dropArrow_ != nullptr && dropArrow_->GetSize1x().width > 0) {
        const Size size = dropArrow_->GetSize1x();
        arrowWidth = size.width;
        const int32_t width = dropRect_.x2 - dropRect_.x1 + 1;
        const int32_t height = dropRect_.y2 - dropRect_.y1 + 1;
        // Centres the arrow with integer halves, one pixel lower than the exact middle. In a
        // button 10 wide starting at x 89, an arrow 6 wide lands at 89 + 5 - 3 = 91.
        dc.DrawImage(*dropArrow_,
                     Point(dropRect_.x1 + width / 2 - size.width / 2, dropRect_.y1 + 1 + height / 2 - size.height / 2),
                     pressedAlpha_);
    }

    PaintItemText(dc, arrowWidth);
    // Calls Window directly, so ComboBox's own painting is bypassed and the field is not drawn a
    // second time.
    Window::Paint(dc);
}

void CorvelProperComboBox::PaintItemText(DrawContext& dc, int32_t arrowWidth)
{
    Font* const font = GetBoxFont();
    const bool hidden = !IsEnabled() && hidesTextWhenDisabled_;
    const String shown = GetDisplayedName();
    if (font == nullptr || hidden || shown.IsEmpty())
        return;
    // Shortens the name to the room left of the arrow: a box 100 wide with an arrow 6 wide leaves
    // 99 - 6 - 17 = 76 pixels. The step buttons are not counted here; the clip below keeps the
    // text off them.
    const String text = font->FitText(shown, GetWidth() - 1 - arrowWidth - 17, 0);
    const Rect clip = dc.GetClipRect();
    // The text area is in box coordinates, so it is moved by the context's origin before it is
    // intersected with the clip. The saved clip must be restored afterwards, or the child windows
    // painted next would be cut to the text area.
    dc.SetClipRect(clip.Intersect(GetTextEntryArea().Translated(dc.GetOrigin())));
    dc.DrawText(*font, Point(8, (GetHeight() - font->GetHeight()) / 2), text, textColor_,
                ScaleAlpha(textColor_ >> 24, GetEffectiveAlpha()));
    dc.SetClipRect(clip);
}

void CorvelProperComboBox::StepBy(int delta)
{
    const auto count = static_cast<int>(GetItemNames().size());
    // Leaving early on an empty list also keeps std::clamp valid, whose upper bound would
    // otherwise be -1, below its lower bound.
    if (count == 0 || !GetSelection())
        return;
    // Stepping stops at the ends instead of wrapping: with five items and index 4 selected, a step
    // of +1 clamps back to 4 and commits nothing.
    const int next = std::clamp(static_cast<int>(*GetSelection()) + delta, 0, count - 1);
    if (static_cast<unsigned int>(next) != *GetSelection())
        CommitSelection(static_cast<unsigned int>(next));
}

bool CorvelProperComboBox::OnLeftDown(const Point& point, uint32_t modifiers)
{
    // An empty box swallows the press without capturing the mouse or emitting the signal, so the
    // matching release finds no capture and is ignored.
    if (GetItemNames().empty())
        return true;
    CaptureMouse();
    pressed_.Emit();
    // Without a selection there is nothing to step from, so a press on the step buttons falls
    // through to the ordinary handling below.
    if (stepButtons_ && GetSelection()) {
        // The tuples hold references, so setting state writes the member flag itself. A hit
        // returns before ComboBox sees the press; the step itself waits for the release.
        for (const auto& [hit, state, rect] :
             {std::tuple<const Rect&, bool&, const Rect&>{upHitRect_, upPressed_, upRect_},
              std::tuple<const Rect&, bool&, const Rect&>{downHitRect_, downPressed_, downRect_}}) {
            if (!hit.Contains(point))
                continue;
            state = true;
            if (IsVisible() && IsEnabled() && GetFrame() != nullptr)
                RequestFocus();
            Invalidate(rect);
            return true;
        }
    }
    if (dropRect_.Contains(point))
        dropPressed_ = true;
    return ComboBox::OnLeftDown(point, modifiers);
}

bool CorvelProperComboBox::OnLeftUp(const Point& point, uint32_t modifiers)
{
    if (!HoldsCapture())
        return false;
    const int forward = reversedSteps_ ? -1 : 1;
    // A step needs both press and release on the same button, so sliding off before letting go
    // cancels it. Both results are taken before the flags are cleared below.
    const bool upStep = upPressed_ && upHitRect_.Contains(point);
    const bool downStep = downPressed_ && downHitRect_.Contains(point);
    const bool stepped = upStep || downStep;
    upPressed_ = false;
    downPressed_ = false;
    if (stepped) {
        // With index 2 selected, the upper button goes to 3 and the lower to 1; reversed steps
        // swap the two.
        StepBy(upStep ? forward : -forward);
        ReleaseMouse();
        InvalidateWhole();
        return true;
    }
    dropPressed_ = false;
    InvalidateWhole();
    ComboBoxPopup* const popup = GetPopup();
    // Lets one drag choose an item: press on the box, move over the open list, release on a row.
    // The point goes through screen coordinates because the popup has its own origin. The bounds
    // are checked as well as HitTest, which has no limit at the popup's lower edge.
    if (popup != nullptr && popup->IsOpen()) {
        const Point inPopup = ScreenToPopup(ToScreen(point));
        if (inPopup.x >= 0 && inPopup.x < popup->GetWidth() && inPopup.y >= 0 && inPopup.y < popup->GetHeight() &&
            popup->HitTest(inPopup)) {
            EndDrag();
            popup->CommitAndClose(inPopup);
            return true;
        }
    }
    const bool handled = ComboBox::OnLeftUp(point, modifiers);
    ReleaseMouse();
    return handled;
}

bool CorvelProperComboBox::OnRightDown(const Point&, uint32_t)
{
    context_.Emit();
    // Reports the press as not handled even though the context signal has been emitted.
    return false;
}

int32_t CorvelProperComboBox::WidthBesideText() const
{
    const auto items = static_cast<int32_t>(GetItemNames().size());
    // With 23-pixel rows and a limit of 150, six items (138) fit and seven (161) need the scroll
    // bar. The room is then 9 + 17 = 26 pixels instead of 16, and step buttons add 12 more.
    const bool needsBar = items * kRowHeight > popupHeightLimit_;
    int32_t beside = needsBar ? dropRect_.x2 - dropRect_.x1 + 17 : 16;
    if (stepButtons_)
        beside += upRect_.x2 - upRect_.x1 + 1;
    return beside;
}

int CorvelProperComboBox::GetPreferredWidth()
{
    Font* const font = GetBoxFont();
    if (GetItemNames().empty() || font == nullptr)
        return kNoItemsWidth;
    // The popup takes this width too when it exceeds the box's own, so the longest name decides
    // how wide the list opens.
    int32_t widest = 0;
    for (const String& name : GetItemNames())
        widest = std::max(widest, font->GetStringWidth(name, 1.0f));
    return widest + WidthBesideText();
}

int CorvelProperComboBox::GetSelectionWidth()
{
    Font* const font = GetBoxFont();
    const std::optional<unsigned int>& selection = GetSelection();
    // The index is checked against the current names as well, so a selection beyond the list gives
    // the fallback width instead of reading past the end.
    if (!selection || *selection >= GetItemNames().size() || font == nullptr)
        return kNoItemsWidth;
    return font->GetStringWidth(GetItemNames()[*selection], 1.0f) + WidthBesideText();
}

CorvelProperComboBoxPopup::CorvelProperComboBoxPopup(Native::HostWindow* hostWindow, ComboBox* comboBox)
    : ComboBoxPopup(hostWindow, comboBox)
{
    // The highlight follows OnMouseMove, so moves are wanted with no button held too.
    SetWantsHoverMoves(true);
}

CorvelProperComboBoxPopup::~CorvelProperComboBoxPopup() = default;

void CorvelProperComboBoxPopup::OnPaletteChanged()
{
    const auto color = [this](const char* entry) { return GetPaletteColor(entry).value_or(0u); };
    textColor_ = color(kTextEntry);
    selectedTextColor_ = color(kSelectedTextEntry);
    SetBorderColor(color(kBorderEntry));
    SetFillColor(color(kFillEntry));
    separatorColor_ = color(kSeparatorEntry);
    SetHighlightColor(color(kHighlightEntry));
    readPalette_ = true;
    InvalidateWhole();
}

std::pair<int32_t, int32_t> CorvelProperComboBoxPopup::ComputeSize()
{
    ComboBox* const box = GetComboBox();
    // Without a box there is no size to compute, which the pair of -1 marks. Otherwise the height
    // is that of the whole list, five items giving 115; the box's height limit is not applied
    // here.
    if (box == nullptr)
        return {-1, -1};
    return {std::max(box->GetPreferredWidth(), box->GetWidth()),
            static_cast<int32_t>(GetItemCount()) * CorvelProperComboBox::kRowHeight};
}

std::pair<int32_t, int32_t> CorvelProperComboBoxPopup::GetOffset()
{
    return {0, GetComboBox() != nullptr ? GetComboBox()->GetHeight() + 1 : 1};
}

Rect CorvelProperComboBoxPopup::GetItemRect(unsigned int row) const
{
    const int32_t bar = VisibleScrollBarWidth();
    // The row ends three pixels before the edge, or before the scroll bar, which overlaps it by
    // one pixel. At width 120 a row spans x 3 to 116, or 3 to 105 beside a bar of 12.
    const int32_t s = bar > 0 ? bar - 1 : 0;
    const auto top = static_cast<int32_t>(row) * CorvelProperComboBox::kRowHeight;
    return Rect(3, GetWidth() - 1 - s - 3, top, top + CorvelProperComboBox::kRowHeight - 1);
}

std::optional<unsigned int> CorvelProperComboBoxPopup::HitTest(const Point& point) const
{
    // Negative y must be refused before the division, which rounds towards zero and would put y =
    // -5 in row 0. Below that, y 45 is row 1 and y 46 is row 2.
    if (point.x < 0 || point.x >= GetWidth() || point.y < 0)
        return std::nullopt;
    const auto row = static_cast<unsigned int>(point.y / CorvelProperComboBox::kRowHeight);
    return row < GetItemCount() ? std::optional<unsigned int>(row) : std::nullopt;
}

bool CorvelProperComboBoxPopup::OnMouseMove(const Point& point, uint32_t)
{
    const std::optional<unsigned int> row = HitTest(point);
    // Moves within one row end here without a repaint. Two empty values also compare equal, so
    // moving about outside the rows costs nothing, while leaving a row clears the highlight.
    if (row == GetHoverIndex())
        return true;
    SetHoverIndex(row);
    if (row && GetComboBox() != nullptr) {
        if (ScrollView* const view = GetComboBox()->GetPopupScrollView()) {
            const auto top = static_cast<int32_t>(*row) * CorvelProperComboBox::kRowHeight;
            view->ScrollRectIntoView(Rect(0, GetWidth() - 1, top, top + CorvelProperComboBox::kRowHeight - 1));
        }
    }
    InvalidateWhole();
    return true;
}

void CorvelProperComboBoxPopup::Paint(DrawContext& dc)
{
    const uint8_t a = GetEffectiveAlpha();
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t rh = CorvelProperComboBox::kRowHeight;
    const auto scaled = [a](uint32_t color) { return ScaleAlpha(color >> 24, a); };
    dc.DrawRect(Rect(0, w - 1, 0, h - 1), DrawContext::kFrame, GetBorderColor(), scaled(GetBorderColor()));
    dc.DrawRect(Rect(1, w - 2, 1, h - 2), DrawContext::kFill, GetFillColor(), scaled(GetFillColor()));
    ComboBox* const box = GetComboBox();
    Font* const font = GetListFont();
    if (box == nullptr)
        return;
    const std::optional<unsigned int> hovered = GetHoverIndex();
    const int32_t separatorEnd = w - 1 - VisibleScrollBarWidth();
    const std::vector<String>& names = box->GetItemNames();
    for (size_t i = 0; i < names.size(); ++i) {
        const auto row = static_cast<int32_t>(i);
        // Rows outside the clip are skipped, which keeps a long scrolled list cheap to paint.
        if (!RowMeetsClip(dc, row, rh))
            continue;
        const bool isHovered = hovered && *hovered == i;
        if (isHovered) {
            const Rect item = GetItemRect(static_cast<unsigned int>(i));
            // Inset by three pixels above and two below, so row 1 (y 23 to 45) is highlighted from
            // 26 to 43 and its separator at y 23 stays visible. It is drawn before the text so
            // that the name lies on top.
            dc.DrawRect(Rect(item.x1, item.x2, item.y1 + 3, item.y2 - 2), DrawContext::kFill, GetHighlightColor(),
                        scaled(GetHighlightColor()));
        }
        if (font != nullptr) {
            const uint32_t color = isHovered ? selectedTextColor_ : textColor_;
            dc.DrawText(*font, Point(8, rh * row + (rh - font->GetHeight()) / 2 + 1), names[i], color,
                        scaled(textColor_));
        }
        if (i > 0) {
            // Every second pixel makes the dotted line, which stops short of the scroll bar.
            for (int32_t x = 0; x <= separatorEnd; x += 2)
                dc.DrawPixel(Point(x, rh * row), separatorColor_, scaled(separatorColor_));
        }
    }
}

}  // namespace UI
