/*
 * Exercises a property type whose value points at either a float parameter or an enum parameter,
 * read from a layout text. A text of the form range(min,max) makes a private float parameter, and
 * other texts are key paths into a key-value tree. The value holds a bare pointer, while the
 * scratch stored beside it as the connection keeps the text and, for a literal, owns the
 * parameter, so the two have to be stored and replaced together. The fixture builds the tree, a
 * serializer with the tree as its context, and holders that take texts the way a layout does. From
 * there the tests cover grammar, lookup, writing back, signals, lifetime, style sheets, bindings
 * and randomly mutated texts.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "flex/EnumOrFloatController.h"
#include "flex/PropertyTypeRegistry.h"
#include "ui/canvas/LayoutPropertyReader.h"

namespace {

using Brisvel::EnumOrFloatController;
using Brisvel::EnumOrFloatControllerPropertyType;
using Brisvel::RangeLiteral;
using Scratch = EnumOrFloatControllerPropertyType::scratch;

constexpr const char* kType = EnumOrFloatControllerPropertyType::kTypeName;
constexpr float kInf = std::numeric_limits<float>::infinity();
// NaN differs from itself under ==, so tables that contain it are compared with SameFloat.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One object that is both kinds of parameter, so that one key path finds both.
struct FloatAndEnum : Controller::FloatParamMemory, Controller::EnumParamMemory {
    // Value and range differ between the two halves, and the fixture stores the object once, under
    // the key "both".
    FloatAndEnum()
        : FloatParamMemory(0.25f, value_range<float>(0.0f, 1.0f)),
          EnumParamMemory(2u, value_range<unsigned int>(0u, 3u))
    {
    }
};

using ControllerReporter = Controller::Param<EnumOrFloatController>;

// boost::any is matched by the exact type it holds, with no conversion to a base. Casting first
// stores a KVCObject pointer whatever the concrete parameter type is.
template <class T>
boost::any AsObject(T* object)
{
    return boost::any(static_cast<Controller::KVCObject*>(object));
}

// Refers into the result and does not copy, so the result must outlive the reference. A value of
// another type throws bad_any_cast.
const EnumOrFloatController& ValueOf(const Util::PropertyDeserializationResult& read)
{
    return boost::any_cast<const EnumOrFloatController&>(read.value);
}

// Like ValueOf, but for the connection: the reference is valid as long as the any it was taken
// from.
const Scratch& ScratchOf(const boost::any& kept)
{
    return boost::any_cast<const Scratch&>(kept);
}

// Equality for expected values that may be NaN. It ignores the sign of zero and of NaN.
bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The canvas's side of a flex view's property: a key-value tree, a serializer that got the flex
// types and has the tree as its context, and a holder with a "Controller" property.
class ControllerProperty : public testing::Test {
protected:
    ControllerProperty()
    {
        // The flex types go into the registry before the serializer receives its types. The test
        // with a serializer of its own keeps the same order.
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(serializer);
        // The context is stored as a pointer to the KeyValueCoding base, the type that the
        // registration test expects. The template argument makes the conversion from the map
        // explicit.
        serializer.SetContext<Controller::KeyValueCoding*>(&root);
        root.SetValueForKey("gain", AsObject(&gain));
        root.SetValueForKey("mode", AsObject(&mode));
        root.SetValueForKey("bypass", AsObject(&bypass));
        root.SetValueForKey("both", AsObject(static_cast<Controller::FloatParam*>(&both)));
        // A key that looks like a literal except for its blanks. It shows that such a text is
        // looked up as a path and not parsed leniently.
        root.SetValueForKey("range( 0, 1)", AsObject(&spaced));
        root.SetValueForKey("current", AsObject(&current));
        root.SetValueForKey("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        // Reached as "dsp.Band 1 Width": the dot separates the steps of the path, and blanks
        // belong to the key.
        dsp.SetValueForKey("Band 1 Width", boost::any(static_cast<Controller::FloatParam*>(&width)));
    }

    // Reads a text without any holder. The result carries both the value and the connection that
    // may own its parameter, and it is empty when the text names nothing usable.
    std::optional<Util::PropertyDeserializationResult> Read(const std::string& text) const
    {
        return serializer.Deserialize(kType, String(std::string(text)));
    }

    // A holder whose "Controller" property starts from a private range, as a control declares it.
    std::unique_ptr<Util::PropertyHolder> MakeHolder(std::shared_ptr<Util::StyleSheet> sheet = nullptr,
                                                     const char* styleClass = nullptr)
    {
        auto holder = std::make_unique<Util::PropertyHolder>();
        // The sheet and the class are in place before the property is added, so a styled holder
        // has the sheet's value as soon as it is returned.
        if (sheet) {
            holder->SetStyleSheet(std::move(sheet));
            holder->AddStyleClass(styleClass);
        }
        Util::PropertyDeserializationResult initial = Brisvel::MakeRangeController("range(0,100)", 0.0f, 100.0f);
        // Value and connection move in together. Without the connection nothing would own the
        // parameter that the value points at.
        holder->AddProperty("Controller", kType, std::move(initial.value), std::move(initial.connection));
        // Connected after the property is added, so a new holder's initial value is not counted as
        // a change.
        holder->GetPropertyChangedSignal("Controller").Connect(tracker, [this] { ++changes; });
        return holder;
    }

    // Puts a text into the holder as a layout would. An armed result means that the text was
    // accepted, and Emit() then sends the notification; a refused text gives an unarmed one.
    DeferredSignalEmit ReadLayout(Util::PropertyHolder& holder, const std::string& text)
    {
        return UI::ReadLayoutProperty(holder, serializer, nullptr, "Controller", kType, String(std::string(text)));
    }

    // Copies the variant, which is just a pointer. Keeping the copy does not keep a private
    // parameter alive, so it may be compared later but not followed.
    static EnumOrFloatController Held(const Util::PropertyHolder& holder)
    {
        return holder.GetTypedProperty<EnumOrFloatController>("Controller").value();
    }

    // Watches the private parameter without extending its life. The pointer form of any_cast gives
    // null for a connection that is no scratch, and a key-path scratch owns nothing. Both cases
    // end in an empty weak pointer, which counts as expired.
    static std::weak_ptr<Controller::FloatParam> PrivateOf(const Util::PropertyHolder& holder)
    {
        const boost::any& kept = holder.FindProperty("Controller")->second.connection;
        const Scratch* scratch = boost::any_cast<Scratch>(&kept);
        return scratch != nullptr ? scratch->owned : nullptr;
    }

    // The text that the holder's property would be saved as, or nothing if the entry has no text
    // form.
    static std::optional<std::string> Written(const Util::PropertySerializer& serializer,
                                              const Util::PropertyHolder& holder)
    {
        String name, typeName, value;
        if (!serializer.SerializePropertyEntry(*holder.FindProperty("Controller"), name, typeName, value))
            return std::nullopt;
        return value.Bytes();
    }

    // The tree holds bare pointers to these parameters. Members are destroyed in reverse order, so
    // the tracker, the serializer and the maps go before the parameters they refer to.
    Controller::FloatParamMemory gain{0.5f, value_range<float>(0.0f, 1.0f)};
    Controller::FloatParamMemory width{100.0f, value_range<float>(0.0f, 200.0f)};
    Controller::FloatParamMemory spaced{0.0f, value_range<float>(0.0f, 1.0f)};
    Controller::EnumParamMemory mode{1u, value_range<unsigned int>(0u, 3u)};
    Controller::BoolParamMemory bypass{false};
    FloatAndEnum both;
    // Reports a controller instead of a number and starts at gain. It is the source for the
    // binding tests.
    ControllerReporter current{
        std::make_unique<Controller::ParamMemoryStorage<EnumOrFloatController>>(EnumOrFloatController(&gain))};
    Controller::KeyValueCodingMap root;
    Controller::KeyValueCodingMap dsp;
    Util::PropertySerializer serializer;
    Trackable tracker;
    int changes = 0;
};

TEST(EnumOrFloatControllerGrammar, ReadsTheLiteralFromTheFirstCharacterWithoutBlanks)
{
    struct Case {
        const char* text;
        std::optional<RangeLiteral> expected;
    };
    // Numbers may leave out digits on one side of the point, and inf and nan are read in either
    // case. Reading stops at the first closing bracket, so what follows it is ignored. A blank
    // before that refuses the text, as do an exponent without digits, hex notation and 1e99, which
    // is beyond the range of float.
    const Case cases[] = {
        {"range(0,1)", RangeLiteral{0.0f, 1.0f}},
        {"range(-24,24)", RangeLiteral{-24.0f, 24.0f}},
        {"range(+2.5,1e3)", RangeLiteral{2.5f, 1000.0f}},
        {"range(.5,5.)", RangeLiteral{0.5f, 5.0f}},
        {"range(1E-2,2e+1)", RangeLiteral{0.01f, 20.0f}},
        {"range(5,1)", RangeLiteral{5.0f, 1.0f}},
        {"range(0,1)junk", RangeLiteral{0.0f, 1.0f}},
        {"range(0,1))", RangeLiteral{0.0f, 1.0f}},
        {"range(-inf,infinity)", RangeLiteral{-kInf, kInf}},
        {"range(INF,-Infinity)", RangeLiteral{kInf, -kInf}},
        {"range(nan,NaN)", RangeLiteral{kNaN, kNaN}},
        {"range(nan(x),1)", RangeLiteral{kNaN, 1.0f}},
        {"range( 0, 1)", std::nullopt},
        {"range(0 ,1)", std::nullopt},
        {"range(0, 1)", std::nullopt},
        {"range(0,1 )", std::nullopt},
        {" range(0,1)", std::nullopt},
        {"Range(0,1)", std::nullopt},
        {"range (0,1)", std::nullopt},
        {"range(0,1", std::nullopt},
        {"range(0;1)", std::nullopt},
        {"range(,1)", std::nullopt},
        {"range(0,)", std::nullopt},
        {"range(0,1,2)", std::nullopt},
        {"range(1e,2)", std::nullopt},
        {"range(0x1,2)", std::nullopt},
        {"range(infinit,1)", std::nullopt},
        {"range(1e99,1)", std::nullopt},
        {"range()", std::nullopt},
        {"range(", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<RangeLiteral> read = EnumOrFloatControllerPropertyType::ParseRangeLiteral(c.text);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (!read)
            continue;
        EXPECT_TRUE(SameFloat(read->minimum, c.expected->minimum)) << read->minimum;
        EXPECT_TRUE(SameFloat(read->maximum, c.expected->maximum)) << read->maximum;
        // SameFloat does not look at the sign of NaN or zero, so the sign of the minimum is
        // checked separately.
        EXPECT_EQ(std::signbit(read->minimum), std::signbit(c.expected->minimum));
    }
}

TEST_F(ControllerProperty, ARangeLiteralMakesAPrivateFloatParameter)
{
    struct Case {
        const char* text;
        float minimum;
        float maximum;
    };
    const Case cases[] = {{"range(0,1)", 0.0f, 1.0f}, {"range(-24,24)", -24.0f, 24.0f}, {"range(5,1)", 5.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = Read(c.text);
        ASSERT_TRUE(read);
        const EnumOrFloatController& value = ValueOf(*read);
        // The variant's index tells the kinds apart: 0 is a float parameter and 1 an enum
        // parameter.
        ASSERT_EQ(value.which(), 0);
        Controller::FloatParam* const param = boost::get<Controller::FloatParam*>(value);
        // The parameter starts at the minimum, which is also its default: range(-24,24) gives -24
        // for both, and range(5,1) gives 5.
        EXPECT_EQ(param->GetValue(), c.minimum);
        EXPECT_EQ(param->GetRange(), value_range<float>(c.minimum, c.maximum));
        EXPECT_TRUE(param->HasDefault());
        EXPECT_EQ(param->GetDefault(), c.minimum);
        EXPECT_NE(dynamic_cast<Controller::ParamMemoryStorage<float>*>(param->GetStorage()), nullptr);

        const Scratch& scratch = ScratchOf(read->connection);
        EXPECT_EQ(scratch.text, String(c.text));
        EXPECT_EQ(scratch.owned.get(), param) << "the scratch owns what the value points at";
        EXPECT_EQ(scratch.controller, value);
    }
    // The result is a temporary, but it lives to the end of the full expression, so its scratch
    // still owns the parameter while the range is read.
    EXPECT_TRUE(boost::get<Controller::FloatParam*>(ValueOf(*Read("range(5,1)")))->GetRange().IsEmpty())
        << "min above max is taken as written";

    const auto withoutRoot = EnumOrFloatControllerPropertyType::FromText("range(0,1)", boost::any());
    ASSERT_TRUE(withoutRoot) << "a literal needs no key-value tree";
    EXPECT_EQ(ValueOf(*withoutRoot).which(), 0);
}

TEST_F(ControllerProperty, OtherTextsAreKeyPathsAndAFloatParameterWins)
{
    ASSERT_NE(Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(root, "both"), nullptr)
        << "the fixture has both kinds at one path";

    struct Case {
        const char* text;
        int alternative;  // -1: no value
        const void* param;
    };
    // The pointers are cast to the parameter base before they become void pointers, because a base
    // may lie at another address than the whole object. For "both" this also tells which of the
    // two halves was found. "bypass" and "current" exist in the tree but are neither a float nor
    // an enum parameter, so they give no value, just like a missing key.
    const Case cases[] = {
        {"gain", 0, static_cast<Controller::FloatParam*>(&gain)},
        {"mode", 1, static_cast<Controller::EnumParam*>(&mode)},
        {"both", 0, static_cast<Controller::FloatParam*>(&both)},
        {"dsp.Band 1 Width", 0, static_cast<Controller::FloatParam*>(&width)},
        {"range( 0, 1)", 0, static_cast<Controller::FloatParam*>(&spaced)},
        {"range( 0, 2)", -1, nullptr},
        {"bypass", -1, nullptr},
        {"current", -1, nullptr},
        {"dsp", -1, nullptr},
        {"dsp.Band 2 Width", -1, nullptr},
        {"missing", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = Read(c.text);
        ASSERT_EQ(read.has_value(), c.alternative >= 0);
        if (!read)
            continue;
        const EnumOrFloatController& value = ValueOf(*read);
        ASSERT_EQ(value.which(), c.alternative);
        const void* found = value.which() == 0 ? static_cast<const void*>(boost::get<Controller::FloatParam*>(value))
                                               : static_cast<const void*>(boost::get<Controller::EnumParam*>(value));
        EXPECT_EQ(found, c.param);
        const Scratch& scratch = ScratchOf(read->connection);
        EXPECT_EQ(scratch.text, String(c.text));
        EXPECT_EQ(scratch.owned, nullptr) << "a parameter of the tree is not kept alive";
    }

    // This serializer gets the same types but no context, so a path has nothing to start from. A
    // context of the right type that holds null is refused as well.
    Util::PropertySerializer noRoot;
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(noRoot);
    EXPECT_FALSE(noRoot.Deserialize(kType, "gain")) << "a key path needs the tree";
    const boost::any nullRoot(static_cast<Controller::KeyValueCoding*>(nullptr));
    EXPECT_FALSE(EnumOrFloatControllerPropertyType::FromText("gain", nullRoot));
}

TEST_F(ControllerProperty, WritesBackExactlyTheTextItRead)
{
    // The text is kept and not formatted again from the numbers. That is why 1E-2 does not come
    // back as 0.01, and why the ignored tail "junk" survives.
    for (const char* text : {"range(0,1)junk", "range(-24,24)", "range(1E-2,2e+1)", "range(nan,inf)", "gain",
                             "dsp.Band 1 Width", "range( 0, 1)", "mode"}) {
        SCOPED_TRACE(text);
        const auto read = Read(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(serializer.SerializeValue(kType, read->value, read->connection), String(text));

        const auto holder = MakeHolder();
        // The second route runs through a holder, which must store the scratch along with the
        // value for the text to be found again.
        ReadLayout(*holder, text).Emit();
        EXPECT_EQ(Written(serializer, *holder), std::string(text));
    }
    EXPECT_EQ(serializer.SerializeValue(kType, boost::any(EnumOrFloatController(&gain)), boost::any()), std::nullopt)
        << "a value without its text has no text form";
}

// The private parameter's storage decides what a change is: an equal value is none, a NaN always is.
TEST_F(ControllerProperty, ThePrivateStorageReportsOnlyChanges)
{
    // The result has to stay in scope for the whole test, since its connection owns the parameter
    // used below.
    const Util::PropertyDeserializationResult made = Brisvel::MakeRangeController("range(0,1)", 0.0f, 1.0f);
    Controller::FloatParam* const param = boost::get<Controller::FloatParam*>(ValueOf(made));
    Controller::ParamStorage<float>* const storage = param->GetStorage();
    int stored = 0;
    int reported = 0;
    storage->GetSignal().Connect(tracker, [&stored](float&) { ++stored; });
    param->GetSignal().Connect(tracker, [&reported](float&) { ++reported; });

    struct Step {
        float value;
        int emissions;
    };
    // The counts are running totals. The parameter starts at 0, and -0 equals 0, so the first two
    // steps are silent. NaN never equals the stored value, not even a stored NaN, so both NaN
    // steps emit. The first 0.5 replaces a NaN and emits, and the second does not.
    const Step steps[] = {{0.0f, 0}, {-0.0f, 0}, {kNaN, 1}, {kNaN, 2}, {0.5f, 3}, {0.5f, 3}};
    for (const Step& step : steps) {
        storage->Set(step.value);
        EXPECT_EQ(stored, step.emissions) << step.value;
        EXPECT_EQ(reported, step.emissions) << "the parameter follows its storage";
    }
    // A set through the parameter follows the same rule: 0.5 is already stored, so the total stays
    // at 3.
    param->SetValue(0.5f);
    EXPECT_EQ(stored, 3);
    param->SetValue(2.0f);
    EXPECT_EQ(param->GetValue(), 1.0f) << "a set through the parameter is clamped to the literal's range";
}

TEST_F(ControllerProperty, ThePrivateParameterLivesAsLongAsSomethingHoldsTheScratch)
{
    const auto holder = MakeHolder();
    // Weak pointers observe the lifetime. A shared pointer held here would keep the parameter
    // alive and defeat the expiry checks.
    const std::weak_ptr<Controller::FloatParam> initial = PrivateOf(*holder);
    ASSERT_FALSE(initial.expired()) << "the declared default keeps its own parameter";
    EXPECT_EQ(boost::get<Controller::FloatParam*>(Held(*holder)), initial.lock().get());

    ReadLayout(*holder, "range(-24,24)").Emit();
    EXPECT_TRUE(initial.expired()) << "replaced by the layout's range";
    const std::weak_ptr<Controller::FloatParam> layout = PrivateOf(*holder);
    ASSERT_FALSE(layout.expired());
    EXPECT_EQ(boost::get<Controller::FloatParam*>(Held(*holder))->GetRange(), value_range<float>(-24.0f, 24.0f));

    // Without its end the text is no literal, and the tree has no such key, so it fails both ways
    // of reading.
    EXPECT_FALSE(ReadLayout(*holder, "range(-24,").IsArmed());
    EXPECT_FALSE(layout.expired()) << "a text that names nothing changes nothing";
    EXPECT_EQ(boost::get<Controller::FloatParam*>(Held(*holder)), layout.lock().get());

    // Copying the any copies the scratch and with it a share in the parameter. Code that holds on
    // to a controller from a literal needs such a copy, because the controller itself owns
    // nothing.
    boost::any copy = holder->FindProperty("Controller")->second.connection;
    const int before = changes;
    ReadLayout(*holder, "gain").Emit();
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(Held(*holder), EnumOrFloatController(&gain));
    EXPECT_FALSE(layout.expired()) << "a copy of the scratch still holds it";
    copy = boost::any();
    EXPECT_TRUE(layout.expired()) << "a key-path value does not keep the private parameter";
}

TEST_F(ControllerProperty, AStyleSheetValueBringsItsOwnParameter)
{
    auto sheet = std::make_shared<Util::StyleSheet>();
    // The class list is empty, so what this call brings is the serializer. The SetClassProperty
    // calls below pass just a type name and a text.
    sheet->AddPropertiesFromJSONString("{ \"Classes\": [] }", &serializer);
    sheet->SetClassProperty("Knob", "Controller", kType, "range(-1,1)");
    // The holder declares range(0,100), but the class value takes its place, as the range of -1 to
    // 1 below confirms.
    const auto holder = MakeHolder(sheet, "Knob");
    const std::weak_ptr<Controller::FloatParam> styled = PrivateOf(*holder);
    ASSERT_FALSE(styled.expired());
    Controller::FloatParam* const param = boost::get<Controller::FloatParam*>(Held(*holder));
    EXPECT_EQ(param, styled.lock().get()) << "value and scratch come from the sheet together";
    EXPECT_EQ(param->GetRange(), value_range<float>(-1.0f, 1.0f));

    sheet->SetClassProperty("Menu", "Controller", kType, "mode");
    // The class added later wins over "Knob". The styled parameter then expires, so neither the
    // sheet nor the holder still has a share in it.
    holder->AddStyleClass("Menu");
    EXPECT_EQ(Held(*holder), EnumOrFloatController(&mode));
    EXPECT_TRUE(styled.expired());
}

TEST_F(ControllerProperty, AReactBindingWritesEveryReportedController)
{
    const auto holder = MakeHolder();
    const std::weak_ptr<Controller::FloatParam> initial = PrivateOf(*holder);

    // $react(path) binds the property to the reporter at that path instead of reading a controller
    // from it. The property is written back as the binding text, not as the controller it
    // currently holds.
    DeferredSignalEmit bound = ReadLayout(*holder, "$react(current)");
    ASSERT_TRUE(bound.IsArmed());
    EXPECT_EQ(Held(*holder), EnumOrFloatController(&gain)) << "the reporter's value is written at once";
    EXPECT_TRUE(initial.expired());
    EXPECT_EQ(Written(serializer, *holder), "$react(current)");
    bound.Emit();

    // The counter is read after Emit(), so the differences below come from the reporter alone, one
    // change for each new controller.
    const int before = changes;
    current.SetValue(EnumOrFloatController(&mode));
    EXPECT_EQ(Held(*holder), EnumOrFloatController(&mode));
    EXPECT_EQ(changes, before + 1);
    current.SetValue(EnumOrFloatController(static_cast<Controller::FloatParam*>(&both)));
    EXPECT_EQ(Held(*holder), EnumOrFloatController(static_cast<Controller::FloatParam*>(&both)));
    EXPECT_EQ(changes, before + 2);

    // The first path leads to a parameter that does not report controllers, the second to nothing
    // and the third to a nested map. A refusal must not cut the binding already in place.
    for (const char* refused : {"$react(gain)", "$react(missing)", "$react(dsp)"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(ReadLayout(*holder, refused).IsArmed());
        EXPECT_EQ(Written(serializer, *holder), "$react(current)") << "the binding stays";
    }

    ReadLayout(*holder, "mode").Emit();
    EXPECT_EQ(Written(serializer, *holder), "mode");
    // Saved after the binding has been replaced, so that the reporter's next value can be shown to
    // have no effect.
    const EnumOrFloatController unbound = Held(*holder);
    const int changesUnbound = changes;
    current.SetValue(EnumOrFloatController(&gain));
    EXPECT_EQ(Held(*holder), unbound) << "a new text ends the binding";
    EXPECT_EQ(changes, changesUnbound);
}

TEST_F(ControllerProperty, TheBinderWritesOnlyAPropertyOfItsType)
{
    Util::PropertyHolder holder;
    holder.AddIntProperty("Other", "Int", 7);
    // The reporter fits, so Bind succeeds although "Other" is an Int property. The type is
    // respected when a controller arrives: the write is left out and the 7 stays.
    const auto reporter = EnumOrFloatControllerPropertyType::Bind(AsObject(&current), holder, "Other");
    ASSERT_NE(reporter, nullptr);
    current.SetValue(EnumOrFloatController(&mode));
    EXPECT_EQ(holder.GetIntProperty("Other"), 7);

    // An object that does not report controllers, or no object at all, yields a null result.
    EXPECT_EQ(EnumOrFloatControllerPropertyType::Bind(AsObject(&gain), holder, "Other"), nullptr);
    EXPECT_EQ(EnumOrFloatControllerPropertyType::Bind(boost::any(), holder, "Other"), nullptr);
}

TEST_F(ControllerProperty, IsRegisteredOnceWithItsTestsAndTheTreeAsContext)
{
    // The type is already registered when the test runs, so another attempt answers false and
    // leaves a single entry.
    EXPECT_FALSE(Brisvel::RegisterEnumOrFloatControllerType()) << "the start-up entry stays";
    EXPECT_EQ(Brisvel::GetPropertyTypeRegistry().count(kType), 1u);

    const auto* type = serializer.FindType(kType);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->contextType);
    EXPECT_EQ(*type->contextType, std::type_index(typeid(Controller::KeyValueCoding*)));
    // get_if gives null if the design aid is of another kind, so the assertion has to come before
    // accepts is used.
    const auto* keyPath = std::get_if<Util::PropertySerializer::DesignAidKVCPathInfo>(&type->designAid);
    ASSERT_NE(keyPath, nullptr);
    ASSERT_TRUE(keyPath->accepts);

    struct Case {
        const char* label;
        boost::any found;
        bool controller;
        bool bindable;
    };
    Controller::ValueReporter<EnumOrFloatController>* const reporter = &current;
    // The two tests answer different questions: accepts tells whether an object can be the
    // controller itself, bindTest whether it can feed a binding. No row passes both. Objects are
    // recognised as a KVCObject pointer and as a pointer to the exact interface, and a null
    // pointer is refused although the any is not empty.
    const Case cases[] = {
        {"float as object", AsObject(&gain), true, false},
        {"enum as object", AsObject(&mode), true, false},
        {"float pointer", boost::any(static_cast<Controller::FloatParam*>(&gain)), true, false},
        {"enum pointer", boost::any(static_cast<Controller::EnumParam*>(&mode)), true, false},
        {"bool as object", AsObject(&bypass), false, false},
        {"null object", boost::any(static_cast<Controller::KVCObject*>(nullptr)), false, false},
        {"null float pointer", boost::any(static_cast<Controller::FloatParam*>(nullptr)), false, false},
        {"reporter as object", AsObject(&current), false, true},
        {"reporter pointer", boost::any(reporter), false, true},
        {"a number", boost::any(42), false, false},
        {"nothing", boost::any(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(keyPath->accepts(c.found), c.controller);
        EXPECT_EQ(type->bindTest(c.found), c.bindable);
        EXPECT_EQ(serializer.CanBind(kType, c.found), c.bindable);
    }
}

// Layout and style-sheet texts come from files: mutated and cut texts never crash, a rejected one
// is answered by no value and leaves the property as it was, an accepted one writes back as read.
TEST_F(ControllerProperty, MutatedTextsAreAnsweredAndLeaveThePropertyAlone)
{
    const std::vector<std::string> seeds = {"range(0,1)", "range(-24.5e1,+inf)", "range(nan(q),1E-3)junk",
                                            "gain",       "dsp.Band 1 Width",    "range( 0, 1)",
                                            "mode"};
    std::string alphabet = "range(),.+-eE0123456789 infatyINFNAdsp";
    // NUL is appended through a list because a string literal used as a C string would end there.
    // Texts can therefore contain it, and they are passed on as std::string, which keeps their
    // length. There is no dollar sign in the alphabet or the seeds, so no mutation can turn into a
    // $react binding.
    alphabet += {'\xff', '\x01', '\0'};
    // A fixed seed repeats the same texts from run to run with the same standard library, so a
    // failing text can be reproduced.
    std::mt19937 random(20261217u);
    // Gives an index from 0 to count - 1. The count must not be 0, since count - 1 would wrap
    // around; callers pass non-empty containers or a size plus one.
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };

    const auto holder = MakeHolder();
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[pick(seeds.size())];
        for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
            // The position may equal the length. Cutting and inserting are valid there, while
            // erasing and overwriting need an existing character and check for it. This also
            // covers a text that an earlier edit has emptied.
            const std::size_t at = pick(text.size() + 1);
            switch (pick(4)) {
            case 0:
                text.resize(at);
                break;
            case 1:
                text.insert(at, 1, alphabet[pick(alphabet.size())]);
                break;
            case 2:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = alphabet[pick(alphabet.size())];
                break;
            }
        }
        SCOPED_TRACE(testing::Message() << '"' << text << '"');

        const auto read = Read(text);
        // The parser is called on its own to decide what the full read must do. A literal has to
        // give a private parameter with the same bounds, and any other accepted text has to name a
        // float or enum parameter of the tree.
        const std::optional<RangeLiteral> literal = EnumOrFloatControllerPropertyType::ParseRangeLiteral(text);
        if (literal) {
            ASSERT_TRUE(read);
            EXPECT_EQ(text.rfind("range(", 0), 0u);
            const Controller::FloatParam* param = boost::get<Controller::FloatParam*>(ValueOf(*read));
            EXPECT_TRUE(SameFloat(param->GetRange().minimum, literal->minimum));
            EXPECT_TRUE(SameFloat(param->GetRange().maximum, literal->maximum));
        } else if (read) {
            EXPECT_EQ(ScratchOf(read->connection).owned, nullptr);
            const String path{std::string(text)};
            EXPECT_TRUE(Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(root, path) != nullptr ||
                        Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(root, path) != nullptr);
        }
        if (read) {
            EXPECT_EQ(serializer.SerializeValue(kType, read->value, read->connection), String(std::string(text)));
        }

        // The holder is carried over from round to round, so a refused text meets whatever the
        // last accepted one left behind. The private parameter is remembered by weak pointer, so
        // that this check does not itself keep it alive.
        const EnumOrFloatController before = Held(*holder);
        const std::weak_ptr<Controller::FloatParam> kept = PrivateOf(*holder);
        DeferredSignalEmit emit = ReadLayout(*holder, text);
        if (!read) {
            EXPECT_FALSE(emit.IsArmed());
            EXPECT_EQ(Held(*holder), before);
            EXPECT_EQ(PrivateOf(*holder).lock(), kept.lock());
        }
        accepted += emit.IsArmed() ? 1 : 0;
    }
    // Without this the loop could pass by refusing every text.
    EXPECT_GT(accepted, 0) << "the mutations reach accepted texts too";
}

}  // namespace
