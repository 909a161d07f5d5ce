/*
 * Draws a knob as one frame of a vertical image strip and swaps the label below it for a readout
 * while the mouse is at work; a helper enables or disables a window from bool parameters.
 * Properties feed cached members through change reactions, and Paint asks ComputeFrame which band
 * to draw, by position or by frame range. Hovering takes the mouse capture, which ShowActiveTexts
 * requires, and three timers decide when the texts change over. Their ticks check hovered_ and
 * dragActive_, so the mouse handlers have to keep those flags current.
 */
#include "ui/styled/VFPixmapKnob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/system/TickCount.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/FrameInput.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/WindowAnimator.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

namespace {

constexpr uint32_t kRightButton = FrameCodes::kRightButton;
// Below this a pan value reads as the centre.
constexpr float kPanCentre = 1e-5f;

int RoundHalfAway(float value)
{
    return static_cast<int>(value + (value < 0.0f ? -0.5f : 0.5f));
}

}  // namespace

// Enabling controllers.

EnablingControllers::EnablingControllers(Window* window) : window_(window)
{
    // Both properties start empty, so no controller is bound until a path is set. The reactions
    // hold this and a reference to the matching member binding, so the object must stay at one
    // address; its copy operations are deleted.
    for (const char* property : {kEnabledController, kDisabledController}) {
        Binding& binding = property == kEnabledController ? enabled_ : disabled_;
        const Util::PropertyHolder::PropertyHandle added = window_->AddStringProperty(property, "KeyPath", String(""));
        if (Signal<>* signal = Util::PropertyHolder::GetAddedPropertySignal(added))
            signal->Connect(tracker_, [this, property, &binding] { OnPathChanged(property, binding); });
    }
}

EnablingControllers::~EnablingControllers() = default;

Controller::BoolParam* EnablingControllers::ResolveController(const String& path) const
{
    if (path.IsEmpty() || window_->GetFrame() == nullptr)
        return nullptr;
    return Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(window_->GetFrameKeys(), path);
}

void EnablingControllers::OnPathChanged(const char* property, Binding& binding)
{
    const std::optional<String> path = window_->GetStringProperty(property);
    if (!path)
        return;
    // The old parameter's connections go before the new lookup. Otherwise a former controller
    // would go on calling Update after the path had moved away from it.
    binding.valueConnection.Disconnect();
    binding.destroyedConnection.Disconnect();
    binding.param = ResolveController(*path);
    if (binding.param == nullptr) {
        // An empty path only lets go; anything else that is no bool parameter is a layout's mistake,
        // which must not stop the layout from loading.
        if (!path->IsEmpty())
            std::fprintf(stderr, "%s: \"%s\" of \"%s\" names no bool parameter; the controller is dropped\n", property,
                         path->CString(), window_->GetName().CString());
        return;
    }
    binding.valueConnection = binding.param->GetSignal().Connect(tracker_, [this] { Update(); });
    // A parameter can die before the window does. Clearing the pointer keeps Update from reading a
    // destroyed object, and the window keeps the state it last had.
    binding.destroyedConnection = binding.param->GetDestroyedSignal().Connect(tracker_, [this, &binding] {
        binding.valueConnection.Disconnect();
        binding.param = nullptr;
    });
    // The signal reports only later changes, so the parameter's present value is applied at once.
    Update();
}

void EnablingControllers::Update()
{
    Controller::BoolParam* const enabling = enabled_.param;
    Controller::BoolParam* const disabling = disabled_.param;
    if (enabling == nullptr && disabling == nullptr)
        return;
    // A missing controller has no say: with only a disabling one that is false, the window is
    // enabled. When both are true, the disabling one wins.
    bool enabled = true;
    if (disabling != nullptr)
        enabled = !disabling->GetValue();
    if (enabling != nullptr)
        enabled = enabled && enabling->GetValue();
    window_->SetEnabled(enabled);
    window_->InvalidateWhole();
}

// The film-strip knob.

