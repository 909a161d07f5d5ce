/*
 * Draws a picture as a slider's handle and keeps three separate text windows (value, unit and
 * label) lined up with it. GetHandleImageRect and GetVerticalReadoutRect turn the slider position
 * into rectangles, from which the text layout, painting, hit testing and the inline editor's
 * placement are worked out. Property changes arrive through signals and end in a text update, a
 * new layout, a new picture, new colours or a repaint. The unit and label texts live in the
 * readout's parent, so the slider itself moves them to a new parent, enables them and deletes
 * them.
 */
#include "ui/styled/PelluxThresholdSlider.h"

#include <algorithm>
#include <optional>

#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"

namespace UI {

namespace {

constexpr const char* kSliderLabelColorEntry = "SliderLabelColor";
constexpr const char* kSliderReadoutColorEntry = "SliderReadoutColor";
constexpr const char* kDisabledColorEntry = "DisabledButtonColor";
constexpr const char* kEnabledAlphaEntry = "LabelTextEnabledAlpha";
constexpr const char* kDisabledAlphaEntry = "LabelTextDisabledAlpha";
// The unit text starts this far after the value text.
constexpr int32_t kUnitGap = 4;

Size ImageSize(const std::shared_ptr<Image>& image)
{
    // A missing picture counts as 0 by 0 and negative sizes become 0, so the rectangle arithmetic
    // needs no null check of its own.
    if (image == nullptr)
        return Size(0, 0);
    const Size size = image->GetSize1x();
    return Size(std::max(0, size.width), std::max(0, size.height));
}

}  // namespace

PelluxThresholdSlider::PelluxThresholdSlider(Frame* frame, Window* parent, const String& name, bool handleOnLeft)
    : CorvelThresholdSlider(frame, parent, name, handleOnLeft)
{
    // The enum types have to be registered before AddTypedProperty names them below. One string
    // serves as both the property's name and its type's name.
    if (Canvas* canvas = GetCanvas()) {
        RegisterCaselessEnumType<DefaultFont>(canvas->GetPropertyTypeRegistry(), kReadoutUnitLabelFont,
                                              DefaultFontNames());
        RegisterCaselessEnumType<DefaultFont>(canvas->GetPropertyTypeRegistry(), kLabelFont, DefaultFontNames());
    }
    const auto connect = [this](const PropertyHandle& added, auto reaction) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, reaction);
    };
    // Makes a reaction that sets one text's font. The text is looked up at each call, so the
    // reaction can be connected before the texts exist and skips a text that is gone. The
    // constructor also calls it directly once both texts are made.
    const auto font = [this](const char* property, auto text) {
        return [this, property, text] {
            if (Text* t = (this->*text)())
                t->SetFont(
                    static_cast<unsigned int>(GetTypedProperty<DefaultFont>(property).value_or(DEFAULTFONT_NORMAL)));
        };
    };
    const auto reload = [this] { LoadHandleImage(); };
    const auto layout = [this] { LayoutTexts(); };

    connect(AddTypedProperty(kReadoutUnitLabelFont, kReadoutUnitLabelFont, DEFAULTFONT_NORMAL),
            font(kReadoutUnitLabelFont, &PelluxThresholdSlider::GetUnitText));
    connect(AddStringProperty(kHandlePngPath, "String", String("")), [this] {
        handleImage_ = Image::Create(GetStringProperty(kHandlePngPath).value_or(String("")));
        InvalidateWhole();
    });
    // Painting and GetHandleImageRect use the cached member, so it is refreshed before the repaint
    // is asked for.
    connect(AddIntProperty(kHandleXOffset, "Int", 0), [this] {
        handleXOffset_ = IntProperty(kHandleXOffset, 0);
        InvalidateWhole();
    });
    connect(AddStringProperty(kReadoutUnitLabelText, "String", String("")), [this] {
        if (Text* unit = GetUnitText())
            unit->SetText(GetStringProperty(kReadoutUnitLabelText).value_or(String("")));
        InvalidateWhole();
    });
    // The layout reads the label's width and height, so it runs after the new text is set.
    connect(AddStringProperty(kLabelText, "String", String("")), [this] {
        if (Text* label = GetLabelText())
            label->SetText(GetStringProperty(kLabelText).value_or(String("")));
        LayoutTexts();
    });
    connect(AddTypedProperty(kLabelFont, kLabelFont, DEFAULTFONT_NORMAL),
            font(kLabelFont, &PelluxThresholdSlider::GetLabelText));
    // The palette entry supplies just the default here. After that, OnPaletteChanged takes the
    // enabled colour from the property.
    connect(AddUIntProperty(kLabelColor, "Color", GetPaletteColor(kSliderLabelColorEntry).value_or(0u)),
            [this] { OnPaletteChanged(); });
    connect(AddUIntProperty(kReadoutColor, "Color", GetPaletteColor(kSliderReadoutColorEntry).value_or(0u)),
            [this] { OnPaletteChanged(); });
    connect(AddIntProperty(kClickAreaYOffset, "Int", 25), layout);
    FollowGroupReadoutFont();
    // Has no reaction: GetVerticalReadoutRect reads the value afresh on each call, and no text
    // position depends on it.
    AddIntProperty(kClickAreaHeightIncrement, "Int", 7);
    connect(AddStringProperty(kSliderImageLeft, "Image", String(kLeftImage)), reload);
    connect(AddStringProperty(kSliderImageRight, "Image", String(kRightImage)), reload);
    connect(AddStringProperty(kSliderDisabledImageLeft, "Image", String(kDisabledLeftImage)), reload);
    connect(AddStringProperty(kSliderDisabledImageRight, "Image", String(kDisabledRightImage)), reload);
    connect(AddIntProperty(kAddtlChildWindowYOffset, "Int", 0), layout);

    // Beside the readout, in the same parent; what the style sheet gave the properties shows at once.
    Window* const home = GetReadout() != nullptr ? GetReadout()->GetParent() : GetReadoutHome();
    auto* unit = new Text(frame, home, name + " Text Readout Units",
                          GetStringProperty(kReadoutUnitLabelText).value_or(String("")));
    auto* label = new Text(frame, home, name + " Text Label", GetStringProperty(kLabelText).value_or(String("")));
    // Held through WindowRef because the parent can be destroyed first and take the texts with it;
    // the getters then return null.
    unitText_ = WindowRef(unit);
    labelText_ = WindowRef(label);
    for (Text* text : {unit, label}) {
        text->SetToolTipSource(this);
        text->SetDesignerMode(4);
    }
    font(kReadoutUnitLabelFont, &PelluxThresholdSlider::GetUnitText)();
    font(kLabelFont, &PelluxThresholdSlider::GetLabelText)();
    handleXOffset_ = IntProperty(kHandleXOffset, 0);
    GetParentChangedSignal().Connect(*this, [this] { FollowParent(); });
    GetFrameChangedSignal().Connect(*this, [this] { FollowParent(); });

    LoadHandleImage();
    PelluxThresholdSlider::OnPaletteChanged();
    SetDesignerMode(0);
}

