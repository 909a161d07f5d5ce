/*
 * Adds a turning wheel, arrows and a separate caption to the scrub text and draws the number
 * itself in its own font and colour. A press on the wheel sets a flag that CombineDragDelta reads
 * during the drag, and ApplyDelta turns the wheel before the base moves the value. Painting
 * records where the readout lies, and a double-click uses that area to choose between editing and
 * resetting. The caption is a child of the parent, so position, visibility, alpha and colour are
 * passed on to it by hand. It may be null at any time, and its users test for that.
 */
#include "ui/proper/CorvelThumbScrubText.h"

#include <cmath>
#include <vector>

#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/ImageCache.h"
#include "ui/palette/Palette.h"

namespace UI {

namespace {

// Stands in for the wheel's width and height when the first frame has no usable image, so layout
// and hit tests still work.
constexpr int32_t kWheelSize = 25;
constexpr int32_t kHeight = 25;
constexpr int32_t kWidth = 40;
// The readout's horizontal place for double-clicks, whatever the justification and offsets.
constexpr int32_t kReadoutLeft = 36;
constexpr int32_t kReadoutRight = 68;
// The inline entry's centre from the readout's top-left corner.
constexpr int32_t kEntryCentreX = 14;
constexpr int32_t kEntryCentreY = 6;
// The order is the order of turning, as frameIndex_ indexes the images loaded from here.
constexpr const char* kFramePaths[CorvelThumbScrubText::kFrameCount] = {
    "UI/png/Thumbwheel_Frame1.png", "UI/png/Thumbwheel_Frame2.png", "UI/png/Thumbwheel_Frame3.png",
    "UI/png/Thumbwheel_Frame4.png", "UI/png/Thumbwheel_Frame5.png", "UI/png/Thumbwheel_Frame6.png",
};

uint32_t PaletteColorOr0(const Window& window, const char* name)
{
    Canvas* const canvas = window.GetCanvas();
    const Palette* const palette = canvas != nullptr ? canvas->GetPalette() : nullptr;
    return palette != nullptr ? palette->GetColor(name).value_or(0u) : 0u;
}

// Callers read width, height and pixels only after this test; an image that did not load is simply
// not drawn.
bool Drawable(const std::shared_ptr<DIBits>& bits)
{
    return bits != nullptr && bits->pixels != nullptr && bits->width > 0 && bits->height > 0;
}

}  // namespace

// Virtual calls made inside the base constructor reach the base's versions, not the overrides
// here. OnPaletteChanged is therefore called again, which gives readoutColor_ its first value.
CorvelThumbScrubText::CorvelThumbScrubText(Frame* frame, Window* parent, const String& name)
    : CorvelScrubText(frame, parent, name)
{
    for (int i = 0; i < kFrameCount; ++i)
        frames_[static_cast<size_t>(i)] = LoadImageBits(kFramePaths[i]);
    InvalidateWhole();
    SetDesignerMode(0);
    SetHeight(kHeight);
    SetBounds(GetBounds().x1, GetBounds().y1, kWidth, kHeight);
    AddThumbProperties();
    SetCursor(Cursor(Cursor::Hand), false);
    OnPaletteChanged();
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(labelFont_)) : nullptr;
    // Gives double-clicks a readout area before the first paint. Without a font the ascent counts
    // as 0 and the area's bottom, 0, lies above its top, 1.
    readoutArea_ = ReadoutAreaFor(font != nullptr ? font->GetAscent() : 0);
}

CorvelThumbScrubText::~CorvelThumbScrubText() = default;

