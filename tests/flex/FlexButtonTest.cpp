/*
 * Drives flex buttons without a window by calling the mouse handlers of their inner primitive,
 * then looks at the bound parameters, the active flag and the reports. A click goes from the
 * primitive to the interaction, which may change a parameter; the parameter's change comes back
 * and sets the active flag, so a change made elsewhere has the same effect. Further tests supply
 * the interaction as text, through the parser, a serializer or a style class. The property tests
 * cover registration, type names, defaults and the handlers that copy values into the primitive.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "controller/EnumToBool.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "flex/Button.h"
#include "flex/Flex.h"
#include "flex/PrimitiveLabel.h"
#include "flex/PropertyTypeRegistry.h"
#include "tests/flex/PrimitiveTestSupport.h"
#include "tests/flex/ViewTestSupport.h"

namespace {

using Brisvel::ButtonInteraction;
using Brisvel::ButtonInteractionTime;
using Brisvel::Color;
using Brisvel::CornerRadii;
using Brisvel::JustifyContent;
using Brisvel::TextTruncationMode;
using Brisvel::Primitive::ButtonTextPosition;
using FlexTestSupport::Rect;
using Mode = Brisvel::Primitive::Button::Mode;
using State = Brisvel::Primitive::Button::State;

Color Rgb(int red, int green, int blue)
{
    return Color{static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                 static_cast<float>(blue) / 255.0f, 1.0f};
}

// Slots 0 to 3 hold the inactive looks and 4 to 7 the active ones, with the mode giving the place
// inside each half.
constexpr size_t IndexOf(Mode mode, State state)
{
    return (state == State::Active ? 4u : 0u) + static_cast<size_t>(mode);
}

// A button the pointer can press and release, inside or outside, with its reports recorded.
struct FlexButton : ::testing::Test {
    FlexButton()
    {
        // The button is created with an empty rectangle. This frame makes the helpers' default
        // point (50, 15) its centre and puts UpOutside's (500, 500) well beyond it.
        button->ModifyFrame([](Rect& frame) { frame = Rect{0, 0, 100, 30}; });
        button->SetInteractionName("Bypass");
        button->SetInteractionFinishedWithDesc([this](std::string text) { reports.push_back(std::move(text)); });
    }
    static Brisvel::MouseCompositeEvent At(float x, float y)
    {
        Brisvel::MouseCompositeEvent event;
        event.location = Brisvel::Point{x, y};
        event.clickCount = 1;
        return event;
    }
    // The static helpers take the button to press, so a test can use them on buttons of its own;
    // the member overloads below act on the fixture's button.
    static void Down(Brisvel::Button& b, float x = 50, float y = 15)
    {
        auto event = At(x, y);
        b.GetPrimitive()->OnMouseDown(event);
    }
    static void Up(Brisvel::Button& b, float x = 50, float y = 15)
    {
        auto event = At(x, y);
        b.GetPrimitive()->OnMouseUp(event);
    }
    static void Click(Brisvel::Button& b)
    {
        Down(b);
        Up(b);
    }
    void Down(float x = 50, float y = 15) { Down(*button, x, y); }
    void Up(float x = 50, float y = 15) { Up(*button, x, y); }
    void UpOutside() { Up(*button, 500, 500); }
    bool Active() const { return button->GetPrimitive()->GetImpl().active; }
    const Util::PropertyHolder& Holder() const { return button->GetPropertyHolder(); }

    std::shared_ptr<Brisvel::Button> button = Brisvel::Button::Create(Rect{});
    std::vector<std::string> reports;
    Controller::BoolParamMemory a{false};
    Controller::BoolParamMemory b{false};
};

TEST_F(FlexButton, ATogglePressedAndReleasedInsideFlipsItsParameterAndReports)
{
    button->SetInteraction(ButtonInteraction::Toggle{&a});
    EXPECT_FALSE(Active());
    Down();
    EXPECT_FALSE(a.GetValue()) << "MouseUp timing waits for the release";
    Up();
    EXPECT_TRUE(a.GetValue());
    EXPECT_TRUE(Active());
    EXPECT_EQ(button->GetPrimitive()->GetState(), State::Active);
    EXPECT_EQ(reports, (std::vector<std::string>{"Bypass : On"}));

    // The press only prepares the click and the place of release decides it: let go outside, the
    // value and the number of reports stay as they were.
    Down();
    UpOutside();
    EXPECT_TRUE(a.GetValue()) << "a release outside is no click";
    EXPECT_EQ(reports.size(), 1u);

    Click(*button);
    EXPECT_FALSE(a.GetValue());
    EXPECT_FALSE(Active());
    EXPECT_EQ(reports.back(), "Bypass : Off");
}

TEST_F(FlexButton, WithMouseDownTimingAToggleChangesOnThePress)
{
    button->SetInteractionTime(ButtonInteractionTime::MouseDown);
    button->SetInteraction(ButtonInteraction::Toggle{&a});
    Down();
    EXPECT_TRUE(a.GetValue());
    EXPECT_EQ(reports, (std::vector<std::string>{"Bypass : On"}));
    // With MouseDown timing the work is done on the press, so a release outside can neither undo
    // it nor add a second report.
    UpOutside();
    EXPECT_TRUE(a.GetValue());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(FlexButton, MomentaryHoldsItsParameterOnWhileDownAndNeverReports)
{
    button->SetInteraction(ButtonInteraction::Momentary{&a});
    // Both ways of letting go have to switch the parameter off again. If a release outside were
    // ignored, as it is for a toggle, the parameter would stay on.
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "released inside" : "released outside");
        Down();
        EXPECT_TRUE(a.GetValue());
        EXPECT_TRUE(Active());
        if (inside)
            Up();
        else
            UpOutside();
        EXPECT_FALSE(a.GetValue());
        EXPECT_FALSE(Active());
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(FlexButton, ExactlyTheRadioWhoseValueTheParameterHoldsIsActive)
{
    Controller::EnumParamMemory mode{0u, value_range<unsigned int>(0u, 2u)};
    // Each radio is given a raw pointer to its selector. Holding the selectors through unique_ptr
    // keeps their addresses fixed while the vector grows, and declaring them before the radios
    // makes them outlive the buttons.
    std::vector<std::unique_ptr<Controller::EnumToBool>> selectors;
    std::vector<std::shared_ptr<Brisvel::Button>> radios;
    std::vector<std::string> radioReports;
    for (unsigned int value = 0; value < 3; ++value) {
        // A selector presents the enum as a bool that is true while mode equals its value, so
        // three of them turn one parameter into three on/off choices.
        selectors.push_back(std::make_unique<Controller::EnumToBool>(&mode, value));
        auto radio = Brisvel::Button::Create(Rect{0, 0, 100, 30});
        radio->SetInteractionName(String(std::string("Mode ") + std::to_string(value)));
        // Adds the value mode has at the moment of the report. "Mode 2 -> 2" therefore shows that
        // the selection was made first; the other order would give "Mode 2 -> 0".
        radio->SetInteractionFinishedWithDesc([&radioReports, &mode](std::string text) {
            radioReports.push_back(text + " -> " + std::to_string(mode.GetValue()));
        });
        radio->SetInteraction(ButtonInteraction::Radio{selectors.back().get()});
        radios.push_back(std::move(radio));
    }
    // Collects the indexes of the active radios, so one comparison checks both that the right one
    // is on and that the others are off.
    const auto activeOnes = [&radios] {
        std::vector<int> active;
        for (size_t i = 0; i < radios.size(); ++i) {
            if (radios[i]->GetPrimitive()->GetImpl().active)
                active.push_back(static_cast<int>(i));
        }
        return active;
    };
    EXPECT_EQ(activeOnes(), (std::vector<int>{0}));
    Click(*radios[2]);
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_EQ(activeOnes(), (std::vector<int>{2}));
    EXPECT_EQ(radioReports, (std::vector<std::string>{"Mode 2 -> 2"})) << "the bare name, after selecting";
    Click(*radios[2]);
    EXPECT_EQ(radioReports.size(), 1u) << "the choice it holds already: no change to report";
    mode.SetValue(1u);
    EXPECT_EQ(activeOnes(), (std::vector<int>{1})) << "a change made elsewhere";
}

TEST_F(FlexButton, APushReportsBeforeRunningItsCommand)
{
    std::vector<std::string> order;
    // Replaces the fixture's recorder so that the report and the command write into one list and
    // their order can be compared.
    button->SetInteractionFinishedWithDesc([&order](std::string text) { order.push_back("report " + text); });
    button->SetInteraction(ButtonInteraction::PushButton([&order] { order.push_back("command"); }));
    Down();
    EXPECT_TRUE(order.empty());
    Up();
    EXPECT_EQ(order, (std::vector<std::string>{"report Bypass", "command"}));
    EXPECT_FALSE(Active()) << "a push binds no value";
}

TEST_F(FlexButton, APushWithoutACommandDoesNothingButSaySo)
{
    std::function<void()> found;  // what a key path found, emptied later
    // A push can lack a command in two ways: none was given, or the function it points to is
    // empty. Both must end in a single line on stderr, with no exception and no report.
    for (const ButtonInteraction::PushButton& push :
         {ButtonInteraction::PushButton(), ButtonInteraction::PushButton::Indirect(&found)}) {
        button->SetInteraction(ButtonInteraction(push));
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(Click(*button));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("no command"), std::string::npos) << said;
    }
}

TEST_F(FlexButton, ANewInteractionDropsTheOldBindingAndAClearedOneKeepsIt)
{
    button->SetInteraction(ButtonInteraction::Toggle{&a});
    button->SetInteraction(ButtonInteraction::Toggle{&b});
    a.SetValue(true);
    EXPECT_FALSE(Active()) << "A no longer reaches the button";
    b.SetValue(true);
    EXPECT_TRUE(Active());
    b.SetValue(false);

    // The parameter was left true above, so binding to it must turn the button active at once,
    // without waiting for a change.
    button->SetInteraction(ButtonInteraction::Toggle{&a});
    EXPECT_TRUE(Active());
    // Clearing the interaction takes away what a click does but leaves the state bound to the
    // parameter, unlike setting another interaction, which moves the binding.
    button->SetInteraction(std::nullopt);
    Click(*button);
    EXPECT_TRUE(a.GetValue()) << "presses change nothing";
    EXPECT_TRUE(reports.empty());
    a.SetValue(false);
    EXPECT_FALSE(Active()) << "A still switches the state";
    a.SetValue(true);
    EXPECT_TRUE(Active());
}

TEST_F(FlexButton, AnEmptyNameOrNoCallbackSuppressesReports)
{
    button->SetInteraction(ButtonInteraction::Toggle{&a});
    button->SetInteractionName("");
    Click(*button);
    EXPECT_TRUE(a.GetValue());
    EXPECT_TRUE(reports.empty());
    button->SetInteractionName("Bypass");
    // The name is back, so only the missing callback can hold the report back, and the parameter
    // still flips.
    button->SetInteractionFinishedWithDesc(nullptr);
    Click(*button);
    EXPECT_FALSE(a.GetValue());
    EXPECT_TRUE(reports.empty());
}

TEST_F(FlexButton, TheInteractionTimeAloneReappliesTheInteraction)
{
    button->SetInteraction(ButtonInteraction::Toggle{&a});
    // The interaction is not set again after this. The new time must take effect on the one
    // already in place, and so must the change back to MouseUp.
    button->SetInteractionTime(ButtonInteractionTime::MouseDown);
    Down();
    EXPECT_TRUE(a.GetValue());
    // One click makes one flip: the release must not toggle again what the press has already
    // changed.
    Up();
    EXPECT_TRUE(a.GetValue());
    button->SetInteractionTime(ButtonInteractionTime::MouseUp);
    Down();
    EXPECT_TRUE(a.GetValue());
    Up();
    EXPECT_FALSE(a.GetValue());
}

TEST_F(FlexButton, InteractionsReadFromTextWorkTheSame)
{
    Controller::KeyValueCodingMap root;
    root.SetValueForKey("bypass", boost::any(static_cast<Controller::KVCObject*>(&a)));
    // The parser follows the path from root and returns the interaction together with a record of
    // the text it came from; printing takes both.
    const auto parsed = Brisvel::Button::ParseInteraction("toggle: bypass", &root);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(Brisvel::Button::PrintInteraction(parsed->first, parsed->second), "toggle: bypass");
    button->SetInteraction(parsed->first);
    Click(*button);
    EXPECT_TRUE(a.GetValue());
    EXPECT_EQ(reports, (std::vector<std::string>{"Bypass : On"}));
}

// The "Interaction" property as a layout or a style sheet writes it: every form reads into the
// optional the property holds and writes back as it was read; a text that names nothing is
// refused and the interaction before stays.
TEST_F(FlexButton, TheInteractionPropertyReadsAndWritesItsText)
{
    constexpr const char* kType = Brisvel::ButtonInteractionPropertyType::kOptionalTypeName;
    Controller::EnumParamMemory mode{0u, value_range<unsigned int>(0u, 3u)};
    int opened = 0;
    std::function<void()> open = [&opened] { ++opened; };
    Controller::KeyValueCodingMap root;
    root.SetValueForKey("a", boost::any(static_cast<Controller::KVCObject*>(&a)));
    root.SetValueForKey("mode", boost::any(static_cast<Controller::KVCObject*>(&mode)));
    // A command is stored as a pointer to the function object, unlike the parameters, which are
    // stored as KVCObject pointers.
    root.SetValueForKey("open", boost::any(&open));
    Util::PropertySerializer serializer;
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    // Key paths in interaction texts are resolved against this context, so it has to be set before
    // any of them is read. Without the explicit type the argument would be passed as a pointer to
    // the map type.
    serializer.SetContext<Controller::KeyValueCoding*>(&root);
    Util::PropertyHolder& holder = button->GetPropertyHolder();
    // Writes the property back through the same serializer, so a match with the text that was read
    // shows that nothing was lost on the way.
    const auto written = [&]() -> std::string {
        String name, type, value;
        serializer.SerializePropertyEntry(*holder.FindProperty("Interaction"), name, type, value);
        return value.Bytes();
    };

    for (const char* text : {"toggle: a", "momentary: a", "radio: 2@mode", "push: open"}) {
        SCOPED_TRACE(text);
        // The result is armed only when the text was accepted. Emit() then sends the change that
        // makes the button take the new interaction.
        DeferredSignalEmit changed = serializer.DeserializeProperty(holder, "Interaction", kType, String(text));
        ASSERT_TRUE(changed.IsArmed());
        changed.Emit();
        EXPECT_EQ(written(), text);
    }
    Click(*button);
    EXPECT_EQ(opened, 1) << "the push read last is the button's interaction";

    // The first four fail for different reasons: a key that root lacks, a capital letter in the
    // kind, a toggle on a parameter that is not a bool, and a radio value that is not a number.
    for (const char* text : {"toggle: missing", "Toggle: a", "toggle: mode", "radio: x@mode", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(serializer.DeserializeProperty(holder, "Interaction", kType, String(text)).IsArmed());
        EXPECT_EQ(written(), "push: open");
    }
}

TEST_F(FlexButton, AStyleClassGivesTheButtonItsInteraction)
{
    Controller::KeyValueCodingMap root;
    root.SetValueForKey("a", boost::any(static_cast<Controller::KVCObject*>(&a)));
    Util::PropertySerializer serializer;
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    serializer.SetContext<Controller::KeyValueCoding*>(&root);
    auto sheet = std::make_shared<Util::StyleSheet>();
    // The JSON defines no classes. This call is where the sheet receives the serializer that can
    // read the class property's text.
    ASSERT_TRUE(sheet->AddPropertiesFromJSONString("{ \"Classes\": [] }", &serializer));
    sheet->SetClassProperty("Power", "Interaction", Brisvel::ButtonInteractionPropertyType::kOptionalTypeName,
                            "toggle: a");

    button->GetPropertyHolder().SetStyleSheet(sheet);
    button->GetPropertyHolder().AddStyleClass("Power");
    Click(*button);
    EXPECT_TRUE(a.GetValue());
    EXPECT_EQ(reports, (std::vector<std::string>{"Bypass : On"}));
    // The parameter found through the text is listed as the button's controller, and it is the
    // same object, not a copy.
    EXPECT_EQ(button->GetControllers(), (std::vector<Controller::KVCObject*>{&a}));
}

TEST_F(FlexButton, KeyboardFocusLandsOnThePrimitive)
{
    // Both search directions end at the primitive, which is the button's only child and the view
    // that handles its mouse events.
    for (const int direction : {0, 1})
        EXPECT_EQ(button->GetFirstFocusView(direction), button->GetPrimitive());
    ASSERT_EQ(button->GetChildren().size(), 1u);
    EXPECT_EQ(button->GetChildren()[0], button->GetPrimitive());
}

TEST(FlexButtonProperties, RegisterInReverseOfTheDeclaredOrder)
{
    auto button = Brisvel::Button::Create(Rect{});
    const Brisvel::PropertyDefinitions definitions = Brisvel::Button::ButtonLevel::MakeDefinitions(*button);
    std::vector<std::string> names;
    for (const auto& definition : definitions) {
        names.push_back(definition->Name().Bytes());
        EXPECT_TRUE(definition->handler) << names.back() << " has a change handler";
    }
    std::vector<std::string> expected;
    // Four suffixes, four modes and two states give 32 names; the 11 below bring the total to 43.
    // InteractionName and InteractionFinishedWithDesc are not among them, although the button's
    // property holder has both.
    for (const char* suffix : {" Image", " Text Color", " Border Color", " Background Color"}) {
        for (const char* mode : {"HoverPressed", "Pressed", "Hover", "Normal"}) {
            for (const char* state : {"Active", "Inactive"})
                expected.push_back(std::string(mode) + " " + state + suffix);
        }
    }
    for (const char* name : {"Padding", "Justify", "Interaction Time", "Interaction", "Font", "TextTruncation", "Text",
                             "Text Position", "Text Image Spacing", "Border Width", "Corner Radius"})
        expected.push_back(name);
    EXPECT_EQ(names, expected);
    ASSERT_EQ(names.size(), 43u);
}

TEST(FlexButtonProperties, TypeNamesAreTheDesignVocabulary)
{
    auto button = Brisvel::Button::Create(Rect{});
    const Util::PropertyHolder& holder = button->GetPropertyHolder();
    // These strings are part of the text format: the serializer and style sheet calls above pass a
    // type name along with each value. A renamed type would no longer match text written with the
    // old name.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Corner Radius", "Float4Dim"},
        {"Border Width", "Float"},
        {"Text Position", "Enum: ButtonTextPosition"},
        {"Text", "Optional: String"},
        {"TextTruncation", "Optional: Enum: TextTruncationMode"},
        {"Font", "Brisvel::Font"},
        {"Interaction", "Optional: Brisvel::ButtonInteraction"},
        {"Interaction Time", "Enum: ButtonInteractionTime"},
        {"Justify", "Enum: JustifyContent"},
        {"Normal Inactive Background Color", "Optional: Brisvel::Color"},
        {"HoverPressed Active Image", "Optional: Brisvel::Image"},
        {"InteractionName", "String"},
        {"InteractionFinishedWithDesc", "InteractionFinishedWithDescProperty"},
    };
    for (const auto& [name, typeName] : cases) {
        const auto* entry = holder.FindProperty(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->second.typeName.value, String(typeName)) << name;
    }
}

TEST(FlexButtonProperties, DefaultsWithoutAStyleSheet)
{
    auto button = Brisvel::Button::Create(Rect{});
    const Util::PropertyHolder& holder = button->GetPropertyHolder();
    const auto color = [&holder](const std::string& name) {
        // value() unwraps the lookup, and what remains is the optional colour itself, so nullopt
        // below is a stored default and not a missing property.
        return holder.GetTypedProperty<std::optional<Color>>(String(std::string(name))).value();
    };
    for (const char* mode : {"Normal", "Hover", "Pressed", "HoverPressed"}) {
        for (const char* state : {"Active", "Inactive"}) {
            const std::string prefix = std::string(mode) + " " + state;
            EXPECT_EQ(color(prefix + " Background Color"), Rgb(86, 96, 104)) << prefix;
            EXPECT_EQ(color(prefix + " Text Color"), Rgb(235, 235, 235)) << prefix;
            EXPECT_EQ(color(prefix + " Border Color"), std::nullopt) << prefix;
            EXPECT_EQ(holder.GetTypedProperty<std::optional<Brisvel::Image>>(String(prefix + " Image")).value(),
                      std::nullopt)
                << prefix;
        }
    }
    EXPECT_EQ(holder.GetTypedProperty<std::optional<String>>("Text").value(), std::nullopt);
    EXPECT_EQ(holder.GetTypedProperty<std::optional<TextTruncationMode>>("TextTruncation").value(), std::nullopt);
    EXPECT_EQ(holder.GetFloatProperty("Padding"), 10.0f);
    EXPECT_EQ(holder.GetFloatProperty("Border Width"), 0.0f);
    EXPECT_EQ(holder.GetFloatProperty("Text Image Spacing"), 5.0f);
    const CornerRadii radii = holder.GetTypedProperty<CornerRadii>("Corner Radius").value();
    ASSERT_TRUE(std::holds_alternative<float>(radii.radii)) << "one radius for all corners";
    EXPECT_EQ(std::get<float>(radii.radii), 5.0f);
    // The lookup result is compared as it is; it can equal a plain value only when it holds one,
    // so a missing property would fail here too.
    EXPECT_EQ(holder.GetTypedProperty<ButtonTextPosition>("Text Position"), ButtonTextPosition::Bottom);
    EXPECT_EQ(holder.GetTypedProperty<JustifyContent>("Justify"), JustifyContent::Center);
    EXPECT_EQ(holder.GetTypedProperty<ButtonInteractionTime>("Interaction Time"), ButtonInteractionTime::MouseUp);
    EXPECT_FALSE(holder.GetTypedProperty<std::optional<ButtonInteraction>>("Interaction").value().has_value());
    EXPECT_EQ(holder.GetStringProperty("InteractionName"), String(""));
    EXPECT_FALSE(holder.GetTypedProperty<Brisvel::InteractionFinishedWithDesc>("InteractionFinishedWithDesc").value());

    // Setup lays the primitive out by the two layout properties.
    const YGNodeRef node = button->GetPrimitive()->GetYogaNode();
    EXPECT_EQ(YGNodeStyleGetJustifyContent(node), YGJustifyCenter);
    EXPECT_EQ(YGNodeStyleGetPadding(node, YGEdgeAll).value, 10.0f);
    EXPECT_EQ(YGNodeStyleGetFlexGrow(node), 1.0f);
}

TEST(FlexButtonProperties, AValueOfTheWrongTypeIsNotStored)
{
    auto button = Brisvel::Button::Create(Rect{});
    // Types must match exactly and nothing is converted: the int 3 is refused where a float is
    // held, and a String where an optional String is. Callers therefore write 4.0f or wrap the
    // value, and a false return tells them that the old value is still there.
    EXPECT_FALSE(button->SetProperty("Padding", 3));
    EXPECT_FALSE(button->SetProperty("Text", String("plain, not optional")));
    EXPECT_EQ(button->GetPropertyHolder().GetFloatProperty("Padding"), 10.0f);
    EXPECT_EQ(button->GetPropertyHolder().GetTypedProperty<std::optional<String>>("Text").value(), std::nullopt);
}

TEST(FlexButtonProperties, HandlersPushEachValueIntoThePrimitive)
{
    auto button = Brisvel::Button::Create(Rect{0, 0, 120, 40});
    auto& primitive = *button->GetPrimitive();
    // impl is a reference and follows later changes, whereas images is a copy taken before them to
    // compare with.
    const auto& impl = primitive.GetImpl();
    const auto images = impl.images;

    const Brisvel::Image image = FlexTestSupport::SolidImage(8, 8, 0xFF102030u);
    button->SetProperty("Hover Active Image", std::optional<Brisvel::Image>(image));
    // Only the slot for the active hover look may change. The other seven are checked against the
    // copy, which catches an index that hits the wrong slot.
    for (size_t i = 0; i < 8; ++i) {
        if (i == IndexOf(Mode::Hover, State::Active))
            EXPECT_TRUE(impl.images[i].has_value());
        else
            EXPECT_EQ(impl.images[i].has_value(), images[i].has_value()) << i;
    }

    // The default colour is confirmed first, so the check after the change shows that an empty
    // optional clears the slot.
    ASSERT_TRUE(impl.backgroundColors[IndexOf(Mode::Pressed, State::Inactive)].has_value());
    button->SetProperty("Pressed Inactive Background Color", std::optional<Color>());
    EXPECT_FALSE(impl.backgroundColors[IndexOf(Mode::Pressed, State::Inactive)].has_value());
    button->SetProperty("Normal Active Border Color", std::optional<Color>(Rgb(1, 2, 3)));
    EXPECT_EQ(impl.borderColors[IndexOf(Mode::Normal, State::Active)], Rgb(1, 2, 3));
    button->SetProperty("HoverPressed Inactive Text Color", std::optional<Color>(Rgb(4, 5, 6)));
    EXPECT_EQ(impl.textColors[IndexOf(Mode::HoverPressed, State::Inactive)], Rgb(4, 5, 6));

    button->SetProperty("Text", std::optional<String>(String("")));
    ASSERT_TRUE(impl.text.has_value()) << "an empty text is a present value";
    EXPECT_EQ(impl.text->Bytes(), "");
    button->SetProperty("Text", std::optional<String>(String("Bypass")));
    EXPECT_EQ(primitive.GetLabel()->GetText().Bytes(), "Bypass");
    button->SetProperty("Text Position", ButtonTextPosition::Right);
    EXPECT_EQ(impl.textPosition, ButtonTextPosition::Right);
    button->SetProperty("Text Image Spacing", 7.0f);
    EXPECT_EQ(impl.spacing, 7.0f);
    button->SetProperty("Border Width", 2.0f);
    EXPECT_EQ(impl.borderWidth, 2.0f);
    // Four separate radii replace the single default one; the third, 3, belongs to the lower right
    // corner.
    button->SetProperty("Corner Radius", CornerRadii{CornerRadii::Four{1, 2, 3, 4}});
    ASSERT_TRUE(std::holds_alternative<CornerRadii::Four>(impl.cornerRadius));
    EXPECT_EQ(std::get<CornerRadii::Four>(impl.cornerRadius).lowerRight, 3.0f);
    button->SetProperty("Padding", 4.0f);
    EXPECT_EQ(YGNodeStyleGetPadding(primitive.GetYogaNode(), YGEdgeAll).value, 4.0f);
    button->SetProperty("Justify", JustifyContent::FlexEnd);
    EXPECT_EQ(YGNodeStyleGetJustifyContent(primitive.GetYogaNode()), YGJustifyFlexEnd);

    const Brisvel::Typeface bigger(Brisvel::Typeface().GetFamilies(), 20.0f);
    button->SetProperty("Font", bigger);
    EXPECT_EQ(primitive.GetLabel()->GetTextRecord().typeface.GetSize(), 20.0f);
    EXPECT_TRUE(primitive.NeedsLayout());
}

TEST(FlexButtonProperties, ATruncationChangeAloneNeitherLaysOutNorRepaints)
{
    auto button = Brisvel::Button::Create(Rect{0, 0, 120, 40});
    auto& primitive = *button->GetPrimitive();
    // Layout runs first, so the flags saved below come from a button that has been through a full
    // layout pass. The test then asks that they stay unchanged, not that they are false.
    YGNodeCalculateLayout(button->GetYogaNode(), 120, 40, YGDirectionLTR);
    button->ApplyChildLayouts();
    const bool labelDirty = YGNodeIsDirty(primitive.GetLabel()->GetYogaNode());
    const bool labelNeedsLayout = primitive.GetLabel()->NeedsLayout();
    const bool needsLayout = primitive.NeedsLayout();
    button->SetProperty("TextTruncation", std::optional<TextTruncationMode>(TextTruncationMode::EllipsizeEnd));
    EXPECT_EQ(primitive.GetLabel()->GetTextRecord().truncation, TextTruncationMode::EllipsizeEnd);
    EXPECT_EQ(YGNodeIsDirty(primitive.GetLabel()->GetYogaNode()), labelDirty);
    EXPECT_EQ(primitive.GetLabel()->NeedsLayout(), labelNeedsLayout);
    EXPECT_EQ(primitive.NeedsLayout(), needsLayout);
    button->SetProperty("TextTruncation", std::optional<TextTruncationMode>());
    EXPECT_EQ(primitive.GetLabel()->GetTextRecord().truncation, std::nullopt);
}

}  // namespace