VFPixmapKnob::VFPixmapKnob(Frame* frame, Window* parent, const String& name) : Knob(frame, parent, name, String(""))
{
    AddStyleClass("VFPixmapKnob");
    SetWantsHoverMoves(true);
    // The properties have to exist before the calls below read them. Each reaction is connected
    // after its property was added, so adding a default triggers none of them, and the defaults
    // are applied by hand here.
    RegisterProperties();
    ApplyTextColor(kTextColor);
    ApplyFont();
    SetReadoutSpacing(static_cast<int>(GetUIntProperty(kReadoutUnitSpacing).value_or(0u)));
    readoutDecimals_ = static_cast<int>(GetUIntProperty(kNumDecimals).value_or(0u));
    dragStarted.Connect(*this, [this] { dragActive_ = true; });
    dragFinished.Connect(*this, [this] { dragActive_ = false; });
    positionChanged.Connect(*this, [this](int position) { drawnPosition_ = position; });
    drawnPosition_ = position_;
    enabling_ = std::make_unique<EnablingControllers>(this);
    ShowIdleTexts();
}

VFPixmapKnob::~VFPixmapKnob()
{
    // The ticks and the controllers hold raw pointers to this knob, so they are released while all
    // of it still exists.
    keyHandler_ = KeyHandler();
    enabling_.reset();
    releaseTimer_.reset();
    leaveTimer_.reset();
    hoverTimer_.reset();
}

void VFPixmapKnob::RegisterProperties()
{
    if (Canvas* canvas = GetCanvas())
        RegisterDefaultFontType(canvas->GetPropertyTypeRegistry());
    const auto connect = [this](const PropertyHandle& handle, auto reaction) {
        if (Signal<>* signal = GetAddedPropertySignal(handle))
            signal->Connect(*this, reaction);
    };
    // Captured by copy in the reactions, which run after this local is gone. The fallback passed
    // in is the member's present value, so an unreadable property changes nothing.
    const auto intOf = [this](const char* property, int fallback) {
        return GetIntProperty(property).value_or(fallback);
    };
    // Has no reaction: FitToImage reads it each time, so a change takes effect at the next fit.
    AddBoolProperty(kAutoResize, "Bool", true);
    connect(AddIntProperty(kFrameHeight, "Int", 40), [this, intOf] {
        frameHeight_ = intOf(kFrameHeight, frameHeight_);
        UpdateFrameCount();
        Layout();
    });
    connect(AddUIntProperty(kReadoutHeight, "UInt", 15u), [this] {
        readoutHeight_ = GetUIntProperty(kReadoutHeight).value_or(readoutHeight_);
        FitToImage();
        InvalidateWhole();
    });
    connect(AddFloatProperty(kSensitivity, "Float", 0.4f),
            [this] { sensitivity_ = GetFloatProperty(kSensitivity).value_or(sensitivity_); });
    connect(AddStringProperty(kKnobImage, "Image", String("")), [this] {
        image_ = Image::Create(GetStringProperty(kKnobImage).value_or(String("")));
        UpdateFrameCount();
        FitToImage();
    });
    connect(AddStringProperty(kKnobImageDisabled, "Image", String("")), [this] {
        disabledImage_ = Image::Create(GetStringProperty(kKnobImageDisabled).value_or(String("")));
        InvalidateWhole();
    });
    connect(AddIntProperty(kSideMargin, "Int", 3), [this, intOf] {
        sideMargin_ = intOf(kSideMargin, sideMargin_);
        FitToImage();
    });
    connect(AddIntProperty(kLabelXOffset, "Int", 0), [this, intOf] {
        labelXOffset_ = intOf(kLabelXOffset, labelXOffset_);
        Layout();
    });
    connect(AddIntProperty(kLabelYOffset, "Int", 0), [this, intOf] {
        labelYOffset_ = intOf(kLabelYOffset, labelYOffset_);
        Layout();
    });
    // Both colours go through OnEnabledChanged, which picks the one for the present state;
    // changing the colour of the other state leaves the texts as they look now.
    connect(AddUIntProperty(kTextColor, "Color", 0xFFFFFFFFu), [this] { OnEnabledChanged(IsEnabled()); });
    connect(AddUIntProperty(kTextColorDisabled, "Color", 0xFFFFFFFFu), [this] { OnEnabledChanged(IsEnabled()); });
    connect(AddStringProperty(kReadoutUnits, "String", String("")), [this] {
        unit_->SetText(GetStringProperty(kReadoutUnits).value_or(String("")));
        Layout();
        InvalidateWhole();
    });
    connect(AddTypedProperty(kFont, kDefaultFontTypeName, DEFAULTFONT_NORMAL), [this] { ApplyFont(); });
    connect(AddUIntProperty(kReadoutUnitSpacing, "UInt", 0u), [this] {
        SetReadoutSpacing(static_cast<int>(GetUIntProperty(kReadoutUnitSpacing).value_or(0u)));
        Layout();
        InvalidateWhole();
    });
    connect(AddUIntProperty(kNumDecimals, "UInt", 0u), [this] {
        readoutDecimals_ = static_cast<int>(GetUIntProperty(kNumDecimals).value_or(0u));
        UpdateReadout();
        InvalidateWhole();
    });
    connect(AddStringProperty(kLabelText, "String", String("")), [this] {
        label_->SetText(GetStringProperty(kLabelText).value_or(String("")));
        Layout();
        InvalidateWhole();
    });
    AddBoolProperty(kShowPanLabels, "Bool", false);
}

