/*
 * Joins a slider primitive, an editable readout and a label into one control over a float or enum
 * parameter. The value lives in the parameter: drags, wheel, keys and typed text write to it, and
 * its signal leads back through UpdateInlineEditText, which refreshes the primitive and the
 * readout. Each user change is compared with the value before it and reported once if it differs.
 * Delayed timers and the active and hovered flags choose the display state, which shows either the
 * label or the readout. Create must be used, because Setup connects all of this after
 * construction.
 */
#include "flex/Slider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "controller/GrabbedParamHandle.h"
#include "controller/Trackable.h"
#include "flex/Flex.h"
#include "flex/Pane.h"
#include "platform/system/TickCount.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/Window.h"

namespace Brisvel {

using ::Controller::EnumParam;
using ::Controller::FloatParam;
using ::Controller::GrabbedParamHandle;

namespace {

constexpr Geometry::RectType<float> kChildFrame{0.0f, 0.0f, 100.0f, 100.0f};

// One call of the step after the period, at most: a tick that comes before `after` milliseconds
// have passed since the start does nothing, so an early tick cannot cut a delay short.
class OneShot {
public:
    // timer_ is the last member, so it is made after everything Tick reads and destroyed before
    // it.
    OneShot(uint32_t periodMs, uint32_t afterMs, bool inclusive, std::function<void()> step)
        : start_(Win::GetTickCount()), afterMs_(afterMs), inclusive_(inclusive), step_(std::move(step)),
          timer_(std::make_unique<UI::SimpleTimer>([this] { Tick(); }, periodMs, false, nullptr, 0))
    {
    }

private:
    void Tick()
    {
        // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and
        // a present count of 0x10 give 32.
        const uint32_t elapsed = Win::GetTickCount() - start_;
        // With afterMs_ at 250, an elapsed time of exactly 250 runs the step when inclusive, and
        // otherwise it takes 251.
        if (inclusive_ ? elapsed < afterMs_ : elapsed <= afterMs_)
            return;
        // The step deletes this timer (inside its own callback, which the timer allows).
        const std::function<void()> step = step_;
        // The step resets the pointer that owns this object, so the local copy keeps the callable
        // and its captures alive until it returns. Members must not be touched after this call.
        step();
    }

