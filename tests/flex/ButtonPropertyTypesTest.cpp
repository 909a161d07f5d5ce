/*
 * Checks how button interactions and flex justification values are read from text, written back to
 * text and bound to a live source. The fixture builds a small key-value tree of parameters and one
 * function, then hands the tree to a serializer as its context, so a text such as "toggle:
 * dsp.power" resolves to a fixture member. Reading yields a value plus a connection record, and
 * writing needs both. The binding tests skip the text: they pass a reporting source to a type's
 * binder and watch a property holder follow it until the source is destroyed.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/Signal.h"
#include "controller/ValueReporter.h"
#include "flex/ButtonInteraction.h"
#include "flex/FlexEnums.h"
#include "flex/PropertyTypeRegistry.h"

namespace {

using Brisvel::ButtonInteraction;
using Brisvel::ButtonInteractionPropertyType;
using Brisvel::JustifyContent;
using Scratch = ButtonInteractionPropertyType::scratch_type;

constexpr const char* kType = ButtonInteractionPropertyType::kTypeName;

// The upcast comes before boxing because boost::any remembers the exact static type: a boxed
// BoolParamMemory* could not be taken out again as a KVCObject*. The box holds only a pointer, so
// the object must outlive it.
template <class T>
boost::any AsObject(T* object)
{
    return boost::any(static_cast<Controller::KVCObject*>(object));
}

// A source of values that a "$react(" key path can find: set it and it reports.
template <typename T>
class Source : public Controller::ValueReporter<T> {
public:
    explicit Source(T initial) : Controller::ValueReporter<T>("Source"), value_(std::move(initial)) {}
    Signal<T&>& GetSignal() override { return signal_; }
    T GetValue() const override { return value_; }
    // The new value is stored before the signal fires, so a handler that calls GetValue() already
    // sees it. Handlers get a reference to the stored value itself, not to a copy.
    void Set(T value)
    {
        value_ = std::move(value);
        signal_.Emit(value_);
    }

private:
    T value_;
    Signal<T&> signal_;
};

class ButtonInteractionTypeTest : public testing::Test {
protected:
    // The tree holds pointers to fixture members, so a test that changes a member changes what the
    // tree leads to. The parameters are declared ahead of the maps and therefore outlive them.
    ButtonInteractionTypeTest()
    {
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(serializer);
        // The template argument is spelled out because the context is matched by exact type: a
        // plain KeyValueCodingMap* is refused, as a later test shows.
        serializer.SetContext<Controller::KeyValueCoding*>(&root);
        root.SetValueForKey("bypass", AsObject(&bypass));
        root.SetValueForKey("mode", AsObject(&mode));
        root.SetValueForKey("gain", AsObject(&gain));
        // Stores the address of the function object, not a copy of it, which lets a test empty or
        // replace the function after a push has been read.
        root.SetValueForKey("open", boost::any(&open));
        // The name exists but holds an int, so "push: not a command" must fail on the type of the
        // entry and not on a missing key.
        root.SetValueForKey("not a command", boost::any(42));
        root.SetValueForKey("", AsObject(&unnamed));
        root.SetValueForKey("a@b", AsObject(&oddName));
        root.SetValueForKey("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        // Filling dsp after it was hung into root works because root refers to it by pointer. Its
        // entry is reached as "dsp.power".
        dsp.SetValueForKey("power", AsObject(&power));
    }

    std::optional<Util::PropertyDeserializationResult> Read(const std::string& text) const
    {
        return serializer.Deserialize(kType, String(std::string(text)));
    }

    Controller::BoolParamMemory bypass{false};
    Controller::BoolParamMemory power{true};
    Controller::BoolParamMemory unnamed{false};
    // The range limits what the parameter holds, not what a radio text may name: "radio:
    // 4294967295@mode" is still read and written back.
    Controller::EnumParamMemory mode{0u, value_range<unsigned int>(0u, 3u)};
    Controller::EnumParamMemory oddName{0u, value_range<unsigned int>(0u, 3u)};
    Controller::FloatParamMemory gain{0.5f, value_range<float>(0.0f, 1.0f)};
    int opened = 0;
    std::function<void()> open = [this] { ++opened; };
    Controller::KeyValueCodingMap root;
    Controller::KeyValueCodingMap dsp;
    Util::PropertySerializer serializer;
};

TEST_F(ButtonInteractionTypeTest, ReadsTheFourFormsAndWritesThemBack)
{
    // The alternative is the index that which() gives: 0 toggle, 1 momentary, 2 radio, 3 push.
    // Pointers that do not apply to a form stay null.
    struct Case {
        std::string text;
        int alternative;
        Controller::BoolParam* param;  // toggle and momentary
        Controller::EnumParam* radioParam;
        unsigned int radioValue;
        std::string printed = "";  // when not the text itself
    };
    const std::vector<Case> cases = {
        {"toggle: bypass", 0, &bypass, nullptr, 0},
        {"toggle: dsp.power", 0, &power, nullptr, 0},
        {"toggle: ", 0, &unnamed, nullptr, 0},
        {"momentary: bypass", 1, &bypass, nullptr, 0},
        {"radio: 2@mode", 2, nullptr, &mode, 2},
        // The number is written back as a number: leading zeros go.
        {"radio: 0003@mode", 2, nullptr, &mode, 3, "radio: 3@mode"},
        {"radio: 4294967295@mode", 2, nullptr, &mode, 4294967295u},
        // The number ends at the first "@": the rest, "@" included, is the key path.
        {"radio: 1@a@b", 2, nullptr, &oddName, 1},
        {"push: open", 3, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = Read(c.text);
        ASSERT_TRUE(read.has_value());
        const auto& value = boost::any_cast<const ButtonInteraction&>(read->value);
        // This has to stop the test on a mismatch, since boost::get by reference throws when the
        // variant holds another alternative.
        ASSERT_EQ(value.which(), c.alternative);
        if (c.alternative == 0) {
            EXPECT_EQ(boost::get<ButtonInteraction::Toggle>(value).param, c.param);
        }
        if (c.alternative == 1) {
            EXPECT_EQ(boost::get<ButtonInteraction::Momentary>(value).param, c.param);
        }
        if (c.alternative == 2) {
            Controller::EnumToBool* selector = boost::get<ButtonInteraction::Radio>(value).selector;
            ASSERT_NE(selector, nullptr);
            EXPECT_EQ(selector->SourceParam(), c.radioParam);
            EXPECT_EQ(selector->GetOnValue(), c.radioValue);
            // The value carries just a raw selector pointer, while the connection holds the object
            // behind it. Dropping the read result would leave the radio's pointer dangling.
            const auto& kept = boost::any_cast<const Scratch&>(read->connection);
            ASSERT_TRUE(kept.radio.has_value());
            EXPECT_EQ(kept.radio->selector.get(), selector) << "the record owns the selector";
        }
        EXPECT_EQ(serializer.FindType(kType)->serializer(read->value, read->connection),
                  c.printed.empty() ? c.text : c.printed);
    }
}

TEST_F(ButtonInteractionTypeTest, TextsThatNameNothingOfTheRightKindYieldNoValue)
{
    // Prefixes are case-sensitive and include exactly one space after the colon. A radio number
    // must be plain digits that fit 32 bits: 4294967295 is read in the test above, while
    // 4294967296, one more, is not.
    for (const std::string text : {
             "Toggle: bypass",
             "toggle:bypass",
             "toggle:  bypass",
             " toggle: bypass",
             "toggle: missing",
             "toggle: gain",    // not a bool parameter
             "toggle: mode",    // nor is an enum parameter
             "momentary: dsp",  // a container
             "radio: -1@mode",
             "radio: +1@mode",
             "radio: x@mode",
             "radio: 1x@mode",
             "radio:  1@mode",
             "radio: @mode",
             "radio: 2mode",
             "radio: 4294967296@mode",
             "radio: 99999999999999999999@mode",
             "radio: 2@bypass",  // not an enum parameter
             "push: missing",
             "push: not a command",
             "push: bypass",
             "Push: open",
             "",
             "open",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Read(text).has_value());
    }
}

TEST_F(ButtonInteractionTypeTest, APushRunsTheFunctionAsItIsWhenItFires)
{
    const auto read = Read("push: open");
    ASSERT_TRUE(read.has_value());
    // The push is a reference into the read result, which must stay alive while it is used.
    const auto& push =
        boost::get<ButtonInteraction::PushButton>(boost::any_cast<const ButtonInteraction&>(read->value));
    ASSERT_TRUE(push.CanRun());
    push.Run();
    EXPECT_EQ(opened, 1);
    open = nullptr;
    EXPECT_FALSE(push.CanRun()) << "a command emptied after reading is seen as empty";
    // The same push now runs the replacement: opened was 1 after the first run, and adding 10
    // gives 11.
    open = [this] { opened += 10; };
    push.Run();
    EXPECT_EQ(opened, 11);
    EXPECT_FALSE(ButtonInteraction::PushButton().CanRun());
}

TEST_F(ButtonInteractionTypeTest, ARadioSelectsItsValue)
{
    const auto read = Read("radio: 2@mode");
    ASSERT_TRUE(read.has_value());
    Controller::EnumToBool* selector =
        boost::get<ButtonInteraction::Radio>(boost::any_cast<const ButtonInteraction&>(read->value)).selector;
    // The mode starts at 0 and the selector's on-value is 2, so it reads false. Setting it to true
    // writes 2 into mode, after which it reads true.
    EXPECT_FALSE(selector->GetValue());
    selector->SetValue(true);
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_TRUE(selector->GetValue());
}

TEST_F(ButtonInteractionTypeTest, NeedsTheTreeToReadAndTheRecordToWrite)
{
    const auto* type = serializer.FindType(kType);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->contextType.has_value());
    EXPECT_EQ(*type->contextType, std::type_index(typeid(Controller::KeyValueCoding*)));
    EXPECT_TRUE(std::holds_alternative<Util::PropertySerializer::NoDesignAidInfo>(type->designAid));

    // Three contexts that must be refused: none at all, an unrelated type, and a pointer to the
    // concrete map. The last fails because boost::any does not convert a derived pointer to its
    // base.
    for (const boost::any& context : {boost::any(), boost::any(42), boost::any(&root)}) {
        SCOPED_TRACE(context.type().name());
        EXPECT_FALSE(type->deserializer("toggle: bypass", context).has_value());
    }
    EXPECT_FALSE(ButtonInteractionPropertyType::Parse("toggle: bypass", nullptr).has_value());
    // The empty key path is looked up like any other: a tree with nothing under it gives no value.
    Controller::KeyValueCodingMap bare;
    EXPECT_FALSE(ButtonInteractionPropertyType::Parse("toggle: ", &bare).has_value());
    EXPECT_TRUE(ButtonInteractionPropertyType::Parse("toggle: ", &root).has_value());

    // Values made in code have no record; a radio record needs its radio part.
    const ButtonInteraction toggle = ButtonInteraction::Toggle{&bypass};
    EXPECT_EQ(type->serializer(boost::any(toggle), boost::any()), std::nullopt);
    // Here the record is usable but the value is an int, so the writer must check the value's type
    // as well as the record.
    EXPECT_EQ(type->serializer(boost::any(42), boost::any(Scratch{"bypass", std::nullopt})), std::nullopt);
    Controller::EnumToBool selector(&mode, 1);
    const ButtonInteraction radio = ButtonInteraction::Radio{&selector};
    // The record has a key path but no radio part, and that is not enough to print a radio.
    EXPECT_EQ(type->serializer(boost::any(radio), boost::any(Scratch{"mode", std::nullopt})), std::nullopt);
    EXPECT_EQ(type->serializer(boost::any(std::optional<ButtonInteraction>(toggle)), boost::any(Scratch{"bypass", {}})),
              "toggle: bypass")
        << "the property keeps the value as an optional one";
    EXPECT_EQ(type->serializer(boost::any(std::optional<ButtonInteraction>()), boost::any(Scratch{"bypass", {}})),
              std::nullopt);
}

TEST_F(ButtonInteractionTypeTest, ABoundPropertyFollowsItsSourceUntilTheSourceDies)
{
    Util::PropertyHolder holder;
    holder.AddTypedProperty("Interaction", "Optional: Brisvel::ButtonInteraction", std::optional<ButtonInteraction>());
    int changes = 0;
    Trackable tracker;
    holder.GetPropertyChangedSignal("Interaction").Connect(tracker, [&changes] { ++changes; });
    // Gives null while the property is empty. It is meant for toggles alone, as boost::get throws
    // on the other alternatives.
    const auto held = [&holder]() -> Controller::BoolParam* {
        const auto value = holder.GetTypedProperty<std::optional<ButtonInteraction>>("Interaction").value();
        return value ? boost::get<ButtonInteraction::Toggle>(*value).param : nullptr;
    };

    const auto* type = serializer.FindType(kType);
    // A bool parameter is an object in the tree but does not report button interactions, so the
    // test says no and the binder gives back null.
    EXPECT_FALSE(type->bindTest(AsObject(&bypass)));
    EXPECT_EQ(type->binder(AsObject(&bypass), holder, "Interaction"), nullptr);

    auto source = std::make_unique<Source<ButtonInteraction>>(ButtonInteraction::Toggle{&bypass});
    ASSERT_TRUE(type->bindTest(AsObject(source.get())));
    // A source is accepted both as a general object pointer and as a pointer to its reporter base.
    ASSERT_TRUE(type->bindTest(boost::any(static_cast<Controller::ValueReporter<ButtonInteraction>*>(source.get()))));
    // Binding copies the source's current value at once, which makes the first change; the later
    // Set makes the second. The caller owns the returned binding.
    const std::unique_ptr<Object> binding = type->binder(AsObject(source.get()), holder, "Interaction");
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(held(), &bypass);
    EXPECT_EQ(changes, 1);
    source->Set(ButtonInteraction::Toggle{&power});
    EXPECT_EQ(held(), &power);
    EXPECT_EQ(changes, 2);
    // The source dies while the binding is still held. The property has its own copy of the
    // toggle, and the parameter that copy points to belongs to the fixture, so it can still be
    // read.
    source.reset();
    EXPECT_EQ(held(), &power) << "the last value stays";
}

TEST(JustifyContentRecordTest, KeepsTheFlexEntryAndReadsOnlyWholeNames)
{
    Util::PropertySerializer serializer;
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    EXPECT_EQ(Brisvel::GetPropertyTypeRegistry().count("Enum: JustifyContent"), 1u);
    EXPECT_EQ(Brisvel::GetPropertyTypeRegistry().count(kType), 1u);
    // The registration above already put this name in the registry, so a second attempt reports
    // false and the count stays at one.
    EXPECT_FALSE(Brisvel::RegisterButtonInteractionType()) << "an existing name is kept";

    // Enum names match in any letter case, unlike the button prefixes. Nothing has to be kept for
    // writing them back, so the connection is empty.
    for (const char* text : {"Center", "center", "CENTER", "cEnTeR"}) {
        const auto read = serializer.Deserialize("Enum: JustifyContent", text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(boost::any_cast<JustifyContent>(read->value), JustifyContent::Center) << text;
        EXPECT_TRUE(read->connection.empty());
    }
    // Spaces are not trimmed, and neither a shortened name nor another spelling is accepted.
    for (const char* text : {" Center", "Center ", "Cente", "Centre"})
        EXPECT_FALSE(serializer.Deserialize("Enum: JustifyContent", text).has_value()) << text;
}

TEST(JustifyContentRecordTest, ABoundJustificationKeepsItsLastValueOnceTheSourceDies)
{
    Util::PropertySerializer serializer;
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    Util::PropertyHolder holder;
    holder.AddTypedProperty("Justify", "Enum: JustifyContent", JustifyContent::Center);
    const auto justify = [&holder] { return holder.GetTypedProperty<JustifyContent>("Justify").value(); };

    auto source = std::make_unique<Source<JustifyContent>>(JustifyContent::FlexEnd);
    const auto* type = serializer.FindType("Enum: JustifyContent");
    // The property starts at Center and takes FlexEnd from the source as soon as it is bound,
    // before any Set.
    const std::unique_ptr<Object> binding = type->binder(AsObject(source.get()), holder, "Justify");
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(justify(), JustifyContent::FlexEnd);
    source->Set(JustifyContent::SpaceAround);
    EXPECT_EQ(justify(), JustifyContent::SpaceAround);
    source.reset();
    EXPECT_EQ(justify(), JustifyContent::SpaceAround);
    // Another value for the property afterwards is the holder's, not the dead binding's.
    holder.SetTypedProperty("Justify", JustifyContent::FlexStart);
    EXPECT_EQ(justify(), JustifyContent::FlexStart);
}

}  // namespace
