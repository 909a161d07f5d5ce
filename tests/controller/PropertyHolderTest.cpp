#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertyHolder.h"

namespace {

using Util::PropertyHolder;

// Counts the change signals of one property.
struct Emissions {
    Trackable tracker;
    int count = 0;
    Emissions(PropertyHolder& holder, const char* name)
    {
        holder.GetPropertyChangedSignal(name).Connect(tracker, [this] { ++count; });
    }
};

PropertyHolder::Entry& EntryOf(PropertyHolder& holder, const char* name)
{
    PropertyHolder::Property* property = holder.FindProperty(name);
    EXPECT_NE(property, nullptr) << name;
    return property->second;
}

TEST(PropertyHolderTest, StartsWithAnEmptyClassProperty)
{
    PropertyHolder holder;
    EXPECT_EQ(holder.PropertyCount(), 1u);
    const PropertyHolder::Property* property = holder.FindProperty("Class");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->second.typeName, checked_value<String>("Class"));
    EXPECT_EQ(property->second.order, 1u);
    const checked_value<PropertyHolder::ClassList> list = holder.GetClassListProperty("Class");
    ASSERT_TRUE(list.IsValid());
    EXPECT_TRUE(PropertyHolder::ClassesOf(list.value).empty());
    EXPECT_TRUE(holder.GetClassList().empty());
    EXPECT_EQ(holder.GetStyleSheet(), nullptr);
}

TEST(PropertyHolderTest, AddsEachNameOnceWithIncreasingOrder)
{
    PropertyHolder holder;
    const PropertyHolder::PropertyHandle width = holder.AddIntProperty("Width", "Int", 10);
    ASSERT_TRUE(width);
    EXPECT_EQ(width.holder, &holder);
    EXPECT_EQ(width.entry->order, 2u);
    EXPECT_TRUE(width.entry->followsBaseValue);
    EXPECT_FALSE(width.entry->isExplicit);
    EXPECT_FALSE(width.entry->sourceText.IsValid());

    const PropertyHolder::PropertyHandle again = holder.AddIntProperty("Width", "Int", 20);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.holder, nullptr);
    EXPECT_EQ(holder.GetIntProperty("Width"), 10);

    EXPECT_EQ(holder.AddBoolProperty("Visible", "Bool", true).entry->order, 3u);
    EXPECT_EQ(holder.AddStringProperty("Label", "String", "x").entry->order, 4u);
}

TEST(PropertyHolderTest, TypedGettersAnswerOnlyForTheExactType)
{
    PropertyHolder holder;
    holder.AddIntProperty("Width", "Int", 3);
    holder.AddUIntProperty("Tint", "Color", 0xFF102030u);
    EXPECT_EQ(holder.GetIntProperty("Width"), 3);
    EXPECT_EQ(holder.GetUIntProperty("Width"), std::nullopt);
    EXPECT_EQ(holder.GetFloatProperty("Width"), std::nullopt);
    EXPECT_EQ(holder.GetUIntProperty("Tint"), 0xFF102030u);
    EXPECT_EQ(holder.GetCheckedUIntProperty("Tint"), std::nullopt);
    EXPECT_EQ(holder.GetIntProperty("Missing"), std::nullopt);
    EXPECT_FALSE(holder.GetClassListProperty("Width").IsValid());
}

TEST(PropertyHolderTest, CodeSetEmitsEveryTimeAndDetachesEvenWhenRefused)
{
    PropertyHolder holder;
    PropertyHolder::Entry& width = *holder.AddIntProperty("Width", "Int", 3).entry;
    Emissions emissions(holder, "Width");

    EXPECT_TRUE(holder.SetIntProperty("Width", 3));
    EXPECT_EQ(emissions.count, 1) << "an equal value is announced as well";
    EXPECT_FALSE(width.followsBaseValue);

    PropertyHolder::Entry& height = *holder.AddIntProperty("Height", "Int", 4).entry;
    EXPECT_FALSE(holder.SetPropertyValueByName("Height", boost::any(true)));
    EXPECT_EQ(holder.GetIntProperty("Height"), 4);
    EXPECT_FALSE(height.followsBaseValue) << "a refused code set still detaches";
    EXPECT_EQ(holder.AssignPropertyValue(height, boost::any(9), boost::any()), 1);
    EXPECT_EQ(holder.GetIntProperty("Height"), 4) << "base values no longer reach the value";

    EXPECT_FALSE(holder.SetIntProperty("Missing", 1));
}

