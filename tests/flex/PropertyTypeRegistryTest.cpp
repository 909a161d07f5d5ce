/*
 * Checks that the shared registry of property types copies its entries into a serializer, running
 * each tested factory at that moment and once per serializer, and that a properties base either
 * owns its holder or works on one lent to it. The registry outlives the tests, so the entries
 * added here are erased again at the end of the test that adds them. The ownership test uses
 * object lifetimes as its evidence: a token that expires with the view, and a window holder that
 * is read after the view is gone.
 */
#include <string>

#include <gtest/gtest.h>

#include "controller/PropertySerializer.h"
#include "flex/HasPropertiesBase.h"
#include "flex/PropertyTypeRegistry.h"

namespace {

// The deserializer puts a prefix before the text, so the value read back tells which registration
// produced it: "flex:" and "row" give "flex:row". The prefix is captured as a bare pointer and has
// to outlive the registration, as a string literal does.
Util::PropertySerializer::AdvancedTypeRegistrationInfo TextType(const char* prefix)
{
    Util::PropertySerializer::AdvancedTypeRegistrationInfo info;
    info.deserializer = [prefix](const std::string& text, const boost::any&) {
        return std::optional<Util::PropertyDeserializationResult>(
            {boost::any(), boost::any(String(std::string(prefix + text)))});
    };
    return info;
}

TEST(PropertyTypeRegistryTest, CopiesItsTypesIntoASerializerOnce)
{
    Brisvel::PropertyTypeRegistry& registry = Brisvel::GetPropertyTypeRegistry();
    EXPECT_EQ(&registry, &Brisvel::GetPropertyTypeRegistry());
    int made = 0;
    // The factory counts its runs in a local variable captured by reference, so this entry must
    // not stay in the registry after the test returns.
    registry.try_emplace("Enum: Test Direction", [&made] {
        ++made;
        return TextType("flex:");
    });
    registry.try_emplace("Class", [] { return TextType("never:"); });

    Util::PropertySerializer serializer;
    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    EXPECT_TRUE(serializer.HasRegisteredBatch(Brisvel::kPropertyTypeBatchId));
    EXPECT_EQ(made, 1);
    const auto read = serializer.Deserialize("Enum: Test Direction", "row");
    ASSERT_TRUE(read);
    EXPECT_EQ(boost::any_cast<String>(read->value), String("flex:row"));

    const auto classes = serializer.Deserialize("Class", "a");
    ASSERT_TRUE(classes);
    // The pointer form of any_cast gives null for another type instead of throwing, so a text made
    // by the "never:" factory would show up as a failed expectation.
    EXPECT_EQ(boost::any_cast<Util::PropertyHolder::ClassList>(&classes->value) != nullptr, true)
        << "a name the serializer knew keeps its own registration";

    Brisvel::RegisterPropertyTypesWithCanvas(serializer);
    EXPECT_EQ(made, 1) << "the batch reaches a serializer once";

    Util::PropertySerializer other;
    Brisvel::RegisterPropertyTypesWithCanvas(other);
    EXPECT_EQ(made, 2) << "and every serializer";

    registry.erase("Enum: Test Direction");
    registry.erase("Class");
}

class View : public Brisvel::HasPropertiesBase {
public:
    View() = default;
    explicit View(Util::PropertyHolder* holder) : HasPropertiesBase(holder) {}
};

TEST(HasPropertiesBaseTest, OwnsOrBorrowsItsHolder)
{
    std::weak_ptr<void> token;
    {
        View own;
        EXPECT_TRUE(own.OwnsPropertyHolder());
        own.GetPropertyHolder().AddFloatProperty("flex-grow", "Float", 0.0f);
        EXPECT_TRUE(own.SetProperty("flex-grow", 2.0f));
        // The literal 2 is an int and the held value a float, and no conversion is tried.
        EXPECT_FALSE(own.SetProperty("flex-grow", 2)) << "the held type decides";
        EXPECT_EQ(own.GetPropertyHolder().GetFloatProperty("flex-grow"), 2.0f);
        token = own.GetLivenessToken();
        EXPECT_FALSE(token.expired());
    }
    EXPECT_TRUE(token.expired());

    Util::PropertyHolder window;
    window.AddIntProperty("Width", "Int", 1);
    {
        View wrapped(&window);
        EXPECT_FALSE(wrapped.OwnsPropertyHolder());
        EXPECT_EQ(&wrapped.GetPropertyHolder(), &window);
        EXPECT_TRUE(wrapped.SetProperty("Width", 4));
    }
    EXPECT_EQ(window.GetIntProperty("Width"), 4) << "a borrowed holder outlives the view";
}

}  // namespace