void VFPixmapKnob::UpdateFrameCount()
{
    frameCount_ = 0;
    // A height of 0 or below has no frames; a missing image reports a height of -1.
    if (!image_ || frameHeight_ <= 0)
        return;
    // Rows left over at the bottom do not count: 4010 rows at 40 each give 100 frames. A height of
    // -1 becomes -1 after the floor, which the clamp turns into 0.
    const float count = std::floor(static_cast<float>(image_->GetSize1x().height) / static_cast<float>(frameHeight_));
    frameCount_ = std::max(0, static_cast<int>(count));
}

void VFPixmapKnob::FitToImage()
{
    // "Auto-resize" off keeps the size the layout gave.
    if (image_ && GetBoolProperty(kAutoResize).value_or(true)) {
        // A picture 34 wide with margins of 3, and a readout strip of 15 under frames of 40, makes
        // a knob of 40 by 55. A negative width leaves the size alone.
        const Size size = image_->GetSize1x();
        if (size.width >= 0)
            Resize(size.width + 2 * sideMargin_, static_cast<int32_t>(readoutHeight_) + frameHeight_);
    }
    Layout();
    InvalidateWhole();
}

void VFPixmapKnob::ApplyFont()
{
    const unsigned int id =
        static_cast<unsigned int>(GetTypedProperty<DefaultFont>(kFont).value_or(DEFAULTFONT_NORMAL));
    for (Text* text : {readout_, unit_, label_}) {
        if (text->GetFontId() != std::optional<unsigned int>(id))
            text->SetFont(id);
    }
    Layout();
}

void VFPixmapKnob::ApplyTextColor(const char* property)
{
    const std::optional<unsigned int> color = GetUIntProperty(property);
    if (!color)
        return;
    for (Text* text : {readout_, unit_, label_}) {
        text->SetColorProperty(*color);
        // The top byte of the colour is the alpha: 0x80FFFFFF gives 128.
        text->SetAlpha(static_cast<uint8_t>(*color >> 24));
    }
}

void VFPixmapKnob::OnEnabledChanged(bool enabled)
{
    Knob::OnEnabledChanged(enabled);
    ApplyTextColor(enabled ? kTextColor : kTextColorDisabled);
}

void VFPixmapKnob::Layout()
{
    const auto widthOf = [](const Window* window) { return window->GetBounds().x2 - window->GetBounds().x1 + 1; };
    const int32_t width = widthOf(this);
    const int32_t y = labelYOffset_ + frameHeight_;
    label_->SetPosition((width - widthOf(label_)) / 2 + labelXOffset_, y);
    const int32_t spacing = readoutSpacing_ ? *readoutSpacing_ : 0;
    const int32_t unitWidth = widthOf(unit_);
    // In a knob 60 wide, with a number of 20, a unit of 10 and a spacing of 2, the number starts
    // at 20 - 5 - 2 = 13 and the unit at 13 + 20 + 2 = 35.
    const int32_t readoutX = (width - widthOf(readout_)) / 2 - unitWidth / 2 - spacing;
    readout_->SetPosition(readoutX, y);
    // The unit follows the number after the spacing, so that the pair stays readable.
    unit_->SetPosition(readoutX + widthOf(readout_) + spacing, y);
}

void VFPixmapKnob::SetFrameRange(value_range<unsigned int> range)
{
    frameRange_ = range;
    InvalidateWhole();
}

