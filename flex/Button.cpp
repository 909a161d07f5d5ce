/*
 * Turns the property values of a button view into settings and callbacks of the one primitive
 * button it contains. Construction registers the property definitions and makes the primitive,
 * Setup then inserts it, and from there a change handler reads a property from the holder, falls
 * back to a default when there is none, and pushes the result into the primitive. The interaction
 * path runs both ways: presses on the primitive go through callbacks into the bound parameter or
 * command, and the parameter's signal comes back through SyncActiveState to the primitive's active
 * flag. The signal connections hang on one tracker, which ApplyInteraction resets before it binds
 * anew.
 */
#include "flex/Button.h"

#include <iostream>

#include "flex/Flex.h"
#include "flex/PrimitiveLabel.h"
#include "ui/core/Window.h"

namespace Brisvel {

namespace {

using Props = Util::PropertyHolder;

// The callback of the three that the interaction time picks.
std::function<void()>& Chosen(Primitive::Button::Callbacks& callbacks, ButtonInteractionTime time)
{
    // Returns a reference into the caller's struct, so assigning to the result fills in that slot
    // and leaves the other one empty.
    return time == ButtonInteractionTime::MouseDown ? callbacks.OnPressed : callbacks.OnClicked;
}

}  // namespace

// Setup runs after make_shared has returned, so a shared pointer already owns the button when the
// primitive is inserted as its child.
std::shared_ptr<Button> Button::Create(const Rect& frame)
{
    auto button = std::make_shared<Button>(frame);
    button->Setup();
    return button;
}

// The primitive has to exist from here on: Setup and the change handlers dereference it without a
// check.
Button::Button(const Rect& frame) : FlexItemView(frame)
{
    RegisterDefinitions<ButtonLevel>(*this);
    RegisterDefinitions<HasProperties<Button, UIControlProperties::List>>(*this);
    primitive_ = Primitive::Button::Create(Rect{0.0f, 0.0f, 100.0f, 100.0f});
}

Button::~Button() = default;

void Button::Draw(const Rect&, DrawContext&)
{
}

// Reads padding and justification with the same defaults as their change handlers; keep the two
// places in step, or a button would look different before and after its first property change.
void Button::Setup()
{
    const Props& holder = GetPropertyHolder();
    Flex& flex = primitive_->GetFlex();
    flex.SetFlexGrow(1.0f);
    flex.SetJustifyContent(holder.GetTypedProperty<JustifyContent>(ButtonProperties::Justification::kName)
                               .value_or(ButtonProperties::Justification::Default()));
    flex.SetPadding(FlexEdge::All, holder.GetFloatProperty(ButtonProperties::Padding::kName).value_or(0.0f));
    InsertChild(primitive_);
    Invalidate();
}

std::shared_ptr<View> Button::GetFirstFocusView(int)
{
    return primitive_;
}

// A view without a backing window has nothing on screen to repaint, so the call does nothing then.
void Button::Invalidate() const
{
    if (UI::Window* window = GetBackingWindow())
        window->InvalidateWhole();
}

// The property's own type is an optional, so the lookup gives an optional of an optional. The
// fallback flattens it: a property that is absent and one that holds no colour both come out as an
// empty result.
std::optional<Color> Button::ReadColor(const char* name) const
{
    return GetPropertyHolder().GetTypedProperty<std::optional<Color>>(String(name)).value_or(std::nullopt);
}

std::optional<Brisvel::Image> Button::ReadImage(const char* name) const
{
    return GetPropertyHolder().GetTypedProperty<std::optional<Brisvel::Image>>(String(name)).value_or(std::nullopt);
}

std::optional<ButtonInteraction> Button::CurrentInteraction() const
{
    return GetPropertyHolder()
        .GetTypedProperty<std::optional<ButtonInteraction>>(String(ButtonProperties::Interaction::kName))
        .value_or(std::nullopt);
}

// With no value set, the button acts on the press, not on the click.
ButtonInteractionTime Button::CurrentInteractionTime() const
{
    return GetPropertyHolder()
        .GetTypedProperty<ButtonInteractionTime>(String(ButtonProperties::InteractionTime::kName))
        .value_or(ButtonInteractionTime::MouseDown);
}

std::vector<::Controller::KVCObject*> Button::GetControllers() const
{
    const std::optional<ButtonInteraction> interaction = CurrentInteraction();
    if (!interaction)
        return {};
    ::Controller::KVCObject* param = nullptr;
    // The pointer form of boost::get gives null for another alternative instead of throwing, so
    // the chain can probe one kind after the other.
    if (const auto* toggle = boost::get<ButtonInteraction::Toggle>(&interaction->AsVariant()))
        param = toggle->param;
    else if (const auto* momentary = boost::get<ButtonInteraction::Momentary>(&interaction->AsVariant()))
        param = momentary->param;
    else if (const auto* radio = boost::get<ButtonInteraction::Radio>(&interaction->AsVariant()))
        param = radio->selector;
    // Reached by a push interaction and also by a binding whose parameter pointer is null; neither
    // puts a null entry into the list.
    if (param == nullptr)
        return {};
    return {param};
}

// Builds a fresh set of callbacks for the kind of interaction and hands it to the primitive,
// replacing the set before. A kind whose parameter is null breaks out early and installs empty
// callbacks, with the active flag left at its last value.
void Button::ApplyInteraction(const std::optional<ButtonInteraction>& interaction, ButtonInteractionTime time)
{
    if (!interaction) {
        // The tracker stays: the active flag keeps following the value bound before.
        primitive_->SetCallbacks(std::nullopt);
        return;
    }
    // Drops the connections to the parameter bound before; otherwise its changes would go on
    // switching the active flag alongside those of the new one.
    interactionTracker_.ResetTracking();
    Primitive::Button::Callbacks callbacks;

    const auto bindActive = [this](Controller::BoolParam* param) {
        // The signal's own argument is ignored and the parameter is read afresh. The sync right
        // after connecting is needed because a signal reports only later changes, while the
        // parameter may already be on.
        param->GetSignal().Connect(interactionTracker_, [this, param](bool&) { SyncActiveState(*param); });
        SyncActiveState(*param);
    };

    switch (interaction->which()) {
    case 0: {
        Controller::BoolParam* const param = boost::get<ButtonInteraction::Toggle>(*interaction).param;
        if (param == nullptr)
            break;
        Chosen(callbacks, time) = [this, param] {
            param->SetValue(!param->GetValue());
            // Reads the parameter again after the write, so the text names the value it really
            // holds. From false, the press writes true and reports "On".
            ReportInteraction(param->GetValue() ? "On" : "Off");
        };
        bindActive(param);
        break;
    }
    case 1: {
        Controller::BoolParam* const param = boost::get<ButtonInteraction::Momentary>(*interaction).param;
        if (param == nullptr)
            break;
        // A momentary needs both edges, true on press and false on release, so the interaction
        // time plays no part here. Nothing is reported for it.
        callbacks.OnPressed = [param] { param->SetValue(true); };
        callbacks.OnReleased = [param] { param->SetValue(false); };
        bindActive(param);
        break;
    }
    case 2: {
        Controller::EnumToBool* const selector = boost::get<ButtonInteraction::Radio>(*interaction).selector;
        if (selector == nullptr)
            break;
        Chosen(callbacks, time) = [this, selector] {
            // The choice the parameter already holds: a click that changed nothing is no change
            // for an undo history to step back over.
            const bool chosen = selector->GetValue();
            selector->SetValue(true);
            if (!chosen)
                ReportInteraction("");
        };
        bindActive(selector);
        break;
    }
    default: {
        // The push is copied into the callback, which therefore does not depend on the property
        // value staying as it is.
        const ButtonInteraction::PushButton push = boost::get<ButtonInteraction::PushButton>(*interaction);
        Chosen(callbacks, time) = [this, push] {
            // An empty command would throw out of the input handler into the host's message loop.
            if (!push.CanRun()) {
                std::cerr << "flex button " << GetIdentifierText().CString()
                          << ": its push interaction has no command; the press does nothing\n";
                return;
            }
            // The report goes out before the command runs, so the callback uses nothing of the
            // button after Run.
            ReportInteraction("");
            push.Run();
        };
        break;
    }
    }
    primitive_->SetCallbacks(callbacks);
}

// Copies the source's value into the primitive's active flag and refreshes content and window. An
// unchanged value returns early, which spares a repaint when the signal fires without a real
// change.
void Button::SyncActiveState(const Controller::ValueReporter<bool>& source)
{
    const bool value = source.GetValue();
    Primitive::Button::Impl& impl = primitive_->GetImpl();
    if (value == impl.active)
        return;
    impl.active = value;
    primitive_->UpdateContent();
    if (UI::Window* window = primitive_->GetBackingWindow())
        window->InvalidateWhole();
}

void Button::ReportInteraction(const std::string& description)
{
    ReportFinishedInteraction(GetPropertyHolder(), description);
}

void Button::SetInteractionFinishedWithDesc(InteractionFinishedWithDesc callback)
{
    SetProperty(UIControlProperties::InteractionFinishedWithDesc::kName, std::move(callback));
}

// Only stores the property; the binding itself is made by ApplyInteraction, from the change
// handler.
void Button::SetInteraction(const std::optional<ButtonInteraction>& interaction)
{
    SetProperty(ButtonProperties::Interaction::kName, interaction);
}

void Button::SetInteractionTime(ButtonInteractionTime time)
{
    SetProperty(ButtonProperties::InteractionTime::kName, time);
}

void Button::SetInteractionName(const String& name)
{
    SetProperty(UIControlProperties::InteractionName::kName, name);
}

std::optional<std::pair<ButtonInteraction, Button::InteractionSource>> Button::ParseInteraction(
    const std::string& text, Controller::KeyValueCoding* root)
{
    return ButtonInteractionPropertyType::Parse(text, root);
}

std::optional<std::string> Button::PrintInteraction(const ButtonInteraction& value, const InteractionSource& source)
{
    return ButtonInteractionPropertyType::Print(value, source);
}

void Button::ApplyProperty(const ButtonProperties::Padding&)
{
    primitive_->GetFlex().SetPadding(
        FlexEdge::All, GetPropertyHolder().GetFloatProperty(ButtonProperties::Padding::kName).value_or(0.0f));
}

void Button::ApplyProperty(const ButtonProperties::Justification&)
{
    primitive_->GetFlex().SetJustifyContent(
        GetPropertyHolder()
            .GetTypedProperty<JustifyContent>(ButtonProperties::Justification::kName)
            .value_or(ButtonProperties::Justification::Default()));
}

// This handler and the one for the interaction time both read both properties, so the two can be
// set in either order. Changing the time alone also rebinds the parameter.
void Button::ApplyProperty(const ButtonProperties::Interaction&)
{
    ApplyInteraction(CurrentInteraction(), CurrentInteractionTime());
}

void Button::ApplyProperty(const ButtonProperties::InteractionTime&)
{
    ApplyInteraction(CurrentInteraction(), CurrentInteractionTime());
}

void Button::ApplyProperty(const ButtonProperties::Font&)
{
    primitive_->GetLabel()->SetTypeface(
        GetPropertyHolder().GetTypedProperty<Typeface>(ButtonProperties::Font::kName).value_or(Typeface()));
    // Another typeface changes the size of the text, so a repaint alone would leave the label in
    // its old bounds.
    primitive_->SetNeedsLayout();
    if (UI::Window* window = primitive_->GetBackingWindow())
        window->InvalidateWhole();
}

void Button::ApplyProperty(const ButtonProperties::TextTruncation&)
{
    // Takes effect when the label next draws; no layout and no repaint now.
    primitive_->GetLabel()->GetTextRecord().truncation =
        GetPropertyHolder()
            .GetTypedProperty<std::optional<TextTruncationMode>>(ButtonProperties::TextTruncation::kName)
            .value_or(std::nullopt);
}

// An absent property and an empty one both clear the primitive's text; UpdateContent then carries
// the change into what the primitive shows.
void Button::ApplyProperty(const ButtonProperties::Text&)
{
    primitive_->GetImpl().text = GetPropertyHolder()
                                     .GetTypedProperty<std::optional<String>>(ButtonProperties::Text::kName)
                                     .value_or(std::nullopt);
    primitive_->UpdateContent();
}

void Button::ApplyProperty(const ButtonProperties::TextPosition&)
{
    primitive_->GetImpl().textPosition =
        GetPropertyHolder()
            .GetTypedProperty<Primitive::ButtonTextPosition>(ButtonProperties::TextPosition::kName)
            .value_or(Primitive::ButtonTextPosition::Left);
    primitive_->UpdateContent();
}

void Button::ApplyProperty(const ButtonProperties::TextImageSpacing&)
{
    primitive_->GetImpl().spacing =
        GetPropertyHolder().GetFloatProperty(ButtonProperties::TextImageSpacing::kName).value_or(0.0f);
    primitive_->UpdateContent();
}

// The width is written straight into the primitive's state, so the window has to be invalidated
// here for the new border to appear.
void Button::ApplyProperty(const ButtonProperties::BorderWidth&)
{
    primitive_->GetImpl().borderWidth =
        GetPropertyHolder().GetFloatProperty(ButtonProperties::BorderWidth::kName).value_or(0.0f);
    if (UI::Window* window = primitive_->GetBackingWindow())
        window->InvalidateWhole();
}

void Button::ApplyProperty(const ButtonProperties::CornerRadius&)
{
    primitive_->SetCornerRadius(GetPropertyHolder()
                                    .GetTypedProperty<CornerRadii>(ButtonProperties::CornerRadius::kName)
                                    .value_or(CornerRadii{}));
}

}  // namespace Brisvel