    uint32_t start_;
    uint32_t afterMs_;
    bool inclusive_;
    std::function<void()> step_;
    std::unique_ptr<UI::SimpleTimer> timer_;
};

}  // namespace

// What the slider remembers between events. active and hovered are kept separately, and
// displayState follows from them with active winning, so when the activity ends the slider can
// fall back to Hovered or Idle.
struct Slider::State {
    uint8_t displayState = Idle;
    bool active = false;
    bool hovered = false;
    std::unique_ptr<OneShot> hoverInTimer;
    std::unique_ptr<OneShot> hoverOutTimer;
    std::unique_ptr<OneShot> activityEndTimer;
    std::variant<std::monostate, std::shared_ptr<GrabbedParamHandle<float>>,
                 std::shared_ptr<GrabbedParamHandle<unsigned int>>>
        gestureHandle;
    // The one connection to the bound parameter's signal; Rebind drops it before making another.
    Connection valueConnection;
    // Owns the value slot: it goes with the slider.
    Trackable tracker;
    std::string inlineFormat = "{:.2f}";
    // What inlineFormat was made for.
    int inlineDecimals = 2;
    // The slider's own properties' entries, by their place in the list, once found.
    std::array<const Util::PropertyHolder::Property*, 17> found{};
    // A set, so the repeats of a held key count once and one release removes it.
    std::set<int32_t> keysDown;
    // The value when the open drag began, and when the first of the keys held went down: what a
    // finished change is compared with.
    std::optional<float> gestureStart;
    std::optional<float> keysStart;
};

SliderReadout::SliderReadout(const Rect& frame) : Primitive::EditText(frame)
{
    GetEditConfig().trigger = 1;
}

// Setup installs the callbacks and inserts the children, so a slider made with the constructor
// alone shows and reacts to nothing.
std::shared_ptr<Slider> Slider::Create(const Rect& frame)
{
    auto slider = std::make_shared<Slider>(frame);
    slider->Setup();
    return slider;
}

Slider::Slider(const Rect& frame) : FlexItemView(frame)
{
    RegisterDefinitions<SliderLevel>(*this);
    RegisterDefinitions<HasProperties<Slider, UIControlProperties::List>>(*this);
    state_ = std::make_unique<State>();
    primitive_ = std::make_shared<Primitive::Slider>(kChildFrame);
    primitive_->Setup();
    readout_ = std::make_shared<SliderReadout>(kChildFrame);
    readout_->Setup();
    label_ = std::make_shared<Primitive::Label>(kChildFrame);
}

// The references to the children go before state_, which the callbacks installed on them read.
Slider::~Slider()
{
    label_.reset();
    readout_.reset();
    primitive_.reset();
    state_.reset();
}

// The slider paints nothing of its own; what is seen comes from its children.
void Slider::Draw(const Rect&, DrawContext&)
{
}

void Slider::Setup()
{
    primitive_->SetCallbacks(Primitive::Slider::Callbacks{[this] { BeginGesture(); },
                                                          [this](float position) { ValueChanged(position); },
                                                          [this] { ResetValue(); }, [this] { EndGesture(); }});
    readout_->GetEditConfig().functions = Primitive::EditText::EditFunctions{
        [this] { return TextForEditing(); }, [this](const String& text) { Commit(text); }};
    // Binds to the parameter and fills the primitive and the readout with its value. The calls
    // after it pass the present properties on to the primitive.
    Rebind();
    ApplyProperty(SliderProperties::Sensitivity{});
    ApplyProperty(SliderProperties::Handle{});
    ApplyProperty(SliderProperties::Track{});
    ApplyProperty(SliderProperties::Angle{});
    ApplyProperty(SliderProperties::Length{});
    label_->SetText(GetPropertyHolder().GetStringProperty(SliderProperties::LabelText::kName).value_or(String("")));
    UpdateInlineEditText();
    GetBackingWindow()->SetWantsHoverMoves(true);

    Flex& flex = GetFlex();
    flex.SetAlignItems(FlexAlignment::Center);
    flex.SetJustifyContent(JustifyContent::Center);
    flex.SetFlexDirection(FlexDirection::Column);
    ApplyProperty(SliderProperties::TextImageSpacing{});
    label_->GetFlex().SetFlexGrow(0.0f);
    readout_->GetFlex().SetFlexGrow(0.0f);
    // The order is the layout from top to bottom. The label has to follow the readout directly,
    // because its negative margin pulls it up by its own height onto the sibling before it. Its
    // text is set by now, so the height can be measured.
    InsertChild(primitive_);
    FitLabelOverReadout();
    InsertChild(readout_);
    InsertChild(label_);
    UpdateReadoutVisibility(state_->displayState);
}

// The label's negative top margin, its own height, lays it over the readout.
void Slider::FitLabelOverReadout()
{
    // A label 14 units high gets a top margin of -14. The margin does not follow the label by
    // itself, so it must be set again when the font changes.
    label_->GetFlex().SetMargin(FlexEdge::Top, -label_->IntrinsicSize().height);
}

void Slider::InvalidateWhole() const
{
    if (UI::Window* window = GetBackingWindow())
        window->InvalidateWhole();
}

namespace {

// The place of a tag in the slider's list.
template <typename Tag, typename... Tags>
constexpr size_t IndexIn(PropertyList<Tags...>)
{
    // Counts the tags before the wanted one: for the third tag the steps add 1, 1 and then 0 for
    // the rest, which gives 2. A tag that is not in the list gives the list's length.
    size_t index = 0;
    bool found = false;
    ((found = found || std::is_same_v<Tag, Tags>, index += found ? 0 : 1), ...);
    return index;
}

}  // namespace

// Gives a pointer into the holder's stored value, without a copy, or null when the property is
// missing or holds another type. Callers supply their own default for null and should not keep the
// pointer past a change of the property.
template <typename Tag>
const typename Tag::ValueType* Slider::Peek() const
{
    // Entries stay where they are for the holder's life (a holder never removes one), so each is
    // looked up by name once: the drag path reads several properties on every step.
    constexpr size_t slot = IndexIn<Tag>(SliderProperties::List{});
    // A tag at place 17 or beyond stops the build instead of writing past the array; found has to
    // grow with the list.
    static_assert(slot < std::tuple_size_v<decltype(State::found)>);
    const Util::PropertyHolder::Property*& property = state_->found[slot];
    // A name that was not found stays null in the slot and is looked up again next time, so a
    // property added later is still seen.
    if (property == nullptr)
        property = GetPropertyHolder().FindProperty(String(Tag::kName));
    return property != nullptr ? boost::any_cast<typename Tag::ValueType>(&property->second.value) : nullptr;
}

float Slider::ReadFloat(const char* name) const
{
    return GetPropertyHolder().GetFloatProperty(String(name)).value_or(0.0f);
}

int Slider::ReadInt(const char* name, int fallback) const
{
    return GetPropertyHolder().GetIntProperty(String(name)).value_or(fallback);
}

// Without the property the result is a null FloatParam pointer. Both kinds can hold null, so users
// of the result test the pointer as well as the kind.
EnumOrFloatController Slider::CurrentController() const
{
    const EnumOrFloatController* controller = Peek<SliderProperties::Controller>();
    return controller != nullptr ? *controller : EnumOrFloatController(static_cast<FloatParam*>(nullptr));
}

std::vector<::Controller::KVCObject*> Slider::GetControllers() const
{
    const EnumOrFloatController controller = CurrentController();
    ::Controller::KVCObject* param = nullptr;
    if (FloatParam* const* floatParam = boost::get<FloatParam*>(&controller))
        param = *floatParam;
    else if (EnumParam* const* enumParam = boost::get<EnumParam*>(&controller))
        param = *enumParam;
    if (param == nullptr)
        return {};
    return {param};
}

// Returns a reference either to the stored property or to a static linear scale, so it should be
// used at once and not kept.
const FloatScale& Slider::CurrentScale() const
{
    static const FloatScale linear = FloatScale::Linear();
    const FloatScale* scale = Peek<SliderProperties::Scale>();
    // A scale made in code with a mapping missing would throw out of an input handler.
    if (scale == nullptr || !scale->toPosition || !scale->fromPosition)
        return linear;
    return *scale;
}

bool Slider::ShowsUnits() const
{
    const bool* shows = Peek<SliderProperties::ShowUnits>();
    return shows == nullptr || *shows;
}

// Gathers the readout properties into one format, with 2 decimals and no leading plus when they
// are missing. Units are added when ShowsUnits allows them and the parameter names some.
std::string Slider::FormatFloatReadout(float value, const FloatParam& param) const
{
    ReadoutFormat format;
    const int* decimals = Peek<SliderProperties::ReadoutDecimalPlaces>();
    format.decimals = decimals != nullptr ? *decimals : 2;
    if (const std::optional<int>* precision = Peek<SliderProperties::ReadoutPrecision>())
        format.precision = *precision;
    const bool* plus = Peek<SliderProperties::DisplayLeadingPlus>();
    format.leadingPlus = plus != nullptr && *plus;
    const String units = param.GetUnits();
    if (ShowsUnits() && !units.IsNull() && !units.IsEmpty())
        format.units = units.Bytes();
    format.blankBeforeUnits = blankBeforeUnits;
    return FormatReadout(value, format);
}

// An enum's index is given as a float, so one comparison of before and after serves both kinds. An
// unbound slider reads 0 and therefore reports no change.
float Slider::CurrentValue() const
{
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller))
        return *param != nullptr ? (*param)->GetValue() : 0.0f;
    // This form of boost::get throws when the variant holds another type, so it has to come after
    // the test for a float parameter.
    EnumParam* const param = boost::get<EnumParam*>(controller);
    return param != nullptr ? static_cast<float>(param->GetValue()) : 0.0f;
}

