#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/Trackable.h"
#include "controller/ValueReporter.h"
#include "flex/FlexEnums.h"
#include "flex/PropertyTypeRegistry.h"
#include "ui/canvas/LayoutPropertyReader.h"

namespace {

using Brisvel::JustifyContent;

class JustifyContentTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    }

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

// Every unit that includes the declarations builds the name table in its own initialiser; this one
// and the library's ran before main, and running one again changes nothing. So does a second
// registration of the text form.
TEST(FlexEnumsTest, ALaterInitialiserLeavesTheOneTable)
{
    Brisvel::RegisterFlexTypes();
    const char* first = EnumReflection<JustifyContent>::Names()[3];
    EnumReflection<JustifyContent>::EnsureBuilt();
    EXPECT_EQ(EnumReflection<JustifyContent>::Names()[3], first);
    EXPECT_STREQ(first, "SpaceBetween");
    EXPECT_FALSE(Brisvel::RegisterEnumPropertyType<JustifyContent>()) << "the first entry stays";
    EXPECT_EQ(Brisvel::GetPropertyTypeRegistry().count("Enum: JustifyContent"), 1u);
}

// The ruler view's three settings, as a canvas's serializer reads and writes them.
class RulerViewTypesTest : public ::testing::Test {
protected:
    RulerViewTypesTest()
    {
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(serializer);
        serializer.SetContext<Controller::KeyValueCoding*>(&root);
    }

    template <class E>
    std::optional<E> Read(const std::string& text) const
    {
        const auto read = serializer.Deserialize(String(Brisvel::EnumPropertyTypeName<E>()), String(std::string(text)));
        if (!read)
            return std::nullopt;
        return boost::any_cast<E>(read->value);
    }
    template <class E>
    std::optional<std::string> Write(E value) const
    {
        const auto* type = serializer.FindType(String(Brisvel::EnumPropertyTypeName<E>()));
        if (type == nullptr)
            return "<no type>";
        return type->serializer(boost::any(value), boost::any());
    }
    template <class E>
    std::vector<String> Offered() const
    {
        const auto* type = serializer.FindType(String(Brisvel::EnumPropertyTypeName<E>()));
        if (type == nullptr)
            return {};
        const auto* choices = std::get_if<Util::PropertySerializer::DesignAidEnumInfo>(&type->designAid);
        return choices != nullptr ? choices->valueNames : std::vector<String>{};
    }

    Controller::KeyValueCodingMap root;
    Controller::BoolParamMemory other{false};
    Util::PropertySerializer serializer;
};

TEST_F(RulerViewTypesTest, ReadsWholeNamesInAnyLetterCase)
{
    using Brisvel::RulerViewUnitMode;
    struct Case {
        const char* text;
        std::optional<RulerViewUnitMode> expected;
    };
    const Case cases[] = {
        {"Axis", RulerViewUnitMode::Axis},
        {"axis", RulerViewUnitMode::Axis},
        {"AXIS", RulerViewUnitMode::Axis},
        {"aXiS", RulerViewUnitMode::Axis},
        {"perlabel", RulerViewUnitMode::PerLabel},
        {"Axis ", std::nullopt},
        {" Axis", std::nullopt},
        {"Ax", std::nullopt},
        {"Per", std::nullopt},
        {"", std::nullopt},
        {"1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(Read<RulerViewUnitMode>(c.text), c.expected);
    }
    EXPECT_EQ(static_cast<int>(RulerViewUnitMode::Axis), 1);

    const std::optional<Brisvel::RulerViewBackgroundMode> gradient = Read<Brisvel::RulerViewBackgroundMode>("gradient");
    ASSERT_TRUE(gradient);
    EXPECT_EQ(static_cast<int>(*gradient), 2);
    EXPECT_EQ(Write(*gradient), "Gradient") << "written back as declared";
}

TEST_F(RulerViewTypesTest, WritesDeclaredNamesAndNothingForOtherValues)
{
    using Brisvel::RulerViewOrientation;
    EXPECT_EQ(Write(static_cast<RulerViewOrientation>(3)), "Right");
    EXPECT_EQ(Write(static_cast<RulerViewOrientation>(0)), "Bottom");
    EXPECT_EQ(Write(static_cast<RulerViewOrientation>(4)), std::nullopt);
    EXPECT_EQ(Write(static_cast<RulerViewOrientation>(-1)), std::nullopt);
    const auto* type = serializer.FindType("Enum: RulerViewOrientation");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->serializer(boost::any(Brisvel::RulerViewUnitMode::Axis), boost::any()), std::nullopt)
        << "a value of another enum has no text here";
}

