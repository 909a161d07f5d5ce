#include <gtest/gtest.h>

#include <algorithm>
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

    const std::vector<std::string> names = fonts.tree.ValueNames(kInstalledFontsKey);
    EXPECT_EQ(names, (std::vector<std::string>{"ARIAL (TRUETYPE)", "ARIAL BOLD ITALIC (TRUETYPE)",
                                               "NEW GULIM (OPENTYPE)", "ÜNïCODE BOLD (TRUETYPE)"}));
    const Registry::Data* plain = fonts.tree.Find(kInstalledFontsKey, "Arial (TrueType)");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, (Registry::Data{Registry::kString, Utf16(u"LiberationSans-Regular.ttf")}));
    EXPECT_EQ(fonts.tree.Find(kInstalledFontsKey, "ÜNïCODE BOLD (TRUETYPE)")->bytes, Utf16(u"\u00dc\U0001f600.ttf"));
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

// The machine's own list, from the faces scripts/setup installs.
TEST(MachineStoreTest, ListsTheStandInFamiliesThroughFontconfig)
{
    Registry::SetLocalMachine(nullptr);
    const auto store = Registry::LocalMachine();
    struct Case {
        const char* name;
        std::u16string file;
    };
    const Case cases[] = {
        {"ARIAL (TRUETYPE)", u"LiberationSans-Regular.ttf"},
        {"ARIAL BOLD (TRUETYPE)", u"LiberationSans-Bold.ttf"},
        {"ARIAL BOLD ITALIC (TRUETYPE)", u"LiberationSans-BoldItalic.ttf"},
        {"TIMES NEW ROMAN ITALIC (TRUETYPE)", u"LiberationSerif-Italic.ttf"},
        {"CONSOLAS (TRUETYPE)", u"LiberationMono-Regular.ttf"},
        {"ARIAL UNICODE MS (TRUETYPE)", u"DejaVuSans.ttf"},
        {"NEW GULIM (OPENTYPE)", u"NotoSansCJK-Regular.ttc"},
        {"DEJAVU SANS BOLD (TRUETYPE)", u"DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = store->ReadValue(kInstalledFontsKey, c.name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->bytes, Utf16(c.file));
    }
    // Noto Sans CJK has no italic face of its own: no name for a synthesised one.
    EXPECT_FALSE(store->ReadValue(kInstalledFontsKey, "NEW GULIM ITALIC (OPENTYPE)").has_value());
    EXPECT_FALSE(store->ReadValue(kInstalledFontsKey, "NEW GULIM ITALIC (TRUETYPE)").has_value());
    const std::vector<std::string> folders = Registry::LocalMachineFontFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/share/fonts/truetype/liberation2/"), folders.end());
}

}  // namespace