PelluxThresholdSlider::~PelluxThresholdSlider()
{
    handleImage_.reset();
    // The texts are not the slider's children, so they are deleted here. If they went with their
    // parent, the getter gives null and delete does nothing.
    delete GetUnitText();
    delete GetLabelText();
}

Text* PelluxThresholdSlider::GetUnitText() const
{
    return static_cast<Text*>(unitText_.Get());
}

Text* PelluxThresholdSlider::GetLabelText() const
{
    return static_cast<Text*>(labelText_.Get());
}

void PelluxThresholdSlider::FollowParent()
{
    if (IsDestroying())
        return;
    // The slider's readout moved first; the other two texts go where it went.
    Window* const home = GetReadout() != nullptr ? GetReadout()->GetParent() : GetReadoutHome();
    // A text already under the right parent is left alone. The layout runs either way, because
    // text coordinates are relative to that parent.
    for (Text* text : {GetUnitText(), GetLabelText()})
        if (text != nullptr && text->GetParent() != home)
            Window::SetParent(text, home, GetFrame());
    LayoutTexts();
}

void PelluxThresholdSlider::FollowGroupReadoutFont()
{
    Window* const group = GetParent();
    // May be called repeatedly. Without a parent, or before the parent has the property, it
    // returns with the flag still false, so a later call can succeed. Once connected, the flag
    // prevents a second connection, which would run the layout twice for one change.
    if (followsReadoutFont_ || group == nullptr || group->FindProperty(kGroupReadoutFont) == nullptr)
        return;
    group->GetPropertyChangedSignal(kGroupReadoutFont).Connect(*this, [this] { LayoutTexts(); });
    followsReadoutFont_ = true;
}