// Maps the value to the primitive's position: a float through the scale property, an enum evenly
// over its range. SetFromPosition goes the other way and must match it, or the handle would jump
// during a drag.
float Slider::NormalisedPosition() const
{
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller)) {
        if (*param == nullptr)
            return 0.0f;
        return CurrentScale().toPosition((*param)->GetValue(), (*param)->GetRange());
    }
    EnumParam* const param = boost::get<EnumParam*>(controller);
    if (param == nullptr)
        return 0.0f;
    const value_range<unsigned int> range = param->GetRange();
    // An enum with a single choice would divide by zero below.
    if (range.maximum == range.minimum)
        return 0.0f;
    // For a range of 0 to 4, index 1 gives 0.25. Converting to float before subtracting keeps an
    // index below the minimum from wrapping as unsigned.
    return (static_cast<float>(param->GetValue()) - static_cast<float>(range.minimum)) /
           (static_cast<float>(range.maximum) - static_cast<float>(range.minimum));
}

std::string Slider::ReadoutText() const
{
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller))
        return *param != nullptr ? FormatFloatReadout((*param)->GetValue(), **param) : std::string();
    EnumParam* const param = boost::get<EnumParam*>(controller);
    return param != nullptr ? fmt::format("{}", param->GetValueName(param->GetValue()).Bytes()) : std::string();
}

