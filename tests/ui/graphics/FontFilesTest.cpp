#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/MachineStore.h"
#include "tests/support/ScopedMachineStore.h"
#include "tests/support/ScratchFolder.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/FreeTypeFontFaceCache.h"
#include "ui/graphics/InstalledFonts.h"

namespace UI {
namespace {

namespace fs = std::filesystem;

using TestSupport::RegistryText;
const char* const kSansFile = TestSupport::kLiberationSansFile;

// The parent folders are made first because an ofstream does not create them and would fail
// without a sound. The one byte written makes the file exist but not parse as a font.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A fake installed-fonts list over a scratch Fonts folder.
class FontFilesTest : public ::testing::Test {
protected:
    std::shared_ptr<Registry::Store> List(const std::vector<std::pair<std::string, std::u16string>>& values)
    {
        Registry::Tree tree;
        for (const auto& [name, file] : values)
            tree.Write(Registry::kInstalledFontsKey, name, RegistryText(file));
        return std::make_shared<Registry::ReadOnlyStore>(std::move(tree));
    }
    // The trailing slash lets callers append a file name directly: Folder("fonts") + "bold.ttf" is
    // the full path of that file.
    std::string Folder(const char* name) const { return (scratch_.Path() / name).string() + "/"; }

    TestSupport::ScratchFolder scratch_;
};

TEST_F(FontFilesTest, InstalledListTakesTheNameOfTheStyle)
{
    // gone.ttf is left out on purpose, so that the "Gone" entry below names a file that does not
    // exist.
    for (const char* file : {"plain.ttf", "black.ttf", "bold.ttf", "bolditalic.ttf", "italic.ttf", "solo.ttf",
                             "extra.ttf", "cond.ttf", "mixed.otf"})
        Touch(scratch_.Path() / "fonts" / file);
    // The values mix upper and lower case because the lookup has to match names in either. The
    // folder "nothing" is never created and comes first, so a lookup succeeds only if it goes on
    // to the second folder.
    const TestSupport::ScopedMachineStore machine(
        List({
            {"Arial Black (TrueType)", u"black.ttf"},
            {"ARIAL BOLD (TRUETYPE)", u"bold.ttf"},
            {"arial bold italic (TrueType)", u"bolditalic.ttf"},
            {"Arial Italic (TrueType)", u"italic.ttf"},
            {"Arial (TrueType)", u"plain.ttf"},
            {"Solo Bold (TrueType)", u"solo.ttf"},
            {"Second Extra", u"extra.ttf"},
            {"Mixed Condensed (TrueType)", u"cond.ttf"},
            {"Mixed (OpenType)", u"mixed.otf"},
            // A full path never joins a Fonts folder to an existing file.
            {"Full (TrueType)", fs::path(scratch_.Path() / "fonts" / "plain.ttf").u16string()},
            {"Gone (TrueType)", u"gone.ttf"},
            {"Empty (TrueType)", u""},
        }),
        {Folder("nothing"), Folder("fonts")});

    struct Case {
        const char* family;
        bool bold;
        bool italic;
        const char* file;  // null: no installed file
    };
    const Case cases[] = {
        {"Arial", false, false, "plain.ttf"},  // never "Arial Black", nor a bold or italic name
        {"arial", true, false, "bold.ttf"},
        {"Arial", true, true, "bolditalic.ttf"},
        {"Arial", false, true, "italic.ttf"},
        {"Solo", false, false, nullptr},  // a plain request never takes a bold name
        {"Solo", true, false, "solo.ttf"},
        {"Second", false, false, "extra.ttf"},  // the second pass: no " (TRUETYPE)" needed
        {"Mixed", false, false, "mixed.otf"},   // the first pass passes over "Condensed"
        {"Full", false, false, nullptr},
        {"Gone", false, false, nullptr},
        {"Empty", false, false, nullptr},
        {"Missing", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        const String found = FindInstalledFont(c.family, c.bold, c.italic);
        // "Not found" is a null String, not just an empty one. A hit is the folder joined to the
        // listed file, so "arial" in bold gives the scratch path ending in fonts/bold.ttf.
        if (c.file == nullptr)
            EXPECT_TRUE(found.IsNull()) << found.Bytes();
        else
            EXPECT_EQ(found.Bytes(), Folder("fonts") + c.file);
    }
}

TEST_F(FontFilesTest, AnEmptyListFindsNothing)
{
    Touch(scratch_.Path() / "fonts" / "plain.ttf");
    // With a null store there are no names to match. The font file does lie in the folder, which
    // shows that FindInstalledFont needs an entry and does not search folders by itself.
    const TestSupport::ScopedMachineStore machine(nullptr, {Folder("fonts")});
    EXPECT_TRUE(FindInstalledFont("Arial", false, false).IsNull());
}

TEST_F(FontFilesTest, FontsFolderIsSearchedByFileNameSuffix)
{
    // Only Tahomabd.ttf lies in both folders, so the bold case shows which folder wins. The others
    // lie in b alone and show that the search continues after a folder without a match.
    for (const char* file : {"b/Tahoma.ttf", "a/Tahomabd.ttf", "b/Tahomabd.ttf", "b/Tahomai.ttf", "b/Tahomabi.ttf"})
        Touch(scratch_.Path() / file);
    const TestSupport::ScopedMachineStore machine(nullptr, {Folder("a"), Folder("b")});
    struct Case {
        bool bold;
        bool italic;
        std::string path;
    };
    const Case cases[] = {
        {false, false, Folder("b") + "Tahoma.ttf"},
        {true, false, Folder("a") + "Tahomabd.ttf"},  // the first folder that holds it
        {false, true, Folder("b") + "Tahomai.ttf"},
        {true, true, Folder("b") + "Tahomabi.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FreeTypeFont::FindFontFile("Tahoma", c.bold, c.italic).Bytes(), c.path);
    }
    EXPECT_TRUE(FreeTypeFont::FindFontFile("Verdana", true, false).IsEmpty());
}

// The machine's own list, made through fontconfig from the faces scripts/setup installs.
TEST_F(FontFilesTest, StandInFamiliesResolveToTheirFreeFaces)
{
    RegisterInstalledFonts();
    Registry::SetLocalMachine(nullptr);
    // These paths are spelled out in full, so the test depends on where the system's font package
    // puts its files.
    EXPECT_EQ(FindInstalledFont("Arial", true, false).Bytes(),
              "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf");
    EXPECT_EQ(FindInstalledFont("Times New Roman", false, false).Bytes(),
              "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
}

class FaceCacheTest : public FontFilesTest {
protected:
    // Family and size stay the same for every description, so in these tests only the path and the
    // face index tell requests apart.
    static FontDescription File(const std::string& path)
    {
        FontDescription description("Arial", 12);
        description.fontFile = String(path.c_str());
        return description;
    }
    // Call this once per test: copy_file throws if the target already exists.
    std::string CopyOfSans()
    {
        fs::create_directories(scratch_.Path() / "fonts");
        fs::copy_file(kSansFile, scratch_.Path() / "fonts" / "Sans.ttf");
        return Folder("fonts") + "Sans.ttf";
    }

    // As a member of the derived class, the cache is destroyed before the scratch folder that
    // holds its files.
    FreeTypeFontFaceCache cache_;
};

TEST_F(FaceCacheTest, OneFileAndIndexShareOneFace)
{
    const std::string path = CopyOfSans();
    const auto face = cache_.GetFace(File(path), 0);
    ASSERT_NE(face, nullptr);
    {
        // The handle is confined to this block, so it is gone before the cache is asked again. The
        // name comes from the file, not from the "Arial" in the description.
        FreeTypeFaceHandle handle(*face);
        EXPECT_STREQ((*handle)->family_name, "Liberation Sans");
    }
    EXPECT_EQ(cache_.GetFace(File(path), 0), face);
    // The same entry under another case and with "." parts; the file itself has only its own name.
    const std::string other = Folder("FONTS") + "./././SANS.TTF";
    EXPECT_EQ(cache_.GetFace(File(other), 0), face);
    // A face index the file does not have opens nothing.
    EXPECT_EQ(cache_.GetFace(File(path), 1), nullptr);
}

TEST_F(FaceCacheTest, FaceReopensOnceItsLastUserWent)
{
    const std::string path = CopyOfSans();
    const std::string other = Folder("fonts") + "./SANS.ttf";
    // The returned shared pointer is a temporary that dies at the end of this statement, leaving
    // only the weak one.
    std::weak_ptr<FreeTypeFaceInstance> first = cache_.GetFace(File(path), 0);
    // Nobody held it: closed at once, and the other spelling no longer finds an open face.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(cache_.GetFace(File(other), 0), nullptr);

    auto a = cache_.GetFace(File(path), 0);
    // This spelling succeeds only because a is already open, so the order of the two calls
    // matters. From here the face has two owners.
    auto b = cache_.GetFace(File(other), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    a.reset();
    EXPECT_NE(cache_.GetFace(File(other), 0), nullptr);  // b still holds it
    b.reset();
    EXPECT_EQ(cache_.GetFace(File(other), 0), nullptr);
    EXPECT_NE(cache_.GetFace(File(path), 0), nullptr);
}

TEST_F(FaceCacheTest, BadFontFilesOpenNoFace)
{
    const std::string path = CopyOfSans();
    const auto size = fs::file_size(path);
    fs::copy_file(path, Folder("fonts") + "Short.ttf");
    // Truncation keeps the first twentieth of a real font, so the file starts like a valid one and
    // then breaks off.
    fs::resize_file(Folder("fonts") + "Short.ttf", size / 20);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loop opens the file.
    std::ofstream(Folder("fonts") + "Text.ttf") << "not a font at all";
    for (const std::string& bad : {std::string(), Folder("fonts") + "Short.ttf", Folder("fonts") + "Text.ttf",
                                   Folder("fonts") + "Missing.ttf", Folder("fonts")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cache_.GetFace(File(bad), 0), nullptr);
    }
}

TEST_F(FaceCacheTest, CollectionFacesAreKeptApart)
{
    const std::string collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    // Both faces come from one path, so the index has to be part of what identifies an entry. Both
    // are held while they are compared; a released face could leave its address to the next one.
    const auto first = cache_.GetFace(File(collection), 0);
    const auto second = cache_.GetFace(File(collection), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    FreeTypeFaceHandle a(*first);
    FreeTypeFaceHandle b(*second);
    EXPECT_STRNE((*a)->family_name, (*b)->family_name);
}

}  // namespace
}  // namespace UI