void CorvelThumbScrubText::AddThumbProperties()
{
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    connect(AddStringProperty(kLabelText, "String", String()), [this] { OnLabelTextChanged(); });
    connect(AddIntProperty(kReadoutXOffset, "Int", 0), [this] {
        readoutXOffset_ = GetIntProperty(kReadoutXOffset).value_or(0);
        Layout();
    });
    // The base registered this name as "UInt"; its registration stays, a listener is added.
    connect(AddUIntProperty(kReadoutYOffset, "UInt", 0u), [this] {
        // The cast back to int lets a negative offset survive the unsigned property: 4294967294
        // becomes -2.
        readoutYOffset_ = static_cast<int>(GetUIntProperty(kReadoutYOffset).value_or(0u));
        Layout();
    });
    connect(AddIntProperty(kUnitLabelXOffset, "Int", 0), [this] {
        unitLabelXOffset_ = GetIntProperty(kUnitLabelXOffset).value_or(0);
        Layout();
    });
    connect(AddIntProperty(kUnitLabelYOffset, "Int", 0), [this] {
        unitLabelYOffset_ = GetIntProperty(kUnitLabelYOffset).value_or(0);
        Layout();
    });
}

// The cast relies on label_ being set in one place only, OnLabelTextChanged, and always to a Text.
Text* CorvelThumbScrubText::GetLabelWindow() const
{
    return static_cast<Text*>(label_.Get());
}

// Creates the caption on the first assignment and only changes its text after that. If the parent
// has deleted the caption in the meantime, the next assignment creates a new one. This class keeps
// just a WindowRef and never deletes the caption itself.
void CorvelThumbScrubText::OnLabelTextChanged()
{
    const String text = GetStringProperty(kLabelText).value_or(String());
    if (Text* label = GetLabelWindow()) {
        label->SetText(text);
        return;
    }
    auto* label = new Text(GetFrame(), GetParent(), String("Thumb Scrub %1 Label Text").Arg(GetName()), text,
                           labelFont_, 4, std::nullopt, std::nullopt, std::nullopt, false);
    label->SetDesignerMode(4);
    label->SetEnabled(true);
    // Pressing the caption focuses the control as if it had been pressed itself. A listener of
    // FocusGained may delete the control, so self is tested before any member is used again.
    label->GetMouseDownSignal().Connect(*this, [this] {
        const WindowRef self(this);
        FocusGained.Emit();
        if (self && IsVisible() && IsEnabled() && GetFrame() != nullptr)
            RequestFocus();
    });
    label->SetColorProperty(PaletteColorOr0(*this, kLabelColorEntry));
    label_ = WindowRef(label);
    Layout();
}

// Does its work once: after auto size is on, the further calls from painting and layout return
// without effect.
void CorvelThumbScrubText::AutoSizeLabel()
{
    Text* const label = GetLabelWindow();
    if (label != nullptr && !label->IsAutoSize()) {
        label->SetAutoSize(true);
        label->AutoSize(false);
    }
}

// The arrows and the caption both start 4 to the right of this width, at 29 for a wheel 25 wide.
int32_t CorvelThumbScrubText::WheelWidth() const
{
    return Drawable(frames_[0]) ? frames_[0]->width : kWheelSize;
}

// The edges are inclusive: with no offset, an ascent of 10 gives rows 1 to 10.
Rect CorvelThumbScrubText::ReadoutAreaFor(int32_t ascent) const
{
    const int32_t top = 1 + readoutYOffset_;
    return Rect(kReadoutLeft, kReadoutRight, top, top + ascent - 1);
}

// Does not call CorvelScrubText::Paint, which would draw the number a second time in the base's
// font and colour.
void CorvelThumbScrubText::Paint(DrawContext& dc)
{
    AutoSizeLabel();
    DrawThumbWheel(dc);
    DrawReadout(dc);
    Window::Paint(dc);
}

void CorvelThumbScrubText::DrawThumbWheel(DrawContext& dc)
{
    const uint8_t alpha = GetEffectiveAlpha();
    // An index outside the frames falls back to the first one instead of reading past the array.
    const std::shared_ptr<DIBits>& wheel = frames_[frameIndex_ < kFrameCount ? frameIndex_ : 0];
    if (Drawable(wheel))
        dc.DrawBits(*wheel, Rect(0, wheel->width - 1, 0, wheel->height - 1), Point(1, 0), alpha);
    const std::shared_ptr<DIBits> arrows = LoadImageBits(kArrowsImage);
    if (Drawable(arrows)) {
        // The cache hands out one bitmap per file; turning it white again changes nothing.
        DIBits::Colorize(arrows, 0xFFFFFFFFu, false);
        dc.DrawBits(*arrows, Rect(0, arrows->width - 1, 0, arrows->height - 1), Point(WheelWidth() + 4, 0), alpha);
    }
}

