/*
 * Checks the value types that UI::AddCanvasTypes registers with a PropertySerializer: which texts
 * a type reads, what it writes back, which C++ type ends up in the boost::any and which bound
 * objects it accepts. Most cases run text to value to text through RoundTrip, where an empty
 * optional stands for a refused text. The later tests hand values straight to SerializeValue, or
 * store them in a PropertyHolder whose typed setters compete with layout values. The user's
 * decimal separator is shared static state, so the tests about number text set it through
 * SeparatorScope before they convert anything.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/core/Geometry.h"

namespace {

using Util::PropertySerializer;

// Restores the user's decimal separator that a test changes.
struct SeparatorScope {
    // This initializer runs before the constructor body, so the old separator is read before it is
    // overwritten.
    char saved = String::UserDecimalSeparator;
    explicit SeparatorScope(char separator) { String::UserDecimalSeparator = separator; }
    ~SeparatorScope() { String::UserDecimalSeparator = saved; }
};

// Reads the text and writes the value back. A refused text gives nullopt quietly, while a value
// that can't be written also gives nullopt but records a failure first, so it can't pass for an
// expected refusal.
std::optional<std::string> RoundTrip(const PropertySerializer& serializer, const char* type, const char* text)
{
    const auto parsed = serializer.Deserialize(type, text);
    if (!parsed)
        return std::nullopt;
    // None of the texts used here may be taken for a connection; the value alone carries the
    // result.
    EXPECT_TRUE(parsed->connection.empty());
    const std::optional<String> written = serializer.SerializeValue(type, parsed->value, boost::any());
    EXPECT_TRUE(written) << "what was read can be written";
    return written ? std::optional<std::string>(written->Bytes()) : std::nullopt;
}

TEST(CanvasPropertyTypesTest, ReadsAndWritesEveryBuiltInType)
{
    // Fixes the separator so that the float rows don't depend on the machine's setting. "0,5" must
    // still read as 0.5 although the separator is a point.
    SeparatorScope dot('.');
    PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);

    // One row: the type name, the text to read and the text expected back, with nullopt for a text
    // that has to be refused.
    struct Case {
        const char* type;
        const char* text;
        std::optional<std::string> written;
    };
    // The integer rows sit on both sides of the 32-bit limits: 2147483648 is one above the highest
    // int and is refused, not wrapped. Blanks and a plus sign are read but not kept, so " +12 "
    // comes back as "12". A rect text is left, top, width, height; for "2147483647, 0, 2, 1" the
    // right edge would be 2147483647 + 2 - 1 = 2147483648. Only the checked types accept
    // "invalid", which they also write for a value that isn't set.
    const Case cases[] = {
        {"Int", "-2147483648", "-2147483648"},
        {"Int", " +12 ", "12"},
        {"Int", "2147483648", std::nullopt},
        {"Int", "1.5", std::nullopt},
        {"UInt", "4294967295", "4294967295"},
        {"UInt", "-1", std::nullopt},
        {"UInt", "4294967296", std::nullopt},
        {"Point", "3, -4", "3, -4"},
        {"Point", "1, 2, 3", std::nullopt},
        {"Point", "1", std::nullopt},
        {"Point", "1; 2", std::nullopt},
        {"Size", "-5, 6", "-5, 6"},
        {"Rect", "10, 20, 30, 40", "10, 20, 30, 40"},
        {"Rect", "10, 20, 0, 0", "10, 20, 0, 0"},
        {"Rect", "1, 2, 3", std::nullopt},
        {"Rect", "2147483647, 0, 2, 1", std::nullopt},  // the right edge would leave the 32-bit range
        {"Checked Rect", "invalid", "invalid"},
        {"Checked Rect", "0, 0, 5, 5", "0, 0, 5, 5"},
        {"Checked Rect", "garbage", std::nullopt},
        {"String", "", ""},
        {"String", " keeps blanks ", " keeps blanks "},
        {"KeyPath", "dsp.Global.Global Bypass", "dsp.Global.Global Bypass"},
        {"Image", "UI/png/Knob.png", "UI/png/Knob.png"},
        {"CommandID", "Undo", "Undo"},
        {"Float", "1", "1.000000"},
        {"Float", "0,5", "0.500000"},
        {"Float", "-0.25", "-0.250000"},
        {"Float", "", std::nullopt},
        {"Float", "nan", std::nullopt},
        {"Checked Float", "invalid", "invalid"},
        {"Checked Float", "2.5", "2.500000"},
        {"Checked UInt", "17", "17"},
        {"Checked UInt", "-17", std::nullopt},
        {"Checked Int", "-17", "-17"},
        {"Checked Int", "invalid", "invalid"},
        {"Checked Int", "", "0"},  // an empty text is the number 0
        {"Checked Int", "no number", std::nullopt},
        {"Checked Int", "INVALID", std::nullopt},  // only the exact text is no value
        {"Checked Point", "1, 2", "1, 2"},
        {"Checked Point", "1, 2, 3", std::nullopt},
        {"Bool", "TRUE", "true"},
        {"Bool", "False", "false"},
        {"Bool", " true", std::nullopt},
        {"Bool", "yes", std::nullopt},
        {"Float Range", "5, 1", "1.000000, 5.000000"},
        {"Float Range", "0.5, 0,5", std::nullopt},  // split at every comma first
        {"UInt Range", "9, 2", "2, 9"},
        {"UInt Range", "1, -2", std::nullopt},
        {"Color", "566068", "566068"},
        {"Color", "#ebebeb", "EBEBEB"},
        {"Color", "E0F0FF.80", "E0F0FF.80"},
        {"Color", "E0F0FF", "E0F0FF"},
        {"Color", "E0F0FF80", std::nullopt},
        {"Checked Color", "EBEBEB.00", "EBEBEB.00"},
        {"Checked Color", "invalid", "invalid"},
        {"Checked Color", "nope", std::nullopt},
    };
    for (const Case& c : cases) {
        // Puts the type and the text into a failure message, since the comparison itself doesn't
        // tell which row failed.
        SCOPED_TRACE(testing::Message() << c.type << " '" << c.text << "'");
        EXPECT_EQ(RoundTrip(serializer, c.type, c.text), c.written);
    }
}

// A matching text doesn't prove the stored type, so this looks inside the any. The by-value
// any_cast throws unless the type matches exactly, which makes each cast a check of its own.
TEST(CanvasPropertyTypesTest, ValuesHaveTheDocumentedTypes)
{
    PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    const auto rect = serializer.Deserialize("Rect", "10, 20, 30, 40");
    ASSERT_TRUE(rect);
    // Rect takes left, right, top, bottom with inclusive edges, unlike the text: 10 + 30 - 1 gives
    // the right edge 39, and 20 + 40 - 1 gives the bottom edge 59.
    EXPECT_EQ(boost::any_cast<UI::Rect>(rect->value), UI::Rect(10, 39, 20, 59));
    // A width and height of 0 are a valid text for an empty rect, not a refusal.
    const auto empty = serializer.Deserialize("Rect", "4, 4, 0, 0");
    EXPECT_TRUE(boost::any_cast<UI::Rect>(empty->value).IsEmpty());
    // Six digits carry no alpha, so the top byte becomes FF and the colour is opaque.
    EXPECT_EQ(boost::any_cast<unsigned int>(serializer.Deserialize("Color", "#13161a")->value), 0xFF13161Au);
    // An empty text is a real value: the string is empty but not null.
    EXPECT_EQ(boost::any_cast<String>(serializer.Deserialize("String", "")->value).IsNull(), false);
    EXPECT_FALSE(boost::any_cast<checked_value<unsigned int>>(serializer.Deserialize("Checked Color", "invalid")->value)
                     .IsValid());
    EXPECT_EQ(boost::any_cast<checked_value<int>>(serializer.Deserialize("Checked Int", "7")->value),
              checked_value<int>(7));
    // The two hex digits after the dot are the alpha and go to the top byte, in front of the
    // colour: E0F0FF.80 becomes 0x80E0F0FF.
    EXPECT_EQ(boost::any_cast<unsigned int>(serializer.Deserialize("Color", "E0F0FF.80")->value), 0x80E0F0FFu);
    // The ends are put in order while reading, so "5, 1" is the range from 1 to 5.
    EXPECT_EQ(boost::any_cast<value_range<float>>(serializer.Deserialize("Float Range", "5, 1")->value),
              value_range<float>(1.0f, 5.0f));
}

TEST(CanvasPropertyTypesTest, EveryTypeIsRegisteredOnceAndTheFirstStays)
{
    PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    const char* names[] = {"Int",          "UInt",        "Point",         "Size",          "Rect",
                           "Checked Rect", "String",      "KeyPath",       "Image",         "Float",
                           "Checked UInt", "Checked Int", "Checked Point", "Checked Float", "Bool",
                           "Float Range",  "UInt Range",  "Color",         "Checked Color", "CommandID"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(serializer.FindType(name), nullptr);
    }
    // A second registration under a taken name returns false and must not replace the first. Its
    // writer would answer "other", which the next check would notice.
    EXPECT_FALSE(serializer.RegisterType<UI::Rect>(
        "Rect", [](const UI::Rect&) { return String("other"); },
        [](const String&) { return checked_value<UI::Rect>(); }));
    // Inclusive edges turn back into sizes here: 9 - 0 + 1 = 10 wide and 4 - 0 + 1 = 5 high.
    EXPECT_EQ(serializer.SerializeValue("Rect", boost::any(UI::Rect(0, 9, 0, 4)), boost::any()), String("0, 0, 10, 5"));
}

TEST(CanvasPropertyTypesTest, WrittenFloatsUseAPointWhateverTheUsersSeparator)
{
    SeparatorScope comma(',');
    PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    EXPECT_EQ(serializer.SerializeValue("Float", boost::any(0.5f), boost::any()), String("0.500000"));
    EXPECT_EQ(serializer.SerializeValue("Checked Float", boost::any(checked_value<float>(-2.25f)), boost::any()),
              String("-2.250000"));
    EXPECT_EQ(RoundTrip(serializer, "Float", "0,5"), "0.500000") << "a single float still reads a comma";
    EXPECT_EQ(RoundTrip(serializer, "Float Range", "5, 1"), "1.000000, 5.000000");
    // The point keeps the comma free as the separator of the two ends. With the user's comma the
    // text would be "0,500000, 2,000000", which splits into four parts and could not be read back.
    const std::optional<String> range =
        serializer.SerializeValue("Float Range", boost::any(value_range<float>(0.5f, 2.0f)), boost::any());
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, String("0.500000, 2.000000"));
    const auto read = serializer.Deserialize("Float Range", *range);
    ASSERT_TRUE(read) << "a saved range reads back on the same system";
    EXPECT_EQ(boost::any_cast<value_range<float>>(read->value), value_range<float>(0.5f, 2.0f));
}

TEST(CanvasPropertyTypesTest, BindingsNeedTheExactValueType)
{
    PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    Controller::FloatParamMemory gain(0.5f, value_range<float>(0.0f, 1.0f));
    // An any keeps the static type it is given, so the pointer is cast to KVCObject* first; a
    // FloatParamMemory* inside would be a different type.
    const boost::any found(static_cast<Controller::KVCObject*>(&gain));
    EXPECT_TRUE(serializer.CanBind("Float", found));
    EXPECT_FALSE(serializer.CanBind("Int", found));
    EXPECT_FALSE(serializer.CanBind("Checked Float", found));

    // An unsigned source fits Color because both use unsigned int. Checked Color holds a
    // checked_value<unsigned int>, and no conversion is made for it.
    Controller::EnumParamMemory index(3u, value_range<unsigned int>(0u, 9u));
    const boost::any unsignedSource(static_cast<Controller::KVCObject*>(&index));
    EXPECT_TRUE(serializer.CanBind("Color", unsignedSource)) << "a colour is an unsigned int";
    EXPECT_FALSE(serializer.CanBind("Checked Color", unsignedSource));
    // An empty any, as when a look-up found nothing, binds to no Float.
    EXPECT_FALSE(serializer.CanBind("Float", boost::any()));
}

// The code setters store only a value of the property's own type, and emit on every store.
TEST(CanvasPropertyTypesTest, TypedSettersStoreOnlyTheirOwnValueType)
{
    Util::PropertyHolder holder;
    holder.AddUIntProperty("Tint", "Color", 0xFF000000u);
    holder.AddTypedProperty("Frame", "Rect", UI::Rect(0, 9, 0, 9));
    holder.AddTypedProperty("Origin", "Point", UI::Point(1, 1));
    holder.AddTypedProperty("Extent", "Size", UI::Size(2, 2));
    holder.AddTypedProperty("Clip", "Checked Rect", checked_value<UI::Rect>());
    holder.AddTypedProperty("Anchor", "Checked Point", checked_value<UI::Point>());
    // One counter serves all six properties, so it shows both that refused sets stay silent and
    // that stores emit.
    int changes = 0;
    Trackable tracker;
    for (const char* name : {"Tint", "Frame", "Origin", "Extent", "Clip", "Anchor"})
        holder.GetPropertyChangedSignal(name).Connect(tracker, [&changes] { ++changes; });

    EXPECT_FALSE(holder.SetCheckedUIntProperty("Tint", checked_value<unsigned int>(1u))) << "a colour is unchecked";
    EXPECT_EQ(holder.GetUIntProperty("Tint"), 0xFF000000u);
    // Frame holds a Rect, so a Point is refused. An unknown name is refused in the same way.
    EXPECT_FALSE(holder.SetPointProperty("Frame", UI::Point(3, 4)));
    EXPECT_FALSE(holder.SetRectProperty("Missing", UI::Rect()));
    EXPECT_EQ(changes, 0);

    EXPECT_TRUE(holder.SetRectProperty("Frame", UI::Rect(0, 9, 0, 9))) << "an equal value is stored too";
    EXPECT_TRUE(holder.SetPointProperty("Origin", UI::Point(-3, 4)));
    EXPECT_TRUE(holder.SetSizeProperty("Extent", UI::Size(5, 6)));
    EXPECT_TRUE(holder.SetCheckedRectProperty("Clip", checked_value<UI::Rect>(UI::Rect(1, 2, 3, 4))));
    EXPECT_TRUE(holder.SetCheckedPointProperty("Anchor", checked_value<UI::Point>(UI::Point(7, 8))));
    // Five stores give five signals, the equal value for Frame included.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(holder.GetTypedProperty<UI::Point>("Origin"), UI::Point(-3, 4));
    EXPECT_EQ(holder.GetTypedProperty<UI::Size>("Extent"), UI::Size(5, 6));
    EXPECT_EQ(holder.GetTypedProperty<checked_value<UI::Rect>>("Clip"), checked_value<UI::Rect>(UI::Rect(1, 2, 3, 4)));

    // A refused set still detaches the property from later layout values.
    PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    EXPECT_FALSE(holder.SetCheckedUIntProperty("Tint", checked_value<unsigned int>(2u)));
    // Without the detaching, this text would store 0xFF102030. Tint keeps its first value because
    // the refused sets above already cut it off from the layout.
    serializer.DeserializeProperty(holder, "Tint", "Color", "102030").Emit();
    EXPECT_EQ(holder.GetUIntProperty("Tint"), 0xFF000000u);
}

}  // namespace
