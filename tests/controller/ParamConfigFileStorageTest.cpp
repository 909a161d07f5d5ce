#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamConfigFileStorage.h"
#include "platform/registry/FileStore.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace Controller;

constexpr const char* kKeyPath = "SOFTWARE/Tavrion";

// Counts the writes that reach the registry, so that a test sees when a value is written and
// not only what ends up stored.
class CountingRegistry : public TestSupport::FakeRegistry {
public:
    int writes = 0;

    bool WriteValue(const std::string& key, const std::string& name, const Registry::Data& data) override
    {
        ++writes;
        return FakeRegistry::WriteValue(key, name, data);
    }
};

struct Settings {
    std::shared_ptr<CountingRegistry> registry = std::make_shared<CountingRegistry>();
    std::shared_ptr<Util::ConfigFile> store = std::make_shared<Util::ConfigFile>(kKeyPath, registry);
    // A second view of the same registry, for reading what was stored independently of the
    // parameter under test.
    Util::ConfigFile reader{kKeyPath, registry};
};

TEST(ParamConfigFileStorageTest, WriteModesDecideWhenChangesReachTheRegistry)
{
    struct Case {
        int mode;
        int writesAfterChanges;
        int writesAfterDestruction;
        std::optional<bool> stored;
    };
    const Case cases[] = {
        {0, 2, 2, false},
        // Only the last value, once, even though it equals the default by then.
        {1, 0, 1, false},
        {2, 0, 0, std::nullopt},
        {-1, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Settings settings;
        {
            BoolParamConfigFile param(false, settings.store, "Analytics", c.mode);
            EXPECT_FALSE(param.GetValue()) << "a missing value reads as the default";
            EXPECT_EQ(settings.registry->writes, 0) << "nothing is written for a missing value";
            param.SetValue(true);
            param.SetValue(true);
            param.SetValue(false);
            EXPECT_EQ(settings.registry->writes, c.writesAfterChanges);
        }
        EXPECT_EQ(settings.registry->writes, c.writesAfterDestruction);
        const uint32_t missing = 7;
        const uint32_t raw = settings.reader.GetUInt("Analytics", missing);
        if (c.stored)
            EXPECT_EQ(raw, *c.stored ? 1u : 0u);
        else
            EXPECT_EQ(raw, missing);
    }
}

TEST(ParamConfigFileStorageTest, StoredValuesReplaceTheDefaultWhenRead)
{
    Settings settings;
    settings.reader.SetBool("Bool", true);
    settings.reader.SetFloat("Float", 2.5f);
    settings.reader.SetUInt("Enum", 2);
    settings.reader.SetString("Text", "C:/Override");
    settings.registry->writes = 0;

    BoolParamConfigFile flag(false, settings.store, "Bool", 1);
    FloatParamConfigFile zoom(1.0f, {0.5f, 4.0f}, settings.store, "Float");
    EnumParamConfigFile scale(0, {0, 3}, {"A", "B", "C", "D"}, settings.store, "Enum");
    StringParamConfigFile folder(settings.store, "Text", 1, "");
    EXPECT_TRUE(flag.GetValue());
    EXPECT_EQ(zoom.GetValue(), 2.5f);
    EXPECT_EQ(scale.GetValue(), 2u);
    EXPECT_EQ(folder.GetValue(), "C:/Override");
    // The defaults stay what the code gave, whatever was stored.
    EXPECT_FALSE(flag.GetDefault());
    EXPECT_EQ(zoom.GetDefault(), 1.0f);
    EXPECT_EQ(scale.GetDefault(), 0u);
    EXPECT_TRUE(folder.HasDefault());
    EXPECT_EQ(folder.GetDefault(), "");
    // The two mode-0 parameters write their stored values back unchanged.
    EXPECT_EQ(settings.registry->writes, 2);
    EXPECT_EQ(settings.reader.GetFloat("Float", 0.0f), 2.5f);
    EXPECT_EQ(settings.reader.GetUInt("Enum", 0), 2u);
}

TEST(ParamConfigFileStorageTest, UnusableStoredValuesReadAsTheDefault)
{
    Settings settings;
    // Each planted under the name of a parameter of another type.
    settings.reader.SetString("Float", "2.5");
    settings.reader.SetFloat("Enum", 2.0f);
    settings.reader.SetUInt("Text", 3);
    settings.reader.SetUInt64("Bool", 1);

    FloatParamConfigFile zoom(1.0f, {0.5f, 4.0f}, settings.store, "Float");
    EnumParamConfigFile scale(1, {0, 3}, {}, settings.store, "Enum");
    StringParamConfigFile folder(settings.store, "Text", 0, "default");
    BoolParamConfigFile flag(false, settings.store, "Bool", 0);
    EXPECT_EQ(zoom.GetValue(), 1.0f);
    EXPECT_EQ(scale.GetValue(), 1u);
    EXPECT_EQ(folder.GetValue(), "default");
    EXPECT_FALSE(flag.GetValue());

    // A stored empty text is a usable value, unlike a missing one.
    settings.reader.SetString("Empty", "");
    StringParamConfigFile empty(settings.store, "Empty", 0, "default");
    EXPECT_EQ(empty.GetValue(), "");
    EXPECT_FALSE(empty.GetValue().IsNull());
}

TEST(ParamConfigFileStorageTest, StoredValuesOutsideTheRangeAreKeptUntilTheNextSet)
{
    Settings settings;
    settings.reader.SetFloat("Zoom", 40.0f);
    settings.reader.SetUInt("Scale", 7);

    FloatParamConfigFile zoom(8.0f, {4.0f, 32.0f}, settings.store, "Zoom");
    EnumParamConfigFile scale(0, {0, 2}, {"A", "B", "C"}, settings.store, "Scale");
    EXPECT_EQ(zoom.GetValue(), 40.0f);
    EXPECT_EQ(scale.GetValue(), 7u);

    zoom.SetValue(40.0f);
    scale.SetValue(7);
    EXPECT_EQ(zoom.GetValue(), 32.0f);
    EXPECT_EQ(scale.GetValue(), 2u);
    EXPECT_EQ(settings.reader.GetFloat("Zoom", 0.0f), 32.0f);
    EXPECT_EQ(settings.reader.GetUInt("Scale", 0), 2u);
}

TEST(ParamConfigFileStorageTest, EnumNamesAreIndexedFromZeroAndStoredAsTheIndex)
{
    Settings settings;
    EnumParamConfigFile param(1, {1, 3}, {"A", "B", "C"}, settings.store, "Scale");
    struct Case {
        unsigned int value;
        const char* name;
    };
    const Case cases[] = {{0, "A"}, {1, "B"}, {2, "C"}, {3, ""}, {1000, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const String name = param.GetValueName(c.value);
        EXPECT_EQ(name, c.name);
        EXPECT_FALSE(name.IsNull());
    }

    param.SetValue(3);
    EXPECT_EQ(settings.reader.GetUInt("Scale", 0), 3u);
    EXPECT_EQ(settings.reader.GetString("Scale", "none"), "none") << "the index, not the name";
}

TEST(ParamConfigFileStorageTest, OnlyDifferentValuesAreWrittenAndAnnounced)
{
    Settings settings;
    ParamConfigFileStorage<float> storage(settings.store, "Level", 1.0f, 0);
    Trackable tracker;
    int emitted = 0;
    storage.GetSignal().Connect(tracker, [&](float&) { ++emitted; });

    struct Case {
        float value;
        int writes;
        int emissions;
    };
    // A NaN differs from everything, itself included, so it is written and announced every time.
    const Case cases[] = {{1.0f, 0, 0}, {2.0f, 1, 1}, {2.0f, 1, 1}, {NAN, 2, 2}, {NAN, 3, 3}, {2.0f, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        storage.Set(c.value);
        EXPECT_EQ(settings.registry->writes, c.writes);
        EXPECT_EQ(emitted, c.emissions);
    }

    ParamConfigFileStorage<String> text(settings.store, "Text", String(""), 0);
    text.Set(String());
    EXPECT_EQ(settings.registry->writes, 4) << "a null text equals an empty one";
}

TEST(ParamConfigFileStorageTest, FailedWritesKeepTheValueInUse)
{
    Settings settings;
    settings.registry->failWrites = true;
    StringParamConfigFile folder(settings.store, "Folder", 0, "");
    folder.SetValue("C:/Skins");
    EXPECT_EQ(folder.GetValue(), "C:/Skins");
    EXPECT_EQ(settings.reader.GetString("Folder", "missing"), "missing");

    // Without a store the value lives in memory only.
    FloatParamConfigFile zoom(1.0f, {0.5f, 4.0f}, nullptr, "Zoom");
    zoom.SetValue(2.0f);
    EXPECT_EQ(zoom.GetValue(), 2.0f);
}

TEST(ParamConfigFileStorageTest, ValueNamesMayReachIntoSubKeys)
{
    Settings settings;
    {
        FloatParamConfigFile zoom(1.0f, {0.5f, 4.0f}, settings.store, "Design/Zoom");
        zoom.SetValue(2.0f);
    }
    FloatParamConfigFile again(1.0f, {0.5f, 4.0f}, settings.store, "Design/Zoom");
    EXPECT_EQ(again.GetValue(), 2.0f);
    std::vector<String> subkeys;
    settings.reader.SubkeyNames(subkeys, "");
    EXPECT_EQ(subkeys, std::vector<String>{"Design"});
}

// A settings file that a user edited by hand, read as the product reads it: numbers that are no
// numbers never reach the parameters' users, and a text is never lost over one bad byte.
TEST(ParamConfigFileStorageTest, ADamagedSettingsFileGivesUsableValues)
{
    TestSupport::ScratchFolder folder("qx-settings");
    {
        // Floats are their four bytes, least significant first; texts UTF-16 with their NUL. The
        // last text holds an unpaired surrogate, as a file made elsewhere may.
        std::ofstream file(folder.File(Registry::FileStore::kFileName));
        file << "QxRegistry 1\n"
                "key\n"
                "key \"SOFTWARE\"\n"
                "key \"SOFTWARE\" \"Tavrion\"\n"
                "value \"NotANumber\" 3 0000c07f\n"
                "value \"Infinite\" 3 0000807f\n"
                "value \"MinusInfinite\" 3 000080ff\n"
                "value \"OutOfRange\" 3 00002042\n"
                "value \"Broken\" 1 610000d862000000\n"
                "end\n";
    }
    auto registry = std::make_shared<Registry::FileStore>(folder.Path().string());
    auto store = std::make_shared<Util::ConfigFile>(kKeyPath, registry);

    struct Case {
        const char* key;
        float expected;
    };
    const Case cases[] = {
        {"NotANumber", 1.5f},                            // the default
        {"Infinite", 4.0f},                              // the range's ends
        {"MinusInfinite", 0.5f}, {"OutOfRange", 40.0f},  // finite: as stored until the next set clamps
        {"Missing", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FloatParamConfigFile param(1.5f, {0.5f, 4.0f}, store, c.key);
        EXPECT_EQ(param.GetValue(), c.expected);
    }
    // What was repaired is what the file holds now.
    Util::ConfigFile reader(kKeyPath, registry);
    EXPECT_EQ(reader.GetFloat("NotANumber", 0.0f), 1.5f);
    EXPECT_EQ(reader.GetFloat("Infinite", 0.0f), 4.0f);

    StringParamConfigFile broken(store, "Broken", 0, "default");
    EXPECT_EQ(broken.GetValue(),
              "a\xEF\xBF\xBD"
              "b");

    // A path with one Latin-1 byte keeps everything but that byte, which becomes U+FFFD.
    {
        StringParamConfigFile path(store, "Path", 0, "");
        path.SetValue("/home/Caf\xE9/Presets");
    }
    StringParamConfigFile again(store, "Path", 0, "");
    EXPECT_EQ(again.GetValue(), "/home/Caf\xEF\xBF\xBD/Presets");
}

}  // namespace
