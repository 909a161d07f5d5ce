/*
 * Walks the resource calls in a caller's order: bytes are registered under a module, a type and a
 * name, looked up to a handle, and the handle is loaded, locked and sized. The tests leave their
 * registrations in place, so the two that register use different module addresses and do not
 * disturb each other.
 */
#include <gtest/gtest.h>

#include "platform/system/Resource.h"

namespace {

// The tests use just the addresses of these two: distinct objects give distinct module handles,
// although their contents are equal.
const char moduleA = 0;
const char moduleB = 0;
const unsigned char first[] = {1, 2, 3};
const unsigned char second[] = {4, 5};

TEST(Resource, FoundByModuleTypeAndNameIgnoringCase)
{
    Win::RegisterResource(&moduleA, u"QXRESEMBED", u"QxResEmbed", first, sizeof first);

    struct Case {
        const char* label;
        Win::ModuleHandle module;
        const char16_t* name;
        const char16_t* type;
        bool found;
    };
    const Case cases[] = {
        {"as registered", &moduleA, u"QxResEmbed", u"QXRESEMBED", true},
        {"name in other case", &moduleA, u"QXRESEMBED", u"QXRESEMBED", true},
        {"type in other case", &moduleA, u"qxresembed", u"qxResEmbed", true},
        {"other module", &moduleB, u"QxResEmbed", u"QXRESEMBED", false},
        {"name is a prefix", &moduleA, u"QxRes", u"QXRESEMBED", false},
        {"name is longer", &moduleA, u"QxResEmbed2", u"QXRESEMBED", false},
        {"other type", &moduleA, u"QxResEmbed", u"PNG", false},
        {"null name", &moduleA, nullptr, u"QXRESEMBED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Win::ResourceHandle resource = Win::FindResourceW(c.module, c.name, c.type);
        EXPECT_EQ(resource != nullptr, c.found);
        if (!resource)
            continue;
        // This compares pointers, not bytes: locking gives back the registered array itself, so
        // registered data must outlive its handles.
        EXPECT_EQ(Win::LockResource(Win::LoadResource(c.module, resource)), first);
        EXPECT_EQ(Win::SizeofResource(c.module, resource), sizeof first);
    }
}

TEST(Resource, NullHandlesGiveNothing)
{
    EXPECT_EQ(Win::LoadResource(&moduleA, nullptr), nullptr);
    EXPECT_EQ(Win::LockResource(nullptr), nullptr);
    EXPECT_EQ(Win::SizeofResource(&moduleA, nullptr), 0u);
}

// Handles found before a re-registration stay usable and keep their bytes.
TEST(Resource, ReRegistrationReplacesForLaterLookUps)
{
    Win::RegisterResource(&moduleB, u"T", u"N", first, sizeof first);
    // Registration takes the type before the name and the look-up takes the name before the type.
    // The different strings T and N make a mix-up of the two show here.
    const Win::ResourceHandle before = Win::FindResourceW(&moduleB, u"N", u"T");
    Win::RegisterResource(&moduleB, u"T", u"N", second, sizeof second);
    const Win::ResourceHandle after = Win::FindResourceW(&moduleB, u"N", u"T");

    EXPECT_EQ(Win::LockResource(Win::LoadResource(&moduleB, after)), second);
    EXPECT_EQ(Win::SizeofResource(&moduleB, after), sizeof second);
    EXPECT_EQ(Win::LockResource(Win::LoadResource(&moduleB, before)), first);
}

}  // namespace
