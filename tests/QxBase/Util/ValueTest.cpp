/*
 * Checks a value that holds one of eight kinds, the dictionary built from such values, and the
 * JSON text they are stored as. The first tests work in memory: reads answer only for the kind
 * held, and copies share nothing. The others go through ValueToJsonText and ValueFromJsonText,
 * where a value becomes an object with a "Type" and a "Value" and the text ends in a NUL that
 * counts in its size. Reading is all or nothing: one bad member anywhere gives nullopt for the
 * whole text. Exact layout, round trips, conversions, bad input and random damage are covered in
 * turn.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/Value.h"
#include "tests/support/TextMutation.h"

namespace {

using Util::Array;
using Util::Bytes;
using Util::Dictionary;
using Util::Value;

std::optional<Dictionary> Parse(const std::string& text)
{
    // Stored texts carry their NUL; the reader drops the last byte.
    const std::string stored = text + '\0';
    return Util::ValueFromJsonText(stored.data(), stored.size());
}

TEST(Value, HoldsOneKindAndAnswersOnlyForIt)
{
    // There is no separate empty kind: a value made without arguments is the unsigned number 0.
    const Value unsignedZero;
    EXPECT_EQ(unsignedZero.GetKind(), Value::Kind::UInt);
    EXPECT_EQ(unsignedZero.GetUInt(), 0u);

    // The order must follow the numbering of Value::Kind, from 0 for UInt to 7 for Dictionary,
    // because the loop uses the index as the expected kind. The entry "text" also shows that a
    // character pointer becomes a string and not a bool, to which it would convert implicitly.
    const Value items[] = {Value(7u),
                           Value(int32_t(-7)),
                           Value(1.5f),
                           Value(true),
                           Value("text"),
                           Value(Bytes{1, 2}),
                           Value(Array{Value(1u)}),
                           Value(Dictionary{{"k", Value(1u)}})};
    for (std::size_t kind = 0; kind < std::size(items); ++kind) {
        SCOPED_TRACE(kind);
        const Value& v = items[kind];
        EXPECT_EQ(static_cast<std::size_t>(v.GetKind()), kind);
        // Getters answer with an optional, so asking for a wrong kind gives nullopt and not a
        // converted number. Exactly one of the eight may answer for each item.
        EXPECT_EQ(v.GetUInt().has_value(), kind == 0);
        EXPECT_EQ(v.GetInt().has_value(), kind == 1);
        EXPECT_EQ(v.GetFloat().has_value(), kind == 2);
        EXPECT_EQ(v.GetBool().has_value(), kind == 3);
        EXPECT_EQ(v.GetString().has_value(), kind == 4);
        EXPECT_EQ(v.GetBytes().has_value(), kind == 5);
        EXPECT_EQ(v.GetArray().has_value(), kind == 6);
        EXPECT_EQ(v.GetDictionary().has_value(), kind == 7);
    }
}

TEST(Value, CopiesWholeSubtrees)
{
    // The nesting is dictionary, array, dictionary, so the edits to the copy below reach the
    // innermost level as well as the top. A copy that shared any level would change the original
    // too.
    Value original(Dictionary{{"list", Value(Array{Value(1u), Value(Dictionary{{"deep", Value("a")}})})}});
    Value copy = original;
    (*copy.AsDictionary())["list"].AsArray()->at(1).AsDictionary()->at("deep") = Value("changed");
    copy.AsDictionary()->emplace("added", Value(true));

    EXPECT_EQ(original.AsDictionary()->size(), 1u);
    EXPECT_EQ(original.AsDictionary()->at("list").AsArray()->at(1).GetDictionary()->GetString("deep"), String("a"));
    EXPECT_FALSE(original == copy);

    // What is left of a moved value still reads, as an empty one of its kind.
    Value moved = std::move(original);
    // The count is 1 because "added" went only into the copy.
    EXPECT_EQ(moved.AsDictionary()->size(), 1u);
    EXPECT_TRUE(original.AsDictionary() == nullptr ||
                original.AsDictionary()->empty());  // NOLINT: read after move on purpose
}

TEST(Value, SetBytesReplacesTheContent)
{
    Value v(Bytes{1, 2, 3});
    v.SetBytes(Bytes{9});
    EXPECT_EQ(v.GetBytes(), Bytes{9});

    // Setting bytes on a value of another kind switches its kind, even when the bytes are empty.
    Value other("text");
    other.SetBytes(Bytes{});
    EXPECT_EQ(other.GetKind(), Value::Kind::Bytes);
    EXPECT_EQ(other.GetBytes(), Bytes{});
}

TEST(Dictionary, TypedReadsNeedTheKeyAndTheKind)
{
    Dictionary d;
    d["n"] = Value(3u);
    d["s"] = Value("x");
    d["d"] = Value(Dictionary{{"inner", Value(false)}});

    EXPECT_EQ(d.GetUInt("n"), 3u);
    // A stored unsigned 3 does not answer as a signed number, although it would fit. A wrong kind
    // and a missing key both give nullopt, so the caller cannot tell them apart by the result.
    EXPECT_EQ(d.GetInt("n"), std::nullopt);
    EXPECT_EQ(d.GetUInt("missing"), std::nullopt);
    EXPECT_EQ(d.GetString("s"), String("x"));
    EXPECT_EQ(d.GetBool("s"), std::nullopt);
    ASSERT_TRUE(d.GetDictionary("d").has_value());
    EXPECT_EQ(d.GetDictionary("d")->GetBool("inner"), false);
    EXPECT_EQ(d.GetArray("d"), std::nullopt);
    // operator[] makes the unsigned 0 for a key it does not find.
    EXPECT_EQ(d["new"].GetUInt(), 0u);
}

// The state chunk is read by other builds of the plug-in: the writer's bytes are fixed.
TEST(TypedJson, WritesTheStyledLayoutWithItsNul)
{
    Dictionary version;
    version["Major Version"] = Value(2u);
    const std::string expected =
        "{\n"
        "   \"Major Version\" : {\n"
        "      \"Type\" : \"UInt\",\n"
        "      \"Value\" : 2\n"
        "   }\n"
        "}\n";
    // Appending the character makes the NUL part of the expected length, so a writer that left it
    // out would fail here.
    EXPECT_EQ(Util::ValueToJsonText(version), expected + '\0');
    EXPECT_EQ(Util::ValueToJsonText(Dictionary()), std::string("{}\n") + '\0');
}

TEST(TypedJson, WritesEveryKindAsATypedObject)
{
    Dictionary inner;
    // Added as b then a, and the outer keys are unsorted too, while the expected text lists them
    // in sorted order: the output does not depend on the order of insertion.
    inner["b"] = Value(false);
    inner["a"] = Value(int32_t(-3));
    Dictionary d;
    d["UInt"] = Value(2u);
    d["Float"] = Value(0.5f);
    // JSON has no infinity, so the expected text holds the lowest finite double in its place. That
    // lies far outside the range of float, so it cannot be mistaken for -FLT_MAX.
    d["Inf"] = Value(-std::numeric_limits<float>::infinity());
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // would be read as part of \x9f.
    d["Text"] =
        Value(String("Gr\xc3\xbc\xc3\x9f"
                     "e \"x\"\n"));
    // A null string is written just like an empty one, so the difference is lost in the text.
    d["Null"] = Value(String());
    d["Bytes"] = Value(Bytes{1, 2, 3});
    d["NoBytes"] = Value(Bytes{});
    d["List"] = Value(Array{Value(true), Value(Array{})});
    d["Nested"] = Value(inner);
    d["Empty"] = Value(Dictionary{});

    const std::string expected = R"({
   "Bytes" : {
      "Type" : "Base64",
      "Value" : "AQID"
   },
   "Empty" : {
      "Type" : "Dictionary",
      "Value" : {}
   },
   "Float" : {
      "Type" : "Float",
      "Value" : 0.5
   },
   "Inf" : {
      "Type" : "Float",
      "Value" : -1.7976931348623157e+308
   },
   "List" : {
      "Type" : "Array",
      "Value" : [
         {
            "Type" : "Bool",
            "Value" : true
         },
         {
            "Type" : "Array",
            "Value" : []
         }
      ]
   },
   "Nested" : {
      "Type" : "Dictionary",
      "Value" : {
         "a" : {
            "Type" : "Int",
            "Value" : -3
         },
         "b" : {
            "Type" : "Bool",
            "Value" : false
         }
      }
   },
   "NoBytes" : {
      "Type" : "Base64",
      "Value" : ""
   },
   "Null" : {
      "Type" : "String",
      "Value" : ""
   },
   "Text" : {
      "Type" : "String",
      "Value" : "Gr\u00fc\u00dfe \"x\"\n"
   },
   "UInt" : {
      "Type" : "UInt",
      "Value" : 2
   }
}
)";
    EXPECT_EQ(Util::ValueToJsonText(d), expected + '\0');
}

TEST(TypedJson, EveryKindComesBackAsItWas)
{
    // All 256 byte values, NUL included, go through Base64. As 256 is 85 groups of three and one
    // byte over, the padded ending is exercised as well.
    std::vector<uint8_t> everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.push_back(static_cast<uint8_t>(i));
    // These are the values a text form loses most easily: a fraction without an exact binary form,
    // negative zero, both ends of the finite range, the smallest subnormal and the infinities.
    const float floats[] = {0.1f,
                            -0.0f,
                            FLT_MAX,
                            -FLT_MAX,
                            FLT_TRUE_MIN,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};

    Dictionary d;
    d["u0"] = Value(0u);
    d["uMax"] = Value(UINT32_MAX);
    d["iMin"] = Value(INT32_MIN);
    d["iMax"] = Value(INT32_MAX);
    d["t"] = Value(true);
    d["f"] = Value(false);
    // Covers quotes, a backslash, control characters and characters of two and four UTF-8 bytes,
    // each of which must survive escaping.
    d["s"] =
        Value(String("Gr\xc3\xbc\xc3\x9f"
                     "e \"q\" \\ \t\n\x01 \xf0\x9f\x8e\xb5"));
    d["s empty"] = Value(String(""));
    d["bytes"] = Value(everyByte);
    d["no bytes"] = Value(Bytes{});
    d["array"] = Value(Array{Value(1u), Value("two"), Value(Array{}), Value(Dictionary{{"x", Value(int32_t(-1))}})});
    // Keys get the same treatment as texts: an empty key is valid, and quotes and non-ASCII
    // characters in a key must come back unchanged.
    d["dict"] = Value(Dictionary{{"", Value(1u)}, {"k\xc3\xa9y with \"quotes\"", Value(Dictionary{})}});
    for (std::size_t i = 0; i < std::size(floats); ++i)
        d["float " + String::Number(uint32_t(i))] = Value(floats[i]);

    const std::string text = Util::ValueToJsonText(d);
    // The written text already ends in its NUL, so it goes to the reader directly; the Parse
    // helper would add a second one.
    const auto back = Util::ValueFromJsonText(text.data(), text.size());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(Value(*back) == Value(d));
    // Floats come back to the bit, the sign of zero included.
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        const auto f = back->GetFloat("float " + String::Number(uint32_t(i)));
        ASSERT_TRUE(f.has_value());
        // Bit patterns are compared because == holds -0.0 and 0.0 to be equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(*f), std::bit_cast<uint32_t>(floats[i]));
    }
}

TEST(TypedJson, NullTextComesBackEmptyAndNotNull)
{
    Dictionary d;
    d["n"] = Value(String());
    const std::string text = Util::ValueToJsonText(d);
    const auto back = Util::ValueFromJsonText(text.data(), text.size());
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->GetString("n").has_value());
    EXPECT_FALSE(back->GetString("n")->IsNull());
    EXPECT_TRUE(back->GetString("n")->IsEmpty());
    // Keys read back are never null either.
    EXPECT_FALSE(back->begin()->first.IsNull());
}

TEST(TypedJson, ReadsWithTheLibrarysConversions)
{
    struct Case {
        const char* text;
        Value expected;
    };
    // "Type" decides the resulting kind and the JSON value is converted to it: true becomes 1.0,
    // null becomes 0.0, 2.9 is cut to 2, and the number 12 becomes the text "12".
    const Case cases[] = {
        {R"({"v": {"Type": "Float", "Value": 3}})", Value(3.0f)},
        {R"({"v": {"Type": "Float", "Value": true}})", Value(1.0f)},
        {R"({"v": {"Type": "Float", "Value": null}})", Value(0.0f)},
        {R"({"v": {"Type": "Int", "Value": 2.9}})", Value(int32_t(2))},
        {R"({"v": {"Type": "Bool", "Value": 5}})", Value(true)},
        {R"({"v": {"Type": "String", "Value": 12}})", Value("12")},
        {R"({"v": {"Type": "Base64", "Value": "AQID"}})", Value(Bytes{1, 2, 3})},
        // Other members of a typed object are ignored, and comments are allowed.
        {R"({"v": {"Type": "UInt", "Value": 4, "Note": [1]}} // saved by hand)", Value(4u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Parse(c.text);
        ASSERT_TRUE(d.has_value());
        // Stops before at(), which would throw for a missing key.
        ASSERT_EQ(d->count("v"), 1u);
        EXPECT_TRUE(d->at("v") == c.expected);
    }
}

TEST(TypedJson, BlockSizesAtTheEdges)
{
    // A block of size 0 is a valid empty dictionary, unlike a text that cannot be read, which
    // gives nullopt.
    EXPECT_EQ(Util::ValueFromJsonText(nullptr, 0), Dictionary());
    // Only the NUL: an empty text, which is no JSON.
    EXPECT_EQ(Util::ValueFromJsonText("", 1), std::nullopt);
    // The last byte is the stored NUL and is never read: without it the text is one byte short.
    const std::string unterminated = R"({"v": {"Type": "UInt", "Value": 1}})";
    EXPECT_EQ(Util::ValueFromJsonText(unterminated.data(), unterminated.size()), std::nullopt);
}

// Damaged saved states must answer "no value", never throw out of the reader: a mistyped
// "Value" makes the JSON library throw, and the reader catches it.
TEST(TypedJson, MalformedTextsGiveNoValue)
{
    // The root must be an object, and each member an object with both "Type" and "Value". Type
    // names are case-sensitive, so "float" fails. A good member does not save a bad neighbour, and
    // errors deeper in arrays and dictionaries count too. Numbers must fit: 4294967296 is one
    // above the largest UInt and 2147483648 one above the largest Int. The last text lacks its
    // outer closing brace.
    const char* cases[] = {
        "not json",
        "[]",
        R"("text")",
        R"({"v": 1})",
        R"({"v": {"Type": "UInt"}})",
        R"({"v": {"Value": 1}})",
        R"({"v": {"Type": "float", "Value": 1.5}})",
        R"({"v": {"Type": "Double", "Value": 1.5}})",
        R"({"v": {"Type": "", "Value": 1}})",
        R"({"v": {"Type": 1, "Value": 1}})",
        R"({"ok": {"Type": "UInt", "Value": 1}, "v": {"Type": "float", "Value": 1}})",
        R"({"v": {"Type": "Array", "Value": {}}})",
        R"({"v": {"Type": "Array", "Value": [1]}})",
        R"({"v": {"Type": "Dictionary", "Value": []}})",
        R"({"v": {"Type": "Dictionary", "Value": {"x": 1}}})",
        // Mistyped contents.
        R"({"v": {"Type": "Float", "Value": "1.5"}})",
        R"({"v": {"Type": "UInt", "Value": -1}})",
        R"({"v": {"Type": "UInt", "Value": 4294967296}})",
        R"({"v": {"Type": "Int", "Value": []}})",
        R"({"v": {"Type": "Int", "Value": 2147483648}})",
        R"({"v": {"Type": "Bool", "Value": "true"}})",
        R"({"v": {"Type": "String", "Value": {}}})",
        R"({"v": {"Type": "Base64", "Value": [1]}})",
        R"({"v": {"Type": {"nested": 1}, "Value": 1}})",
        R"({"v": {"Type": "Array", "Value": [{"Type": "Float", "Value": "x"}]}})",
        R"({"v": {"Type": "Dictionary", "Value": {"x": {"Type": "UInt", "Value": -5}}}})",
        R"({"v": {"Type": "UInt", "Value": 1})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Parse(text), std::nullopt);
    }
}

TEST(TypedJson, DeepNestingGivesNoValue)
{
    std::string deep;
    // Each round opens two objects, so the text goes 10000 levels deep and closes none of them.
    // The reader must still return normally, with no value.
    for (int i = 0; i < 5000; ++i)
        deep += R"({"d": {"Type": "Dictionary", "Value": )";
    EXPECT_EQ(Parse(deep), std::nullopt);
}

TEST(TypedJson, PartsReadAndFailLikeTheWhole)
{
    Json::Value item(Json::objectValue);
    item["Type"] = "UInt";
    // JsonCpp stores this 5 as a signed integer; it still reads as UInt because it is not
    // negative.
    item["Value"] = 5;
    Json::Value list(Json::arrayValue);
    list.append(item);

    EXPECT_TRUE(Util::ArrayFromJson(list) == std::optional<Array>(Array{Value(5u)}));
    EXPECT_EQ(Util::ArrayFromJson(item), std::nullopt);
    EXPECT_EQ(Util::DictionaryFromJson(list), std::nullopt);
    // Here the type name and the content are passed separately, without the object that normally
    // wraps them.
    EXPECT_TRUE(Util::ValueFromTypedJson("Int", Json::Value(-4)) == std::optional<Value>(Value(int32_t(-4))));
    EXPECT_EQ(Util::ValueFromTypedJson("Float", Json::Value("x")), std::nullopt);
    EXPECT_EQ(Util::ValueFromTypedJson("FLOAT", Json::Value(1.0)), std::nullopt);

    // The empty object has neither "Type" nor "Value", so the list that was read successfully
    // above now fails as a whole.
    list.append(Json::Value(Json::objectValue));
    EXPECT_EQ(Util::ArrayFromJson(list), std::nullopt);
}

// Saved states come from hosts and disks: mutated and truncated texts never crash the reader.
TEST(TypedJson, SurvivesMutatedAndTruncatedTexts)
{
    Dictionary d;
    d["Major Version"] = Value(2u);
    d["DSP State"] = Value(Dictionary{{"Gain", Value(-6.5f)}, {"Bands", Value(Array{Value(1u), Value(true)})}});
    d["Session UUID"] = Value(Bytes{0xde, 0xad, 0xbe, 0xef});
    d["Name"] = Value("Imager");
    const std::string good = Util::ValueToJsonText(d);

    // A fixed seed repeats the same sequence of damaged texts in each run.
    std::mt19937 random(42);
    // The characters favour JSON's own syntax: brackets, quotes, number parts, escapes, and
    // letters of the literals and type names, plus a control byte and a byte that is invalid in
    // UTF-8. The literal is split after \xff because the F that follows is a hex digit.
    const std::string alphabet =
        "{}[]\":,-.0123456789eE \n\\/tfnul\x01\xff"
        "FloatUIntTypeValue";
    for (int round = 0; round < 4000; ++round) {
        std::string text = good;
        TestSupport::MutateText(text, random, alphabet, 3);
        // A damaged text answers, never throws: no value, or a value that can be written and read
        // back in turn (a text with a stray byte comes back with U+FFFD in its place).
        std::optional<Dictionary> read;
        ASSERT_NO_THROW(read = Util::ValueFromJsonText(text.data(), text.size())) << text;
        // Having no value is an accepted answer; only a text that was read goes on to be written
        // and read again.
        if (read) {
            std::string again;
            ASSERT_NO_THROW(again = Util::ValueToJsonText(*read)) << text;
            const std::optional<Dictionary> reread = Util::ValueFromJsonText(again.data(), again.size());
            ASSERT_TRUE(reread.has_value()) << again;
            // Only the number of top-level entries is compared, since replaced bytes may change
            // the texts themselves.
            EXPECT_EQ(reread->size(), read->size()) << again;
        }
    }
    // Every cut before the closing brace loses the object and gives no value.
    const std::size_t closing = good.rfind('}');
    // The longest cut has length closing, which keeps everything before that brace but not the
    // brace itself. Length 0 leaves just the NUL.
    for (std::size_t length = 0; length <= closing; ++length) {
        // Each cut gets its own NUL, so the byte the reader drops is not part of the text under
        // test.
        std::string cut = good.substr(0, length) + '\0';
        EXPECT_EQ(Util::ValueFromJsonText(cut.data(), cut.size()), std::nullopt) << length;
    }
}

}  // namespace
