#include <gtest/gtest.h>

#include <vector>

#include "flex/Typeface.h"

namespace {

using Brisvel::Typeface;

TEST(TypefaceTest, MadeFacesKeepTheirEntriesInOrder)
{
    struct Case {
        const char* what;
        Typeface face;
        std::vector<Typeface::FamilyEntry> families;
        float size;
    };
    const Case cases[] = {
        {"default", Typeface(), {Brisvel::GenericFontFamily::SansSerif}, 12.0f},
        {"one file",
         Typeface(Brisvel::FontResourceFile{"UI/fonts/A.ttf"}, 9.0f),
         {Brisvel::FontResourceFile{"UI/fonts/A.ttf"}},
         9.0f},
        {"a list",
         Typeface({Brisvel::FontFamilyName{"Nowhere Sans"}, Brisvel::GenericFontFamily::FixedPitch}, 14.0f),
         {Brisvel::FontFamilyName{"Nowhere Sans"}, Brisvel::GenericFontFamily::FixedPitch},
         14.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.face.GetFamilies(), c.families);
        EXPECT_EQ(c.face.GetSize(), c.size);
        EXPECT_EQ(c.face.GetWeight(), 0);
        EXPECT_EQ(c.face.GetSlant(), 0);
    }
    // A family name and a font file with the same text are different requests.
    EXPECT_NE(Typeface(Brisvel::FontFamilyName{"X"}, 12.0f), Typeface(Brisvel::FontResourceFile{"X"}, 12.0f));
}

}  // namespace
