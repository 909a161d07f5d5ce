/*
 * Tests how DSP parameters are kept as registry values, using an in-memory registry in place of
 * the real one. The first test covers the mapping from element, type and parameter names to a
 * value name. The others share a fixture whose element registers six parameters of three storage
 * kinds; they set values on the UI side, pass the whole parameter list through the write or read
 * function, then check either the raw stored bytes or the element's values. Reading is tried with
 * good, missing, out-of-range and wrongly typed data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "dsp/framework/RegistryParam.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/SavedStateElement.h"

namespace {

using DSP::kUISide;
using Registry::Data;

// The store is opened with forward slashes and the fake tree is searched with backslashes; both
// spellings have to reach the same key for the lookups below to find anything.
constexpr const char* kKey = "SOFTWARE\\Tavrion\\Imager";

TEST(RegistryParamKey, JoinsTheNamesAndFlattensPathSeparators)
{
    struct Case {
        const char* element;
        const char* param;
        const char* type;
        const char* expected;
    };
    // Each separator is replaced on its own, so "//" gives "--" and not a single dash. Empty names
    // keep their dots, which leaves "Params..Bool." with the same number of fields as any other
    // name.
    const Case cases[] = {
        {"Global", "Global FPS", "Float", "Params.Global.Float.Global FPS"},
        {"Stereo Imager", "Band 1/2 Width", "Float", "Params.Stereo Imager.Float.Band 1-2 Width"},
        {"In/Out", "A\\B", "Bool", "Params.In-Out.Bool.A-B"},
        {"Meter", "//", "Enum", "Params.Meter.Enum.--"},
        // A placeholder-like text in a name is part of the name.
        {"Gain %1", "Level %2", "Float", "Params.Gain %1.Float.Level %2"},
        {"", "", "Bool", "Params..Bool."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The arguments run element, parameter, type, but in the key the type comes before the
        // parameter name.
        EXPECT_EQ(DSP::MakeRegistryParamKey(c.element, c.param, c.type), String(c.expected));
    }
}

class RegistryParamTest : public ::testing::Test {
protected:
    // Must stay declared above store_, whose initializer uses it; members are built in declaration
    // order.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile store_{"SOFTWARE/Tavrion/Imager", registry_};
    DSPTest::TestHost host_;

    // An element whose registry-kept parameters are of every type; "Width" is saved with the state.
    struct Element : DSPTest::ParamTestElement {
        explicit Element(DSP::ElementHost* host) : DSPTest::ParamTestElement(host, "Global")
        {
            // InfoOfKind(1) marks a parameter as kept in the registry, and InfoOfKind(2) one that
            // is kept nowhere. Without that argument the parameter goes with the saved state.
            AddFloat("Global FPS", &fps, {1.0f, 120.0f}, 30.0f, DSPTest::InfoOfKind(1));
            AddBool("Show Tips", &tips, true, DSPTest::InfoOfKind(1));
            AddEnum("Theme", &theme, {0, 2}, 1, DSPTest::kModeNames, DSPTest::InfoOfKind(1));
            AddFloat("Zoom 1/2", &zoom, {0.0f, 4.0f}, 1.0f, DSPTest::InfoOfKind(1));
            AddFloat("Width", &width, {0.0f, 1.0f}, 0.5f);
            AddFloat("Scratch", &scratch, {0.0f, 1.0f}, 0.5f, DSPTest::InfoOfKind(2));
        }
        // These fields are bound by address in the constructor, and their initial values repeat
        // the registered defaults. Tests read them directly to see the processing side of a
        // parameter.
        float fps = 30.0f;
        bool tips = true;
        unsigned int theme = 1;
        float zoom = 1.0f;
        float width = 0.5f;
        float scratch = 0.5f;
    };

    // Passes every parameter on without filtering by kind, so leaving out "Width" and "Scratch" is
    // up to WriteRegistryParam itself.
    void WriteAll(Element& element)
    {
        for (const auto& [name, param] : element.GetParams())
            DSP::WriteRegistryParam({"Global", name, store_}, param);
    }
    void ReadAll(Element& element)
    {
        for (const auto& [name, param] : element.GetParams())
            DSP::ReadRegistryParam({"Global", name, store_}, param);
    }
    // Gives null when the value is absent, so callers assert on the pointer before they
    // dereference it.
    const Data* Stored(const char* name) const { return registry_->tree.Find(kKey, name); }
};

TEST_F(RegistryParamTest, WritesOnlyRegistryKeptParamsInTheStoreLayouts)
{
    Element element{&host_};
    element.SetParamValue(kUISide, "Global FPS", 60.0f);
    element.SetParamValue(kUISide, "Show Tips", false);
    element.SetParamValue(kUISide, "Theme", 2u);
    element.SetParamValue(kUISide, "Zoom 1/2", 2.5f);
    WriteAll(element);

    // Floats are stored as four raw little-endian bytes: 60.0f is 0x42700000, hence 00 00 70 42,
    // and 2.5f is 0x40200000. Bools and enums are stored as a DWORD.
    const Data fps = {Registry::kBinary, {0x00, 0x00, 0x70, 0x42}};
    const Data zoom = {Registry::kBinary, {0x00, 0x00, 0x20, 0x40}};
    ASSERT_NE(Stored("Params.Global.Float.Global FPS"), nullptr);
    EXPECT_EQ(*Stored("Params.Global.Float.Global FPS"), fps);
    ASSERT_NE(Stored("Params.Global.Bool.Show Tips"), nullptr);
    EXPECT_EQ(*Stored("Params.Global.Bool.Show Tips"), (Data{Registry::kDword, {0, 0, 0, 0}}));
    ASSERT_NE(Stored("Params.Global.Enum.Theme"), nullptr);
    EXPECT_EQ(*Stored("Params.Global.Enum.Theme"), (Data{Registry::kDword, {2, 0, 0, 0}}));
    // The '/' became '-': one value, no sub-key.
    ASSERT_NE(Stored("Params.Global.Float.Zoom 1-2"), nullptr);
    EXPECT_EQ(*Stored("Params.Global.Float.Zoom 1-2"), zoom);
    EXPECT_TRUE(registry_->tree.SubkeyNames(kKey).empty());

    std::vector<String> names;
    store_.ValueNames(names, "");
    // Four of the six registered parameters are of the registry kind: "Global FPS", "Show Tips",
    // "Theme" and "Zoom 1/2".
    EXPECT_EQ(names.size(), 4u) << "the state-kept and unkept parameters are not written";
}

TEST_F(RegistryParamTest, ReadingRestoresBothSidesAndFallsBackToDefaults)
{
    {
        Element before{&host_};
        before.SetParamValue(kUISide, "Global FPS", 24.0f);
        before.SetParamValue(kUISide, "Show Tips", false);
        before.SetParamValue(kUISide, "Theme", 0u);
        WriteAll(before);
    }
    // Removing one value after a full write sets up the missing-value case while its neighbours
    // stay readable.
    registry_->tree.DeleteValue(kKey, "Params.Global.Bool.Show Tips");

    Element element{&host_};
    // Set to the opposite of its default, true, so that the later check proves the read put the
    // default back and did not simply leave the value untouched.
    element.SetParamValue(kUISide, "Show Tips", false);
    element.SetParamValue(kUISide, "Width", 0.9f);
    element.SetParamValue(kUISide, "Scratch", 0.1f);
    ReadAll(element);
    // The bound fields are checked only after the queued commands have been drained; the UI-side
    // getters are checked alongside them.
    element.DrainCommands();

    EXPECT_EQ(element.GetFloatValue(kUISide, "Global FPS"), 24.0f);
    EXPECT_EQ(element.fps, 24.0f);
    EXPECT_EQ(element.GetEnumValue(kUISide, "Theme"), 0u);
    EXPECT_EQ(element.theme, 0u);
    EXPECT_TRUE(element.GetBoolValue(kUISide, "Show Tips")) << "missing value: the default";
    EXPECT_TRUE(element.tips);
    EXPECT_EQ(element.GetFloatValue(kUISide, "Zoom 1/2"), 1.0f);
    EXPECT_EQ(element.GetFloatValue(kUISide, "Width"), 0.9f) << "not kept in the registry";
    EXPECT_EQ(element.GetFloatValue(kUISide, "Scratch"), 0.1f);
}

TEST_F(RegistryParamTest, StoredValuesOutsideTheParamAreHandledByIt)
{
    // NaN is copied in as raw bytes because the registry layer sees only four bytes of binary
    // data, which has a valid type and size. Rejecting it is left to the parameter.
    float nan = NAN;
    Data nanData{Registry::kBinary, std::vector<uint8_t>(4)};
    std::memcpy(nanData.bytes.data(), &nan, 4);
    registry_->tree.Write(kKey, "Params.Global.Float.Global FPS", nanData);
    // The bytes FF FF 00 00 read as 65535, far above the enum's maximum of 2.
    registry_->tree.Write(kKey, "Params.Global.Enum.Theme", Data{Registry::kDword, {0xFF, 0xFF, 0, 0}});
    // Four bytes long, just like a stored float, so only the type tag tells it apart from a valid
    // value.
    registry_->tree.Write(kKey, "Params.Global.Float.Zoom 1-2", Data{Registry::kString, {'x', 0, 0, 0}});

    Element element{&host_};
    ReadAll(element);
    // The checks ask for a usable number and an enum within range, without fixing which
    // replacement value is chosen.
    const float fps = element.GetFloatValue(kUISide, "Global FPS");
    EXPECT_FALSE(std::isnan(fps));
    EXPECT_LE(element.GetEnumValue(kUISide, "Theme"), 2u);
    EXPECT_EQ(element.GetFloatValue(kUISide, "Zoom 1/2"), 1.0f) << "a value of another type reads as missing";
}

// A default-constructed variant refers to no parameter; writing it must create no value and
// reading into it must simply return.
TEST_F(RegistryParamTest, EmptyHandleIsLeftAlone)
{
    DSP::WriteRegistryParam({"Global", "Nothing", store_}, DSP::ElementParamVariant());
    DSP::ReadRegistryParam({"Global", "Nothing", store_}, DSP::ElementParamVariant());
    std::vector<String> names;
    store_.ValueNames(names, "");
    EXPECT_TRUE(names.empty());
}

}  // namespace