void PelluxThresholdSlider::LoadHandleImage()
{
    // Goes by IsEnabled, so on a state change the new state must be in place before this call.
    const bool left = IsHandleOnLeft();
    const char* property = nullptr;
    if (IsEnabled())
        property = left ? kSliderImageLeft : kSliderImageRight;
    else
        property = left ? kSliderDisabledImageLeft : kSliderDisabledImageRight;
    handleImage_ = Image::Create(GetStringProperty(property).value_or(String("")));
}

int PelluxThresholdSlider::GroupOffset(const char* name) const
{
    const Window* const group = dynamic_cast<const SliderGroup*>(GetParent());
    return group != nullptr ? group->GetIntProperty(name).value_or(0) : 0;
}

Rect PelluxThresholdSlider::GetHandleImageRect() const
{
    const Size image = ImageSize(handleImage_);
    const int32_t w = GetWidth();
    // The position counts up from the bottom edge and both edges are inclusive. With y2 = 199,
    // position 50, a readout box 20 high and a picture 30 high, top is 199 - 50 - 20 + 1 = 130 and
    // bottom is 159. Without a picture, bottom is top - 1.
    const int32_t top = GetClientRect().y2 - static_cast<int32_t>(GetPosition()) - GetReadoutBoxHeight() + 1;
    const int32_t bottom = top + image.height - 1;
    if (IsHandleOnLeft())
        return Rect(handleXOffset_, w - 1 + handleXOffset_, top, bottom);
    // On the right side the rectangle starts at 0. A picture 21 wide in a slider 60 wide ends at
    // 20; one 30 wide in a slider 20 wide with offset 2 ends at 2 + 30 - 20 + 8 = 20.
    const int32_t right = image.width > w ? handleXOffset_ + image.width - w + 8 : image.width - 1;
    return Rect(0, right, top, bottom);
}

Rect PelluxThresholdSlider::GetVerticalReadoutRect() const
{
    const Text* const label = GetLabelText();
    const int32_t labelHeight = label != nullptr ? label->GetHeight() : 0;
    const int yOffset = IntProperty(kClickAreaYOffset, 25);
    // The area starts above the handle picture's top by the label height and the offset, less the
    // readout box height. With y2 = 199, label height 12, position 50 and offset 25, top is 113. A
    // box of 20 and an increment of 7 then give bottom = 112 + 20 + 25 + 7 = 164.
    const int32_t top = GetClientRect().y2 - labelHeight - static_cast<int32_t>(GetPosition()) - yOffset + 1;
    const int32_t bottom = top - 1 + GetReadoutBoxHeight() + yOffset + IntProperty(kClickAreaHeightIncrement, 7);
    return Rect(0, GetWidth() - 1, top, bottom);
}

bool PelluxThresholdSlider::HitsHandle(const Point& point) const
{
    return GetHandleImageRect().Contains(point);
}

Point PelluxThresholdSlider::ToTextParent(const Point& point) const
{
    const Text* const readout = GetReadout();
    const Window* const home = readout != nullptr ? readout->GetParent() : nullptr;
    // Goes by way of frame coordinates. For y = 113, a slider at frame y 40 and a text parent at
    // frame y 10, the result is 113 + 40 - 10 = 143. Without a readout the frame coordinates are
    // returned.
    const Point inFrame = point + GetFramePosition();
    return home != nullptr ? Point(inFrame.x - home->GetFramePosition().x, inFrame.y - home->GetFramePosition().y)
                           : inFrame;
}

