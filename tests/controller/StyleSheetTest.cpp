/*
 * Feeds small JSON texts to StyleSheet and checks two stages: what loading stores as text, and
 * what a later look-up returns as a typed value. The string builders assemble a text,
 * AddPropertiesFromJSONString loads it and resolves var(...) references, and StoredValue reads the
 * resulting class table directly. GetProperty and GetPropertyAndType then convert the stored text
 * through the serializer the sheet was given. Because conversion waits for the look-up, a text can
 * load successfully and still hold properties that give nothing. The last tests cover reference
 * resolving on its own and loading of randomly damaged texts.
 */
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "tests/support/TextMutation.h"

namespace {

using Util::PropertyHolder;
using Util::PropertySerializer;
using Util::StyleSheet;

// A serializer with the few types these tests need; the canvas registers the full set.
class Types : public PropertySerializer {
public:
    // Each registration pairs a type name with a writer to text and a parser from text. A parser
    // reports refusal with an empty checked_value, which the tests expect to surface as a look-up
    // that gives nothing.
    Types()
    {
        RegisterType<int>(
            "Int", [](const int& v) { return String::Number(static_cast<int32_t>(v)); },
            [](const String& t) {
                // Refusal is kept apart from the number 0: "0" gives a valid 0, while text that is
                // no integer gives an invalid result.
                const std::optional<int32_t> v = t.ToInt();
                return v ? checked_value<int>(*v) : checked_value<int>();
            });
        RegisterType<bool>(
            "Bool", [](const bool& v) { return String(v ? "true" : "false"); },
            [](const String& t) {
                // Only these two exact spellings are accepted, so "maybe", "True" or "1" is
                // invalid rather than false.
                if (t == "true" || t == "false")
                    return checked_value<bool>(t == "true");
                return checked_value<bool>();
            });
        RegisterType<unsigned int>(
            "Color", [](const unsigned int& v) { return String::Number(static_cast<uint32_t>(v), 16); },
            [](const String& t) {
                // The leading "#" is optional on reading: "#566068" becomes the digits 566068 and
                // then 0x566068, and plain "ff" is read as 0xff. Writing gives bare hexadecimal
                // digits without the "#".
                const String digits = t.StartsWith("#") ? t.Mid(1) : t;
                const std::optional<uint32_t> v = digits.ToUInt(16);
                return v ? checked_value<unsigned int>(*v) : checked_value<unsigned int>();
            });
        // Text passes through unchanged both ways, so this type cannot fail to parse.
        RegisterType<String>(
            "String", [](const String& v) { return v; }, [](const String& t) { return checked_value<String>(t); });
    }
};

// A sheet text with the given variables (JSON members) and classes (JSON array items).
std::string Sheet(const std::string& variables, const std::string& classes)
{
    // Both arguments are pasted in without escaping, so callers must pass complete JSON fragments
    // with their own commas and quotes.
    return "{ \"Variables\": {" + variables + "}, \"Classes\": [" + classes + "] }";
}

std::string Class(const std::string& name, const std::string& properties)
{
    return "{ \"ClassName\": \"" + name + "\", \"Properties\": [" + properties + "] }";
}

std::string Prop(const std::string& name, const std::string& type, const std::string& value)
{
    // The value is always written as a JSON string, so an Int arrives as "3" and only the type
    // name decides how it is converted. A quote or backslash in an argument would change the JSON
    // structure.
    return "{ \"PropertyName\": \"" + name + "\", \"PropertyType\": \"" + type + "\", \"Value\": \"" + value + "\" }";
}

std::optional<String> StoredValue(const StyleSheet& sheet, const char* className, const char* property)
{
    // Goes around the serializer, so a missing pair (nullopt) can be told from a pair that is
    // stored but cannot be converted. The text is the one after resolving: a property given as
    // var(stone) is found here as "#566068".
    const auto found = sheet.GetClassTable().find({className, property});
    if (found == sheet.GetClassTable().end())
        return std::nullopt;
    return found->second.value;
}

// Follows one good sheet from text to typed values, including a variable that refers to another
// one defined after it.
TEST(StyleSheetTest, ReadsVariablesAndResolvesClassValues)
{
    Types types;
    StyleSheet sheet;
    // Besides strings, the variables hold a number, a boolean and a null, and the text has a line
    // comment and a block comment between two array items. All of it has to load.
    const std::string text =
        "// the shipped sheets carry comments\n" +
        Sheet("\"stone\": \"#566068\", \"a\": \"var(b)\", \"b\": 7, \"on\": true, \"none\": null",
              Class("Panel", Prop("Fill", "Color", "var(stone)") + ", " + Prop("Gap", "Int", "var(a)") + ", " +
                                 Prop("Flag", "Bool", "var(on)")) +
                  ", /* and block comments */ " + Class("Knob", Prop("Gap", "Int", "3")));
    ASSERT_TRUE(sheet.AddPropertiesFromJSONString(String(std::string(text)), &types));
    EXPECT_EQ(sheet.GetSerializer(), &types);

    EXPECT_EQ(StoredValue(sheet, "Panel", "Fill"), String("#566068"));
    // Two steps lead here: the property names a, a holds var(b), and b is the JSON number 7,
    // stored as the text "7".
    EXPECT_EQ(StoredValue(sheet, "Panel", "Gap"), String("7"));
    EXPECT_EQ(StoredValue(sheet, "Panel", "Flag"), String("true"));
    EXPECT_EQ(sheet.GetVariables().at("b"), String("7")) << "a number is taken as its text";
    EXPECT_EQ(sheet.GetVariables().at("none"), String(""));

    const auto gap = sheet.GetProperty("Knob", "Gap");
    ASSERT_TRUE(gap);
    // any_cast throws if the held type differs, so this checks that "Int" produced exactly an int,
    // as well as its value.
    EXPECT_EQ(boost::any_cast<int>(gap->value), 3);
    EXPECT_TRUE(gap->connection.empty());
    const auto fill = sheet.GetPropertyAndType("Panel", "Fill");
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->propertyType, String("Color"));
    // Color values are held as unsigned int, so a cast to int would throw even though the number
    // fits.
    EXPECT_EQ(boost::any_cast<unsigned int>(fill->result.value), 0x566068u);
    EXPECT_FALSE(sheet.GetProperty("Missing", "Gap"));
    EXPECT_FALSE(sheet.GetProperty("Knob", "Missing"));
}