// Measures the present text and, for a float, the texts of both ends of the range. The present one
// counts too, because digits can differ in width and a value in between may need more room. For an
// enum the present name alone is measured.
float Slider::WidestReadoutWidth() const
{
    std::vector<std::string> texts{ReadoutText()};
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller); param != nullptr && *param != nullptr) {
        const value_range<float> range = (*param)->GetRange();
        texts.push_back(FormatFloatReadout(range.minimum, **param));
        texts.push_back(FormatFloatReadout(range.maximum, **param));
    }
    float widest = 0.0f;
    for (const std::string& text : texts)
        widest = std::max(widest, readout_->TextWidth(text));
    return widest;
}

// Brings the children in line with the parameter; Rebind calls it once, and the parameter's signal
// after that.
void Slider::UpdateInlineEditText()
{
    primitive_->SetValue(NormalisedPosition());
    readout_->SetText(String(ReadoutText()));
    const int* decimals = Peek<SliderProperties::InlineEditDecimalPlaces>();
    const int inlineDecimals = decimals != nullptr ? *decimals : 2;
    // The format is renewed before the open editor is refilled below, since TextForEditing formats
    // with it.
    if (inlineDecimals != state_->inlineDecimals) {
        state_->inlineDecimals = inlineDecimals;
        state_->inlineFormat = InlineEditFormat(inlineDecimals);
    }
    // An open editor follows the value, so that what the user edits is what the parameter holds
    // (a host's automation may move it meanwhile) and Enter on it keeps the value.
    if (readout_->GetEditConfig().open) {
        // TextForEditing also stores editValue and marks the slider active, so Commit later
        // compares against the text the editor was last given.
        if (const std::optional<String> text = TextForEditing())
            readout_->ReplaceOpenText(*text);
    }
}

// Must run whenever another parameter is bound. Dropping the old connection first keeps the former
// parameter from moving this slider.
void Slider::Rebind()
{
    State& state = *state_;
    state.valueConnection.Disconnect();
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller)) {
        if (*param != nullptr)
            state.valueConnection =
                (*param)->GetSignal().Connect(state.tracker, [this](float&) { UpdateInlineEditText(); });
    } else if (EnumParam* const choice = boost::get<EnumParam*>(controller)) {
        state.valueConnection =
            choice->GetSignal().Connect(state.tracker, [this](unsigned int&) { UpdateInlineEditText(); });
    }
    UpdateInlineEditText();
}

void Slider::ValueChanged(float position)
{
    // Outside a drag the primitive moves the value only for a wheel notch, a change of its own.
    if (!state_->gestureStart) {
        // The old value has to be read before the change, as the parameter keeps no trace of it.
        const float before = CurrentValue();
        SetFromPosition(position);
        ReportIfChanged(before);
        return;
    }
    SetFromPosition(position);
}

