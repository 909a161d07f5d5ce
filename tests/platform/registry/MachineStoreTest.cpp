/*
 * Checks the read-only machine store that lists installed fonts as registry values. A query
 * supplies the faces; they become value names made of family, style and outline kind, with the
 * file name as data and the folders kept in a separate list. The query, the list made from it and
 * any planted store are shared by the whole process, so the last test resets them first and counts
 * query calls to tell a kept list from one made again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/MachineStore.h"
#include "tests/support/ScopedMachineStore.h"

namespace {

using Registry::InstalledFace;
using Registry::kInstalledFontsKey;

std::vector<uint8_t> Utf16(const std::u16string& text)
{
    return TestSupport::RegistryText(text).bytes;
}

TEST(MachineStoreTest, NamesCarryFamilyStyleAndOutlineKind)
{
    // Upper case is ASCII upper case, as the look-up compares.
    const std::vector<InstalledFace> faces = {
        {"Arial", false, false, false, "/fonts/a/LiberationSans-Regular.ttf"},
        {"Arial", true, true, false, "/fonts/a/LiberationSans-BoldItalic.ttf"},
        {"New Gulim", false, false, true, "/fonts/cjk/NotoSansCJK-Regular.ttc"},
        // A later face under a name already listed never replaces the first.
        {"arial", false, false, false, "/elsewhere/Other.ttf"},
        {"Ünïcode", true, false, false, "/fonts/a/\xc3\x9c\xf0\x9f\x98\x80.ttf"},
    };
    const Registry::InstalledFonts fonts = Registry::MakeInstalledFonts(faces);

    // The three flags stand for bold, italic and OpenType: true, true, false gives "BOLD ITALIC
    // (TRUETYPE)". Ü and ï come out as they went in, because only ASCII letters are raised.
    const std::vector<std::string> names = fonts.tree.ValueNames(kInstalledFontsKey);
    EXPECT_EQ(names, (std::vector<std::string>{"ARIAL (TRUETYPE)", "ARIAL BOLD ITALIC (TRUETYPE)",
                                               "NEW GULIM (OPENTYPE)", "ÜNïCODE BOLD (TRUETYPE)"}));
    const Registry::Data* plain = fonts.tree.Find(kInstalledFontsKey, "Arial (TrueType)");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, (Registry::Data{Registry::kString, Utf16(u"LiberationSans-Regular.ttf")}));
    // The four UTF-8 bytes after the Ü are one character beyond the 16-bit range, so it must
    // become a surrogate pair in the value.
    EXPECT_EQ(fonts.tree.Find(kInstalledFontsKey, "ÜNïCODE BOLD (TRUETYPE)")->bytes, Utf16(u"\u00dc\U0001f600.ttf"));
    // Three kept files share /fonts/a/, which is listed once. The face that lost to an earlier
    // name adds no folder either.
    EXPECT_EQ(fonts.folders, (std::vector<std::string>{"/fonts/a/", "/fonts/cjk/"}));
}

TEST(MachineStoreTest, IsReadOnly)
{
    Registry::ReadOnlyStore store(Registry::MakeInstalledFonts({{"Arial", false, false, false, "/f/a.ttf"}}).tree);
    const Registry::Data data{Registry::kString, Utf16(u"b.ttf")};
    EXPECT_FALSE(store.WriteValue(kInstalledFontsKey, "ARIAL (TRUETYPE)", data));
    EXPECT_FALSE(store.DeleteValue(kInstalledFontsKey, "ARIAL (TRUETYPE)"));
    EXPECT_FALSE(store.DeleteKey(kInstalledFontsKey));
    EXPECT_EQ(store.ReadValue(kInstalledFontsKey, "arial (truetype)")->bytes, Utf16(u"a.ttf"));
}

// The machine's own list is made by the query the font library installs: once, on first use, and
// afresh only when another query takes its place; a planted store outlives a new query.
int plainQueries = 0;
// Each query counts its own calls, separately from the other.
int serifQueries = 0;
std::vector<InstalledFace> PlainFaces()
{
    ++plainQueries;
    return {{"Arial", false, false, false, "/plain/arial.ttf"}};
}
std::vector<InstalledFace> SerifFaces()
{
    ++serifQueries;
    return {{"Times New Roman", false, true, false, "/serif/timesi.ttf"}};
}

TEST(MachineStoreTest, TheOwnListIsMadeByTheInstalledQuery)
{
    plainQueries = serifQueries = 0;
    Registry::SetInstalledFaceQuery(nullptr);
    Registry::SetLocalMachine(nullptr);
    // Asks for the store on every call, because installing a query or a planted store can change
    // which one is current.
    auto names = [] { return Registry::LocalMachine()->ValueNames(kInstalledFontsKey); };
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(Registry::LocalMachineFontFolders().empty());

    // The empty list made without a query gives way to the query's.
    Registry::SetInstalledFaceQuery(&PlainFaces);
    EXPECT_EQ(names(), std::vector<std::string>{"ARIAL (TRUETYPE)"});
    EXPECT_EQ(Registry::LocalMachineFontFolders(), std::vector<std::string>{"/plain/"});
    // Installing the query already in place keeps the list: the count below stays 1.
    Registry::SetInstalledFaceQuery(&PlainFaces);
    EXPECT_EQ(names(), std::vector<std::string>{"ARIAL (TRUETYPE)"});
    EXPECT_EQ(plainQueries, 1);

    {
        const TestSupport::ScopedMachineStore planted(nullptr, {"/planted/"});
        // Installed while the planted store is in place, so it must neither show through nor run
        // yet.
        Registry::SetInstalledFaceQuery(&SerifFaces);
        EXPECT_TRUE(names().empty());
        EXPECT_EQ(Registry::LocalMachineFontFolders(), std::vector<std::string>{"/planted/"});
        EXPECT_EQ(serifQueries, 0);
    }
    // With the planted store gone, the list comes from the query installed meanwhile, not from the
    // one used before.
    EXPECT_EQ(names(), std::vector<std::string>{"TIMES NEW ROMAN ITALIC (TRUETYPE)"});
    EXPECT_EQ(Registry::LocalMachineFontFolders(), std::vector<std::string>{"/serif/"});

    // Going back to an earlier query makes its list anew, which brings its count to 2.
    Registry::SetInstalledFaceQuery(&PlainFaces);
    EXPECT_EQ(names(), std::vector<std::string>{"ARIAL (TRUETYPE)"});
    EXPECT_EQ(plainQueries, 2);
    EXPECT_EQ(serifQueries, 1);
    // Leaves no query behind for tests that run later in the same process.
    Registry::SetInstalledFaceQuery(nullptr);
}

}  // namespace