std::optional<int> VFPixmapKnob::ComputeFrame() const
{
    if (frameCount_ <= 0)
        return std::nullopt;
    const Controller::FloatParam* const param = GetParam();
    int frame = 0;
    if (frameRange_.IsEmpty()) {
        const int position = drawnPosition_ ? *drawnPosition_ : static_cast<int>(param->GetValue());
        const int step =
            std::clamp(LinearMap<int>(position, minimumPosition_, maximumPosition_, 0, kFrameSteps), 0, kFrameSteps);
        // In a strip of 129 frames, step 0 gives frame 0, steps 1 and 2 give frame 1, step 3 gives
        // frame 2 and step 129 gives the last, 128. The product is formed in 64 bits so that a
        // long strip cannot overflow it.
        frame = static_cast<int>(static_cast<int64_t>(frameCount_) * step / kFrameSteps);
        // The first two frames come first, and frame 1 serves two steps.
        if (frame >= frameCount_)
            frame = frameCount_ - 1;
        else if (frame > 1)
            frame -= 1;
    } else {
        const value_range<float> range = GetValueRange();
        const float first = static_cast<float>(frameRange_.minimum);
        const float last = static_cast<float>(frameRange_.maximum);
        float x = first;
        // Equal limits would divide by zero, so the first frame is kept for them. For values 0 to
        // 1 and frames 10 to 20, a value of 0.25 gives 12.5, which rounds to frame 13.
        if (range.minimum != range.maximum)
            x = (param->GetValue() - range.minimum) / (range.maximum - range.minimum) * (last - first) + first;
        frame = RoundHalfAway(x);
    }
    // A frame range reaching past the strip shows its end frames.
    return std::clamp(frame, 0, frameCount_ - 1);
}

void VFPixmapKnob::Paint(DrawContext& dc)
{
    const std::optional<int> frame = ComputeFrame();
    currentFrame_ = frame.value_or(-1);
    // The frame number and height come from the main strip, so the disabled picture needs the same
    // arrangement of frames; without a main picture there is no frame and neither is drawn.
    const bool useDisabled = !IsEnabled() && disabledImage_ != nullptr;
    const std::shared_ptr<Image>& picture = useDisabled ? disabledImage_ : image_;
    if (frame && picture) {
        const int32_t top = frameHeight_ * *frame;
        // Frame 3 at a height of 40 takes rows 120 to 159, since the rectangle includes its last
        // row.
        dc.DrawImagePart(*picture, Rect(0, picture->GetSize1x().width - 1, top, top + frameHeight_ - 1),
                         Point(sideMargin_, 0), useDisabled ? 255 : GetEffectiveAlpha());
    }
    Window::Paint(dc);
}

// Texts.

bool VFPixmapKnob::HoldsCapture() const
{
    return HasMouseCapture();
}

void VFPixmapKnob::ShowActiveTexts()
{
    if (!HoldsCapture())
        return;
    label_->Hide();
    readout_->SetVisible(GetBoolProperty(kShowReadout).value_or(true));
    unit_->Show();
    SetCursor(Cursor(Cursor::ArrowNS), false);
    readoutVisibility.Emit(true);
    textsActive_ = true;
}

void VFPixmapKnob::ShowIdleTexts()
{
    // The label is not shown on a hidden knob; OnShow runs this method again once the knob
    // appears. The signal below goes out on each call, even when the texts were idle already, so
    // listeners must bear repeats.
    if (IsVisible())
        label_->Show();
    readout_->Hide();
    unit_->Hide();
    SetCursor(Cursor(Cursor::Arrow), false);
    readoutVisibility.Emit(false);
    textsActive_ = false;
}

void VFPixmapKnob::OnHide()
{
    label_->Hide();
    readout_->Hide();
}

void VFPixmapKnob::UpdateReadout()
{
    // Pan values turn into a percentage and a side: -0.25 reads 25L and 0.5 reads 50R. The
    // override has to be in place before the base method runs.
    if (GetBoolProperty(kShowPanLabels).value_or(false)) {
        const float value = GetParam()->GetValue();
        if (std::fabs(value) < kPanCentre)
            readoutOverride_ = String("C");
        else
            readoutOverride_ = String("%1%2")
                                   .Arg(String::Number(std::fabs(static_cast<double>(value) * 100.0), 0u))
                                   .Arg(value < 0.0f ? "L" : "R");
    }
    Knob::UpdateReadout();
}