// Writes the value for a position to the parameter and does not touch the children; they follow
// through the signal. A position of 0.6 over an enum range of 0 to 4 gives 2.4, which rounds to
// index 2.
void Slider::SetFromPosition(float position)
{
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller)) {
        if (*param != nullptr)
            (*param)->SetValue(CurrentScale().fromPosition(position, (*param)->GetRange()));
        return;
    }
    EnumParam* const param = boost::get<EnumParam*>(controller);
    if (param == nullptr)
        return;
    const value_range<unsigned int> range = param->GetRange();
    const float minimum = static_cast<float>(range.minimum);
    const float maximum = static_cast<float>(range.maximum);
    // An empty range would give a negative index, which no unsigned value holds.
    param->SetValue(
        static_cast<unsigned int>(std::max(RoundToNearestInt(minimum + (maximum - minimum) * position), 0)));
}

// Opens the change on the parameter and keeps its handle until EndGesture. gestureStart is set
// even without a parameter, and it is what tells ValueChanged and ResetValue that a drag is under
// way.
void Slider::BeginGesture()
{
    State& state = *state_;
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller)) {
        if (*param != nullptr)
            state.gestureHandle = (*param)->BeginChange();
    } else if (EnumParam* const choice = boost::get<EnumParam*>(controller)) {
        state.gestureHandle = choice->BeginChange();
    }
    state.gestureStart = CurrentValue();
    MarkActive();
}

void Slider::EndGesture()
{
    state_->gestureHandle = std::monostate{};
    // After the host heard the gesture end: the report names the value the gesture left.
    if (const std::optional<float> start = std::exchange(state_->gestureStart, std::nullopt))
        ReportIfChanged(*start);
    StartActivityEnd();
    // Focus lets the arrow keys continue where the drag stopped. A window that is hidden, disabled
    // or outside a frame is left alone.
    UI::Window* window = GetBackingWindow();
    if (window != nullptr && window->IsVisible() && window->IsEnabled() && window->GetFrame() != nullptr)
        window->RequestFocus();
}

void Slider::ResetValue()
{
    // Read first, to tell whether the reset changed anything.
    const float before = CurrentValue();
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller)) {
        if (*param != nullptr)
            (*param)->ResetToDefault();
    } else if (EnumParam* const choice = boost::get<EnumParam*>(controller)) {
        choice->ResetToDefault();
    }
    // Inside a drag the drag's end reports what the whole gesture did.
    if (!state_->gestureStart)
        ReportIfChanged(before);
}

namespace {

// Kind 0 moves by the delta within the range, 1 goes to the minimum, 2 to the maximum. The move
// is done in Wide: an enum's index below 0 or past the top of unsigned must clamp, not wrap.
template <typename Wide, typename P>
void StepParam(P& param, int kind, Wide delta)
{
    const auto range = param.GetRange();
    using T = decltype(range.minimum);
    switch (kind) {
    case 0: {
        // std::clamp needs its lower bound not above the upper one, so a reversed range collapses
        // to its minimum. For an enum of 0 to 4 at index 1, a delta of -2 gives -1 in Wide and is
        // clamped to 0.
        const Wide top = std::max<Wide>(range.minimum, range.maximum);
        param.SetValue(
            static_cast<T>(std::clamp<Wide>(static_cast<Wide>(param.GetValue()) + delta, range.minimum, top)));
        return;
    }
    case 1:
        param.SetValue(range.minimum);
        return;
    case 2:
        param.SetValue(range.maximum);
        return;
    default:
        return;
    }
}

}  // namespace

// Floats step by the delta as it is. An enum's delta loses its fraction in the cast, so OnKeyDown
// passes whole numbers for enums.
void Slider::Step(StepCommand command)
{
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller)) {
        if (*param != nullptr)
            StepParam<float>(**param, command.kind, command.delta);
        return;
    }
    if (EnumParam* const param = boost::get<EnumParam*>(controller))
        StepParam<int64_t>(*param, command.kind, static_cast<int64_t>(command.delta));
}

