/*
 * Follows a preset from a captured element set to a file and back, then through the manager that
 * loads and caches it. The bridge fixture supplies the settings, a scratch folder holds the files,
 * and raw byte helpers let the tests compare or damage a file without going through the preset
 * code. The rule behind the failure tests is all or nothing: a read that fails leaves the preset
 * as it was, and the manager caches a path only when it hands out a preset for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>

#include "dsp/chain/Preset.h"
#include "dsp/chain/PresetManager.h"
#include "tests/support/PresetBridge.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TextMutation.h"

namespace {

using Preset::PresetManager;
using TestSupport::BridgeFixture;

// Opened in binary mode so that no line ending is translated and comparisons see the exact bytes.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller reads it. Truncation matters where a test rewrites the same name with shorter
    // text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A preset of the fixture's set with its settings moved away from the defaults.
Preset::Preset CapturedPreset(BridgeFixture& f)
{
    f.Element("Global").SetParamValue(DSP::kUISide, "Width", 37.25f);
    f.Element("Stereo Imager").SetParamValue(DSP::kUISide, "Bypass", true);
    f.Element("Stereo Imager").SetParamValue(DSP::kUISide, "Mode", 2u);
    f.Element("Stereo Imager").memo = 0xC0FFEE;
    Preset::Preset preset;
    // The quotes inside the comment force the writer to escape them and the reader to undo it.
    preset.SetProperty("Comments", "Wide \"and\" warm");
    preset.SetProperty("ReadOnly", "0");
    f.Bridge().Capture(preset.settings);
    return preset;
}

// GoogleTest builds a new object for each test, so files and element settings never carry over
// from one test to the next.
class PresetFile : public ::testing::Test {
protected:
    String PathOf(const char* name) const { return String(scratch.File(name).string().c_str()); }

    TestSupport::ScratchFolder scratch{"qx-preset"};
    BridgeFixture f;
};

TEST_F(PresetFile, AWrittenPresetReadsBackEqualThroughTheBridge)
{
    const Preset::Preset written = CapturedPreset(f);
    ASSERT_TRUE(written.Write(FilePath(PathOf("Wide.xyz"))));

    Preset::Preset read;
    // Read returns an optional error, so false means success.
    EXPECT_FALSE(read.Read(FilePath(PathOf("Wide.xyz"))));
    EXPECT_EQ(read.properties, written.properties);
    EXPECT_TRUE(f.Bridge().IsValid(read.settings));
    EXPECT_TRUE(f.Bridge().Equals(read.settings, written.settings));
    EXPECT_EQ(read.settings.scopeEntries, written.settings.scopeEntries);
    // at() throws if either side has no entry for this element, which fails the test as well.
    EXPECT_EQ(read.settings.extraBytes.at("Stereo Imager").bytes,
              written.settings.extraBytes.at("Stereo Imager").bytes);

    // Moves the set away from the captured 37.25 after the read. If the preset merely referred to
    // the live set, the two would still compare equal.
    f.Element("Global").SetParamValue(DSP::kUISide, "Width", 38.0f);
    Preset::PresetDSPValues now;
    f.Bridge().Capture(now);
    EXPECT_FALSE(f.Bridge().Equals(read.settings, now)) << "the stored settings are the file's, not the set's";
    // The same settings give the same bytes, whatever the map's order.
    ASSERT_TRUE(read.Write(FilePath(PathOf("Again.xyz"))));
    EXPECT_EQ(ReadText(scratch.File("Again.xyz")), ReadText(scratch.File("Wide.xyz")));
}

TEST_F(PresetFile, EachKindOfFailureIsTold)
{
    ASSERT_TRUE(CapturedPreset(f).Write(FilePath(PathOf("Good.xyz"))));
    const std::string good = ReadText(scratch.File("Good.xyz"));
    WriteText(scratch.File("Text.xyz"), "not a preset");
    // The zero byte is added as a char because std::string drops the terminator of a literal.
    WriteText(scratch.File("Foreign.xyz"), std::string("{\"Other\": {\"Type\": \"UInt\", \"Value\": 3}}") + '\0');
    std::string wrongKind = good;
    const size_t kind = wrongKind.find("\"Enum\"");
    // Without this check a missing match would make replace throw. Both quoted words are 6
    // characters long, so the file keeps its length and differs only in the kind.
    ASSERT_NE(kind, std::string::npos);
    wrongKind.replace(kind, 6, "\"Mood\"");
    WriteText(scratch.File("WrongKind.xyz"), wrongKind);

    // The number is the index in the error's variant: 2 for a file that is not there, 0 for text
    // that is no preset at all, 1 for well-formed entries with unsuitable content.
    const struct {
        const char* name;
        size_t alternative;
    } cases[] = {{"Missing.xyz", 2}, {"Text.xyz", 0}, {"Foreign.xyz", 1}, {"WrongKind.xyz", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preset::Preset preset;
        // Set before the failing read, so that its survival shows the preset was not cleared or
        // partly filled.
        preset.SetProperty("Comments", "kept");
        const std::optional<Preset::ReadError> error = preset.Read(FilePath(PathOf(c.name)));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Variant().index(), c.alternative);
        EXPECT_EQ(preset.GetProperty("Comments"), String("kept")) << "nothing half-read";
        EXPECT_TRUE(preset.settings.values.empty());
    }
}

TEST(PresetProperties, ReadOnlyIsTheTextOne)
{
    // Only the exact text "1" counts; "true" and "11" do not. The null row leaves the property
    // unset, which also means not read-only.
    const struct {
        const char* value;
        bool readOnly;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"true", false}, {"11", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
        Preset::Preset preset;
        if (c.value != nullptr)
            preset.SetProperty("ReadOnly", c.value);
        EXPECT_EQ(preset.IsReadOnly(), c.readOnly);
    }
}

// A manager whose check and factory the test steers.
class SteeredManager : public PresetManager {
public:
    // With an empty factory the base manager makes its presets itself.
    explicit SteeredManager(Factory factory = {}) : PresetManager(std::move(factory)) {}
    // Counts before deciding, so refused presets are counted too. The base check runs only while
    // accept is true.
    bool AcceptPreset(const Preset::Preset& preset, const String& path) override
    {
        ++checks;
        return accept && PresetManager::AcceptPreset(preset, path);
    }
    bool accept = true;
    int checks = 0;
};

TEST_F(PresetFile, LoadPresetCachesOnlyWhatItCouldUse)
{
    SteeredManager manager;
    const String path = PathOf("Late.xyz");
    EXPECT_EQ(manager.LoadPreset(path), nullptr) << "no file";
    WriteText(scratch.File("Late.xyz"), "{ broken");
    EXPECT_EQ(manager.LoadPreset(path), nullptr);
    EXPECT_FALSE(manager.IsCached(path));
    EXPECT_EQ(manager.checks, 0) << "a file that does not read is not offered to the check";

    ASSERT_TRUE(CapturedPreset(f).Write(FilePath(path)));
    // The file now reads, but the check refuses it. A refusal must not be remembered, or the same
    // path could not load once accept is true again.
    manager.accept = false;
    EXPECT_EQ(manager.LoadPreset(path), nullptr);
    EXPECT_FALSE(manager.IsCached(path));

    manager.accept = true;
    const std::shared_ptr<Preset::Preset> loaded = manager.LoadPreset(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isDeletable && loaded->isUpdatable) << "the manager's presets are the user's";
    EXPECT_FALSE(loaded->isFactory);
    // With the file gone, only the cache can still return the same pointer.
    std::filesystem::remove(scratch.File("Late.xyz"));
    EXPECT_EQ(manager.LoadPreset(path), loaded) << "cached by its exact text";
    // One refused and one accepted load. The load from the cache is not checked again, and the two
    // early failures never got that far.
    EXPECT_EQ(manager.checks, 2);

    SteeredManager library;
    // Set before loading, since the flags checked below are those of the preset as it was loaded.
    library.SetUserPresets(false);
    ASSERT_TRUE(CapturedPreset(f).Write(FilePath(PathOf("Library.xyz"))));
    const auto shipped = library.LoadPreset(PathOf("Library.xyz"));
    ASSERT_NE(shipped, nullptr);
    EXPECT_FALSE(shipped->isDeletable || shipped->isUpdatable);
}

TEST_F(PresetFile, AThrowingFactoryGivesNothingAndClearsTheLastError)
{
    ASSERT_TRUE(CapturedPreset(f).Write(FilePath(PathOf("Good.xyz"))));
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void and would not fit the factory type.
    SteeredManager manager([]() -> std::shared_ptr<Preset::Preset> { throw std::runtime_error("no memory"); });
    // Leaves an old error in place, to show that the failed load clears it instead of passing it
    // off as its own.
    manager.SetLastError(String("earlier"));
    EXPECT_EQ(manager.LoadPreset(PathOf("Good.xyz")), nullptr);
    EXPECT_FALSE(manager.GetLastError());
    EXPECT_FALSE(manager.IsCached(PathOf("Good.xyz")));
}

TEST_F(PresetFile, DamagedFilesGiveNothingOrAWholePresetAndOnlyThatIsCached)
{
    const Preset::Preset written = CapturedPreset(f);
    ASSERT_TRUE(written.Write(FilePath(PathOf("Good.xyz"))));
    const std::string good = ReadText(scratch.File("Good.xyz"));
    const String path = PathOf("Damaged.xyz");

    // Cuts the file after 0, 7, 14 and so on bytes, always short of its full length, so no cut may
    // yield a preset.
    for (size_t length = 0; length < good.size(); length += 7) {
        SCOPED_TRACE(length);
        WriteText(scratch.File("Damaged.xyz"), good.substr(0, length));
        // A new manager for each cut, since the path stays the same and an earlier cached result
        // would hide the file's content.
        PresetManager manager;
        EXPECT_EQ(manager.LoadPreset(path), nullptr);
        EXPECT_FALSE(manager.IsCached(path));
    }

    // The fixed seed repeats the same edits in every run, so a failing round can be reproduced.
    std::mt19937 random(117);
    for (int round = 0; round < 2000; ++round) {
        std::string text = good;
        TestSupport::MutateText(text, random, "{}[]\":,0123456789.-eE truefalsnTypeValueUIntFloatBoolStringBase64");
        WriteText(scratch.File("Damaged.xyz"), text);
        PresetManager manager;
        std::shared_ptr<Preset::Preset> preset;
        // Damage must come back as null, never as an exception; the ASSERT stops at the first
        // round that throws.
        ASSERT_NO_THROW(preset = manager.LoadPreset(path));
        EXPECT_EQ(manager.IsCached(path), preset != nullptr);
        // An edit that still reads (a digit of a value, a letter of a comment) gives a whole preset.
        if (preset != nullptr) {
            // Only the counts are compared, because an edit may have changed a value and still
            // left the file readable.
            EXPECT_EQ(preset->settings.values.size(), written.settings.values.size());
            EXPECT_EQ(preset->settings.scopeEntries.size(), written.settings.scopeEntries.size());
        }
    }
}

}  // namespace