// Loading is not all or nothing: classes read before the faulty one stay in the sheet although the
// call returns false.
TEST(StyleSheetTest, RejectsTextsAtTheirFirstError)
{
    struct Case {
        const char* label;
        std::string text;
        bool accepted;
        // Whether class "First" (always before the faulty part) made it into the sheet.
        bool firstKept;
    };
    // Placed ahead of the faulty class, so its presence afterwards shows how far loading got. It
    // is expected to be absent when the text does not parse, when the top level or the variables
    // are refused, and when there are no usable classes.
    const std::string first = Class("First", Prop("Gap", "Int", "1"));
    // Three rows are accepted despite looking odd. An object in place of the class array has its
    // members read as classes, a number there adds no classes, and an unknown type name is stored
    // because types are not checked while loading. A bad variable fails before the first class is
    // read, whereas a bad reference fails only at the class that uses it.
    const Case cases[] = {
        {"complete", Sheet("", first), true, true},
        {"unparsable", "{ \"Classes\": [", false, false},
        {"no Classes", "{ \"Variables\": { \"v\": \"1\" } }", false, false},
        {"not an object", "[" + first + "]", false, false},
        {"empty class name", Sheet("", first + ", " + Class("", Prop("Gap", "Int", "1"))), false, true},
        {"class without Properties", Sheet("", first + ", { \"ClassName\": \"X\" }"), false, true},
        {"empty property name", Sheet("", first + ", " + Class("X", Prop("", "Int", "1"))), false, true},
        {"empty type", Sheet("", first + ", " + Class("X", Prop("Gap", "", "1"))), false, true},
        {"empty value", Sheet("", first + ", " + Class("X", Prop("Gap", "Int", ""))), false, true},
        {"unknown variable", Sheet("", first + ", " + Class("X", Prop("Gap", "Int", "var(nope)"))), false, true},
        {"cycle",
         Sheet("\"p\": \"var(q)\", \"q\": \"var(p)\"", first + ", " + Class("X", Prop("Gap", "Int", "var(p)"))), false,
         true},
        {"array as a value", Sheet("", first + ", { \"ClassName\": [1], \"Properties\": [] }"), false, true},
        {"array as a variable", Sheet("\"v\": [1]", first), false, false},
        {"classes as an object", "{ \"Classes\": { \"k\": " + first + " } }", true, true},
        {"classes of another kind", "{ \"Classes\": 5 }", true, false},
        {"unregistered type is stored", Sheet("", first + ", " + Class("X", Prop("Gap", "Nope", "1"))), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Types types;
        StyleSheet sheet;
        EXPECT_EQ(sheet.AddPropertiesFromJSONString(String(std::string(c.text)), &types), c.accepted);
        EXPECT_EQ(sheet.GetSerializer(), &types) << "kept even when the text fails";
        EXPECT_EQ(StoredValue(sheet, "First", "Gap").has_value(), c.firstKept);
    }
}

// The variable here is well formed, so an empty map shows that a lack of "Classes" is noticed
// before variables are taken over.
TEST(StyleSheetTest, ATextWithoutClassesAddsNoVariablesEither)
{
    Types types;
    StyleSheet sheet;
    EXPECT_FALSE(sheet.AddPropertiesFromJSONString("{ \"Variables\": { \"v\": \"1\" } }", &types));
    EXPECT_TRUE(sheet.GetVariables().empty());
}

// Array elements get their positions as names: "0" holds "5" and "1" holds var(0), so var(1)
// resolves through "0" to "5".
TEST(StyleSheetTest, VariablesFromAnArrayAreNamedByIndex)
{
    Types types;
    StyleSheet sheet;
    const std::string text =
        "{ \"Variables\": [\"5\", \"var(0)\"], \"Classes\": [" + Class("C", Prop("Gap", "Int", "var(1)")) + "] }";
    ASSERT_TRUE(sheet.AddPropertiesFromJSONString(String(std::string(text)), &types));
    EXPECT_EQ(StoredValue(sheet, "C", "Gap"), String("5"));
}

// A pair is a class name plus a property name. The type is not part of the key, so a later entry
// replaces value and type together, whether it comes from the same class object, a second object
// of that name or a later text.
TEST(StyleSheetTest, TheLastDefinitionOfAPairWins)
{
    Types types;
    StyleSheet sheet;
    ASSERT_TRUE(sheet.AddPropertiesFromJSONString(
        String(Sheet("", Class("A", Prop("P", "Int", "1") + ", " + Prop("P", "Bool", "true")) + ", " +
                             Class("B", Prop("P", "Int", "2")) + ", " + Class("B", Prop("P", "Color", "ff")))),
        &types));
    const auto a = sheet.GetPropertyAndType("A", "P");
    ASSERT_TRUE(a);
    // P was first Int "1" and then Bool "true"; had only the value been replaced, the type would
    // still say Int.
    EXPECT_EQ(a->propertyType, String("Bool"));
    EXPECT_EQ(boost::any_cast<bool>(a->result.value), true);
    const auto b = sheet.GetPropertyAndType("B", "P");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->propertyType, String("Color"));

    // A second text adds to the first and overwrites its pairs.
    ASSERT_TRUE(sheet.AddPropertiesFromJSONString(String(Sheet("", Class("A", Prop("P", "Int", "9")))), &types));
    EXPECT_EQ(boost::any_cast<int>(sheet.GetProperty("A", "P")->value), 9);
    // B is not mentioned in the second text, so its survival shows that loading does not clear the
    // table first.
    EXPECT_TRUE(sheet.GetProperty("B", "P"));
}