void PelluxThresholdSlider::LayoutTexts()
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    // The measured width of the current text, not the window's width, sets the spacing, so the
    // unit stays close to the value as its digits change.
    const int32_t tw = readout->MeasureText(readout->GetText());
    const int32_t th = readout->GetHeight();
    // The value text's x is the readout offset as it stands, in the texts' parent; its y follows
    // the handle.
    const int32_t rx = readoutOffsetX - (IsHandleOnLeft() ? tw : 0);
    const int32_t c = GetVerticalReadoutRect().y1;
    // GetVerticalReadoutRect subtracted the click area offset and it is added back here, so
    // changing that offset resizes the click area without moving the value text. Half the spare
    // height centres the text in its box: with y = 143, offset 25, no group offset, box 20 and
    // text height 14, ry is 143 + 25 + 3 = 171.
    const int32_t ry = ToTextParent(Point(0, c)).y + IntProperty(kClickAreaYOffset, 25) +
                       GroupOffset(SliderGroup::kReadoutYOffset) + (GetReadoutBoxHeight() - th) / 2;
    readout->SetBounds(rx, ry, readout->GetWidth(), th);

    Text* const unit = GetUnitText();
    if (unit == nullptr)
        return;
    const int32_t readoutBottom = ry + th - 1;
    // With a handle on the left, readoutOffsetX = 60 and a text 28 wide, rx is 32 and the unit
    // starts at 28 + 32 + 4 = 64, before any group offset.
    const int32_t ux = GroupOffset(SliderGroup::kUnitLabelXOffset) + tw + rx + kUnitGap;
    const int32_t uy = GroupOffset(SliderGroup::kUnitLabelYOffset) + readoutBottom - unit->GetHeight() - 1;
    unit->SetBounds(ux, uy, unit->GetWidth(), unit->GetHeight());

    Text* const label = GetLabelText();
    if (label == nullptr)
        return;
    const int32_t lw = label->GetWidth();
    int32_t x0 = rx;
    // Lines up the label's right edge with the unit's, which is why the unit is placed first. A
    // unit ending at x 83 and a label 40 wide give 83 - 40 + 1 = 44.
    if (IsHandleOnLeft())
        x0 = unit->GetBounds().x2 - lw + 1;
    const Window* const home = label->GetParent();
    const int32_t room = home != nullptr ? home->GetWidth() - lw : x0;
    // The label is kept inside its parent before the group offset is added, so that offset can
    // still push it out. In a parent 70 wide, a label 40 wide wanted at 44 goes to 30. One wider
    // than the parent starts at 0.
    const int32_t x = std::max(0, std::min(x0, room)) + GroupOffset(SliderGroup::kLabelXOffset);
    const int32_t y = ry + GroupOffset(SliderGroup::kLabelYOffset) - label->GetHeight();
    label->SetBounds(x, y, lw, label->GetHeight());
}

void PelluxThresholdSlider::GetInlineEditPlacement(int& width, Point& centre) const
{
    const Text* const readout = GetReadout();
    width = readout != nullptr ? readout->GetWidth() : 0;
    // The measuring text can widen the editor beyond the readout but not narrow it; the clamp
    // below has the last word.
    if (inlineEditMeasuringText.IsValid()) {
        Canvas* const canvas = GetCanvas();
        if (Font* font = canvas != nullptr ? canvas->GetFont(DEFAULTFONT_LARGE) : nullptr)
            width = std::max(width, static_cast<int>(font->GetTextWidth(inlineEditMeasuringText.Get(), 1.0f)));
    }
    width = std::clamp(width, kMinEditWidth, kMaxEditWidth);
    const Rect r = GetHandleImageRect();
    const int32_t y = r.y1 + (r.y2 - r.y1 + 1) / 2;
    // With the handle on the left, the centre is half the picture's left edge. On the right, it is
    // midway between the picture's right edge and the click area's: for edges 20 and 59, x = 20 +
    // 39 / 2 = 39.
    if (IsHandleOnLeft())
        centre = Point(r.x1 / 2, y);
    else
        centre = Point(r.x2 + (GetVerticalReadoutRect().x2 - r.x2) / 2, y);
}

