/*
 * Checks how a property holder takes values from the classes of a style sheet and when it refuses
 * them. The sheet keeps values as a type name and a text, and the serializer registered here turns
 * the text into a typed value. The classes added by code come first and those of the class
 * property after them, and the last class that has the property wins. Values set by code or marked
 * explicit are kept against the sheet. The fixture has to hand the serializer to the sheet before
 * a class value can be converted.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"

namespace {

using Util::PropertyHolder;
using Util::PropertySerializer;
using Util::StyleSheet;

// The serializer is declared before the sheet and the holder, so it is destroyed after both; the
// sheet was given its address. The sheet is shared, so tests can attach it to holders of their
// own.
class StyledHolder : public testing::Test {
protected:
    StyledHolder()
    {
        // A type is registered as a pair of functions, value to text and text to value. A text
        // that does not parse gives an invalid checked value, which is how a failed conversion is
        // reported.
        serializer.RegisterType<int>(
            "Int", [](const int& v) { return String::Number(static_cast<int32_t>(v)); },
            [](const String& t) {
                const std::optional<int32_t> v = t.ToInt();
                return v ? checked_value<int>(*v) : checked_value<int>();
            });
        serializer.RegisterType<bool>(
            "Bool", [](const bool& v) { return String(v ? "true" : "false"); },
            [](const String& t) {
                // Only the two exact spellings are accepted; any other text is invalid rather than
                // false.
                if (t == "true" || t == "false")
                    return checked_value<bool>(t == "true");
                return checked_value<bool>();
            });
        // The sheet's serializer is set by filling it; an empty text is enough.
        sheet->AddPropertiesFromJSONString("{ \"Classes\": [] }", &serializer);
        holder.SetStyleSheet(sheet);
    }

    // Connects to the property's signal on the first call for a name, so counting starts there and
    // not at the creation of the property. A test calls it once before the step under test and
    // compares the later result with that number.
    int Emitted(const char* name)
    {
        auto& count = counts[name];
        if (!connected[name]) {
            // The handler keeps a reference to the map element. This works because a std::map does
            // not move its elements when others are inserted.
            holder.GetPropertyChangedSignal(name).Connect(tracker, [&count] { ++count; });
            connected[name] = true;
        }
        return count;
    }

    PropertySerializer serializer;
    std::shared_ptr<StyleSheet> sheet = std::make_shared<StyleSheet>();
    PropertyHolder holder;
    Trackable tracker;
    std::map<std::string, int> counts;
    std::map<std::string, bool> connected;
};

TEST_F(StyledHolder, TheLastClassThatHasThePropertyWins)
{
    sheet->SetClassProperty("A", "Width", "Int", "1");
    sheet->SetClassProperty("B", "Width", "Int", "2");

    struct Case {
        const char* label;
        std::vector<const char*> addedByCode;
        const char* classProperty;
        // 0 also stands for "no class has it": the property is added with 0, and the check on the
        // sheet's answer below relies on this.
        int expected;
    };
    const Case cases[] = {
        {"A then B by code", {"A", "B"}, nullptr, 2},
        {"B then A by code", {"B", "A"}, nullptr, 1},
        {"A named by the Class property, B by code", {"B"}, "A", 1},
        {"only a class without the property", {"C"}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a holder of its own, so no classes carry over; only the sheet is shared.
        PropertyHolder styled;
        styled.SetStyleSheet(sheet);
        // The property exists before the classes are added, so they restyle it. The next test
        // turns this order round.
        styled.AddIntProperty("Width", "Int", 0);
        if (c.classProperty != nullptr)
            styled.SetClassList("Class", PropertyHolder::ClassList(String(c.classProperty)));
        for (const char* name : c.addedByCode)
            styled.AddStyleClass(name);
        // With B added by code and A in the class property, the order is B, A. A is last, so the
        // result is 1 although B was added later.
        EXPECT_EQ(styled.GetIntProperty("Width"), c.expected);
        const auto fromSheet = styled.GetStyleSheetProperty("Width");
        EXPECT_EQ(fromSheet.has_value(), c.expected != 0);
    }
}

// The classes are searched last first, those of the "Class" property (text or list) after the
// ones added by code, for a property being added as for one asked about.
TEST_F(StyledHolder, AddingAPropertySearchesTheClassesLastFirst)
{
    sheet->SetClassProperty("A", "Width", "Int", "1");
    sheet->SetClassProperty("B", "Width", "Int", "2");
    sheet->SetClassProperty("C", "Width", "Int", "3");
    // D has no width, so a search that reaches it has to go on to the class before it.
    sheet->SetClassProperty("D", "Height", "Int", "4");

    struct Case {
        const char* label;
        std::vector<const char*> addedByCode;
        std::optional<PropertyHolder::ClassList> classProperty;
        std::optional<int> expected;
    };
    // In the first case the order is C, A, B, and the search from the end stops at B with 2. In
    // the fifth the text adds no class, D lacks the property, and C gives 3. The doubled blank
    // must not count as a class name.
    const Case cases[] = {
        {"text of two, a class by code", {"C"}, PropertyHolder::ClassList(String("A B")), 2},
        {"list of two, a class by code", {"C"}, PropertyHolder::ClassList(std::vector<String>{"B", "A"}), 1},
        {"a doubled blank and a class without it", {}, PropertyHolder::ClassList(String("A  D")), 1},
        {"the last class lacks it", {}, PropertyHolder::ClassList(std::vector<String>{"B", "D"}), 2},
        {"an empty text, classes by code", {"A", "C", "D"}, PropertyHolder::ClassList(String("")), 3},
        {"no class has it", {"D"}, PropertyHolder::ClassList(String("D")), std::nullopt},
        {"no class at all", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PropertyHolder styled;
        styled.SetStyleSheet(sheet);
        if (c.classProperty)
            styled.SetClassList("Class", *c.classProperty);
        for (const char* name : c.addedByCode)
            styled.AddStyleClass(name);
        // Asked before the property is added: the answer comes from the classes alone and needs no
        // entry in the holder.
        const auto fromSheet = styled.GetStyleSheetProperty("Width");
        ASSERT_EQ(fromSheet.has_value(), c.expected.has_value());
        if (fromSheet) {
            EXPECT_EQ(boost::any_cast<int>(fromSheet->value), *c.expected);
        }
        // The add has to run the same search: it takes the sheet's value where there is one and
        // the given 0 otherwise.
        styled.AddIntProperty("Width", "Int", 0);
        EXPECT_EQ(styled.GetIntProperty("Width"), c.expected.value_or(0));
    }
}

// A sheet value that fails to convert by throwing leaves no half-made property behind: the name
// can be added once the sheet is fixed.
TEST_F(StyledHolder, AnAddThatThrowsInTheSheetLeavesNoProperty)
{
    // A second type name for int whose reader throws, unlike the invalid result the fixture's
    // readers return.
    serializer.RegisterType<int>(
        "Failing", [](const int& v) { return String::Number(static_cast<int32_t>(v)); },
        [](const String&) -> checked_value<int> { throw std::runtime_error("no such value"); });
    sheet->SetClassProperty("A", "Width", "Failing", "1");
    holder.AddStyleClass("A");
    // Taken before the failing add, for the count afterwards and for the order number at the end.
    const std::size_t before = holder.PropertyCount();
    EXPECT_THROW(holder.AddIntProperty("Width", "Int", 0), std::runtime_error);
    EXPECT_EQ(holder.FindProperty("Width"), nullptr);
    EXPECT_EQ(holder.PropertyCount(), before);

    sheet->SetClassProperty("A", "Width", "Int", "5");
    const PropertyHolder::PropertyHandle width = holder.AddIntProperty("Width", "Int", 0);
    ASSERT_TRUE(width);
    EXPECT_EQ(holder.GetIntProperty("Width"), 5);
    // The failed add must not use up an order number either: the property gets the one directly
    // after those already present.
    EXPECT_EQ(width.entry->order, before + 1);
}

TEST_F(StyledHolder, AddingAPropertyPrefersTheSheetsValueOfTheSameType)
{
    sheet->SetClassProperty("A", "Width", "Int", "7");
    sheet->SetClassProperty("A", "Wrong", "Bool", "true");
    holder.AddStyleClass("A");
    const PropertyHolder::PropertyHandle width = holder.AddIntProperty("Width", "Int", 0);
    EXPECT_EQ(holder.GetIntProperty("Width"), 7);
    // The sheet's value becomes the base value too, not just the current one, and the property
    // goes on following that base.
    EXPECT_EQ(boost::any_cast<int>(width.entry->baseValue), 7);
    EXPECT_TRUE(width.entry->followsBaseValue);

    // A sheet value of another type would change the value type the window declared.
    holder.AddIntProperty("Wrong", "Int", 4);
    EXPECT_EQ(holder.GetIntProperty("Wrong"), 4);
}

// A scratch value may own what its value points at: it must come from wherever the value came from.
TEST_F(StyledHolder, AddingAPropertyTakesTheScratchWithItsValue)
{
    sheet->SetClassProperty("A", "Width", "Int", "7");
    sheet->SetClassProperty("A", "Wrong", "Bool", "true");
    // Reads the scratch kept in the entry's connection field. An empty one reads as "none"; one
    // holding anything but a string would make the cast throw.
    const auto scratchOf = [this](const char* name) {
        const boost::any& kept = holder.FindProperty(name)->second.connection;
        return kept.empty() ? std::string("none") : boost::any_cast<std::string>(kept);
    };

    // No class has been added yet, so the sheet has nothing to offer for this property.
    holder.AddProperty("Height", "Int", boost::any(3), boost::any(std::string("default")));
    EXPECT_EQ(scratchOf("Height"), "default") << "without a sheet value the default's scratch stays";

    holder.AddStyleClass("A");
    holder.AddProperty("Width", "Int", boost::any(0), boost::any(std::string("default")));
    EXPECT_EQ(holder.GetIntProperty("Width"), 7);
    EXPECT_EQ(scratchOf("Width"), "none") << "the sheet's value brings its own (empty) scratch";

    // The sheet's value is a bool for a property declared as int, so it is refused, and value and
    // scratch both stay those of the caller.
    holder.AddProperty("Wrong", "Int", boost::any(4), boost::any(std::string("default")));
    EXPECT_EQ(scratchOf("Wrong"), "default") << "a refused sheet value leaves the default's pair";
}

TEST_F(StyledHolder, ACodeSetSurvivesClassesAndOnlyTheBaseValueMoves)
{
    sheet->SetClassProperty("A", "Label X Offset", "Int", "7");
    PropertyHolder::Entry& entry = *holder.AddIntProperty("Label X Offset", "Int", 0).entry;
    // A set by code detaches the current value from the base value, so the class added below can
    // move the base to 7 while 5 stays visible.
    holder.SetIntProperty("Label X Offset", 5);
    // Counting starts after the set, so only an emission caused by the class would raise the
    // number.
    const int before = Emitted("Label X Offset");
    holder.AddStyleClass("A");
    EXPECT_EQ(holder.GetIntProperty("Label X Offset"), 5);
    EXPECT_EQ(boost::any_cast<int>(entry.baseValue), 7);
    EXPECT_EQ(Emitted("Label X Offset"), before) << "nothing to announce";
    // True does not mean that the visible value changed: the sheet's value was accepted as the
    // base, and 5 remains on top of it.
    EXPECT_TRUE(holder.UpdatePropertyFromStyleSheet("Label X Offset"));
    EXPECT_EQ(holder.GetIntProperty("Label X Offset"), 5);
}

TEST_F(StyledHolder, ExplicitValuesAreNotRestyled)
{
    sheet->SetClassProperty("A", "Label X Offset", "Int", "7");
    holder.AddIntProperty("Label X Offset", "Int", 0);
    // Reading a property from text marks it as explicit. Unlike the set by code in the previous
    // test, this keeps the sheet away until the mark is cleared.
    ASSERT_TRUE(serializer.DeserializeProperty(holder, "Label X Offset", "Int", "3").IsArmed());
    holder.AddStyleClass("A");
    EXPECT_EQ(holder.GetIntProperty("Label X Offset"), 3);
    holder.UpdatePropertiesFromStyleSheet();
    EXPECT_EQ(holder.GetIntProperty("Label X Offset"), 3);

    // Reset to the sheet: the explicit flag cleared, the sheet takes over.
    holder.SetPropertyFlag("Label X Offset", false);
    // With the mark gone, the update takes over the class's 7 in place of the explicit 3.
    EXPECT_TRUE(holder.UpdatePropertyFromStyleSheet("Label X Offset"));
    EXPECT_EQ(holder.GetIntProperty("Label X Offset"), 7);
}

TEST_F(StyledHolder, AWrongTypeStopsTheClassForTheRemainingProperties)
{
    holder.AddIntProperty("P1", "Int", 0);
    holder.AddIntProperty("P2", "Int", 0);
    holder.AddIntProperty("P3", "Int", 0);
    sheet->SetClassProperty("A", "P1", "Int", "1");
    sheet->SetClassProperty("A", "P2", "Int", "2");
    sheet->SetClassProperty("A", "P3", "Int", "3");
    sheet->SetClassProperty("A", "Bad", "Bool", "true");
    // Declared as int while the sheet offers a bool. The property is added before the class is
    // applied, so the mismatch is met during the walk over the properties.
    holder.AddIntProperty("Bad", "Int", 0);

    // The table's order is its own, so the test records which properties it visited before "Bad".
    std::vector<String> visited;
    // The walk stops at the mismatch, so which of the three properties get styled depends on the
    // table's order. Recording the names before "Bad" gives the expected set without assuming an
    // order.
    for (const PropertyHolder::Property& property : holder.GetProperties()) {
        if (property.first == "Bad")
            break;
        visited.push_back(property.first);
    }
    holder.ApplyStyleClass("A");
    for (const char* name : {"P1", "P2", "P3"}) {
        SCOPED_TRACE(name);
        const bool before = std::find(visited.begin(), visited.end(), String(name)) != visited.end();
        // Properties visited before the mismatch have a value from the sheet, which is not 0;
        // those after it still have the 0 they were added with.
        EXPECT_EQ(holder.GetIntProperty(name) != 0, before);
    }
    EXPECT_EQ(holder.GetIntProperty("Bad"), 0);
    EXPECT_FALSE(holder.UpdatePropertyFromStyleSheet("Bad")) << "the sheet's type differs";
}

TEST_F(StyledHolder, AddStyleClassIgnoresBlanksAndRepeats)
{
    sheet->SetClassProperty("A", "Width", "Int", "1");
    // Differs from "A" only in case. If names were matched without regard to case, the width could
    // become 9.
    sheet->SetClassProperty("a", "Width", "Int", "9");
    holder.AddIntProperty("Width", "Int", 0);
    const int before = Emitted("Width");
    // A name with a blank is refused as a whole and not split into two classes, so "a" is not
    // applied either.
    holder.AddStyleClass("a b");
    EXPECT_TRUE(holder.GetStyleClasses().empty());
    EXPECT_EQ(holder.GetIntProperty("Width"), 0);
    holder.AddStyleClass("A");
    // The repeat neither lengthens the list nor applies the class again, which the single emission
    // below confirms.
    holder.AddStyleClass("A");
    EXPECT_EQ(holder.GetStyleClasses(), std::vector<String>{"A"});
    EXPECT_EQ(Emitted("Width"), before + 1) << "applied once";
    EXPECT_EQ(holder.GetIntProperty("Width"), 1) << "class names are case-sensitive";
}

TEST_F(StyledHolder, ClassesOfTheClassPropertyKeepPriorityOverAClassAddedLater)
{
    sheet->SetClassProperty("A", "Width", "Int", "1");
    sheet->SetClassProperty("B", "Width", "Int", "2");
    holder.AddIntProperty("Width", "Int", 0);
    holder.SetClassList("Class", PropertyHolder::ClassList(String("A")));
    EXPECT_EQ(holder.GetIntProperty("Width"), 1);
    // B is added last in time but goes before the classes of the class property. The list reads B,
    // A, so A still wins and the width stays 1.
    holder.AddStyleClass("B");
    EXPECT_EQ(holder.GetIntProperty("Width"), 1);
    EXPECT_EQ(holder.GetClassList(), (std::vector<String>{"B", "A"}));
}

TEST_F(StyledHolder, AKeptReferenceFollowsReloads)
{
    sheet->SetVariable("gap", "4");
    holder.AddIntProperty("Gap", "Int", 0);
    const checked_value<String> resolved = sheet->ResolveValue("var(gap)");
    ASSERT_TRUE(resolved.IsValid());
    // The property is given the resolved text "4", while the reference itself is stored separately
    // as the source text. Without that, an update could not follow the variable.
    serializer.DeserializeProperty(holder, "Gap", "Int", resolved.value);
    holder.SetPropertySourceText("Gap", "var(gap)");
    EXPECT_EQ(holder.GetIntProperty("Gap"), 4);

    sheet->SetVariable("gap", "6");
    const int before = Emitted("Gap");
    // The update resolves the stored reference again and gets 6, even though the property is
    // explicit and would not take a class value.
    EXPECT_TRUE(holder.UpdatePropertyFromStyleSheet("Gap"));
    EXPECT_EQ(holder.GetIntProperty("Gap"), 6);
    EXPECT_EQ(Emitted("Gap"), before + 1);
    EXPECT_TRUE(holder.FindProperty("Gap")->second.sourceText.IsValid()) << "resolved again next time";

    sheet->SetVariable("gap", "not a number");
    // The reference resolves, but its text does not convert to int. The update reports failure and
    // the last good value stays.
    EXPECT_FALSE(holder.UpdatePropertyFromStyleSheet("Gap"));
    EXPECT_EQ(holder.GetIntProperty("Gap"), 6);

    // Clearing the sheet removes the variable, so the reference can no longer be resolved. That is
    // treated differently from a bad value: the source text goes away and the update succeeds.
    sheet->Clear();
    EXPECT_TRUE(holder.UpdatePropertyFromStyleSheet("Gap")) << "the reference is dropped";
    EXPECT_FALSE(holder.FindProperty("Gap")->second.sourceText.IsValid());
    EXPECT_EQ(holder.GetIntProperty("Gap"), 6) << "an explicit property keeps its value";
}

TEST_F(StyledHolder, WithoutASheetTheStyleOperationsDoNothing)
{
    PropertyHolder plain;
    plain.AddIntProperty("Width", "Int", 3);
    plain.AddStyleClass("A");
    // Without a sheet the class is not even remembered, so adding it has no later effect.
    EXPECT_TRUE(plain.GetStyleClasses().empty());
    plain.ApplyStyleClass("A");
    plain.UpdatePropertiesFromStyleSheet();
    EXPECT_FALSE(plain.UpdatePropertyFromStyleSheet("Width"));
    EXPECT_FALSE(plain.ApplyStyleSheetToProperty(*plain.FindProperty("Width")));
    EXPECT_EQ(plain.GetIntProperty("Width"), 3);
}

TEST_F(StyledHolder, HandlersMayAddPropertiesWhileAClassIsApplied)
{
    // Several styled properties, so that handlers run while the walk over the table still has
    // entries to visit.
    for (int i = 0; i < 8; ++i) {
        const String name = String("P%1").Arg(i);
        holder.AddIntProperty(name, "Int", 0);
        sheet->SetClassProperty("A", name, "Int", "1");
    }
    int added = 0;
    for (int i = 0; i < 8; ++i) {
        holder.GetPropertyChangedSignal(String("P%1").Arg(i)).Connect(tracker, [&] {
            // Each handler adds 32 properties to the table being walked, so the walk must not
            // depend on the table keeping its size or layout. The shared counter gives every
            // addition a name of its own.
            for (int k = 0; k < 32; ++k)
                holder.AddIntProperty(String("Extra %1").Arg(added++), "Int", 0);
        });
    }
    holder.ApplyStyleClass("A");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(holder.GetIntProperty(String("P%1").Arg(i)), 1);
    // Eight handlers with 32 additions each make 256. A property skipped or announced twice during
    // the walk would change this number.
    EXPECT_EQ(added, 8 * 32);
}

}  // namespace
