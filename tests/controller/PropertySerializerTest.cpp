#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"

namespace {

using Controller::KeyValueCoding;
using Controller::KeyValueCodingMap;
using Controller::KVCObject;
using Util::PropertyHolder;
using Util::PropertySerializer;

checked_value<int> ParseInt(const String& t)
{
    const std::optional<int32_t> v = t.ToInt();
    return v ? checked_value<int>(*v) : checked_value<int>();
}

void RegisterBasics(PropertySerializer& serializer)
{
    serializer.RegisterType<int>(
        "Int", [](const int& v) { return String::Number(static_cast<int32_t>(v)); }, ParseInt);
    serializer.RegisterType<unsigned int>(
        "UInt", [](const unsigned int& v) { return String::Number(static_cast<uint32_t>(v)); },
        [](const String& t) {
            const std::optional<uint32_t> v = t.ToUInt();
            return v ? checked_value<unsigned int>(*v) : checked_value<unsigned int>();
        });
    serializer.RegisterType<bool>(
        "Bool", [](const bool& v) { return String(v ? "true" : "false"); },
        [](const String& t) {
            if (t == "true" || t == "false")
                return checked_value<bool>(t == "true");
            return checked_value<bool>();
        });
    serializer.RegisterType<float>(
        "Float", [](const float& v) { return String::Number(static_cast<double>(v), 2, 'f'); },
        [](const String& t) {
            const std::optional<float> v = t.ToFloat();
            return v ? checked_value<float>(*v) : checked_value<float>();
        });
}

// root: "dsp" -> "Global" -> "Global Bypass" (a bool parameter), "Gain" (a float parameter),
// "Plain" (a key-value object that reports nothing).
class Bound : public testing::Test {
protected:
    Bound()
    {
        RegisterBasics(serializer);
        global.SetValueForKey("Global Bypass", boost::any(static_cast<KVCObject*>(&bypass)));
        global.SetValueForKey("Gain", boost::any(static_cast<KVCObject*>(&gain)));
        global.SetValueForKey("Plain", boost::any(static_cast<KVCObject*>(&plain)));
        dsp.SetValueForKey("Global", boost::any(static_cast<KeyValueCoding*>(&global)));
        root.SetValueForKey("dsp", boost::any(static_cast<KeyValueCoding*>(&dsp)));
        serializer.SetContext<KeyValueCoding*>(&root);
        holder.AddBoolProperty("Bypassed", "Bool", false);
        holder.AddFloatProperty("Level", "Float", 0.0f);
        holder.AddIntProperty("Width", "Int", 3);
        holder.GetPropertyChangedSignal("Bypassed").Connect(tracker, [this] { ++bypassedEmissions; });
    }

    PropertyHolder::Entry& Entry(const char* name) { return holder.FindProperty(name)->second; }