// Supplies the editor's text, both when it opens and when the value moves while it is open. No
// parameter means no text.
std::optional<String> Slider::TextForEditing()
{
    MarkActive();
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* param = boost::get<FloatParam*>(&controller)) {
        if (*param == nullptr)
            return std::nullopt;
        // Remembered so that Commit can recognise text the user left alone. A value of 0.126 shown
        // as "0.13" would otherwise become 0.13 on Enter.
        editValue = (*param)->GetValue();
        return String(FormatInlineEdit(state_->inlineFormat, editValue));
    }
    EnumParam* const param = boost::get<EnumParam*>(controller);
    if (param == nullptr)
        return std::nullopt;
    return String(fmt::format("{}", param->GetValueName(param->GetValue()).Bytes()));
}

// Takes the text the editor hands back. Text that cannot be read as a number leaves the parameter
// as it was, but the activity still ends, so the readout does not stay up.
void Slider::Commit(const String& text)
{
    const float before = CurrentValue();
    const EnumOrFloatController controller = CurrentController();
    if (FloatParam* const* floatParam = boost::get<FloatParam*>(&controller)) {
        if (FloatParam* const param = *floatParam) {
            // A number written with the parameter's units is tried first, then a bare one.
            std::optional<float> number = ParseValueWithUnits(text, param->GetUnits());
            if (!number)
                number = ParsePlainFloat(text);
            // The text the editor opened with, unchanged: the value keeps its hidden decimals.
            if (number && text.Bytes() != FormatInlineEdit(state_->inlineFormat, editValue))
                param->SetValue(*number);
        }
    } else if (EnumParam* const choice = boost::get<EnumParam*>(controller)) {
        const std::optional<float> number = ParsePlainFloat(text);
        // "inf", "nan" and out-of-range numbers have no unsigned form: clamp while still a float.
        if (number && std::isfinite(*number)) {
            const value_range<unsigned int> range = choice->GetRange();
            const float top = static_cast<float>(std::max(range.minimum, range.maximum));
            // For a range of 0 to 4, a typed 9 gives 4 and 2.7 gives 2, since the cast drops the
            // fraction.
            choice->SetValue(static_cast<unsigned int>(std::clamp(*number, static_cast<float>(range.minimum), top)));
        }
    }
    ReportIfChanged(before);
    StartActivityEnd();
}

// Arrow keys move a float by 1, page keys by 10. Shift multiplies this by 10 and Control or the
// Windows key by 0.1, so Shift with Page Up moves by 100 and Control with Up by 0.1. An enum moves
// by 1 or 2 choices whatever the modifiers.
int Slider::OnKeyDown(KeyboardCompositeEvent& event)
{
    const uint32_t modifiers = event.modifiers;
    float step = (modifiers & ModifierEvent::kShift) != 0 ? 10.0f : 1.0f;
    if ((modifiers & (ModifierEvent::kControl | ModifierEvent::kWindowsKey)) != 0)
        step *= 0.1f;
    std::optional<StepCommand> floatCommand;
    std::optional<StepCommand> enumCommand;
    switch (event.key) {
    case kUp:
    case kRight:
        floatCommand = StepCommand{0, step};
        enumCommand = StepCommand{0, 1.0f};
        break;
    case kDown:
    case kLeft:
        floatCommand = StepCommand{0, -step};
        enumCommand = StepCommand{0, -1.0f};
        break;
    case kPageUp:
        floatCommand = StepCommand{0, 10.0f * step};
        enumCommand = StepCommand{0, 2.0f};
        break;
    case kPageDown:
        floatCommand = StepCommand{0, -10.0f * step};
        enumCommand = StepCommand{0, -2.0f};
        break;
    case kHome:
        floatCommand = enumCommand = StepCommand{2, 0.0f};
        break;
    case kEnd:
        floatCommand = enumCommand = StepCommand{1, 0.0f};
        break;
    // These keys change no value, but they must pass on to keysDown, because OnKeyUp opens the
    // editor only for a key whose press it knows.
    case kF2:
    case kKeypadEnter:
        break;
    default:
        // Returning before keysDown is touched makes OnKeyUp ignore the key as well.
        return 0;
    }
    // Held keys and their repeats are one change, reported when the last of them goes up.
    if (!state_->keysStart)
        state_->keysStart = CurrentValue();
    state_->keysDown.insert(event.key);
    if (floatCommand) {
        const EnumOrFloatController controller = CurrentController();
        // The kind of parameter picks the command. A null float parameter picks the float one, and
        // Step then does nothing.
        Step(boost::get<FloatParam*>(&controller) != nullptr ? *floatCommand : *enumCommand);
    }
    return kHandled;
}

