#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "controller/PropertySerializer.h"
#include "flex/FlexEnums.h"
#include "flex/PropertyTypeRegistry.h"

namespace {

using Brisvel::JustifyContent;

class JustifyContentTypeTest : public ::testing::Test {
protected:
    void SetUp() override { Brisvel::RegisterPropertyTypesWithCanvas(serializer); }

    std::optional<JustifyContent> Read(const std::string& text) const
    {
        const auto read = serializer.Deserialize("Enum: JustifyContent", String(std::string(text)));
        if (!read)
            return std::nullopt;
        return boost::any_cast<JustifyContent>(read->value);
    }

    Util::PropertySerializer serializer;
};

TEST_F(JustifyContentTypeTest, ReadsWholeNamesWithoutLetterCase)
{
    struct Case {
        const char* text;
        std::optional<JustifyContent> expected;
    };
    const Case cases[] = {
        {"flexstart", JustifyContent::FlexStart},
        {"FLEXSTART", JustifyContent::FlexStart},
        {"SpaceEvenly", JustifyContent::SpaceEvenly},
        {"FlexStart ", std::nullopt},
        {" FlexStart", std::nullopt},
        {"space-between", std::nullopt},
        {"Flex", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<int>(*Read("flexstart")), 0);
}

TEST_F(JustifyContentTypeTest, WritesTheDeclaredNameAndOffersTheTable)
{
    const auto* type = serializer.FindType("Enum: JustifyContent");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->serializer(boost::any(static_cast<JustifyContent>(3)), boost::any()), "SpaceBetween");
    EXPECT_EQ(type->serializer(boost::any(static_cast<JustifyContent>(42)), boost::any()), std::nullopt)
        << "a value that is no enumerator has no text";
    EXPECT_EQ(type->serializer(boost::any(3), boost::any()), std::nullopt) << "nor a value of another type";

    const auto* choices = std::get_if<Util::PropertySerializer::DesignAidEnumInfo>(&type->designAid);
    ASSERT_NE(choices, nullptr);
    const std::vector<String> expected = {"FlexStart",    "Center",      "FlexEnd",
                                          "SpaceBetween", "SpaceAround", "SpaceEvenly"};
    EXPECT_EQ(choices->valueNames, expected);
}

// The declared order and the values are two different things for the edges, and the spellings are
// what stored layouts use.
TEST(FlexEnumsTest, NameTablesKeepTheDeclaredOrderAndSpelling)
{
    using Edges = EnumReflection<Brisvel::FlexEdge>;
    ASSERT_EQ(Edges::Count(), 9u);
    EXPECT_STREQ(Edges::Names()[0], "Top");
    EXPECT_STREQ(Edges::NameOf(Brisvel::FlexEdge::Left).CString(), "Left");
    EXPECT_EQ(static_cast<int>(Brisvel::FlexEdge::Left), 0);
    EXPECT_STREQ(Edges::Names()[6], "Vertical");
    EXPECT_EQ(static_cast<int>(Edges::Values()[6]), 7);

    EXPECT_STREQ(EnumReflection<Brisvel::FlexWrap>::Names()[0], "Nowrap");
    EXPECT_EQ(EnumReflection<Brisvel::FlexWrap>::FromName("NoWrap"), Brisvel::FlexWrap::Nowrap)
        << "read without letter case";
    EXPECT_STREQ(EnumReflection<Brisvel::Orientation>::Names()[1], "horizontal");
    EXPECT_STREQ(EnumReflection<Brisvel::ModifierKey>::Names()[0], "CAPS_LOCK");
    EXPECT_STREQ(EnumReflection<Brisvel::Primitive::ButtonTextPosition>::TypeName(), "ButtonTextPosition");
}

TEST(FlexEnumsTest, ValuesAreTheLayoutEngines)
{
    EXPECT_EQ(static_cast<int>(Brisvel::FlexAlignment::SpaceAround), YGAlignSpaceAround);
    EXPECT_EQ(static_cast<int>(Brisvel::FlexDirection::RowReverse), YGFlexDirectionRowReverse);
    EXPECT_EQ(static_cast<int>(Brisvel::FlexPosition::Absolute), YGPositionTypeAbsolute);
    EXPECT_EQ(static_cast<int>(Brisvel::Overflow::Scroll), YGOverflowScroll);
    EXPECT_EQ(static_cast<int>(Brisvel::FlexWrap::WrapReverse), YGWrapWrapReverse);
    EXPECT_EQ(static_cast<int>(Brisvel::FlexEdge::All), YGEdgeAll);
}

// Every unit that includes the declarations runs its own initialiser; this one and the library's
// ran before main, and running one again changes nothing.
TEST(FlexEnumsTest, ALaterInitialiserLeavesTheOneTable)
{
    const char* first = EnumReflection<JustifyContent>::Names()[3];
    EnumReflection<JustifyContent>::EnsureBuilt();
    EXPECT_EQ(EnumReflection<JustifyContent>::Names()[3], first);
    EXPECT_STREQ(first, "SpaceBetween");
    EXPECT_FALSE(Brisvel::RegisterEnumPropertyType<JustifyContent>()) << "the first entry stays";
    EXPECT_EQ(Brisvel::GetPropertyTypeRegistry().count("Enum: JustifyContent"), 1u);
}

}  // namespace