TEST_F(RulerViewTypesTest, OfferTheirTrimmedNamesInDeclarationOrder)
{
    EXPECT_EQ(Offered<Brisvel::RulerViewUnitMode>(), (std::vector<String>{"PerLabel", "Axis"}));
    EXPECT_EQ(Offered<Brisvel::RulerViewOrientation>(), (std::vector<String>{"Bottom", "Top", "Left", "Right"}));
    EXPECT_EQ(Offered<Brisvel::RulerViewBackgroundMode>(), (std::vector<String>{"None", "Solid", "Gradient"}));
}

TEST_F(RulerViewTypesTest, AreRegisteredOnceAndTheFirstEntryStays)
{
    auto& registry = Brisvel::GetPropertyTypeRegistry();
    for (const char* name :
         {"Enum: RulerViewUnitMode", "Enum: RulerViewOrientation", "Enum: RulerViewBackgroundMode"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry.count(name), 1u);
    }
    using Factory = Util::PropertySerializer::AdvancedTypeRegistrationInfo (*)();
    const auto stored = [&registry] { return *registry.at("Enum: RulerViewUnitMode").target<Factory>(); };
    const Factory first = stored();
    EXPECT_FALSE(Brisvel::RegisterEnumPropertyType<Brisvel::RulerViewUnitMode>());
    EXPECT_EQ(stored(), first);
    EXPECT_EQ(registry.count("Enum: RulerViewUnitMode"), 1u);
}

// A source of orientations that a "$react(" key path finds.
class OrientationSource : public Controller::ValueReporter<Brisvel::RulerViewOrientation> {
public:
    OrientationSource() : Controller::ValueReporter<Brisvel::RulerViewOrientation>("Orientation Source") {}
    Signal<Brisvel::RulerViewOrientation&>& GetSignal() override { return signal_; }
    Brisvel::RulerViewOrientation GetValue() const override { return value_; }
    void Set(Brisvel::RulerViewOrientation value)
    {
        value_ = value;
        signal_.Emit(value_);
    }

private:
    Brisvel::RulerViewOrientation value_ = Brisvel::RulerViewOrientation::Left;
    Signal<Brisvel::RulerViewOrientation&> signal_;
};

TEST_F(RulerViewTypesTest, APropertyFollowsItsReporterUntilTheReporterGoes)
{
    using Brisvel::RulerViewOrientation;
    auto source = std::make_unique<OrientationSource>();
    root.SetValueForKey("ruler", boost::any(static_cast<Controller::KVCObject*>(source.get())));
    root.SetValueForKey("other", boost::any(static_cast<Controller::KVCObject*>(&other)));
    Util::PropertyHolder holder;
    holder.AddTypedProperty("Orientation", "Enum: RulerViewOrientation", RulerViewOrientation::Bottom);
    int changes = 0;
    Trackable tracker;
    holder.GetPropertyChangedSignal("Orientation").Connect(tracker, [&changes] { ++changes; });
    const auto held = [&holder] { return holder.GetTypedProperty<RulerViewOrientation>("Orientation"); };
    const auto read = [this, &holder](const char* text) {
        return UI::ReadLayoutProperty(holder, serializer, nullptr, "Orientation", "Enum: RulerViewOrientation",
                                      String(text));
    };

    EXPECT_FALSE(read("$react(other)").IsArmed()) << "a reporter of another type binds nothing";
    EXPECT_FALSE(read("Sideways").IsArmed());
    EXPECT_EQ(held(), RulerViewOrientation::Bottom) << "a failed text keeps the value";

    read("$react(ruler)").Emit();
    EXPECT_EQ(held(), RulerViewOrientation::Left) << "the reporter's value at once";
    source->Set(RulerViewOrientation::Top);
    EXPECT_EQ(held(), RulerViewOrientation::Top);
    source->Set(RulerViewOrientation::Right);
    EXPECT_EQ(held(), RulerViewOrientation::Right);
    const int before = changes;
    source.reset();
    root.RemoveValueForKey("ruler");
    EXPECT_EQ(held(), RulerViewOrientation::Right) << "the last value stays";
    EXPECT_EQ(changes, before);

    EXPECT_FALSE(read("Diagonal").IsArmed());
    EXPECT_EQ(held(), RulerViewOrientation::Right);
}

}  // namespace