void PelluxThresholdSlider::Paint(DrawContext& dc)
{
    if (handleImage_ != nullptr && handleImage_->GetSize1x().width > 0) {
        const Size image = ImageSize(handleImage_);
        const Rect r = GetHandleImageRect();
        // For the rectangle computed above this comes to r.y1. GetHandleImageRect is virtual, and
        // an override that returns a taller rectangle gets the picture centred in it.
        const int32_t y = r.y1 + (r.y2 - r.y1 + 1) / 2 - image.height / 2;
        const uint8_t alpha = GetOwnAlpha();
        if (IsHandleOnLeft()) {
            dc.DrawImagePart(*handleImage_, Rect(0, image.width - 1, 0, image.height - 1), Point(handleXOffset_, y),
                             alpha);
        } else {
            // Wider than the room right of the offset: the picture's left part is cut off.
            const int32_t room = GetWidth() - handleXOffset_;
            // Example: slider width 20 and offset 2 leave room 18, so a picture 30 wide is drawn
            // from its column 13 to 29, starting at x 0.
            const int32_t left = image.width > room ? image.width - room + 1 : 0;
            dc.DrawImagePart(*handleImage_, Rect(left, image.width - 1, 0, image.height - 1), Point(0, y), alpha);
        }
    }
    // Calls Window directly, so the painting of the slider classes in between does not run over
    // the picture.
    Window::Paint(dc);
}

void PelluxThresholdSlider::OnEnabledChanged(bool enabled)
{
    // No dimming of the base sliders: the disabled picture and the text colours show the state.
    Window::OnEnabledChanged(enabled);
    // Enabling the slider does not reach windows under another parent, so the texts are switched
    // one by one.
    for (Text* text : {GetReadout(), GetUnitText(), GetLabelText()})
        if (text != nullptr)
            text->SetEnabled(enabled);
    LoadHandleImage();
    OnPaletteChanged();
}

void PelluxThresholdSlider::OnPaletteChanged()
{
    // The base runs first, so that the colours and alphas set below are the ones that stay.
    CorvelThresholdSlider::OnPaletteChanged();
    const bool enabled = IsEnabled();
    const uint32_t disabledColor = GetPaletteColor(kDisabledColorEntry).value_or(0u);
    // The value and unit texts share one colour and the label has its own. When disabled, all
    // three take the same palette colour.
    const uint32_t readoutColor = enabled ? GetUIntProperty(kReadoutColor).value_or(0u) : disabledColor;
    const uint32_t labelColor = enabled ? GetUIntProperty(kLabelColor).value_or(0u) : disabledColor;
    // A palette without the entry leaves the texts opaque: at 0 they would not show at all.
    const Canvas* const canvas = GetCanvas();
    const std::optional<uint8_t> paletteAlpha =
        canvas != nullptr ? canvas->GetPaletteAlpha(enabled ? kEnabledAlphaEntry : kDisabledAlphaEntry) : std::nullopt;
    const uint8_t alpha = paletteAlpha.value_or(255);
    // First the slider's own alpha, which the readout follows; then the texts' own.
    if (!enabled)
        SetAlpha(255);
    for (Text* text : {GetReadout(), GetUnitText()})
        if (text != nullptr)
            text->SetColorProperty(readoutColor);
    if (Text* label = GetLabelText())
        label->SetColorProperty(labelColor);
    for (Text* text : {GetReadout(), GetUnitText(), GetLabelText()})
        if (text != nullptr)
            text->SetAlpha(alpha);
}

bool PelluxThresholdSlider::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    if (!doubleClickEdits) {
        if (GetPassShiftClicks() && Native::IsShiftDown())
            return false;
        MoveToPoint(point);
        return true;
    }
    // The order of the tests matters, because the picture and the click area can overlap: with the
    // numbers used above they cover y 130 to 159 and 113 to 164. A double click in the shared part
    // counts as one on the picture and emits the signal instead of opening the editor.
    if (GetHandleImageRect().Contains(point)) {
        DoubleClicked.Emit();
        return true;
    }
    const Rect readout = IsVertical() ? GetVerticalReadoutRect() : GetHorizontalReadoutRect();
    if (readout.Contains(point)) {
        EditReadoutInline();
        return true;
    }
    // Elsewhere on the track, the second click of a double click acts like a plain press.
    if (GetTrackRect().Contains(point))
        return OnLeftDown(point, modifiers);
    return false;
}

}  // namespace UI