void CorvelThumbScrubText::DrawReadout(DrawContext& dc)
{
    AutoSizeLabel();
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(labelFont_)) : nullptr;
    if (font == nullptr)
        return;
    const int32_t w = font->GetStringWidth(GetShownText(), 1.0f);
    const TextJustification justification = CurrentJustification();
    // In a width of 40, a text 20 wide starts at 10 when centred and at 18 when right-justified,
    // which keeps 2 free at the right edge. The X offset is added afterwards.
    const int32_t x = justification == TextJustification::Center  ? (GetWidth() - w) / 2
                      : justification == TextJustification::Right ? GetWidth() - w - 2
                                                                  : 0;
    // The colour's top byte is its own opacity and is scaled by the window's: 128 with a window
    // alpha of 135 gives 67.8, rounded to 68. A colour of 0, as for a missing palette entry, makes
    // the text invisible.
    const auto alpha = static_cast<uint8_t>(std::lround((readoutColor_ >> 24) * GetEffectiveAlpha() / 255.0));
    if (!GetShownText().IsEmpty())
        dc.DrawText(*font, Point(x + readoutXOffset_, 1 + readoutYOffset_), GetShownText(), readoutColor_, alpha);
    // Kept for OnLeftDoubleClick and EditInline, which need the place of the readout between
    // paints.
    readoutArea_ = ReadoutAreaFor(font->GetAscent());
}

// The caption is sized before it is placed because its height is part of its y. With the control
// at (10, 20), a wheel 25 wide and a caption 12 high, the caption goes to (39, 33).
void CorvelThumbScrubText::Layout()
{
    CorvelScrubText::Layout();
    AutoSizeLabel();
    if (Text* label = GetLabelWindow()) {
        const Rect& bounds = GetBounds();
        label->SetPosition(bounds.x1 + WheelWidth() + 4, bounds.y1 + label->GetHeight() + 1);
    }
}

Rect CorvelThumbScrubText::GetFocusRect() const
{
    return GetClientRect().Translated(GetFramePosition());
}

String CorvelThumbScrubText::GetAccessibleValue() const
{
    const Text* const label = GetLabelWindow();
    if (label != nullptr && !label->GetText().IsEmpty())
        return label->GetText();
    return GetName();
}

// The caption is a sibling rather than a child, so it has to be shown and hidden along with the
// control.
void CorvelThumbScrubText::OnShow()
{
    if (Text* label = GetLabelWindow())
        label->Show();
}

void CorvelThumbScrubText::OnHide()
{
    if (Text* label = GetLabelWindow())
        label->Hide();
}

// Replaces the base's handling instead of extending it. The subtree alpha covers this control with
// its children, and the caption, which lies outside that subtree, gets the same value separately.
// The comparison avoids repainting a window that already has the right alpha. kDisabledAlpha is
// this class's 135, which hides the base's 120.
void CorvelThumbScrubText::OnEnabledChanged(bool enabled)
{
    const uint8_t alpha = enabled ? 255 : kDisabledAlpha;
    for (Window* window : {static_cast<Window*>(this), static_cast<Window*>(GetLabelWindow())}) {
        if (window != nullptr && window->GetSubtreeAlpha() != alpha) {
            window->SetSubtreeAlpha(alpha);
            window->InvalidateWhole();
        }
    }
}

void CorvelThumbScrubText::OnPaletteChanged()
{
    if (Text* label = GetLabelWindow())
        label->SetColorProperty(PaletteColorOr0(*this, kLabelColorEntry));
    readoutColor_ = PaletteColorOr0(*this, kReadoutColorEntry);
    InvalidateWhole();
}