int Slider::OnKeyUp(KeyboardCompositeEvent& event)
{
    // A key pressed before the slider received keys is not in the set, and its release is ignored.
    if (state_->keysDown.erase(event.key) == 0)
        return 0;
    if (state_->keysDown.empty()) {
        if (const std::optional<float> start = std::exchange(state_->keysStart, std::nullopt))
            ReportIfChanged(*start);
    }
    if (event.key == kF2 || event.key == kKeypadEnter) {
        // The editor opens on the release, so repeats of the held key do not open it again.
        readout_->BeginEdit();
        return 0;
    }
    return kHandled;
}

void Slider::SetInteractionFinishedWithDesc(InteractionFinishedWithDesc callback)
{
    SetProperty(UIControlProperties::InteractionFinishedWithDesc::kName, std::move(callback));
}

void Slider::SetInteractionName(const String& name)
{
    SetProperty(UIControlProperties::InteractionName::kName, name);
}

// Compares exactly, so a drag that returns to its starting value reports nothing. The description
// is the readout text as it stands after the change.
void Slider::ReportIfChanged(float before)
{
    if (CurrentValue() != before)
        ReportFinishedInteraction(GetPropertyHolder(), ReadoutText());
}

uint8_t Slider::GetDisplayState() const
{
    return state_->displayState;
}

const std::string& Slider::GetInlineFormat() const
{
    return state_->inlineFormat;
}

// Stays false during a drag on an unbound slider, because no handle was taken.
bool Slider::IsGestureOpen() const
{
    return !std::holds_alternative<std::monostate>(state_->gestureHandle);
}

void Slider::SetDisplayState(uint8_t displayState)
{
    if (state_->displayState == displayState)
        return;
    state_->displayState = displayState;
    UpdateReadoutVisibility(displayState);
}

// Holds the slider in Active until StartActivityEnd: the pending end is cancelled, so an earlier
// interaction cannot close a newer one.
void Slider::MarkActive()
{
    state_->active = true;
    state_->activityEndTimer.reset();
    SetDisplayState(Active);
}

// Changes nothing at once. The state follows when the timer fires, so a pointer that crosses the
// slider and leaves in time does not make the readout flicker.
void Slider::StartHover(bool entering)
{
    // The pending timer of the other direction is cancelled; one of the same is replaced.
    std::unique_ptr<OneShot>& pending = entering ? state_->hoverInTimer : state_->hoverOutTimer;
    (entering ? state_->hoverOutTimer : state_->hoverInTimer).reset();
    pending = std::make_unique<OneShot>(entering ? kHoverInPeriodMs : kHoverOutPeriodMs,
                                        entering ? kHoverInAfterMs : kHoverOutAfterMs, false, [this, entering] {
                                            // hovered is noted even while Active wins, because the
                                            // end of the activity chooses between Hovered and Idle
                                            // by it.
                                            state_->hovered = entering;
                                            SetDisplayState(state_->active ? Active : entering ? Hovered : Idle);
                                            (entering ? state_->hoverInTimer : state_->hoverOutTimer).reset();
                                        });
}

// Starts the countdown that ends Active, replacing one already running.
void Slider::StartActivityEnd()
{
    // The timeout is brought into 1 to UINT32_MAX before the cast. A timeout of 1000 gives a
    // period of 1000 and ignores ticks before 500; a timeout of 1 halves to 0, which the inclusive
    // test accepts at once.
    const uint32_t period = static_cast<uint32_t>(std::clamp<int64_t>(activityTimeout, 1, UINT32_MAX));
    state_->activityEndTimer = std::make_unique<OneShot>(period, period / 2, true, [this] {
        state_->active = false;
        SetDisplayState(state_->hovered ? Hovered : Idle);
        state_->activityEndTimer.reset();
    });
}

