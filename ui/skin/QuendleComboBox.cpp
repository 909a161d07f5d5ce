/*
 * Draws a flat combo box and its drop-down list, and passes the skin properties on to whichever of
 * the two uses them. The box owns the item state (enabled flags, divider flags and images, indexed
 * like the item names); the list keeps a plain pointer back to the box and reads that state when
 * it paints. AddProperties connects the handlers first and installs the list last, so handlers
 * that touch the list check that there is one. RebuildItemFlags sizes the flags; BindParam runs it
 * after binding, and SetSelection when their count differs from the names.
 */
#include "ui/skin/QuendleComboBox.h"

#include <algorithm>

#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"

namespace Quendle {

namespace {

// The canvas font of the caption; the list keeps font 0.
constexpr int32_t kCaptionFont = 4;

// Null counts as zero width, so callers can treat items with and without an image alike.
int32_t ImageWidth(const std::shared_ptr<UI::Image>& image)
{
    return image != nullptr ? image->GetSize1x().width : 0;
}

}  // namespace

// The list.

ComboBoxPopup::ComboBoxPopup(UI::Native::HostWindow* hostWindow, ComboBox* comboBox)
    : UI::ComboBoxPopup(hostWindow, comboBox), owner_(comboBox)
{
    // With no scroll bar, a list 100 wide highlights x 1 to 98 and leaves the outline at 0 and 99
    // uncovered. The vertical inset is zero, which is why Paint trims the first and last rows
    // itself.
    SetHighlightInsets(1, 0);
}

std::pair<int32_t, int32_t> ComboBoxPopup::ComputeSize()
{
    const auto [width, height] = UI::ComboBoxPopup::ComputeSize();
    // A negative width is passed on as it came, because the maximum below would turn it into an
    // ordinary width.
    if (width < 0)
        return {width, height};
    // The list is at least as wide as the box: 100 plus a 16-pixel image gives 116, which a box
    // 140 wide raises to 140.
    return {std::max(width + owner_->GetWidestItemImage(), owner_->GetWidth()), height};
}

std::pair<int32_t, int32_t> ComboBoxPopup::GetOffset()
{
    // Measured by the row height, not by the box's own height: rows of 20 start the list at 19.
    return {0, GetRowHeight() - 1};
}

void ComboBoxPopup::Paint(UI::DrawContext& dc)
{
    const uint8_t a = GetEffectiveAlpha();
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t rh = GetRowHeight();
    const int32_t sb = VisibleScrollBarWidth();
    const int32_t ix = GetHighlightInsets().x;
    const int32_t iy = GetHighlightInsets().y;
    dc.DrawRect(UI::Rect(0, w - 1, 0, h - 1), UI::DrawContext::kFill, GetFillColor(), a);
    // The outline takes its opacity from the colour's top byte, so 0x80 there gives 128 whatever
    // the window's alpha is; the fill follows the window.
    dc.DrawRect(UI::Rect(0, w - 1, 0, h - 1), UI::DrawContext::kFrame, GetBorderColor(),
                static_cast<uint8_t>(GetBorderColor() >> 24));
    const std::vector<String>& names = owner_->GetItemNames();
    if (const std::optional<unsigned int> r = GetHoverIndex()) {
        // The outline's top and bottom rows stay visible around a highlighted first or last row.
        const bool first = *r == 0;
        const bool last = *r + 1 == names.size();
        // In a list of five rows of 20, row 0 is highlighted from y 1 to 19 and row 4 from 80 to
        // 98.
        const int32_t top = iy + rh * static_cast<int32_t>(*r) + (first ? 1 : 0);
        const int32_t height = rh - 2 * iy - (first || last ? 1 : 0);
        // The sum is made as an int and then clamped, so it cannot wrap: an alpha of 90 gives 190,
        // and 200 gives 255.
        dc.DrawRect(UI::Rect(ix, w - 1 - sb - ix, top, top + height - 1), UI::DrawContext::kFill, GetHighlightColor(),
                    static_cast<uint8_t>(std::min(a + 100, 255)));
    }
    UI::Font* const font = GetListFont();
    // Without a font the list still shows its background, outline and highlight, but no rows.
    if (font == nullptr)
        return;
    const std::vector<uint32_t>& colors = owner_->GetItemColors();
    const std::vector<bool>& enabled = owner_->GetItemEnabledFlags();
    const std::vector<bool>& dividers = owner_->GetItemDividerFlags();
    for (size_t i = 0; i < names.size(); ++i) {
        if (!RowMeetsClip(dc, static_cast<int32_t>(i), rh))
            continue;
        // The 2 is taken off again for the text and the image, which centre on the row itself; the
        // colour swatch keeps it as its gap at the top.
        const int32_t c = 2 + static_cast<int32_t>(i) * rh;
        const std::shared_ptr<UI::Image>& image = owner_->GetItemImage(i);
        const int32_t o = image != nullptr ? ImageWidth(image) + owner_->GetImageTextMargin() : 0;
        // Image and name are centred as one block, with x the start of the name. For 200 pixels of
        // room, o of 22 and a name 60 wide, x is 100 + 11 - 30 = 81 and the image starts at 59, so
        // the block spans 59 to 141.
        int32_t x = AreNamesCentered() ? static_cast<int32_t>(static_cast<uint32_t>(w - sb) / 2) + o / 2 -
                                             font->GetStringWidth(names[i], dc.GetScale()) / 2
                                       : o + owner_->GetTextMargin();
        // A non-empty colour list must have an entry for each name, since it is indexed without a
        // check. The swatch moves name and image right by one row height; rows of 20 give a 16 x
        // 16 frame around a 14 x 14 fill.
        if (!colors.empty()) {
            x += rh;
            dc.DrawRect(UI::Rect(3, rh - 4, c + 1, c + rh - 6), UI::DrawContext::kFill, colors[i], a);
            dc.DrawRect(UI::Rect(2, rh - 3, c, c + rh - 5), UI::DrawContext::kFrame, 0xFF000000u, a);
        }
        const int32_t y = (rh - font->GetHeight()) / 2 + c - 2;
        // A row past the end of the flags draws as disabled.
        const bool on = i < enabled.size() && enabled[i];
        dc.DrawText(*font, UI::Point(x, y), names[i], on ? textColor_ : disabledTextColor_, a);
        if (i < dividers.size() && dividers[i]) {
            // The offset counts from one row below the top of the text, so the font height moves
            // the line too. In the first row, with rows of 20, a font 14 high and an offset of -6,
            // it lies at 3 + 20 - 6 = 17.
            const int32_t yd = y + rh + dividerOffset_;
            dc.DrawLine(UI::Point(ix, yd), UI::Point(w - 1 - sb - ix, yd), GetBorderColor(), false, 255, 1.0f);
        }
        if (image != nullptr)
            dc.DrawImage(*image, UI::Point(x - o, c + (rh - image->GetSize1x().height) / 2 - 2), a);
    }
}

// The box.

ComboBox::ComboBox(UI::Frame* frame, UI::Window* parent, const String& name, const String& labelText)
    : UI::ComboBox(frame, parent, name, labelText, nullptr, std::nullopt, 1)
{
    AddProperties();
}

ComboBox::~ComboBox()
{
    itemImages_.clear();
    arrow_.reset();
}

ComboBoxPopup* ComboBox::GetSkinnedPopup() const
{
    // Null when there is no list or when it is of another type, so settings that only this skin's
    // list has are then skipped.
    return dynamic_cast<ComboBoxPopup*>(GetPopup());
}

void ComboBox::LoadArrow(const String& name)
{
    // An empty name removes the arrow, and Paint then gives its room to the caption.
    if (name.IsEmpty())
        arrow_.reset();
    else
        arrow_ = UI::Image::Create(name);
}

void ComboBox::AddProperties()
{
    SetTextVerticalOffset(2);
    arrowXPadding_ = 0;
    // The handlers outlive this function, so they copy the small readers below instead of
    // referring to these locals.
    const auto connect = [this](const char* property, auto handler) {
        GetPropertyChangedSignal(property).Connect(*this, handler);
    };
    // Handlers pass the value in force as the fallback, so a property without a value changes
    // nothing.
    const auto intOf = [this](const char* property, int32_t fallback) {
        return GetIntProperty(property).value_or(fallback);
    };
    const auto colorOf = [this](const char* property, uint32_t fallback) {
        return GetUIntProperty(property).value_or(fallback);
    };
    const auto boolOf = [this](const char* property) { return GetBoolProperty(property).value_or(false); };

    AddStringProperty("Arrow Image", "Image", String(kArrowImageName));
    connect("Arrow Image", [this] { LoadArrow(GetStringProperty("Arrow Image").value_or(String(""))); });
    AddIntProperty("Arrow X Padding", "Int", 0);
    connect("Arrow X Padding", [this, intOf] {
        arrowXPadding_ = intOf("Arrow X Padding", arrowXPadding_);
        Invalidate();
    });
    AddUIntProperty("Popup Fill Color", "Color", 0xFF1F1F1Fu);
    connect("Popup Fill Color", [this, colorOf] {
        if (GetPopup() != nullptr)
            GetPopup()->SetFillColor(colorOf("Popup Fill Color", GetPopup()->GetFillColor()));
    });
    AddUIntProperty("Popup Text Color", "Color", 0xFFA3A2A2u);
    connect("Popup Text Color", [this, colorOf] {
        if (ComboBoxPopup* const popup = GetSkinnedPopup())
            popup->SetTextColor(colorOf("Popup Text Color", popup->GetTextColor()));
    });
    AddBoolProperty("Popup Text Center", "Bool", false);
    connect("Popup Text Center", [this, boolOf] {
        if (GetPopup() != nullptr)
            GetPopup()->SetNamesCentered(boolOf("Popup Text Center"));
    });
    AddBoolProperty("Caption Text Center", "Bool", false);
    connect("Caption Text Center", [this, boolOf] { SetCaptionCentered(boolOf("Caption Text Center")); });
    AddUIntProperty("Popup Text Disabled Color", "Color", 0xFF444444u);
    connect("Popup Text Disabled Color", [this, colorOf] {
        if (ComboBoxPopup* const popup = GetSkinnedPopup())
            popup->SetDisabledTextColor(colorOf("Popup Text Disabled Color", popup->GetDisabledTextColor()));
    });
    AddUIntProperty("Popup Highlight Color", "Color", 0xFF404040u);
    connect("Popup Highlight Color", [this, colorOf] {
        if (GetPopup() != nullptr)
            GetPopup()->SetHighlightColor(colorOf("Popup Highlight Color", GetPopup()->GetHighlightColor()));
    });
    AddIntProperty("Popup Divider Offset", "Int", -6);
    connect("Popup Divider Offset", [this, intOf] {
        if (ComboBoxPopup* const popup = GetSkinnedPopup())
            popup->SetDividerOffset(intOf("Popup Divider Offset", popup->GetDividerOffset()));
    });
    AddIntProperty("Right Margin", "Int", 15);
    connect("Right Margin", [this, intOf] { rightMargin_ = intOf("Right Margin", rightMargin_); });
    AddIntProperty("Left Margin", "Int", 8);
    connect("Left Margin", [this, intOf] { SetTextMargin(intOf("Left Margin", GetTextMargin())); });
    // Both run after the plain box's own handlers of the same properties.
    connect(kBorderColor, [this] {
        // The list outlines itself with its own border colour, so a change on the box has to be
        // handed on.
        if (GetPopup() != nullptr)
            GetPopup()->SetBorderColor(GetBorderColor());
    });
    AddIntProperty("Image Text Margin", "Int", 6);
    connect("Image Text Margin", [this, intOf] { imageTextMargin_ = intOf("Image Text Margin", imageTextMargin_); });
    connect(kLabelText, [this] {
        if (GetLabel() != nullptr)
            GetLabel()->SetColorProperty(kLabelColor);
    });

    // The handler was connected after the property got its default, so the first arrow is loaded
    // here.
    LoadArrow(String(kArrowImageName));
    if (GetPopupHostWindow() != nullptr) {
        // The list is made after the properties, so it is given their default fill and highlight
        // here. Its text colours and divider offset already start at the property defaults; change
        // both places together.
        auto* popup = new ComboBoxPopup(GetPopupHostWindow(), this);
        SetPopup(popup);
        popup->SetFillColor(0xFF1F1F1Fu);
        popup->SetHighlightColor(0xFF404040u);
    }
    // Only the divider flags are sized here; the enabled flags are filled by RebuildItemFlags.
    itemDividers_.resize(GetItemNames().size(), false);
    SetLabelOffset(-41, 0);
}

void ComboBox::RebuildItemFlags()
{
    // Earlier per-item settings are lost here, so callers must set them again after a rebuild.
    itemEnabled_.clear();
    itemDividers_.clear();
    size_t count = GetItemNames().size();
    if (FollowsParam()) {
        const value_range<unsigned int> range = GetParam()->GetRange();
        // Both ends of the range count: 2 to 5 gives 4 flags. Widening to size_t first keeps the +
        // 1 from wrapping in 32 bits.
        count = range.IsEmpty() ? 0 : size_t{range.maximum} - range.minimum + 1;
    }
    itemEnabled_.assign(count, true);
    itemDividers_.assign(count, false);
}

void ComboBox::SetItemEnabled(unsigned int index, bool enabled)
{
    if (index < itemEnabled_.size() && itemEnabled_[index] != enabled) {
        itemEnabled_[index] = enabled;
        if (GetPopup() != nullptr)
            GetPopup()->Invalidate();
    }
}

void ComboBox::SetItemDivider(unsigned int index, bool divider)
{
    if (index < itemDividers_.size() && itemDividers_[index] != divider) {
        itemDividers_[index] = divider;
        if (GetPopup() != nullptr)
            GetPopup()->Invalidate();
    }
}

void ComboBox::SetItemImages(std::vector<std::shared_ptr<UI::Image>> images)
{
    // The count is compared with the names present now, so the names must be filled in before the
    // images.
    if (images.size() == GetItemNames().size())
        itemImages_ = std::move(images);
    else
        itemImages_.clear();
    Invalidate();
}

const std::shared_ptr<UI::Image>& ComboBox::GetItemImage(size_t index) const
{
    // The shared empty pointer lets a missing image be returned by reference. A reference to a
    // real entry lasts only until the images are next replaced.
    static const std::shared_ptr<UI::Image> none;
    return index < itemImages_.size() ? itemImages_[index] : none;
}

int32_t ComboBox::GetWidestItemImage() const
{
    int32_t widest = 0;
    for (const std::shared_ptr<UI::Image>& image : itemImages_)
        widest = std::max(widest, ImageWidth(image));
    return widest;
}

void ComboBox::SetSelection(std::optional<unsigned int> index)
{
    if (GetItemNames().size() != itemEnabled_.size())
        RebuildItemFlags();
    // An index past the last name is dropped and the present selection stays, while an empty index
    // goes through and clears it. The flags have been brought up to date by then either way.
    if (index && *index >= GetItemNames().size())
        return;
    UI::ComboBox::SetSelection(index);
}

void ComboBox::BindParam(Controller::EnumParam* param)
{
    // The base must bind first, because the rebuild asks it for the parameter and its range.
    UI::ComboBox::BindParam(param);
    RebuildItemFlags();
}

void ComboBox::Paint(UI::DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const uint8_t a = GetEffectiveAlpha();
    if (drawBorder_)
        dc.DrawRect(UI::Rect(0, w - 1, 0, h - 1), UI::DrawContext::kFrame, GetBorderColor(),
                    static_cast<uint8_t>(GetBorderColor() >> 24));
    int32_t aw = 0;
    if (arrow_ != nullptr) {
        const UI::Size size = arrow_->GetSize1x();
        // In a box 120 wide, an arrow 10 wide without padding covers x 109 to 118, which leaves
        // the border column at 119 free.
        dc.DrawImagePart(*arrow_, UI::Rect(0, size.width - 1, 0, size.height - 1),
                         UI::Point(w - 1 - arrowXPadding_ - size.width, h / 2 - size.height / 2 + 1), a);
        aw = size.width;
    }
    const std::optional<unsigned int>& selection = GetSelection();
    // When the selection lies beyond the names, only the border and the arrow are drawn.
    if (selection && *selection >= GetItemNames().size())
        return;
    const String text = GetDisplayedName();
    const std::shared_ptr<UI::Image> image = selection ? GetItemImage(*selection) : nullptr;
    const int32_t d = image != nullptr ? ImageWidth(image) + imageTextMargin_ : 0;
    UI::Canvas* const canvas = GetCanvas();
    UI::Font* const font = canvas != nullptr ? canvas->GetFont(kCaptionFont) : nullptr;
    if (font != nullptr && !text.IsEmpty()) {
        // The caption's room is what the right margin, arrow and item image leave: 120 - 15 - 10 -
        // 22 = 73 pixels.
        const String shown =
            font->FitText(text, w - rightMargin_ - (arrow_ != nullptr ? aw + arrowXPadding_ : 0) - d, 0);
        const int32_t tw = font->GetStringWidth(text, dc.GetScale());
        const int32_t x = IsCaptionCentered() ? static_cast<int32_t>(static_cast<uint32_t>(w - aw) / 2) + d / 2 - tw / 2
                                              : d + GetTextMargin();
        const int32_t y = (h - font->GetHeight()) / 2 + GetTextVerticalOffset();
        dc.DrawText(*font, UI::Point(x, y), shown, GetColor(), a);
        if (image != nullptr)
            dc.DrawImage(*image, UI::Point(x - d, (h - image->GetSize1x().height) / 2 + GetTextVerticalOffset()), a);
    }
    // Goes straight to the window's Paint, past the plain combo box's, because the box's look is
    // already drawn above.
    UI::Window::Paint(dc);
}

void ComboBox::OnEnabledChanged(bool enabled)
{
    const uint8_t alpha = enabled ? 255 : kDisabledAlpha;
    // The stored alpha starts at 255, so enabling a new box, or repeating the same state, does no
    // work.
    if (alpha == enabledLookAlpha_)
        return;
    enabledLookAlpha_ = alpha;
    // The box and everything under it dim through the alpha chain.
    SetSubtreeAlpha(alpha);
    Invalidate();
}

void ComboBox::Layout()
{
    UI::Text* const label = GetLabel();
    if (label == nullptr)
        return;
    const UI::Rect& box = GetBounds();
    // The label is placed from the box's own bounds, so it sits beside the box in the same
    // coordinates. A box at (100, 50), 20 high, puts a label 13 high at x 59, y 54; the + 1 rounds
    // an odd difference up.
    label->SetBounds(box.x1 + GetLabelOffset().x,
                     box.y1 + GetLabelOffset().y + (GetHeight() - label->GetHeight() + 1) / 2, label->GetWidth(),
                     label->GetHeight());
}

bool ComboBox::OnLeftDown(const UI::Point& point, uint32_t modifiers)
{
    // The capture brings the release back to the box even if the pointer has left it, and it marks
    // the press that OnLeftUp looks for.
    CaptureMouse();
    return UI::ComboBox::OnLeftDown(point, modifiers);
}

bool ComboBox::OnLeftUp(const UI::Point& point, uint32_t modifiers)
{
    // Without the capture, the release does not belong to a press on this box and is reported as
    // not handled.
    if (!HoldsCapture())
        return false;
    // The release only ends the press: a row is chosen by a click in the list.
    ReleaseMouse();
    return UI::ComboBox::OnLeftUp(point, modifiers);
}

bool ComboBox::OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat)
{
    // Reported as not handled, and kept from the plain box's key handling.
    if (key == kReturnKey || key == kKeypadEnterKey)
        return false;
    return UI::ComboBox::OnKeyDown(key, modifiers, repeat);
}

}  // namespace Quendle
