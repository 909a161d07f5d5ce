/*
 * Drives ConfigFile from both sides: settings go in through typed setters and are checked as raw
 * registry bytes, or raw bytes are planted and read back through typed getters. The first fixture
 * shares one FakeRegistry between the test and the ConfigFile under test, so either side sees at
 * once what the other wrote. The on-disk fixture instead builds a new FileStore over the same
 * folder for each ConfigFile, so a value can only pass from one to the next through the file.
 * Stored numbers are spelled low byte first throughout.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/registry/FileStore.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Registry::Data;
using Util::ConfigFile;

// The fixture opens this key with a forward slash. Direct access to the fake tree uses the
// backslash form, which is also what KeyPath() returns.
constexpr const char* kKey = "SOFTWARE\\Tavrion";

class ConfigFileTest : public ::testing::Test {
protected:
    // Must stay above settings_: members are initialised in declaration order, and settings_ is
    // built from this pointer.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    ConfigFile settings_{"SOFTWARE/Tavrion", registry_};

    // Goes around the setters, so a test can plant a type or size that they do not produce, such
    // as a dword of two bytes.
    void Plant(const char* name, Data data) { registry_->tree.Write(kKey, name, data); }
    const Data* Stored(const std::string& key, const std::string& name) const
    {
        return registry_->tree.Find(key, name);
    }
};

TEST_F(ConfigFileTest, IsAViewOfOneKey)
{
    EXPECT_EQ(settings_.KeyPath(), String(kKey));
    EXPECT_EQ(settings_.AccessFlags(), 0u);
    // Compared by address, because the view has to work on the very registry it was given for
    // Plant and Stored to see its changes.
    EXPECT_EQ(&settings_.Root(), registry_.get());
}

// Both slash kinds separate, and the last separator splits the subkey from the value name. A
// backslash directly before a forward slash makes that slash a literal part of the name:
// Key\/Name/a\/b has one real separator, in the middle, and gives subkey Key/Name and value a/b.
TEST(ConfigFileNames, ResolveIntoKeyAndValueName)
{
    struct Case {
        const char* keyPath;
        const char* name;
        const char* key;
        const char* valueName;
    };
    // The edges: a name ending in a slash, or an empty name, leaves the value name empty, which is
    // the key's unnamed value. A leading slash leaves a trailing backslash on the key, while a key
    // path that already ends in one does not get a second. Escapes count in the key path as well.
    const Case cases[] = {
        {"SOFTWARE\\Tavrion", "Width", "SOFTWARE\\Tavrion", "Width"},
        {"SOFTWARE\\Tavrion", "Window/Width", "SOFTWARE\\Tavrion\\Window", "Width"},
        {"SOFTWARE\\Tavrion", "Window\\Width", "SOFTWARE\\Tavrion\\Window", "Width"},
        {"SOFTWARE\\Tavrion", "A/B/C", "SOFTWARE\\Tavrion\\A\\B", "C"},
        {"SOFTWARE\\Tavrion", "Window/", "SOFTWARE\\Tavrion\\Window", ""},
        {"SOFTWARE\\Tavrion", "a\\/b", "SOFTWARE\\Tavrion", "a/b"},
        {"SOFTWARE\\Tavrion", "Key\\/Name/a\\/b", "SOFTWARE\\Tavrion\\Key/Name", "a/b"},
        {"SOFTWARE\\Tavrion", "/Width", "SOFTWARE\\Tavrion\\", "Width"},
        {"SOFTWARE\\Tavrion\\", "Window/Width", "SOFTWARE\\Tavrion\\Window", "Width"},
        {"SOFTWARE\\A\\/B", "x", "SOFTWARE\\A/B", "x"},
        {"SOFTWARE\\Tavrion", "", "SOFTWARE\\Tavrion", ""},
    };
    TestSupport::FakeRegistry registry;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyPath) + " + " + c.name);
        EXPECT_EQ(ConfigFile::RegistryKeyFor(registry, c.keyPath, c.name, 0), String(c.key));
        EXPECT_EQ(ConfigFile::RegistryValueNameFor(registry, c.keyPath, c.name, 0), String(c.valueName));
    }
}

TEST_F(ConfigFileTest, SlashedNameMakesTheSubkey)
{
    settings_.SetUInt("Window/Width", 800);
    // Only the part before the slash became a subkey; Width is a value inside it.
    EXPECT_EQ(registry_->tree.SubkeyNames(kKey), std::vector<std::string>{"Window"});
    // ASSERT_NE, not EXPECT_NE, ends the test here if the value did not arrive.
    ASSERT_NE(Stored("SOFTWARE\\Tavrion\\Window", "Width"), nullptr);
    EXPECT_EQ(settings_.GetUInt("Window/Width", 0), 800u);

    // The trailing slash addresses the unnamed value of Window, so it is looked up below with an
    // empty name.
    settings_.SetString("Window/", "default");
    EXPECT_EQ(Stored("SOFTWARE\\Tavrion\\Window", "")->type, Registry::kString);
    // The escaped slash makes no subkey: the value sits in the top key under the name a/b.
    settings_.SetBool("a\\/b", true);
    EXPECT_NE(Stored(kKey, "a/b"), nullptr);
}

// These layouts are what settings saved by earlier releases hold.
TEST_F(ConfigFileTest, WritesTheRegistryLayouts)
{
    // The text goes in as UTF-8 and is stored as UTF-16 with a terminator: C3 A9 becomes the
    // single unit 00E9, stored as E9 00.
    settings_.SetString("text", String("A\xc3\xa9"));
    settings_.SetString("null text", String());
    settings_.SetFloat("float", 1.0f);
    settings_.SetBool("bool", true);
    settings_.SetUInt("uint", 0x01020304);
    settings_.SetInt("int", -2);
    settings_.SetUInt64("uint64", 0x0102030405060708ull);
    settings_.SetBinary("bytes", std::vector<uint8_t>{9, 8});
    settings_.SetBinary("no bytes", std::vector<uint8_t>{});

    struct Case {
        const char* name;
        Data expected;
    };
    // Examples of the layouts: 1.0f has the bits 3F800000 and is stored as 00 00 80 3F; -2 is
    // FFFFFFFE in two's complement, so FE comes first; a bool fills a whole dword. A null text
    // still stores a terminator, and an empty vector still stores a value, of size zero.
    const Case cases[] = {
        {"text", {Registry::kString, {0x41, 0, 0xE9, 0, 0, 0}}},
        {"null text", {Registry::kString, {0, 0}}},
        {"float", {Registry::kBinary, {0, 0, 0x80, 0x3F}}},
        {"bool", {Registry::kDword, {1, 0, 0, 0}}},
        {"uint", {Registry::kDword, {4, 3, 2, 1}}},
        {"int", {Registry::kDword, {0xFE, 0xFF, 0xFF, 0xFF}}},
        {"uint64", {Registry::kQword, {8, 7, 6, 5, 4, 3, 2, 1}}},
        {"bytes", {Registry::kBinary, {9, 8}}},
        {"no bytes", {Registry::kBinary, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Data* stored = Stored(kKey, c.name);
        // Stops the test before the dereference below when a setter stored nothing.
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(*stored, c.expected);
    }
}

// Type and size must both match: four bytes of kDword for the 32-bit and bool getters, eight bytes
// of kQword for GetUInt64. Nothing is widened, narrowed or parsed, so a qword holding 1 still
// gives GetUInt its default.
TEST_F(ConfigFileTest, NumbersReadOnlyFromTheirOwnLayout)
{
    // One planted value is read through all four getters. The same four FF bytes are 0xFFFFFFFF
    // unsigned and -1 signed, and a dword other than zero, such as 2, counts as true.
    struct Case {
        const char* what;
        Data stored;
        uint32_t uintResult;
        int32_t intResult;
        bool boolResult;
        uint64_t uint64Result;
    };
    // Defaults: 77, -77, false, 7777.
    const Case cases[] = {
        {"all ones", {Registry::kDword, {0xFF, 0xFF, 0xFF, 0xFF}}, 0xFFFFFFFF, -1, true, 7777},
        {"two", {Registry::kDword, {2, 0, 0, 0}}, 2, 2, true, 7777},
        {"zero", {Registry::kDword, {0, 0, 0, 0}}, 0, 0, false, 7777},
        {"short dword", {Registry::kDword, {1, 0}}, 77, -77, false, 7777},
        {"long dword", {Registry::kDword, {1, 0, 0, 0, 0, 0, 0, 0}}, 77, -77, false, 7777},
        {"qword", {Registry::kQword, {1, 0, 0, 0, 0, 0, 0, 0}}, 77, -77, false, 1},
        {"all-ones qword", {Registry::kQword, std::vector<uint8_t>(8, 0xFF)}, 77, -77, false, UINT64_MAX},
        {"short qword", {Registry::kQword, {1, 0, 0, 0}}, 77, -77, false, 7777},
        {"binary", {Registry::kBinary, {1, 0, 0, 0}}, 77, -77, false, 7777},
        {"text", {Registry::kString, {0x31, 0, 0, 0}}, 77, -77, false, 7777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the value planted by the previous case. None of the planted values equals 77,
        // -77 or 7777, so seeing one of these means that the getter fell back to its default.
        Plant("n", c.stored);
        EXPECT_EQ(settings_.GetUInt("n", 77), c.uintResult);
        EXPECT_EQ(settings_.GetInt("n", -77), c.intResult);
        EXPECT_EQ(settings_.GetBool("n", false), c.boolResult);
        EXPECT_EQ(settings_.GetUInt64("n", 7777), c.uint64Result);
    }
    EXPECT_EQ(settings_.GetUInt("missing", 5), 5u);
}

// Unlike the integer getters, GetFloat checks the type but not the size. It takes up to four bytes
// and leaves the rest zero, so 01 02 gives the bits 00000201, and a binary value without bytes
// gives 0 instead of the default.
TEST_F(ConfigFileTest, FloatsReadFromAnyBinaryValue)
{
    struct Case {
        const char* what;
        Data stored;
        uint32_t expectedBits;
    };
    // Results are compared as bits, so each stored byte can be accounted for and no floating-point
    // comparison rule gets in the way.
    const uint32_t defaultBits = std::bit_cast<uint32_t>(-3.5f);
    const Case cases[] = {
        {"four bytes", {Registry::kBinary, {0, 0, 0x80, 0x3F}}, 0x3F800000},
        {"two bytes, the rest zero", {Registry::kBinary, {0x01, 0x02}}, 0x00000201},
        {"eight bytes, the first four", {Registry::kBinary, {0, 0, 0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF}}, 0x3F800000},
        {"no bytes", {Registry::kBinary, {}}, 0},
        {"a dword is no float", {Registry::kDword, {0, 0, 0x80, 0x3F}}, defaultBits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plant("f", c.stored);
        EXPECT_EQ(std::bit_cast<uint32_t>(settings_.GetFloat("f", -3.5f)), c.expectedBits);
    }
}

// Only kString is accepted; expandable text falls back to the default although its bytes have the
// same layout. The terminator is optional, and a lone last byte is taken as a unit with a zero
// high byte, so 41 00 42 reads as AB.
TEST_F(ConfigFileTest, TextsReadOnlyFromPlainTextValues)
{
    struct Case {
        const char* what;
        Data stored;
        const char* expected;  // null: the default comes back
    };
    // The surrogate row holds the units D83C and DFB5, which join to code point 1F3B5. That must
    // come out as one four-byte UTF-8 sequence, not as two separate three-byte ones.
    const Case cases[] = {
        {"terminated", {Registry::kString, {0x41, 0, 0xE9, 0, 0, 0}}, "A\xc3\xa9"},
        {"without its NUL", {Registry::kString, {0x41, 0, 0x42, 0}}, "AB"},
        {"odd size", {Registry::kString, {0x41, 0, 0x42}}, "AB"},
        {"surrogate pair", {Registry::kString, {0x3C, 0xD8, 0xB5, 0xDF, 0, 0}}, "\xf0\x9f\x8e\xb5"},
        {"expandable text", {Registry::kExpandString, {0x41, 0, 0, 0}}, nullptr},
        {"binary", {Registry::kBinary, {0x41, 0, 0, 0}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plant("t", c.stored);
        const String read = settings_.GetString("t", String("default"));
        EXPECT_EQ(read, String(c.expected ? c.expected : "default"));
    }

    // Size 0: an empty text, not the default, and not null even when the default is.
    Plant("t", Data{Registry::kString, {}});
    const String empty = settings_.GetString("t", String());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
    // A missing value gives the default as it is, null included.
    EXPECT_TRUE(settings_.GetString("missing", String()).IsNull());
}

TEST_F(ConfigFileTest, BinaryReadsEmptyTheVectorWhenNothingFits)
{
    // Starts filled, so the check fails if GetBinary leaves the caller's vector alone when the
    // stored type is wrong.
    std::vector<uint8_t> bytes{1, 2, 3};
    Plant("b", Data{Registry::kString, {0, 0}});
    settings_.GetBinary("b", bytes);
    EXPECT_TRUE(bytes.empty());

    Plant("b", Data{Registry::kBinary, {}});
    // Refilled because the previous call emptied it; otherwise the zero-size case would pass
    // without GetBinary doing anything.
    bytes = {4};
    settings_.GetBinary("b", bytes);
    EXPECT_TRUE(bytes.empty());

    Plant("b", Data{Registry::kBinary, {5, 6}});
    settings_.GetBinary("b", bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{5, 6}));
}

TEST_F(ConfigFileTest, ListsSubkeysAndValues)
{
    // The stale entry shows that a listing replaces the contents of the vector and does not append
    // to them.
    std::vector<String> list{"stale"};
    settings_.SubkeyNames(list, "");
    EXPECT_TRUE(list.empty());

    settings_.SetUInt("Window/Width", 1);
    settings_.SetUInt("Window/Height", 2);
    // Writes the unnamed value of Window, which turns up below as an empty name at the head of the
    // list.
    settings_.SetUInt("Window/", 3);
    settings_.SetUInt("Fonts/Size", 4);
    settings_.SetUInt("Top", 5);

    settings_.SubkeyNames(list, "");
    // The lists come back sorted: Fonts is first although Window was created first.
    EXPECT_EQ(list, (std::vector<String>{"Fonts", "Window"}));
    settings_.ValueNames(list, "");
    // Only the key's own values are listed; Width and Size lie in subkeys and stay out.
    EXPECT_EQ(list, std::vector<String>{"Top"});
    settings_.ValueNames(list, "Window");
    EXPECT_EQ(list, (std::vector<String>{"", "Height", "Width"}));
    // The unnamed value is reported as an empty text, which String keeps distinct from null.
    EXPECT_FALSE(list[0].IsNull());
    settings_.SubkeyNames(list, "Missing");
    EXPECT_TRUE(list.empty());
}

TEST_F(ConfigFileTest, DeletesValuesAndLeafKeys)
{
    settings_.SetUInt("Window/Width", 1);
    settings_.SetUInt("Window/Pane/Size", 2);

    // Window still has the subkey Pane, so this does nothing, and its values stay as well.
    settings_.DeleteKey("Window");
    EXPECT_EQ(settings_.GetUInt("Window/Width", 0), 1u);

    // Pane has no subkeys, so it goes, even though it still holds the value Size.
    settings_.DeleteKey("Window/Pane");
    std::vector<String> list;
    settings_.SubkeyNames(list, "Window");
    EXPECT_TRUE(list.empty());

    // Deleting a value that does not exist passes quietly.
    settings_.DeleteValue("Window/Missing");
    settings_.DeleteValue("Window/Width");
    EXPECT_EQ(settings_.GetUInt("Window/Width", 9), 9u);

    // With Pane gone Window is a leaf and can be deleted. The trailing slash is accepted here and
    // names the same key.
    settings_.DeleteKey("Window/");
    settings_.SubkeyNames(list, "");
    EXPECT_TRUE(list.empty());
}

// The name is resolved against each view's own key, so Sub/q is read below SOFTWARE\Other and
// written below SOFTWARE\Tavrion. The stored type travels with the bytes, so expandable text stays
// expandable.
TEST_F(ConfigFileTest, CopiesAValueWithItsType)
{
    auto otherRegistry = std::make_shared<TestSupport::FakeRegistry>();
    ConfigFile source("SOFTWARE/Other", otherRegistry);
    otherRegistry->tree.Write("SOFTWARE\\Other\\Sub", "q", Data{Registry::kQword, {1, 2, 3, 4, 5, 6, 7, 8}});
    otherRegistry->tree.Write("SOFTWARE\\Other\\Sub", "x", Data{Registry::kExpandString, {0x41, 0, 0, 0}});

    settings_.CopyValueFrom("Sub/q", source);
    settings_.CopyValueFrom("Sub/x", source);
    ASSERT_NE(Stored("SOFTWARE\\Tavrion\\Sub", "q"), nullptr);
    EXPECT_EQ(*Stored("SOFTWARE\\Tavrion\\Sub", "q"), (Data{Registry::kQword, {1, 2, 3, 4, 5, 6, 7, 8}}));
    EXPECT_EQ(Stored("SOFTWARE\\Tavrion\\Sub", "x")->type, Registry::kExpandString);

    // A missing source value must not leave an empty Missing subkey behind in the target.
    settings_.CopyValueFrom("Missing/v", source);
    EXPECT_EQ(registry_->tree.SubkeyNames(kKey), std::vector<std::string>{"Sub"});
}

TEST_F(ConfigFileTest, FailedWritesChangeNothing)
{
    // Written before failWrites is set, so there is an old value for the failing calls to leave
    // intact.
    settings_.SetUInt("Window/Width", 1);
    registry_->failWrites = true;
    settings_.SetUInt("Window/Width", 2);
    settings_.SetString("Window/Title", "t");
    settings_.DeleteValue("Window/Width");
    settings_.DeleteKey("Window");
    // Still 1: this one read covers the refused overwrite, the refused value deletion and the
    // refused key deletion.
    EXPECT_EQ(settings_.GetUInt("Window/Width", 0), 1u);
    EXPECT_EQ(settings_.GetString("Window/Title", "none"), String("none"));
}

// Through the real file store: every kind survives the file, and a save that dies before it
// replaces the old file leaves the settings as they were, for this store and for the next.
class ConfigFileOnDiskTest : public ::testing::Test {
protected:
    // Each call opens a fresh store on the same folder, so it knows only what earlier stores
    // saved. The last callback is asked at the steps of a save, and answering true at Rename
    // breaks the save off there.
    std::shared_ptr<Registry::FileStore> Store(bool failRename = false)
    {
        return std::make_shared<Registry::FileStore>(
            Registry::FileStore::Options{folder_, [](const std::string&) {},
                                         [failRename](Registry::FileStore::SaveStep step) {
                                             return failRename && step == Registry::FileStore::SaveStep::Rename;
                                         }});
    }

    TestSupport::ScratchFolder scratch_{"qx-config-test"};
    // Has to follow scratch_, whose path it copies during initialisation.
    std::string folder_ = scratch_.Path().string();
};

TEST_F(ConfigFileOnDiskTest, EveryKindSurvivesTheFile)
{
    {
        // The inner scope ends this view and its store before the next one opens, so the reads
        // below cannot be answered from the first store's memory.
        ConfigFile settings("SOFTWARE/Tavrion", Store());
        // The literal is split because a hex escape takes in every hex digit that follows: without
        // the break, the a of ais would become part of \xa7.
        settings.SetString("Language", String("Fran\xc3\xa7"
                                              "ais \"x\"\n"));
        settings.SetFloat("Window/Scale", 1.25f);
        settings.SetBool("Design Mode", true);
        settings.SetUInt("Global FPS", 60);
        settings.SetInt("Offset", -40);
        settings.SetUInt64("Update Time", UINT64_MAX);
        settings.SetBinary("Palette", std::vector<uint8_t>{0, 10, 13, 255});
    }
    ConfigFile settings("SOFTWARE/Tavrion", Store());
    EXPECT_EQ(settings.GetString("Language", ""), String("Fran\xc3\xa7"
                                                         "ais \"x\"\n"));
    EXPECT_EQ(settings.GetFloat("Window/Scale", 0), 1.25f);
    EXPECT_TRUE(settings.GetBool("Design Mode", false));
    EXPECT_EQ(settings.GetUInt("Global FPS", 0), 60u);
    EXPECT_EQ(settings.GetInt("Offset", 0), -40);
    EXPECT_EQ(settings.GetUInt64("Update Time", 0), UINT64_MAX);
    std::vector<uint8_t> palette;
    settings.GetBinary("Palette", palette);
    EXPECT_EQ(palette, (std::vector<uint8_t>{0, 10, 13, 255}));
    // Case does not tell names apart, as in the registry.
    EXPECT_EQ(settings.GetUInt("global fps", 0), 60u);
}

TEST_F(ConfigFileOnDiskTest, InterruptedSaveKeepsTheSettings)
{
    ConfigFile good("SOFTWARE/Tavrion", Store());
    good.SetUInt("Window/Width", 800);

    // This store opens on the saved width of 800, and from then on each of its saves fails at the
    // rename.
    ConfigFile interrupted("SOFTWARE/Tavrion", Store(true));
    interrupted.SetUInt("Window/Width", 1024);
    interrupted.SetUInt("Window/Height", 600);
    // The failed save must not show in the store that attempted it: the width is back at 800, and
    // the height, never saved, gives its default.
    EXPECT_EQ(interrupted.GetUInt("Window/Width", 0), 800u);
    EXPECT_EQ(interrupted.GetUInt("Window/Height", 0), 0u);
    // A third store reads the folder anew, which shows that the file itself still holds the old
    // settings.
    EXPECT_EQ(ConfigFile("SOFTWARE/Tavrion", Store()).GetUInt("Window/Width", 0), 800u);
}

}  // namespace
