/*
 * Draws a push button from a normal and a pressed picture, or as a rounded block for a state whose
 * picture is not loaded. Pictures come from a table of common types or from layout properties, and
 * loading one can resize the button. The normal picture's slot also holds the disabled picture, so
 * enabling and disabling swap its content. Paint renders the picture or block first and puts the
 * caption, of one or two lines, on top.
 */
#include "ui/styled/PelluxPushButton.h"

#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/controls/PixmapButton.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ShapeAlpha.h"

namespace UI {

namespace {

// The paths are string literals, so the pointers handed out by the two path getters stay valid for
// the whole run.
struct CommonPictures {
    const char* normal;
    const char* pressed;
};

// By common type, 1 to 8.
constexpr CommonPictures kCommonPictures[] = {
    {"UI/png/Dialog/commonButtons/ok.png", "UI/png/Dialog/commonButtons/ok_active.png"},
    {"UI/png/Dialog/commonButtons/cancel.png", "UI/png/Dialog/commonButtons/cancel_active.png"},
    {"UI/png/Dialog/commonButtons/reset.png", "UI/png/Dialog/commonButtons/reset_active.png"},
    {"UI/png/Dialog/commonButtons/help.png", "UI/png/Dialog/commonButtons/help_active.png"},
    {"UI/png/Dialog/commonButtons/dont_save.png", "UI/png/Dialog/commonButtons/dont_save_active.png"},
    {"UI/png/Dialog/commonButtons/save.png", "UI/png/Dialog/commonButtons/save_active.png"},
    {"UI/png/Dialog/commonButtons/delete.png", "UI/png/Dialog/commonButtons/delete_active.png"},
    {"UI/png/Dialog/commonButtons/keep.png", "UI/png/Dialog/commonButtons/keep_active.png"},
};

// The table has no entry for kNone, hence the - 1: kOk (1) reads entry 0 and kKeep (8) entry 7.
// The enum and the table must keep the same order. Types such as 0, 9 or -1 give null.
const CommonPictures* PicturesOf(int type)
{
    return type >= PelluxPushButton::kOk && type <= PelluxPushButton::kKeep ? &kCommonPictures[type - 1] : nullptr;
}

}  // namespace

const char* PelluxPushButton::NormalImagePath(int type)
{
    const CommonPictures* const pictures = PicturesOf(type);
    return pictures != nullptr ? pictures->normal : nullptr;
}

const char* PelluxPushButton::PressedImagePath(int type)
{
    const CommonPictures* const pictures = PicturesOf(type);
    return pictures != nullptr ? pictures->pressed : nullptr;
}

PelluxPushButton::PelluxPushButton(Frame* frame, Window* parent, const String& name, const String& caption,
                                   int commonType)
    : PushButton(frame, parent, name, caption)
{
    pressedFill_ = normalFill_ = GetPaletteColor(kGreyEntry).value_or(0u);
    pressedCaption_ = normalCaption_ = GetPaletteColor(kCaptionEntry).value_or(0u);

    GetPropertyChangedSignal(kFillColor).Connect(*this, [this] {
        pressedFill_ = normalFill_ = GetUIntProperty(kFillColor).value_or(0u);
        InvalidateWhole();
    });
    AddUIntProperty(kDisabledAlphaProperty, "UInt", disabledAlpha_);
    GetPropertyChangedSignal(kDisabledAlphaProperty).Connect(*this, [this] {
        disabledAlpha_ = static_cast<uint8_t>(GetUIntProperty(kDisabledAlphaProperty).value_or(kDisabledAlpha));
        // A disabled button takes the new alpha at once.
        if (!IsEnabled())
            Button::OnEnabledChanged(false);
        OnPaletteChanged();
    });
    AddStringProperty(kBitsNormal, "Image", String());
    GetPropertyChangedSignal(kBitsNormal).Connect(*this, [this] { SetBitsImage(BitsName(kBitsNormal), normalImage_); });
    AddStringProperty(kBitsPressed, "Image", String());
    GetPropertyChangedSignal(kBitsPressed).Connect(*this, [this] {
        SetBitsImage(BitsName(kBitsPressed), pressedImage_);
    });
    AddStringProperty(kBitsDisabled, "Image", String());
    GetPropertyChangedSignal(kBitsDisabled).Connect(*this, [this] {
        // An enabled button keeps showing its normal picture; disabling shows this one.
        if (const String picture = BitsName(kBitsDisabled); picture.IsEmpty() || !IsEnabled())
            SetBitsImage(picture, normalImage_);
    });
    // This property and the next need no handler, because Paint and GetUndoValueText read them
    // afresh at each use.
    AddUIntProperty(kEdgeRadius, "UInt", 4u);
    AddStringProperty(kUndoValue, "String", String());

    ApplyCommonType(commonType);
    // The registered default stays until a layout sets the property; Enter still activates.
    AssignBoolProperty(kExecuteOnEnter, true);
}

PelluxPushButton::~PelluxPushButton()
{
    pressedImage_.reset();
    normalImage_.reset();
}

String PelluxPushButton::BitsName(const char* property) const
{
    return GetStringProperty(property).value_or(String());
}

// A type out of range changes nothing. kNone is recorded but loads no picture, so pictures already
// there stay.
void PelluxPushButton::ApplyCommonType(int type)
{
    if (type < kNone || type > kKeep)
        return;
    commonType_ = type;
    const CommonPictures* const pictures = PicturesOf(type);
    if (pictures == nullptr)
        return;
    normalImage_ = Image::Create(pictures->normal);
    pressedImage_ = Image::Create(pictures->pressed);
    // The normal picture alone sets the size; the pressed one is drawn from the same corner.
    if (const std::optional<Size> size = LoadedSize1x(normalImage_))
        SetSize(size->width, size->height);
    InvalidateWhole();
}

void PelluxPushButton::SetBitsImage(const String& name, std::shared_ptr<Image>& image)
{
    // Without a name the button goes back to its common type, which loads both of its pictures
    // again, whichever one was passed in.
    if (name.IsEmpty()) {
        ApplyCommonType(commonType_);
        return;
    }
    image = Image::Create(name);
    // A picture missing from the archive has no size: the button keeps its own.
    if (const std::optional<Size> size = LoadedSize1x(image))
        SetSize(size->width, size->height);
    InvalidateWhole();
}

void PelluxPushButton::SetEnabled(bool enabled)
{
    // The window's enabling comes first, so that the full alpha set below for a disabled picture
    // has the last word over any fading it brings.
    Window::SetEnabled(enabled);
    if (enabled) {
        // Disabling may have put the disabled picture into normalImage_, so the normal one has to
        // be loaded again by name.
        if (const String normal = BitsName(kBitsNormal); !normal.IsEmpty())
            SetBitsImage(normal, normalImage_);
    } else if (const String disabled = BitsName(kBitsDisabled); !disabled.IsEmpty()) {
        SetBitsImage(disabled, normalImage_);
        // The disabled picture is the whole disabled look: not faded as well.
        SetSubtreeAlpha(255);
    }
}

String PelluxPushButton::GetUndoValueText() const
{
    return GetStringProperty(kUndoValue).value_or(String());
}

void PelluxPushButton::Paint(DrawContext& dc)
{
    RenderCaption();
    const bool pressed = ShowsPressed();
    const uint8_t alpha = GetEffectiveAlpha();
    const std::shared_ptr<Image>& image = pressed ? pressedImage_ : normalImage_;
    // Chosen for each state on its own: a button with a normal picture but no loaded pressed one
    // shows the block while pressed.
    if (LoadedSize1x(image)) {
        dc.DrawImage(*image, Point(0, 0), alpha);
    } else {
        const uint32_t fill = pressed ? pressedFill_ : normalFill_;
        const auto radius = static_cast<int>(GetUIntProperty(kEdgeRadius).value_or(4u));
        dc.DrawRoundRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), radius, DrawContext::kFill, fill,
                         ScaleAlpha(fill >> 24, alpha));
    }
    DrawCaption(dc);
    Window::Paint(dc);
}