// Timers.

void VFPixmapKnob::StartTimer(std::unique_ptr<SimpleTimer>& timer, uint32_t intervalMs, void (VFPixmapKnob::*tick)())
{
    timer.reset();
    timer = std::make_unique<SimpleTimer>([this, tick] { (this->*tick)(); }, intervalMs, false, nullptr, 0);
}

void VFPixmapKnob::OnHoverTick()
{
    // Until the delay has passed, the timer is left in place. After that it is dropped whatever
    // the outcome, and the texts change only if the pointer is still over the knob.
    if (!hoverStart_ || Win::TickWithin(*hoverStart_, Win::GetTickCount(), kHoverDelayMs))
        return;
    hoverTimer_.reset();
    if (hovered_)
        ShowActiveTexts();
}

void VFPixmapKnob::OnLeaveTick()
{
    // A drag or a renewed hover keeps the readout and leaves the timer in place, so this tick
    // brings the label back only once both have ended.
    if (!leaveTime_ || Win::TickWithin(*leaveTime_, Win::GetTickCount(), kLeaveDelayMs) || dragActive_ || hovered_)
        return;
    ShowIdleTexts();
    leaveTimer_.reset();
}

void VFPixmapKnob::OnReleaseTick()
{
    if (!releaseTime_ || Win::TickWithin(*releaseTime_, Win::GetTickCount(), kReleaseDelayMs) || dragActive_ ||
        hovered_)
        return;
    ShowIdleTexts();
    releaseTimer_.reset();
}

// Mouse.

void VFPixmapKnob::OnMouseEnter(const Point&, uint32_t)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    // A capture held by any window, this one included, ends the call, so a hover does not take the
    // mouse from a drag elsewhere.
    if (input == nullptr || input->GetCaptureWindow() != nullptr)
        return;
    input->SetMouseCapture(this);
    if (!hovered_) {
        SetCursor(Cursor(Cursor::ArrowNS), false);
        hoverStart_ = Win::GetTickCount();
        // The interval of 250 ms is longer than the delay of 125 ms, so a tick one interval in
        // already passes the delay test.
        StartTimer(hoverTimer_, kHoverIntervalMs, &VFPixmapKnob::OnHoverTick);
    }
    hovered_ = true;
}

void VFPixmapKnob::MouseEnter(const Point& point, uint32_t modifiers)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    if (input == nullptr)
        return;
    Window* topmost = nullptr;
    FunctionWindowVisitor visitor([&topmost](Window* window) {
        topmost = window;
        return WindowVisitor::Stop;
    });
    // The hit test works in frame coordinates, so the knob's frame position is added to its local
    // point. The visitor stops at the first window it is given.
    input->HitTestVisit(point + GetFramePosition(), visitor);
    if (topmost != nullptr && (topmost == this || topmost->IsDescendantOf(this)))
        OnMouseEnter(point, modifiers);
}

void VFPixmapKnob::OnMouseLeave(const Point&, uint32_t)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    if (input == nullptr)
        return;
    Window* const capture = input->GetCaptureWindow();
    if (capture != nullptr && capture != this)
        return;
    // Cleared even during a drag, so that the release tick can bring the label back afterwards;
    // the capture stays with the drag until the button goes up.
    hovered_ = false;
    if (dragActive_)
        return;
    SetCursor(Cursor(Cursor::Arrow), false);
    input->ReleaseMouseCapture(this);
    // Goes out at the end of a plain hover too, so listeners cannot take it as proof of a drag.
    dragFinished.Emit();
    leaveTime_ = Win::GetTickCount();
    StartTimer(leaveTimer_, kLeaveIntervalMs, &VFPixmapKnob::OnLeaveTick);
}

