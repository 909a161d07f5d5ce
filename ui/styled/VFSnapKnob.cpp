/*
 * Keeps an unsigned index parameter and the float value of a child knob in step, without one
 * update echoing back as another. A parameter change runs through OnParamValueChanged to
 * ShowIndex, which writes the child's value; a mouse drag runs through OnChildValueChanged, which
 * writes the parameter. ChildIsDragged picks the open direction: child changes count only while
 * the child holds the mouse capture, and OnParamValueChanged turns the child only while it does
 * not. Arrow keys and resets set the parameter and then call ShowIndex themselves. knob_ is null
 * until AddProperties creates it, so the parameter and window callbacks test for it.
 */
#include "ui/styled/VFSnapKnob.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controller/ParamTypes.h"
#include "ui/controls/Knob.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Image.h"
#include "ui/styled/VFPixmapKnob.h"

namespace UI {

namespace {

// Equal to the Windows virtual-key codes of the arrow keys, the form in which OnArrowKey compares
// the key it gets.
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;

}  // namespace

VFSnapKnob::VFSnapKnob(Frame* frame, Window* parent, const String& name, const String& text)
    : Window(frame, parent, name), ParamView<unsigned int>(this, nullptr), text_(text)
{
    // The child has to exist before the view is notified: a value reported while knob_ is null
    // never reaches the readout, the label or the position.
    AddProperties();
    NotifyParamChanged();
}

VFSnapKnob::~VFSnapKnob() = default;

void VFSnapKnob::AddProperties()
{
    knob_ = new VFPixmapKnob(GetFrame(), this, kChildName);
    UpdateChildFrameRange();
    knob_->SetAltClickRequestMode(true);
    knob_->altClickRequest.Connect(*this, [this] { ResetToDefault(); });
    knob_->SetKeyHandler([this](uint32_t key, uint32_t modifiers, uint8_t) { return OnArrowKey(key, modifiers); });
    knob_->SetDoubleClickRequestMode(true);
    knob_->doubleClickRequest.Connect(*this, [this] { ResetToDefault(); });
    knob_->dragStarted.Connect(*this, [this] { interaction.Emit(); });
    // During a drag the child keeps the raw dragged value; this turns it onto the exact position
    // of the chosen index. With choices 0 to 4, child values 0 to 1 and no inversion, a release at
    // 0.7 has chosen index 1 and moves the child to 0.75.
    knob_->dragFinished.Connect(*this, [this] { ShowIndex(GetParam()->GetValue()); });
    knob_->GetParam()->GetSignal().Connect(*this, [this](float& value) { OnChildValueChanged(value); });
    // The child sizes itself to its strip; the snap knob takes that size, so that the mouse finds
    // the child inside it.
    knob_->GetBoundsSignal().Connect(*this, [this] { FollowChildSize(); });
    // The signal reports later changes only, so the present size is taken once by hand.
    FollowChildSize();

    const auto connect = [this](const PropertyHandle& handle, auto reaction) {
        if (Signal<>* signal = GetAddedPropertySignal(handle))
            signal->Connect(*this, reaction);
    };
    // The reactions below capture this helper by copy, because they can run after this function
    // has returned.
    const auto flag = [this](const char* property, bool fallback) {
        return GetBoolProperty(property).value_or(fallback);
    };
    connect(AddStringProperty(kImage, "Image", String("")), [this] {
        const String name = GetStringProperty(kImage).value_or(String(""));
        const Size size = Image::Create(name)->GetSize1x();
        // A strip of square frames: its height a whole multiple of its width.
        if (size.width > 0 && size.height > 0 && size.height % size.width == 0) {
            // A strip that fails the test leaves the child's current image and frame height in
            // place. At a width of 64, a height of 640 passes as ten frames, while 650 leaves a
            // remainder of 10 and is ignored.
            knob_->SetIntProperty(VFPixmapKnob::kFrameHeight, size.width);
            knob_->SetStringProperty(VFPixmapKnob::kKnobImage, name);
        }
        InvalidateWhole();
    });
    connect(AddUIntProperty(kCenterFrame, "UInt", 3u), [this] {
        // A missing value keeps the frame in use. The child's range is recomputed because its
        // first frame is counted back from the centre.
        centerFrame_ = GetUIntProperty(kCenterFrame).value_or(centerFrame_);
        UpdateChildFrameRange();
        InvalidateWhole();
    });
    connect(AddBoolProperty(kShowReadout, "Bool", true), [this, flag] {
        knob_->SetBoolProperty(Knob::kShowReadout, flag(kShowReadout, true));
        InvalidateWhole();
    });
    connect(AddBoolProperty(kInvertMouse, "Bool", false), [this, flag] {
        knob_->SetMouseInversion(flag(kInvertMouse, false));
        InvalidateWhole();
    });
    connect(AddBoolProperty(kInvertParams, "Bool", false), [this, flag] {
        invertParams_ = flag(kInvertParams, false);
        // Replays the current value so that an undragged child moves to its mirrored position at
        // once; listeners of the changed signal hear this too.
        OnParamValueChanged(GetParam()->GetValue());
    });
    connect(AddBoolProperty(kOverrideLabel, "Bool", true), [this, flag] {
        overrideLabel_ = flag(kOverrideLabel, true);
        if (!overrideLabel_)
            SetChildLabel(nonOverrideLabel_);
        InvalidateWhole();
    });
    connect(AddStringProperty(kNonOverrideLabel, "String", String("")), [this] {
        // Stored even while the readout text overrides the label, so that switching the override
        // off can show it straight away.
        nonOverrideLabel_ = GetStringProperty(kNonOverrideLabel).value_or(String(""));
        if (!overrideLabel_)
            SetChildLabel(nonOverrideLabel_);
        InvalidateWhole();
    });
    SetDesignerMode(0);
}

void VFSnapKnob::FollowChildSize()
{
    const Rect& child = knob_->GetBounds();
    // x2 and y2 are treated as the last pixels inside the child, hence the one added: a child
    // spanning 0 to 39 gives a width of 40.
    Resize(child.x2 + 1, child.y2 + 1);
}

void VFSnapKnob::SetChildLabel(const String& text)
{
    knob_->SetStringProperty(VFPixmapKnob::kLabelText, text);
}

// A drag is recognised by the frame's mouse capture, not by a flag kept here. Without a frame the
// answer is false.
bool VFSnapKnob::ChildIsDragged() const
{
    return GetFrame() != nullptr && GetFrameCaptureWindow() == knob_;
}

// A new parameter can have another number of choices, and the child's frames are derived from that
// range.
void VFSnapKnob::OnParamReplaced()
{
    UpdateChildFrameRange();
    InvalidateWhole();
}

// Readout and label follow the value even during a drag. Only the position is held back then, so
// that the child is not pulled from the mouse to the nearest choice; the dragFinished reaction
// settles it.
void VFSnapKnob::OnParamValueChanged(unsigned int index)
{
    changed.Emit();
    if (knob_ == nullptr)
        return;
    const String text = GetParam()->GetValueName(index);
    if (knob_->GetReadoutOverride() != text)
        knob_->SetReadoutText(text);
    if (overrideLabel_)
        SetChildLabel(text);
    if (!ChildIsDragged())
        ShowIndex(index);
}

void VFSnapKnob::CollectExtraWindows(std::vector<Window*>& windows)
{
    if (knob_ != nullptr)
        windows.push_back(knob_);
}

void VFSnapKnob::OnLayoutLoaded()
{
    // The readout shows only while the child shows it, on hover or drag.
    if (knob_ != nullptr)
        knob_->GetReadout()->Hide();
}

void VFSnapKnob::OnEnabledChanged(bool enabled)
{
    if (knob_ != nullptr)
        knob_->SetEnabled(enabled);
}

void VFSnapKnob::UpdateChildFrameRange()
{
    if (knob_ == nullptr)
        return;
    const value_range<unsigned int> range = GetParam()->GetRange();
    const bool empty = range.IsEmpty();
    const unsigned int span = empty ? 0u : range.maximum - range.minimum;
    // Half the number of choices, rounded down. Choices 0 to 6 give a span of 6 and a half of 3,
    // so a centre frame of 3 yields frames 0 to 6; choices 0 to 3 give a half of 2 and frames 1 to
    // 4.
    const unsigned int half = empty ? 0u : (span + 1u) >> 1;
    // Unsigned on purpose: a centre frame below half wraps, leaving the range empty, and the child
    // then picks its frames by position.
    const unsigned int first = centerFrame_ - half;
    const unsigned int last = empty ? first - 1u : first + span;
    knob_->SetFrameRange(value_range<unsigned int>(first, last));
    knob_->InvalidateWhole();
}

bool VFSnapKnob::ShowIndex(unsigned int index)
{
    const value_range<unsigned int> range = GetParam()->GetRange();
    // An empty range, its minimum above its maximum, rejects every index here, so the unsigned
    // subtractions below cannot wrap.
    if (index < range.minimum || index > range.maximum)
        return false;
    Controller::FloatParam* const child = knob_->GetParam();
    const value_range<float> values = child->GetRange();
    float value = values.minimum;
    // A single choice has no span to divide by. It takes the child's lowest value, which the
    // mirroring below turns into the highest.
    if (static_cast<float>(range.minimum) != static_cast<float>(range.maximum))
        value = static_cast<float>(index - range.minimum) / static_cast<float>(range.maximum - range.minimum) *
                    (values.maximum - values.minimum) +
                values.minimum;
    // Mirrored inside the range, whatever its start.
    if (!invertParams_)
        value = values.minimum + values.maximum - value;
    child->SetValue(value);
    return true;
}

void VFSnapKnob::OnChildValueChanged(float value)
{
    // ShowIndex writes the child's value as well; without this test such a write would be taken
    // for user input and set the parameter again.
    if (!ChildIsDragged())
        return;
    const value_range<unsigned int> range = GetParam()->GetRange();
    const value_range<float> values = knob_->GetParam()->GetRange();
    const float minimum = static_cast<float>(range.minimum);
    const float maximum = static_cast<float>(range.maximum);
    float x = minimum;
    if (values.minimum != values.maximum)
        x = (value - values.minimum) / (values.maximum - values.minimum) * (maximum - minimum) + minimum;
    // Undoes the mirroring of ShowIndex, so both must test the same flag. With choices 0 to 4 and
    // child values 0 to 1, a child value of 0.75 gives 3, mirrored to index 1.
    if (!invertParams_)
        x = minimum + maximum - x;
    // Rounded half away from zero; nothing below 0 is an index.
    const double rounded = std::trunc(static_cast<double>(x) + (x < 0.0f ? -0.5 : 0.5));
    // The clamp comes before the cast because converting an out-of-range floating value to
    // unsigned is undefined. It is done in double, which holds the largest unsigned int exactly;
    // float would round it up.
    const double top = static_cast<double>(std::numeric_limits<unsigned int>::max());
    GetParam()->SetValue(static_cast<unsigned int>(std::clamp(rounded, 0.0, top)));
    InvalidateWhole();
}

bool VFSnapKnob::OnArrowKey(uint32_t key, uint32_t)
{
    interaction.Emit();
    const bool invert = GetBoolProperty(kInvertParams).value_or(false);
    const unsigned int current = GetParam()->GetValue();
    // Both neighbours stop at the ends of the unsigned type instead of wrapping, so the clamp to
    // the range below sees a true neighbour.
    const unsigned int down = current == 0u ? 0u : current - 1u;
    const unsigned int up = current == std::numeric_limits<unsigned int>::max() ? current : current + 1u;
    unsigned int target = 0;
    switch (key) {
    case kLeft:
    case kDown:
        // Without inversion a higher index sits at a lower knob value, so turning down means
        // stepping up: from index 2, Left or Down goes to 3 and Up or Right to 1.
        target = invert ? down : up;
        break;
    case kUp:
    case kRight:
        target = invert ? up : down;
        break;
    default:
        return false;
    }
    const value_range<unsigned int> range = GetParam()->GetRange();
    // std::clamp requires its upper bound not to lie below the lower one; the inner max guarantees
    // that even for an empty range.
    target = std::clamp(target, range.minimum, std::max(range.minimum, range.maximum));
    GetParam()->SetValue(target);
    // Reads the value back instead of using target, so the child shows what the parameter really
    // holds.
    ShowIndex(GetParam()->GetValue());
    return true;
}

// interaction goes out before the value is set, so listeners can still read the old one. The
// closing ShowIndex turns the child even while it holds the mouse capture, when
// OnParamValueChanged would leave it alone.
void VFSnapKnob::ResetToDefault()
{
    interaction.Emit();
    GetParam()->SetValue(GetParam()->GetDefault());
    ShowIndex(GetParam()->GetValue());
}

}  // namespace UI