// Covers two ways to fail at look-up: a registered type whose parser refuses the text, and a type
// name nobody registered. Both still load.
TEST(StyleSheetTest, ValuesThatDoNotParseAreStoredButGiveNothing)
{
    Types types;
    StyleSheet sheet;
    ASSERT_TRUE(sheet.AddPropertiesFromJSONString(
        String(Sheet("", Class("A", Prop("Flag", "Bool", "maybe") + ", " + Prop("Gap", "Nope", "1")))), &types));
    EXPECT_EQ(StoredValue(sheet, "A", "Flag"), String("maybe"));
    EXPECT_FALSE(sheet.GetProperty("A", "Flag"));
    EXPECT_FALSE(sheet.GetPropertyAndType("A", "Gap"));
}

TEST(StyleSheetTest, LooksUpNothingBeforeItHasASerializer)
{
    StyleSheet sheet;
    // Setting a property directly needs no serializer; only converting it does, so the look-ups
    // below come back empty although the pair was set.
    sheet.SetClassProperty("A", "Gap", "Int", "1");
    EXPECT_FALSE(sheet.GetProperty("A", "Gap"));
    EXPECT_FALSE(sheet.GetPropertyAndType("A", "Gap"));
}

TEST(StyleSheetTest, ClearEmptiesBothTablesAndKeepsTheSerializer)
{
    Types types;
    StyleSheet sheet;
    ASSERT_TRUE(
        sheet.AddPropertiesFromJSONString(String(Sheet("\"v\": \"1\"", Class("A", Prop("Gap", "Int", "1")))), &types));
    // Clearing drops the contents only, so the sheet can be filled again or queried without being
    // given the serializer anew.
    sheet.Clear();
    EXPECT_TRUE(sheet.GetClassTable().empty());
    EXPECT_TRUE(sheet.GetVariables().empty());
    EXPECT_EQ(sheet.GetSerializer(), &types);
}

