/*
 * Checks how tag types that carry a name, a value type and a default become entries in a
 * PropertyHolder. A class such as Styled registers its list from its constructor, either in a
 * holder of its own or in one it borrows, and later changes reach its ApplyProperty overloads. The
 * tests cover the order of registration, defaults, values from style classes, and handlers whose
 * object is destroyed during a change. The last two deal with the process-wide type registry and
 * what a canvas serializer receives from it.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "flex/EnumPropertyType.h"
#include "flex/HasPropertiesBase.h"
#include "flex/PropertyDefinition.h"
#include "flex/PropertyTypeRegistry.h"
#include "flex/PropertyTypes.h"
#include "tests/flex/ViewTestSupport.h"
#include "ui/canvas/CanvasPropertyTypes.h"

namespace PropertySystemTestEnums {
// A type that no other test here registers, so its first registration can be expected to succeed
// and erasing it afterwards takes nothing away from them.
QX_REFLECTED_ENUM(TestShade, int, Light, Dark)
}

namespace {

using Brisvel::Color;
using Brisvel::CornerRadii;
using FlexTestSupport::NamesInOrderOfAdding;
using Util::PropertyHolder;

// The four properties a pane will declare, on a small class that counts its handlers' calls. A
// tag without an ApplyProperty gets no handler.
namespace PaneLike {
struct BorderWidth : Brisvel::PropertyDefinition<BorderWidth, Brisvel::FloatPropertyType> {
    static constexpr const char* kName = "BorderWidth";
    static float Default() { return 1.0f; }
};
struct CornerRadius : Brisvel::PropertyDefinition<CornerRadius, Brisvel::Float4DimPropertyType> {
    static constexpr const char* kName = "CornerRadius";
    static CornerRadii Default() { return CornerRadii{1.0f}; }
};
struct BorderColor : Brisvel::PropertyDefinition<BorderColor, Brisvel::OptionalProperty<Brisvel::ColorPropertyType>> {
    static constexpr const char* kName = "BorderColor";
    // The default is an empty optional held as a value: the property exists and says that no
    // colour is set, which differs from a holder without the property.
    static std::optional<Color> Default() { return std::nullopt; }
};
struct BackgroundColor
    : Brisvel::PropertyDefinition<BackgroundColor, Brisvel::OptionalProperty<Brisvel::ColorPropertyType>> {
    static constexpr const char* kName = "BackgroundColor";
    static std::optional<Color> Default() { return std::nullopt; }
};
using List = Brisvel::PropertyList<BorderWidth, CornerRadius, BorderColor, BackgroundColor>;
}  // namespace PaneLike

// Kept outside Styled, which holds just a reference, so the counts can still be read after the
// object is destroyed.
struct HandlerLog {
    int borderWidth = 0;
    int backgroundColor = 0;
    std::optional<float> lastWidth;
};

class Styled : public Brisvel::HasPropertiesBase, public Brisvel::HasProperties<Styled, PaneLike::List> {
public:
    explicit Styled(HandlerLog& log) : log_(log) { Register(); }
    Styled(HandlerLog& log, PropertyHolder* holder) : HasPropertiesBase(holder), log_(log) { Register(); }

    // The tag argument only selects the overload and carries no value. The handler reads the
    // holder, which therefore has to store the new value before it calls.
    void ApplyProperty(const PaneLike::BorderWidth&)
    {
        ++log_.borderWidth;
        log_.lastWidth = GetPropertyHolder().GetFloatProperty(PaneLike::BorderWidth::kName);
    }
    void ApplyProperty(const PaneLike::BackgroundColor&) { ++log_.backgroundColor; }

private:
    void Register() { RegisterDefinitions<Brisvel::HasProperties<Styled, PaneLike::List>>(*this); }

    HandlerLog& log_;
};

TEST(PropertyTypeNames, AreTheNamesTheHolderAndTheSheetKnowThemBy)
{
    struct Case {
        // Owns its text, so a name that TypeName returns as a temporary stays valid through the
        // loop.
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {Brisvel::BoolPropertyType::TypeName(), "Bool"},
        {Brisvel::FloatPropertyType::TypeName(), "Float"},
        {Brisvel::Float4DimPropertyType::TypeName(), "Float4Dim"},
        {Brisvel::ColorPropertyType::TypeName(), "Brisvel::Color"},
        {Brisvel::OptionalProperty<Brisvel::ColorPropertyType>::TypeName(), "Optional: Brisvel::Color"},
        {Brisvel::OptionalProperty<Brisvel::FloatPropertyType>::TypeName(), "Optional: Float"},
        {Brisvel::PropertyType<Brisvel::FlexDirection>::TypeName(), "Enum: FlexDirection"},
        {Brisvel::PropertyType<Brisvel::FlexAlignment>::TypeName(), "Enum: FlexAlignment"},
        {Brisvel::FlexFloatPropertyType::TypeName(), "Flex Float"},
        {Brisvel::FlexEdgeValuesPropertyType::TypeName(), "Flex Edge Values"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(PropertyRegistration, AddsTheListLastFirstWithItsDefaultsAndRunsNoHandler)
{
    HandlerLog log;
    Styled styled(log);
    const PropertyHolder& holder = styled.GetPropertyHolder();
    // The list is added from its end: BackgroundColor is declared last and comes first in the
    // holder.
    EXPECT_EQ(NamesInOrderOfAdding(holder),
              (std::vector<std::string>{"BackgroundColor", "BorderColor", "CornerRadius", "BorderWidth"}));
    EXPECT_EQ(holder.FindProperty("CornerRadius")->second.typeName.value, String("Float4Dim"));
    EXPECT_EQ(holder.FindProperty("BorderColor")->second.typeName.value, String("Optional: Brisvel::Color"));
    EXPECT_EQ(holder.GetFloatProperty("BorderWidth"), 1.0f);
    const auto radii = holder.GetTypedProperty<CornerRadii>("CornerRadius");
    ASSERT_TRUE(radii);
    EXPECT_EQ(std::get<float>(radii->radii), 1.0f);
    // The outer optional says whether a property of this type was found, the inner one whether it
    // has a colour. The expected value is a found property without a colour.
    EXPECT_EQ(holder.GetTypedProperty<std::optional<Color>>("BackgroundColor"),
              std::optional<std::optional<Color>>(std::optional<Color>()));
    EXPECT_EQ(log.borderWidth, 0);
    EXPECT_EQ(log.backgroundColor, 0);

    EXPECT_TRUE(styled.SetProperty("BorderWidth", 3.0f));
    EXPECT_EQ(log.borderWidth, 1);
    EXPECT_EQ(log.lastWidth, 3.0f) << "the handler reads the new value back";
    EXPECT_TRUE(styled.SetProperty("BackgroundColor", std::optional<Color>(Color{1, 0, 0, 1})));
    EXPECT_EQ(log.backgroundColor, 1);
    EXPECT_TRUE(styled.SetProperty("CornerRadius", CornerRadii{4.0f})) << "a tag without handler";
    // The literal 3 is an int and the property holds a float. It is refused rather than converted,
    // and the handler does not run.
    EXPECT_FALSE(styled.SetProperty("BorderWidth", 3)) << "a value of another type changes nothing";
    EXPECT_EQ(log.borderWidth, 1);
}

// A default whose value points into what its kept value owns (as a private parameter made from a
// range literal does): the holder must keep the two together, or the value dangles.
struct OwnedDefault : Brisvel::PropertyDefinition<OwnedDefault, Brisvel::FloatPropertyType> {
    static constexpr const char* kName = "Owned";
    static float Default() { return 2.0f; }
    std::pair<boost::any, boost::any> DefaultValue() const override
    {
        // The first part is the owner to be kept, the second the value itself. The test finds the
        // owner again in the entry's connection field.
        return {boost::any(std::make_shared<float>(2.0f)), boost::any(2.0f)};
    }
};

class OwnsDefault : public Brisvel::HasPropertiesBase,
                    public Brisvel::HasProperties<OwnsDefault, Brisvel::PropertyList<OwnedDefault>> {
public:
    OwnsDefault()
    {
        RegisterDefinitions<Brisvel::HasProperties<OwnsDefault, Brisvel::PropertyList<OwnedDefault>>>(*this);
    }
};

TEST(PropertyRegistration, KeepsTheKeptValueOfADefaultWithIt)
{
    OwnsDefault owner;
    const PropertyHolder::Property* entry = owner.GetPropertyHolder().FindProperty("Owned");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(owner.GetPropertyHolder().GetFloatProperty("Owned"), 2.0f);
    ASSERT_FALSE(entry->second.connection.empty());
    // boost::any_cast needs the exact stored type and throws on another, so this also proves that
    // the shared pointer was kept as it was given.
    EXPECT_EQ(*boost::any_cast<std::shared_ptr<float>>(entry->second.connection), 2.0f);
}

TEST(PropertyRegistration, KeepsAPropertyTheHolderHasAndConnectsNothingToIt)
{
    PropertyHolder window;
    // The name is taken by an Int before Styled brings its Float of the same name. Registration
    // has to leave type and value as they are, and since Styled's handler is not connected,
    // writing 8 must not count. The other three properties are added behind it.
    window.AddIntProperty("BorderWidth", "Int", 7);
    HandlerLog log;
    Styled styled(log, &window);
    EXPECT_EQ(window.GetIntProperty("BorderWidth"), 7);
    EXPECT_TRUE(window.SetIntProperty("BorderWidth", 8));
    EXPECT_EQ(log.borderWidth, 0);
    EXPECT_EQ(NamesInOrderOfAdding(window),
              (std::vector<std::string>{"BorderWidth", "BackgroundColor", "BorderColor", "CornerRadius"}));
}

// A borrowed holder with a style sheet and the given classes, as a wrapped classic window has.
class StyledRegistration : public testing::Test {
protected:
    StyledRegistration()
    {
        // The order matters: the flex types have to be in the registry before they are handed to
        // the serializer, and the serializer has to know the types before the sheet's text values
        // are read with it.
        UI::AddCanvasTypes(serializer);
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(serializer);
        const char* json = R"({ "Classes": [
            { "ClassName": "thin", "Properties": [
                { "PropertyName": "BorderWidth", "PropertyType": "Float", "Value": "2" } ] },
            { "ClassName": "thick", "Properties": [
                { "PropertyName": "BorderWidth", "PropertyType": "Float", "Value": "6" } ] },
            { "ClassName": "flagged", "Properties": [
                { "PropertyName": "BorderWidth", "PropertyType": "Bool", "Value": "true" } ] },
            { "ClassName": "plain", "Properties": [
                { "PropertyName": "Other", "PropertyType": "Float", "Value": "9" } ] }
        ] })";
        // An EXPECT is used because googletest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(sheet->AddPropertiesFromJSONString(json, &serializer));
        window.SetStyleSheet(sheet);
    }

    Util::PropertySerializer serializer;
    std::shared_ptr<Util::StyleSheet> sheet = std::make_shared<Util::StyleSheet>();
    PropertyHolder window;
};

TEST_F(StyledRegistration, TheLastOfTheHoldersClassesThatHasTheNameGivesTheValue)
{
    struct Case {
        const char* classes;
        float width;
    };
    // The last class that names the property decides, even if its value cannot be used. In "thick
    // plain" the class plain says nothing of BorderWidth, so thick's 6 stands; in "thick flagged"
    // the Bool of flagged is chosen and refused, and the result is the default 1, not thick's 6.
    const Case cases[] = {
        {"thin", 2.0f},  {"thin thick", 6.0f}, {"thick thin", 2.0f},    {"thick plain", 6.0f},
        {"plain", 1.0f}, {"", 1.0f},           {"thick flagged", 1.0f},  // a value of another type is refused: the default stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        // Each case needs a new holder, because registration keeps a property that is already
        // there and the first case's width would stay. The classes are set before Styled is built,
        // since registration is when the value is chosen.
        PropertyHolder holder;
        holder.SetStyleSheet(sheet);
        ASSERT_TRUE(holder.SetClassList(PropertyHolder::kClassPropertyName, String(c.classes)));
        HandlerLog log;
        Styled styled(log, &holder);
        EXPECT_EQ(holder.GetFloatProperty("BorderWidth"), c.width);
        EXPECT_EQ(log.borderWidth, 0) << "registration runs no handler, styled or not";
    }
}

TEST(PropertyHandlers, RunNoMoreOnceTheirViewIsGone)
{
    PropertyHolder window;
    HandlerLog log;
    auto styled = std::make_unique<Styled>(log, &window);

    // Another object hears of the same change after the view's handler, and destroys the view
    // while the change is still being delivered; its own write then is delivered after this one.
    Trackable other;
    int otherCalls = 0;
    // Writing 4 runs the view's handler first, then this one, which destroys the view and writes
    // 5. That second change is delivered here again, making two calls, but finds the view's
    // handler gone, so its count stays 1. The check of styled also stops this handler from writing
    // again without end.
    window.GetPropertyChangedSignal("BorderWidth").Connect(other, [&] {
        ++otherCalls;
        if (styled) {
            styled.reset();
            window.SetFloatProperty("BorderWidth", 5.0f);
        }
    });
    EXPECT_TRUE(window.SetFloatProperty("BorderWidth", 4.0f));
    EXPECT_EQ(otherCalls, 2);
    EXPECT_EQ(log.borderWidth, 1) << "the queued write found the view gone";

    EXPECT_TRUE(window.SetFloatProperty("BorderWidth", 6.0f));
    EXPECT_EQ(log.borderWidth, 1) << "the borrowed holder outlives the view; its handlers do not";
    EXPECT_EQ(window.GetFloatProperty("BorderWidth"), 6.0f);
}

TEST(PropertyTypeRegistryInitialisers, OneTypeNameRegisteredTwiceLeavesOneEntry)
{
    using PropertySystemTestEnums::TestShade;
    Brisvel::PropertyTypeRegistry& registry = Brisvel::GetPropertyTypeRegistry();
    // The registry is shared by the whole process and may hold entries from other tests, so the
    // size is compared with what it was before.
    const std::size_t before = registry.size();
    EXPECT_TRUE(Brisvel::RegisterEnumPropertyType<TestShade>());
    EXPECT_FALSE(Brisvel::RegisterEnumPropertyType<TestShade>());
    EXPECT_EQ(registry.size(), before + 1);
    EXPECT_EQ(registry.count("Enum: TestShade"), 1u);
    // Puts the shared registry back as it was; if the entry stayed, a repeated run in the same
    // process would get false from the first registration.
    registry.erase("Enum: TestShade");
}

// Which flex type names a canvas can read from text: what the flex table gives it, and the
// classic types; the others are set by code only.
TEST(PropertyTypeRegistryInitialisers, ACanvasGetsTheTextFormsFromTheFlexTable)
{
    Util::PropertySerializer canvas;
    UI::AddCanvasTypes(canvas);
    // The type is unknown with the canvas types alone, which proves that it comes from the flex
    // table when it is found below.
    EXPECT_EQ(canvas.FindType("Enum: JustifyContent"), nullptr);
    Brisvel::RegisterFlexTypes();
    Brisvel::RegisterPropertyTypesWithCanvas(canvas);
    for (const char* name : {"Enum: JustifyContent", "Bool", "Float"})
        EXPECT_NE(canvas.FindType(name), nullptr) << name;
    // These names have no text form for a canvas, so a sheet read with this serializer cannot set
    // them. A type that gains a text form moves to the list above.
    for (const char* name :
         {"Float4Dim", "Optional: Brisvel::Color", "Optional: Float", "Flex Float", "Flex Edge Values",
          "Enum: FlexDirection", "Enum: FlexWrap", "Enum: FlexAlignment", "Enum: FlexPosition", "Enum: Overflow"})
        EXPECT_EQ(canvas.FindType(name), nullptr) << name;
}

}  // namespace