TEST(PropertyHolderTest, BaseValueAssignmentResults)
{
    struct Case {
        const char* label;
        bool detachFirst;
        boost::any value;
        int expected;
        int expectedValue;
        int expectedBase;
    };
    const Case cases[] = {
        {"following", false, boost::any(8), 2, 8, 8},
        {"detached", true, boost::any(8), 1, 3, 8},
        {"wrong type", false, boost::any(8u), 0, 3, 3},
        {"empty value", false, boost::any(), 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PropertyHolder holder;
        PropertyHolder::Entry& entry = *holder.AddIntProperty("Width", "Int", 3).entry;
        if (c.detachFirst)
            holder.SetIntProperty("Width", 3);
        holder.SetPropertySourceText("Width", "var(w)");
        Emissions emissions(holder, "Width");

        EXPECT_EQ(holder.AssignPropertyValue(entry, c.value, boost::any(String("kept"))), c.expected);
        EXPECT_EQ(emissions.count, 0) << "the assignment itself never emits";
        EXPECT_EQ(holder.GetIntProperty("Width"), c.expectedValue);
        EXPECT_EQ(boost::any_cast<int>(entry.baseValue), c.expectedBase);
        EXPECT_EQ(entry.connection.empty(), c.expected == 0);
        EXPECT_EQ(entry.sourceText.IsValid(), c.expected == 0) << "an assigned value has no source text";
        EXPECT_EQ(entry.sourceText.value, String("var(w)")) << "the text itself stays";
    }
}

TEST(PropertyHolderTest, SetPropertyValueEmitsOnlyWhenTheValueFollowed)
{
    PropertyHolder holder;
    PropertyHolder::Entry& entry = *holder.AddIntProperty("Width", "Int", 3).entry;
    Emissions emissions(holder, "Width");
    EXPECT_TRUE(holder.SetPropertyValue(entry, boost::any(5), boost::any()));
    EXPECT_EQ(emissions.count, 1);
    EXPECT_FALSE(holder.SetPropertyValue(entry, boost::any(5.0f), boost::any()));
    holder.SetIntProperty("Width", 6);
    EXPECT_FALSE(holder.SetPropertyValue(entry, boost::any(7), boost::any()));
    EXPECT_EQ(emissions.count, 2) << "only the code set emitted since";
    EXPECT_EQ(holder.GetIntProperty("Width"), 6);
}

TEST(PropertyHolderTest, AssignSettersKeepThePropertyOpenToLaterBaseValues)
{
    PropertyHolder holder;
    holder.AddBoolProperty("Enabled", "Bool", false);
    holder.AddUIntProperty("Count", "UInt", 1u);
    holder.AddStringProperty("Label", "String", "a");
    EXPECT_TRUE(holder.AssignBoolProperty("Enabled", true));
    EXPECT_TRUE(holder.AssignUIntProperty("Count", 2u));
    EXPECT_TRUE(holder.AssignStringProperty("Label", "b"));
    EXPECT_FALSE(holder.AssignBoolProperty("Count", true)) << "a type mismatch changes nothing";
    EXPECT_FALSE(holder.AssignBoolProperty("Missing", true));
    EXPECT_EQ(holder.GetBoolProperty("Enabled"), true);
    EXPECT_EQ(holder.GetUIntProperty("Count"), 2u);
    EXPECT_EQ(holder.GetStringProperty("Label"), String("b"));
    EXPECT_TRUE(EntryOf(holder, "Label").followsBaseValue);
    EXPECT_EQ(holder.AssignPropertyValue(EntryOf(holder, "Label"), boost::any(String("c")), boost::any()), 2);
    EXPECT_EQ(holder.GetStringProperty("Label"), String("c"));
}

TEST(PropertyHolderTest, ClassListsAndTheirClasses)
{
    struct Case {
        PropertyHolder::ClassList list;
        std::vector<String> classes;
        const char* text;
    };
    const Case cases[] = {
        {PropertyHolder::ClassList(String("a b")), {"a", "b"}, "a b"},
        {PropertyHolder::ClassList(String("single")), {"single"}, "single"},
        {PropertyHolder::ClassList(String("")), {}, ""},
        {PropertyHolder::ClassList(std::vector<String>{"x", "y", "x"}), {"x", "y", "x"}, "x y x"},
        {PropertyHolder::ClassList(std::vector<String>{}), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PropertyHolder::ClassesOf(c.list), c.classes);
        const String text = PropertyHolder::ClassListText(c.list);
        EXPECT_EQ(text, String(c.text));
        EXPECT_FALSE(text.IsNull());
    }

    PropertyHolder holder;
    Emissions emissions(holder, "Class");
    EXPECT_TRUE(holder.SetClassList("Class", PropertyHolder::ClassList(String("b a"))));
    EXPECT_EQ(emissions.count, 1);
    EXPECT_EQ(holder.GetClassList(), (std::vector<String>{"b", "a"}));
    EXPECT_FALSE(holder.SetClassList("Missing", PropertyHolder::ClassList(String("a"))));
}

TEST(PropertyHolderTest, FlagsAndSourceTexts)
{
    PropertyHolder holder;
    PropertyHolder::Entry& entry = *holder.AddIntProperty("Width", "Int", 3).entry;
    EXPECT_TRUE(holder.SetPropertyFlag("Width", true));
    EXPECT_TRUE(entry.isExplicit);
    EXPECT_TRUE(holder.SetPropertyFlag("Width", false));
    EXPECT_FALSE(entry.isExplicit);

    EXPECT_TRUE(holder.SetPropertySourceText("Width", "var(gap)"));
    EXPECT_EQ(entry.sourceText, checked_value<String>("var(gap)"));
    EXPECT_EQ(holder.GetIntProperty("Width"), 3) << "keeping a source text changes nothing else";
    EXPECT_TRUE(holder.ClearPropertySourceText("Width"));
    EXPECT_FALSE(entry.sourceText.IsValid());
    EXPECT_EQ(entry.sourceText.value, String(""));

    EXPECT_FALSE(holder.SetPropertyFlag("Missing", true));
    EXPECT_FALSE(holder.SetPropertySourceText("Missing", "x"));
    EXPECT_FALSE(holder.ClearPropertySourceText("Missing"));
}

TEST(PropertyHolderTest, MissingNamesGetASignalThatNeverFires)
{
    PropertyHolder holder;
    Signal<>& missing = holder.GetPropertyChangedSignal("Missing");
    EXPECT_EQ(&missing, &holder.GetPropertyChangedSignal("Other"));
    holder.AddIntProperty("Width", "Int", 1);
    EXPECT_NE(&missing, &holder.GetPropertyChangedSignal("Width"));
    EXPECT_EQ(holder.FindProperty(String()), nullptr);
    EXPECT_FALSE(holder.UpdatePropertyFromStyleSheet("Width")) << "no sheet attached";
    EXPECT_FALSE(holder.GetStyleSheetProperty("Width").has_value());
}

TEST(PropertyHolderTest, ANullNameIsTheEmptyName)
{
    PropertyHolder holder;
    ASSERT_TRUE(holder.AddIntProperty(String(), "Int", 1));
    EXPECT_FALSE(holder.AddIntProperty("", "Int", 2));
    EXPECT_EQ(holder.GetIntProperty(""), 1);
}

TEST(PropertyHolderTest, HandlersMayAddPropertiesWhileTheyRun)
{
    PropertyHolder holder;
    holder.AddIntProperty("Width", "Int", 1);
    Trackable tracker;
    int added = 0;
    holder.GetPropertyChangedSignal("Width").Connect(tracker, [&] {
        for (int i = 0; i < 64; ++i)
            holder.AddIntProperty(String("Extra %1").Arg(added++), "Int", i);
    });
    PropertyHolder::Entry* width = &EntryOf(holder, "Width");
    EXPECT_TRUE(holder.SetIntProperty("Width", 2));
    EXPECT_EQ(width, &EntryOf(holder, "Width")) << "entries stay where they are";
    EXPECT_EQ(holder.PropertyCount(), 66u);
}

TEST(PropertyHolderTest, AssignmentsAnnounceOnlyChanges)
{
    PropertyHolder holder;
    holder.AddBoolProperty("Enabled", "Bool", false);
    holder.AddUIntProperty("Count", "UInt", 1u);
    holder.AddStringProperty("Label", "String", "a");
    Emissions enabled(holder, "Enabled");
    Emissions count(holder, "Count");
    Emissions label(holder, "Label");
    EXPECT_TRUE(holder.AssignBoolProperty("Enabled", false));
    EXPECT_TRUE(holder.AssignUIntProperty("Count", 1u));
    EXPECT_TRUE(holder.AssignStringProperty("Label", "a"));
    EXPECT_EQ(enabled.count + count.count + label.count, 0) << "equal values are assigned quietly";
    holder.AssignBoolProperty("Enabled", true);
    holder.AssignUIntProperty("Count", 2u);
    holder.AssignStringProperty("Label", "b");
    EXPECT_EQ(enabled.count, 1);
    EXPECT_EQ(count.count, 1);
    EXPECT_EQ(label.count, 1);
}

TEST(PropertyHolderTest, TheTypedCodeSetLeavesOtherTypesAlone)
{
    PropertyHolder holder;
    holder.AddUIntProperty("Count", "UInt", 1u);
    Emissions count(holder, "Count");
    EXPECT_FALSE(holder.ReplaceTypedProperty("Count", 2));
    EXPECT_FALSE(holder.ReplaceTypedProperty("Missing", 2u));
    EXPECT_TRUE(EntryOf(holder, "Count").followsBaseValue);
    EXPECT_EQ(count.count, 0);
    EXPECT_TRUE(holder.ReplaceTypedProperty("Count", 1u));
    EXPECT_EQ(count.count, 1) << "an equal value is announced too";
    EXPECT_FALSE(EntryOf(holder, "Count").followsBaseValue);

    const PropertyHolder::PropertyHandle added = holder.AddBoolProperty("Flag", "Bool", true);
    EXPECT_EQ(PropertyHolder::GetAddedPropertySignal(added), &EntryOf(holder, "Flag").changedSignal);
    EXPECT_EQ(PropertyHolder::GetAddedPropertySignal(holder.AddBoolProperty("Flag", "Bool", true)), nullptr);
}

}  // namespace