    Controller::BoolParamMemory bypass{false};
    Controller::FloatParamMemory gain{0.5f, value_range<float>(0.0f, 1.0f)};
    KVCObject plain;
    KeyValueCodingMap global, dsp, root;
    // Declared after the parameters, so that bindings go before their sources.
    PropertySerializer serializer;
    PropertyHolder holder;
    Trackable tracker;
    int bypassedEmissions = 0;
};

TEST(PropertySerializerTest, TheFirstRegistrationOfANameStays)
{
    PropertySerializer serializer;
    EXPECT_TRUE(serializer.RegisterType<int>(
        "Int", [](const int&) { return String("first"); }, ParseInt));
    EXPECT_FALSE(serializer.RegisterType<int>(
        "Int", [](const int&) { return String("second"); }, ParseInt));
    EXPECT_FALSE(serializer.RegisterType<int>(
        "Class", [](const int&) { return String("x"); }, ParseInt));
    EXPECT_EQ(serializer.SerializeValue("Int", boost::any(1), boost::any()), String("first"));
    EXPECT_EQ(serializer.FindType("Missing"), nullptr);
}

TEST(PropertySerializerTest, ConvertsByTypeName)
{
    PropertySerializer serializer;
    RegisterBasics(serializer);
    const auto parsed = serializer.Deserialize("Int", " 42 ");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(boost::any_cast<int>(parsed->value), 42);
    EXPECT_TRUE(parsed->connection.empty());
    EXPECT_FALSE(serializer.Deserialize("Int", "x"));
    EXPECT_FALSE(serializer.Deserialize("Nope", "1"));

    EXPECT_EQ(serializer.SerializeValue("UInt", boost::any(7u), boost::any()), String("7"));
    EXPECT_FALSE(serializer.SerializeValue("UInt", boost::any(7), boost::any())) << "not exactly the type";
    EXPECT_FALSE(serializer.SerializeValue("Nope", boost::any(7), boost::any()));
}

TEST(PropertySerializerTest, ContextsReachTheDeserializersThatAskForThem)
{
    PropertySerializer serializer;
    PropertySerializer::AdvancedTypeRegistrationInfo info;
    info.contextType = std::type_index(typeid(int));
    info.deserializer = [](const std::string& text, const boost::any& extra) {
        const int* base = boost::any_cast<int>(&extra);
        return std::optional<Util::PropertyDeserializationResult>(
            {boost::any(), boost::any(String(std::string(text + (base ? std::to_string(*base) : "-"))))});
    };
    ASSERT_TRUE(serializer.AddTypeRegistration("Context Text", info));
    EXPECT_EQ(boost::any_cast<String>(serializer.Deserialize("Context Text", "a")->value), String("a-"));
    serializer.SetContext<int>(1);
    serializer.SetContext<int>(2);
    EXPECT_EQ(boost::any_cast<String>(serializer.Deserialize("Context Text", "a")->value), String("a2"));
}

TEST(PropertySerializerTest, RecognisesBindingTexts)
{
    struct Case {
        const char* text;
        std::optional<std::string> keyPath;
    };
    const Case cases[] = {
        {"$react(dsp.Global.Global Bypass)", "dsp.Global.Global Bypass"},
        {"$react()", ""},
        {"$react())", ")"},
        {"$react(", std::nullopt},
        {"$react(a", std::nullopt},
        {"$react(a) ", std::nullopt},
        {" $react(a)", std::nullopt},
        {"$React(a)", std::nullopt},
        {"react(a)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PropertySerializer::ParseReactExpression(c.text), c.keyPath);
    }
}

TEST(PropertySerializerTest, ClassTextsAreSimplified)
{
    PropertySerializer serializer;
    PropertyHolder holder;
    DeferredSignalEmit emit = serializer.DeserializeProperty(holder, "Class", "Class", "  a   b ");
    ASSERT_TRUE(emit.IsArmed());
    EXPECT_EQ(emit.GetOrder(), 1u);
    const checked_value<PropertyHolder::ClassList> list = holder.GetClassListProperty("Class");
    ASSERT_TRUE(list.IsValid());
    EXPECT_EQ(PropertyHolder::ClassesOf(list.value), (std::vector<String>{"a", "b"}));
    std::vector<PropertySerializer::SerializedProperty> records;
    ASSERT_TRUE(serializer.SerializeProperties(holder, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value, String("a b"));
    EXPECT_EQ(records[0].typeName, String("Class"));

    EXPECT_TRUE(serializer.DeserializeProperty(holder, "Class", "Class", " \t ").IsArmed());
    EXPECT_TRUE(holder.GetClassList().empty()) << "blanks name no class";

    EXPECT_EQ(serializer.SerializeValue("Class", boost::any(PropertyHolder::ClassList(std::vector<String>{"x", "y"})),
                                        boost::any()),
              String("x y"));
}

TEST_F(Bound, PlainTextsAreSetExplicitlyAndAnnouncedByTheCaller)
{
    {
        DeferredSignalEmit emit = serializer.DeserializeProperty(holder, "Bypassed", "Bool", "true");
        ASSERT_TRUE(emit.IsArmed());
        EXPECT_EQ(emit.GetOrder(), Entry("Bypassed").order);
        EXPECT_EQ(bypassedEmissions, 0) << "held back";
        EXPECT_TRUE(Entry("Bypassed").isExplicit);
        EXPECT_EQ(holder.GetBoolProperty("Bypassed"), true);

        DeferredSignalEmit moved = std::move(emit);
        EXPECT_FALSE(emit.IsArmed());
        EXPECT_TRUE(moved.IsArmed());
    }
    EXPECT_EQ(bypassedEmissions, 1) << "emitted once, by the last holder of the token";
}

TEST_F(Bound, FailuresChangeNothing)
{
    struct Case {
        const char* label;
        const char* property;
        const char* type;
        const char* text;
    };
    const Case cases[] = {
        {"missing property", "Missing", "Int", "1"},
        {"other type name", "Width", "UInt", "4"},
        {"unregistered type", "Width", "Nope", "4"},
        {"unparsable text", "Width", "Int", "four"},
        {"path finds nothing", "Width", "Int", "$react(dsp.Global.Nothing)"},
        {"empty path", "Width", "Int", "$react()"},
        {"source of another type", "Width", "Int", "$react(dsp.Global.Gain)"},
        {"object that reports nothing", "Width", "Int", "$react(dsp.Global.Plain)"},
        {"container instead of a value", "Width", "Int", "$react(dsp.Global)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DeferredSignalEmit emit = serializer.DeserializeProperty(holder, c.property, c.type, c.text);
        EXPECT_FALSE(emit.IsArmed());
        EXPECT_EQ(emit.GetOrder(), DeferredSignalEmit::kInvalidOrder);
        EXPECT_EQ(holder.GetIntProperty("Width"), 3);
        EXPECT_EQ(boost::any_cast<int>(Entry("Width").baseValue), 3);
        EXPECT_TRUE(Entry("Width").connection.empty());
        EXPECT_FALSE(Entry("Width").isExplicit);
        EXPECT_TRUE(Entry("Width").followsBaseValue);
    }
}

TEST_F(Bound, ABindingFollowsItsParameterAndIsWrittenBackUnchanged)
{
    bypass.SetValue(true);
    const DeferredSignalEmit emit =
        serializer.DeserializeProperty(holder, "Bypassed", "Bool", "$react(dsp.Global.Global Bypass)");
    ASSERT_TRUE(emit.IsArmed());
    EXPECT_EQ(holder.GetBoolProperty("Bypassed"), true) << "takes the current value at once";
    EXPECT_EQ(bypassedEmissions, 1) << "the binder's set announces itself";
    EXPECT_TRUE(Entry("Bypassed").isExplicit);

    const auto* record = boost::any_cast<ScratchSpaceForConnectedValueReporter>(&Entry("Bypassed").connection);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keyPath, String("dsp.Global.Global Bypass"));
    auto* binder = dynamic_cast<Controller::ValueReporter<int>*>(record->reporter.get());
    ASSERT_NE(binder, nullptr);
    EXPECT_EQ(binder->GetValue(), 42);

    bypass.SetValue(false);
    EXPECT_EQ(holder.GetBoolProperty("Bypassed"), false);
    EXPECT_EQ(bypassedEmissions, 2);
    bool unchanged = false;
    bypass.GetSignal().Emit(unchanged);
    EXPECT_EQ(bypassedEmissions, 3) << "a repeated report sets the property again";
    EXPECT_EQ(binder->GetValue(), 42);

    std::vector<PropertySerializer::SerializedProperty> records;
    serializer.SerializeProperties(holder, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, String("Bypassed"));
    EXPECT_EQ(records[0].value, String("$react(dsp.Global.Global Bypass)"));
}

TEST_F(Bound, AFloatPropertyFollowsAFloatParameter)
{
    ASSERT_TRUE(serializer.DeserializeProperty(holder, "Level", "Float", "$react(dsp.Global.Gain)").IsArmed());
    EXPECT_EQ(holder.GetFloatProperty("Level"), 0.5f);
    gain.SetValue(0.75f);
    EXPECT_EQ(holder.GetFloatProperty("Level"), 0.75f);
    EXPECT_TRUE(serializer.CanBind("Float", root.ValueForKeyPath("dsp.Global.Gain")));
    EXPECT_FALSE(serializer.CanBind("Int", root.ValueForKeyPath("dsp.Global.Gain")));
    EXPECT_FALSE(serializer.CanBind("Nope", root.ValueForKeyPath("dsp.Global.Gain")));
}

TEST_F(Bound, ReadingAPlainTextEndsTheBinding)
{
    ASSERT_TRUE(
        serializer.DeserializeProperty(holder, "Bypassed", "Bool", "$react(dsp.Global.Global Bypass)").IsArmed());
    ASSERT_TRUE(serializer.DeserializeProperty(holder, "Bypassed", "Bool", "true").IsArmed());
    EXPECT_TRUE(Entry("Bypassed").connection.empty());
    // Set by the binder, the property no longer follows base values: the code value stays.
    EXPECT_EQ(holder.GetBoolProperty("Bypassed"), false);
    EXPECT_EQ(boost::any_cast<bool>(Entry("Bypassed").baseValue), true);
    const int before = bypassedEmissions;
    bypass.SetValue(true);
    bypass.SetValue(false);
    EXPECT_EQ(holder.GetBoolProperty("Bypassed"), false);
    EXPECT_EQ(bypassedEmissions, before) << "the former source no longer reaches the property";
}

TEST_F(Bound, AFailedRebindKeepsTheOldBinding)
{
    ASSERT_TRUE(
        serializer.DeserializeProperty(holder, "Bypassed", "Bool", "$react(dsp.Global.Global Bypass)").IsArmed());
    EXPECT_FALSE(serializer.DeserializeProperty(holder, "Bypassed", "Bool", "$react(dsp.Global.Gain)").IsArmed());
    bypass.SetValue(true);
    EXPECT_EQ(holder.GetBoolProperty("Bypassed"), true);
}

TEST_F(Bound, TheSourceMayDieFirst)
{
    auto source = std::make_unique<Controller::BoolParamMemory>(true);
    global.SetValueForKey("Temporary", boost::any(static_cast<KVCObject*>(source.get())));
    ASSERT_TRUE(serializer.DeserializeProperty(holder, "Bypassed", "Bool", "$react(dsp.Global.Temporary)").IsArmed());
    global.RemoveValueForKey("Temporary");
    source.reset();
    EXPECT_EQ(holder.GetBoolProperty("Bypassed"), true) << "the last value stays";
    EXPECT_NE(boost::any_cast<ScratchSpaceForConnectedValueReporter>(&Entry("Bypassed").connection), nullptr);
}

TEST_F(Bound, NoRootNoBinding)
{
    PropertySerializer bare;
    RegisterBasics(bare);
    EXPECT_FALSE(bare.DeserializeProperty(holder, "Bypassed", "Bool", "$react(dsp.Global.Global Bypass)").IsArmed());
    bare.SetContext<KeyValueCoding*>(nullptr);
    EXPECT_FALSE(bare.DeserializeProperty(holder, "Bypassed", "Bool", "$react(dsp.Global.Global Bypass)").IsArmed());
    EXPECT_TRUE(bare.ConnectProperty(holder, "Bypassed", "Bool", "dsp.Global.Global Bypass").empty());
}

TEST_F(Bound, OnlyExplicitPropertiesAreWrittenInNameOrder)
{
    holder.AddIntProperty("b", "Int", 0);
    holder.AddIntProperty("a", "Int", 0);
    holder.AddIntProperty("c", "Int", 0);
    holder.AddIntProperty("code", "Int", 0);
    holder.AddIntProperty("var", "Int", 0);
    serializer.DeserializeProperty(holder, "b", "Int", "2");
    serializer.DeserializeProperty(holder, "a", "Int", "1");
    serializer.DeserializeProperty(holder, "code", "Int", "5");
    holder.SetIntProperty("code", 6);
    holder.SetIntProperty("c", 9);
    serializer.DeserializeProperty(holder, "var", "Int", "8");
    holder.SetPropertySourceText("var", "var(fog)");

    std::vector<PropertySerializer::SerializedProperty> records;
    ASSERT_TRUE(serializer.SerializeProperties(holder, records));
    std::vector<std::string> written;
    for (const auto& r : records)
        written.push_back(std::string(r.name.Bytes()) + "=" + r.value.Bytes());
    EXPECT_EQ(written, (std::vector<std::string>{"a=1", "b=2", "code=5", "var=var(fog)"}))
        << "a code value is written with its base value; a kept reference as the reference";
}

TEST_F(Bound, OneEntryIsWrittenWhenItGivesAText)
{
    String name = "untouched", type = "untouched", value = "untouched";
    const PropertyHolder::Property& width = *holder.FindProperty("Width");
    EXPECT_FALSE(serializer.SerializePropertyEntry(width, name, type, value)) << "not explicit";
    EXPECT_EQ(value, String("3")) << "the text is still given";

    holder.AddTypedProperty<double>("Odd", "Int", 1.0);
    holder.SetPropertyFlag("Odd", true);
    name = type = value = "untouched";
    EXPECT_FALSE(serializer.SerializePropertyEntry(*holder.FindProperty("Odd"), name, type, value));
    EXPECT_EQ(name, String("untouched")) << "a value of another type gives no text";
}

TEST(PropertySerializerTest, EnumerationsAreNamedByTheirValues)
{
    enum class Shade : uint32_t { Light, Dark };
    PropertySerializer serializer;
    EXPECT_TRUE(serializer.RegisterEnumType<Shade>("Shade", {"Light", "Dark"}));
    EXPECT_FALSE(serializer.RegisterEnumType<Shade>("Shade", {"Other"}));
    struct Case {
        const char* text;
        std::optional<Shade> value;
    };
    const Case cases[] = {{"Light", Shade::Light}, {"Dark", Shade::Dark}, {"dark", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = serializer.Deserialize("Shade", c.text);
        ASSERT_EQ(parsed.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(boost::any_cast<Shade>(parsed->value), *c.value);
        }
    }
    EXPECT_EQ(serializer.SerializeValue("Shade", boost::any(Shade::Dark), boost::any()), String("Dark"));
    EXPECT_EQ(serializer.SerializeValue("Shade", boost::any(static_cast<Shade>(7)), boost::any()), String());
    const auto& aid = serializer.FindType("Shade")->designAid;
    ASSERT_TRUE(std::holds_alternative<PropertySerializer::DesignAidEnumInfo>(aid));
    EXPECT_EQ(std::get<PropertySerializer::DesignAidEnumInfo>(aid).valueNames, (std::vector<String>{"Light", "Dark"}));
}

}  // namespace