void Slider::OnMouseEnter(MouseCompositeEvent&)
{
    StartHover(true);
}

void Slider::OnMouseExit(MouseCompositeEvent&)
{
    StartHover(false);
}

// The label and the readout share one place, so showing one hides the other. Idle shows the label,
// Hovered and Active the readout, and another state leaves them as they are. With
// alwaysShowReadout set, the state does not matter.
void Slider::UpdateReadoutVisibility(uint8_t displayState)
{
    UI::Window* const readout = readout_->GetBackingWindow();
    UI::Window* const label = label_->GetBackingWindow();
    bool showReadout = true;
    if (!alwaysShowReadout) {
        if (displayState == Idle)
            showReadout = false;
        else if (displayState != Hovered && displayState != Active)
            return;
    }
    if (showReadout) {
        readout->Show();
        label->Hide();
    } else {
        label->Show();
        readout->Hide();
    }
}

// Both texts take the same typeface, and the overlay margin is renewed because the label's height
// depends on the font.
void Slider::OnLabelFontChanged()
{
    const Typeface typeface =
        GetPropertyHolder().GetTypedProperty<Typeface>(String(SliderProperties::LabelFont::kName)).value_or(Typeface());
    label_->SetTypeface(typeface);
    readout_->SetTypeface(typeface);
    FitLabelOverReadout();
}

void Slider::OnLabelTextColorChanged()
{
    const Color color = GetPropertyHolder()
                            .GetTypedProperty<Color>(String(SliderProperties::LabelTextColor::kName))
                            .value_or(SliderProperties::LabelTextColor::Default());
    label_->SetTextColor(color);
    readout_->SetTextColor(color);
}

void Slider::ApplyProperty(const SliderProperties::TextImageSpacing&)
{
    primitive_->GetFlex().SetMargin(FlexEdge::Bottom, ReadFloat(SliderProperties::TextImageSpacing::kName));
}

void Slider::ApplyProperty(const SliderProperties::Sensitivity&)
{
    primitive_->SetSensitivity(ReadFloat(SliderProperties::Sensitivity::kName));
}

void Slider::ApplyProperty(const SliderProperties::Length&)
{
    primitive_->SetLength(ReadFloat(SliderProperties::Length::kName));
}

void Slider::ApplyProperty(const SliderProperties::Angle&)
{
    primitive_->SetAngle(ReadFloat(SliderProperties::Angle::kName));
}

// A missing property falls back to the default drawn handle, so the primitive is given one in
// either case.
void Slider::ApplyProperty(const SliderProperties::Handle&)
{
    primitive_->SetHandle(GetPropertyHolder()
                              .GetTypedProperty<Primitive::Slider::Handle>(String(SliderProperties::Handle::kName))
                              .value_or(Primitive::Slider::Handle(Primitive::Slider::DrawnHandle{})));
}

void Slider::ApplyProperty(const SliderProperties::Track&)
{
    primitive_->SetTrack(GetPropertyHolder()
                             .GetTypedProperty<Primitive::Slider::Track>(String(SliderProperties::Track::kName))
                             .value_or(Primitive::Slider::Track(Primitive::Slider::DrawnTrack{})));
}

// Visibility is applied again afterwards, so that the label and the readout still match the
// display state.
void Slider::ApplyProperty(const SliderProperties::LabelText&)
{
    label_->SetText(
        GetPropertyHolder().GetStringProperty(String(SliderProperties::LabelText::kName)).value_or(String("")));
    UpdateReadoutVisibility(state_->displayState);
}

void Slider::ApplyProperty(const SliderProperties::DisplayLeadingPlus&)
{
    RepaintViewHandler{*this}();
}

void Slider::ApplyProperty(const SliderProperties::FillDirection&)
{
    // Values other than the two known directions leave the primitive's direction unchanged.
    const int direction = ReadInt(SliderProperties::FillDirection::kName, 0);
    if (direction == Primitive::Slider::Unipolar || direction == Primitive::Slider::Bipolar)
        primitive_->SetFillDirection(direction);
    InvalidateWhole();
}

}  // namespace Brisvel