bool CorvelThumbScrubText::OnLeftDown(const Point& point, uint32_t modifiers)
{
    // The hit area reaches one pixel beyond the wheel on each side: with the origin at (1, 1) and
    // a 25 x 25 wheel it covers 0 to 26 in both directions, edges included. The flag is set before
    // the base sees the press, so it is in place for whatever the base starts.
    const int32_t w = WheelWidth();
    const int32_t h = Drawable(frames_[0]) ? frames_[0]->height : kWheelSize;
    if (point.x >= wheelOrigin_.x - 1 && point.x <= wheelOrigin_.x + w && point.y >= wheelOrigin_.y - 1 &&
        point.y <= wheelOrigin_.y + h)
        wheelDragging_ = true;
    return CorvelScrubText::OnLeftDown(point, modifiers);
}

bool CorvelThumbScrubText::OnLeftUp(const Point& point, uint32_t modifiers)
{
    wheelDragging_ = false;
    return CorvelScrubText::OnLeftUp(point, modifiers);
}

bool CorvelThumbScrubText::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    // Without Shift, a double-click in the readout area edits and one anywhere else in the control
    // resets, not just one on the wheel. With Shift, the base handles it if there is a baseline,
    // otherwise the entry opens.
    if ((modifiers & FrameCodes::kShift) == 0) {
        if (readoutArea_.Contains(point)) {
            EditInline();
        } else {
            ResetToDefault();
            SetUndoText();
        }
        return true;
    }
    if (GetBaseline())
        return CorvelScrubText::OnLeftDoubleClick(point, modifiers);
    EditInline();
    return true;
}

void CorvelThumbScrubText::EditInline()
{
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return;
    const WindowRef self(this);
    String text = GetShownText();
    // With the control at (100, 50) in the frame and the readout area starting at (36, 1), the
    // entry is centred on (150, 57).
    const Point centre(GetFramePosition().x + readoutArea_.x1 + kEntryCentreX,
                       GetFramePosition().y + readoutArea_.y1 + kEntryCentreY);
    // Alignment 2: right-aligned, as the readout.
    const bool accepted =
        Native::PlatformSupportFactoryImpl::Get().EditTextInline(frame, centre, text, kInlineEntryWidth, {}, 2);
    // The control may be gone by the time the entry closes, so self is tested before the text is
    // applied; a cancelled entry changes nothing.
    if (accepted && self)
        ApplyText(text);
}

// On the wheel sideways movement is ignored: dx 5 and dy 2 give 2 there and 7 elsewhere.
float CorvelThumbScrubText::CombineDragDelta(float dx, float dy)
{
    return wheelDragging_ ? dy : dx + dy;
}

bool CorvelThumbScrubText::ApplyDelta(float delta)
{
    // The extra frame makes even a tiny movement visible: 0.2 turns one frame, 2.5 turns four.
    const auto steps = static_cast<int>(std::floor(std::fabs(delta) + 0.5f)) + 1;
    // Going forward, frame 4 plus 4 steps wraps to 2. Going back, 1 - 4 = -3 keeps its sign under
    // %, so kFrameCount is added before the second remainder and the result is 3. A delta of 0
    // leaves the frame alone.
    if (delta > 0.0f)
        frameIndex_ = static_cast<unsigned int>((static_cast<int>(frameIndex_) + steps) % kFrameCount);
    else if (delta < 0.0f)
        frameIndex_ = static_cast<unsigned int>(((static_cast<int>(frameIndex_) - steps) % kFrameCount + kFrameCount) %
                                                kFrameCount);
    InvalidateWhole();
    return CorvelScrubText::ApplyDelta(delta);
}

// Puts the wheel back to its first frame as well, so that a reset control looks the same however
// far it was turned.
void CorvelThumbScrubText::ResetToDefault()
{
    frameIndex_ = 0;
    InvalidateWhole();
    CorvelScrubText::ResetToDefault();
}

}  // namespace UI
