/*
 * Checks typefaces in two steps: first the plain value, with its ordered list of family entries,
 * size, weight and slant, and then its resolution to a loaded font face. The value tests need no
 * fonts. The resolution tests open the embedded resource archive first, because font files are
 * read from it. Resolving walks the entries in order until one can be made and falls back to a
 * default family; the resulting faces are shared between typefaces for as long as somebody holds
 * them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "flex/FontFace.h"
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
    // A typeface made without arguments is not empty: it asks for the generic sans-serif family at
    // size 12. The list case shows that entries of different kinds keep the order they were given
    // in, which matters because resolution tries them in that order.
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

namespace {

using Brisvel::FontFace;
using Brisvel::Typeface;

class FlexTypefaceResolveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to
        // resolve fonts without the archive.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
};

TEST_F(FlexTypefaceResolveTest, TheFirstEntryThatCanBeMadeWins)
{
    struct Case {
        const char* what;
        Typeface face;
        const char* family;
    };
    // A named family that is missing is passed over without an error, so "Nowhere Sans" followed
    // by fixed-pitch gives the monospaced face. When no entry can be made, or the list is empty,
    // the result is still a face: the same family that Arial leads to. Callers therefore get a
    // face in each of these cases and not a null pointer.
    const Case cases[] = {
        {"a Windows name through the alias table", Typeface(Brisvel::FontFamilyName{"Arial"}, 12.0f),
         "Liberation Sans"},
        {"the CJK fallback's family", Typeface(Brisvel::FontFamilyName{"Microsoft JhengHei"}, 12.0f),
         "Noto Sans CJK TC"},
        {"a missing family, then fixed-pitch",
         Typeface({Brisvel::FontFamilyName{"Nowhere Sans"}, Brisvel::GenericFontFamily::FixedPitch}, 12.0f),
         "Liberation Mono"},
        {"serif", Typeface(Brisvel::GenericFontFamily::Serif, 12.0f), "Liberation Serif"},
        {"a font file of the archive", Typeface(Brisvel::FontResourceFile{"UI/fonts/Roboto-Regular.ttf"}, 12.0f),
         "Roboto"},
        {"nothing that exists",
         Typeface({Brisvel::FontFamilyName{"Nowhere Sans"}, Brisvel::FontResourceFile{"UI/fonts/Nowhere.ttf"}}, 12.0f),
         "Liberation Sans"},
        {"no entries", Typeface(std::vector<Typeface::FamilyEntry>{}, 12.0f), "Liberation Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<const FontFace> face = c.face.ResolveSkTypeface();
        ASSERT_TRUE(face);
        EXPECT_EQ(face->FamilyName(), c.family);
    }
}

TEST_F(FlexTypefaceResolveTest, FacesAreSharedWhileHeldAndReopenedAfter)
{
    const Typeface arial(Brisvel::FontFamilyName{"Arial"}, 12.0f);
    // A weak pointer watches the face without keeping it alive; all strong references stay inside
    // the block below, so that its end releases them.
    std::weak_ptr<const FontFace> watched;
    {
        const auto first = arial.ResolveSkTypeface();
        // Another size and another route to the same family share the face.
        EXPECT_EQ(Typeface(Brisvel::FontFamilyName{"Arial"}, 30.0f).ResolveSkTypeface(), first);
        // The missing family falls back to the one that Arial is mapped to. Sharing therefore goes
        // by the face that was found, not by the name that was asked for.
        EXPECT_EQ(Typeface(Brisvel::FontFamilyName{"Nowhere Sans"}, 12.0f).ResolveSkTypeface(), first);
        Typeface bold = arial;
        // The weight is part of what identifies a face, while the size, as seen above, is not.
        bold.SetWeight(1);
        const auto boldFace = bold.ResolveSkTypeface();
        ASSERT_TRUE(boldFace);
        EXPECT_NE(boldFace, first);
        watched = first;
    }
    EXPECT_TRUE(watched.expired());
    // The earlier face has been destroyed, so this call has to load it afresh and not hand out a
    // stale entry.
    EXPECT_TRUE(arial.ResolveSkTypeface());
}

TEST_F(FlexTypefaceResolveTest, ContainsTextTellsWhenTheFallbackIsNeeded)
{
    const auto latin = Typeface(Brisvel::FontFamilyName{"Arial"}, 12.0f).ResolveSkTypeface();
    const auto cjk = Typeface(Brisvel::FontFamilyName{"Microsoft JhengHei"}, 12.0f).ResolveSkTypeface();
    ASSERT_TRUE(latin && cjk);
    struct Case {
        const char* text;
        bool latin;
        bool cjk;
    };
    // One character without a glyph is enough for a no: in the fourth case the letter A is
    // available, but the character after it is in neither face. A byte that cannot occur in UTF-8
    // also gives a no, while empty text asks for nothing and passes.
    const Case cases[] = {
        {"", true, true},
        {"Gain", true, true},
        {"\xE4\xB8\xAD\xE6\x96\x87", false, true},
        {"A\xF0\x9F\x98\x80", false, false},
        {"bad \xFF byte", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(latin->ContainsText(c.text), c.latin);
        EXPECT_EQ(cjk->ContainsText(c.text), c.cjk);
    }
}

}  // namespace