void PelluxPushButton::DrawCaption(DrawContext& dc)
{
    const String caption = GetCaptionText();
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(GetCaptionFontId())) : nullptr;
    if (caption.IsEmpty() || font == nullptr)
        return;
    const uint32_t color = IsPressed() ? pressedCaption_ : normalCaption_;
    const uint8_t alpha = ScaleAlpha(color >> 24, GetEffectiveAlpha());
    const Rect whole(0, GetWidth() - 1, 0, GetHeight() - 1);
    // A common button's caption sits below its picture's middle; the others are centred.
    const bool common = commonType_ != kNone;
    // A common button takes a fixed 27 here and does not ask for its caption offset; a button
    // without common type moves its centred caption by that offset, or by nothing if none is set.
    const Point offset = common ? Point(0, 27) : GetCaptionOffset().value_or(Point(0, 0));
    // A centred axis is placed by the rectangle, the other by the point.
    const auto draw = [&](const String& text, int32_t y) {
        dc.DrawTextInRect(*font, whole.Translated(Point(offset.x, common ? 0 : y)), Point(0, common ? y : 0), text,
                          color, alpha, 1, common ? 0 : 1);
    };
    if (!caption.Contains('\n')) {
        draw(caption, offset.y);
        return;
    }
    std::vector<String> lines;
    caption.Split('\n', lines);
    // Two lines stand half a font height either side of the single-line place. With a font 14
    // high, a common button's lines go to 27 - 7 = 20 and 27 + 7 = 34. A third line or later ones
    // are not drawn.
    const int32_t half = font->GetHeight() / 2;
    draw(lines[0], offset.y - half);
    if (lines.size() > 1)
        draw(lines[1], offset.y + half);
}

}  // namespace UI