bool VFPixmapKnob::OnLeftDown(const Point& point, uint32_t)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    if (input == nullptr)
        return true;
    // Takes effect only if hovering already brought the capture. Otherwise the capture starts
    // below and the first drag move shows the texts.
    if (HoldsCapture())
        ShowActiveTexts();
    input->SetMouseCapture(this);
    Controller::FloatParam* const param = GetParam();
    const float before = param->GetValue();
    if (Native::IsShiftDown()) {
        // Swaps the value with the remembered one: at 0.8 with 0.5 remembered, the click sets 0.5
        // and remembers 0.8, and the next one goes back. With nothing remembered it only stores
        // the present value.
        if (toggleValue_)
            SetValue(*toggleValue_);
        toggleValue_ = before;
    } else if (Native::IsAltDown()) {
        // In this mode the signal's listeners decide what the click does; the value and the
        // remembered one stay untouched here.
        if (altClickRequestMode_) {
            altClickRequest.Emit();
            return true;
        }
        toggleValue_ = before;
        SetValue(GetDefaultValue());
        resetByAltClick.Emit();
    } else {
        toggleValue_ = before;
        BeginDrag(point);
        return true;
    }
    // Only toggles and resets get here, a drag having returned above; a click that left the value
    // as it was reports no step.
    if (param->GetValue() != before)
        userStep.Emit(position_);
    return true;
}

bool VFPixmapKnob::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (!HoldsCapture())
        return false;
    if (!IsDragging() || (modifiers & kRightButton) != 0)
        return true;
    if (!textsActive_)
        ShowActiveTexts();
    // Upward movement counts as positive. Ten pixels up over a span of 100 at a sensitivity of 0.4
    // give a delta of 4, or 0.4 with Control held.
    float delta = static_cast<float>(lastPoint_.y - point.y) * 0.01f * PositionSpan() * sensitivity_;
    if (Native::IsControlDown())
        delta *= 0.1f;
    if (mouseInversion_)
        delta = -delta;
    SetPosition(delta, positionAtLastMove_);
    // Each move builds on the one before, so pressing or releasing Control in mid-drag affects
    // only the movement that follows.
    lastPoint_ = point;
    positionAtLastMove_ = position_;
    return true;
}

bool VFPixmapKnob::OnLeftUp(const Point&, uint32_t)
{
    releaseTime_ = Win::GetTickCount();
    StartTimer(releaseTimer_, kReleaseDelayMs, &VFPixmapKnob::OnReleaseTick);
    if (FrameInput* const input = FrameInput::Of(GetFrame()))
        input->ReleaseMouseCapture(this);
    EndParamChange();
    // Only a drag leaves an undo text: the press position of a toggle or reset is an old one.
    const bool dragged = dragging_;
    lastPoint_ = Point();
    dragging_ = false;
    positionAtLastMove_ = position_;
    dragFinished.Emit();
    if (dragged && position_ != positionAtPress_)
        EmitUndoText();
    return true;
}

bool VFPixmapKnob::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    if (input == nullptr)
        return true;
    input->SetMouseCapture(this);
    if (doubleClickRequestMode_) {
        doubleClickRequest.Emit();
        return true;
    }
    // The strip starts right below the picture: with frames of 40 in a knob 55 high it covers rows
    // 40 to 54.
    const bool onReadoutStrip =
        point.x >= 0 && point.x <= GetWidth() - 1 && point.y >= frameHeight_ && point.y <= GetHeight() - 1;
    if (onReadoutStrip) {
        label_->Hide();
        // The knob may be gone when the inline edit returns, so it is touched again only while
        // this reference still holds.
        const WindowRef self(this);
        EditValueInline();
        if (self)
            ShowActiveTexts();
        return true;
    }
    // The second press of a quick Shift pair counts as another toggle and not as a reset.
    if (Native::IsShiftDown())
        return OnLeftDown(point, modifiers);
    GetParam()->SetValue(GetDefaultValue());
    EmitUndoText();
    return true;
}

bool VFPixmapKnob::OnRightDown(const Point&, uint32_t)
{
    rightClicked.Emit();
    // Reports the press as unhandled although the signal went out, so the caller can still act on
    // it.
    return false;
}

bool VFPixmapKnob::OnMouseWheelDelta(const Point&, int delta, uint32_t modifiers)
{
    // The film strip's own sensitivity stands for the knob's wheel sensitivity, and a wheel turn
    // leaves no undo text.
    SetPosition(WheelStep(delta, modifiers, sensitivity_), position_);
    return true;
}

bool VFPixmapKnob::OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat)
{
    // A handler replaces the knob's own key handling entirely: when it returns false, Knob is not
    // asked either.
    if (keyHandler_)
        return keyHandler_(key, modifiers, static_cast<uint8_t>(repeat ? 1 : 0));
    return Knob::OnKeyDown(key, modifiers, repeat);
}

}  // namespace UI