TEST(StyleSheetTest, ResolvesReferences)
{
    StyleSheet sheet;
    // v1 -> v2 -> ... -> v9 -> "end": nine look-ups from v1, eight from v2.
    for (int i = 1; i <= 8; ++i)
        sheet.SetVariable(String("v%1").Arg(i), String("var(v%1)").Arg(i + 1));
    // Ends the chain built by the loop, whose last step makes v8 refer to v9. Depth starts at 0
    // and grows by one per look-up: from v2 the text "end" is reached at depth 8 and accepted,
    // from v1 at depth 9 and refused.
    sheet.SetVariable("v9", "end");
    sheet.SetVariable("p", "var(q)");
    sheet.SetVariable("q", "var(p)");
    // A variable naming itself, like the pair p and q above, must end in an invalid result and not
    // in endless look-ups.
    sheet.SetVariable("self", "var(self)");
    sheet.SetVariable("", "nameless");
    sheet.SetVariable("x", "X");

    // An expected nullopt means that resolving fails; any other entry is the exact text that must
    // come back.
    struct Case {
        String text;
        std::optional<const char*> expected;
    };
    // A reference has to fill the whole text, in lower case and with its closing bracket. Near
    // misses such as a leading space or a missing bracket are not errors; they come back unchanged
    // as plain text.
    const Case cases[] = {
        {"var(v1)", std::nullopt},
        {"var(v2)", "end"},
        {"var(v9)", "end"},
        {"var(p)", std::nullopt},
        {"var(self)", std::nullopt},
        {"var()", "nameless"},
        {"var(missing)", std::nullopt},
        {"VAR(x)", "VAR(x)"},
        {" var(x)", " var(x)"},
        {"var(x) ", "var(x) "},
        {"var(", "var("},
        {"var(x", "var(x"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.CString());
        const checked_value<String> resolved = sheet.ResolveValue(c.text);
        EXPECT_EQ(resolved.IsValid(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(resolved.value, String(*c.expected));
        }
    }
    EXPECT_TRUE(sheet.ResolveValue(String()).value.IsNull()) << "a null text stays null";
    // The second argument is the starting depth. The limit is checked before the text is looked
    // at, so even a plain text fails at 9 and passes at 8.
    EXPECT_FALSE(sheet.ResolveValue("plain", 9).IsValid()) << "too deep whatever the text";
    EXPECT_TRUE(sheet.ResolveValue("plain", 8).IsValid());

    StyleSheet without;
    EXPECT_FALSE(without.ResolveValue("var()").IsValid()) << "only an existing empty name resolves";
}

// These two functions are static and work on the text alone, so no sheet or variable is needed.
// The name is everything between the opening "var(" and the final bracket, which is why "var((x))"
// gives "(x)" and inner spaces are kept.
TEST(StyleSheetTest, SplitsReferences)
{
    struct Case {
        const char* text;
        bool isReference;
        const char* name;
    };
    const Case cases[] = {
        {"var(fog)", true, "fog"}, {"var()", true, ""},   {"var(a b)", true, "a b"}, {"var((x))", true, "(x)"},
        {"var(", false, ""},       {"Var(x)", false, ""}, {"x var(y)", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StyleSheet::IsVariableReference(c.text), c.isReference);
        // The name is asked for only when the text is a reference, so the name column has no
        // meaning in the other rows.
        if (c.isReference) {
            EXPECT_EQ(StyleSheet::GetVariableName(c.text), String(c.name));
        }
    }
}

// Mutated and truncated sheets: never a crash, and what an earlier text added stays.
TEST(StyleSheetTest, SurvivesMutatedTexts)
{
    const std::string base =
        "// comment\n" +
        Sheet("\"fog\": \"#EBEBEB\", \"a\": \"var(fog)\"",
              Class("FilterCurve", Prop("Draw", "Bool", "true")) + ", " +
                  Class("Bar", Prop("Handle Color", "Color", "var(a)") + ", " + Prop("Gap", "Int", "3")));
    // A fixed seed makes the generator produce the same sequence on each run, so a failing round
    // can be repeated.
    std::mt19937 random(20261215);
    // Favours JSON punctuation, comment characters, var() and letters from the member names, so
    // that damage tends to hit the syntax the loader cares about.
    const char alphabet[] = "{}[]\",:/*\\ \nvar()0123456789abcdefClassNamePropertiesValue";
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        // One is subtracted from the size to leave out the terminating zero of the array.
        TestSupport::MutateText(text, random, std::string_view(alphabet, sizeof alphabet - 1), 6);
        Types types;
        StyleSheet sheet;
        // These entries go in before the damaged text, under names the base text does not use, so
        // a failed load that wiped or rolled back too much would lose them.
        sheet.SetClassProperty("Kept", "Gap", "Int", "5");
        sheet.SetVariable("kept", "1");
        // The result is ignored on purpose: a mutated text may still be valid, and either outcome
        // is fine as long as the earlier entries remain.
        sheet.AddPropertiesFromJSONString(String(std::string(text)), &types);
        ASSERT_EQ(StoredValue(sheet, "Kept", "Gap"), String("5")) << text;
        ASSERT_EQ(sheet.GetVariables().count("kept"), 1u) << text;
    }
}

}  // namespace
