#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/Value.h"
#include "context/PelluxContextBase.h"
#include "controller/HistoryDelegate.h"
#include "controller/KeyValueCoding.h"
#include "controller/MeterKeyValueSource.h"
#include "controller/ParamTypes.h"
#include "options/HistoryStateController.h"
#include "ui/canvas/Canvas.h"
#include "ui/help/HelpManager.h"

namespace {

using Context::PelluxContextBase;
using Controller::EnumParam;
using Controller::FloatParam;
using Controller::KeyValueCoding;

// What the product's factory passes.
PelluxContextBase::Settings ProductSettings()
{
    PelluxContextBase::Settings settings;
    settings.instanceName = String("");
    settings.height = {370.0f, 370.0f, 850.0f};
    settings.width = {720.0f, 720.0f, 1400.0f};
    return settings;
}

class PelluxContextBaseTest : public ::testing::Test {
protected:
    // Each context of a test on a store of its own, so that the stored frequency scale of one
    // does not leak into the next.
    std::unique_ptr<PelluxContextBase> MakeContext(const char* storeName = "SOFTWARE/QxTest/Context")
    {
        stores_.push_back(std::make_unique<Util::ConfigFile>(String(storeName)));
        auto context = std::make_unique<PelluxContextBase>(nullptr, nullptr, ProductSettings());
        context->Initialize(nullptr, stores_.back().get());
        return context;
    }

    static FloatParam& Float(PelluxContextBase& context, const char* keyPath)
    {
        FloatParam* param = KeyValueCoding::FindByKeyPath<FloatParam>(context.GetRootMap(), keyPath);
        EXPECT_NE(param, nullptr) << keyPath;
        return *param;
    }

    static EnumParam& Enum(PelluxContextBase& context, const char* keyPath)
    {
        EnumParam* param = KeyValueCoding::FindByKeyPath<EnumParam>(context.GetRootMap(), keyPath);
        if (param == nullptr)
            param = KeyValueCoding::FindByKeyPath<EnumParam>(context.GetParamsHolder(), keyPath);
        EXPECT_NE(param, nullptr) << keyPath;
        return *param;
    }

    std::vector<std::unique_ptr<Util::ConfigFile>> stores_;
};

TEST_F(PelluxContextBaseTest, EditorSizeParametersTakeTheSettingsDefaultsAndLimits)
{
    struct Case {
        const char* keyPath;
        float defaultValue;
        float minimum;
        float maximum;
    };
    const Case cases[] = {
        {"Global UI.PluginHeight", 370.0f, 370.0f, 850.0f},
        {"Global UI.PluginWidth", 720.0f, 720.0f, 1400.0f},
    };
    auto context = MakeContext();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyPath);
        FloatParam& param = Float(*context, c.keyPath);
        EXPECT_FLOAT_EQ(param.GetValue(), c.defaultValue);
        EXPECT_FLOAT_EQ(param.GetDefault(), c.defaultValue);
        EXPECT_FLOAT_EQ(param.GetRange().minimum, c.minimum);
        EXPECT_FLOAT_EQ(param.GetRange().maximum, c.maximum);
        // The editor cannot be made smaller or larger than the product allows.
        param.SetValue(c.minimum - 100.0f);
        EXPECT_FLOAT_EQ(param.GetValue(), c.minimum);
        param.SetValue(c.maximum + 100.0f);
        EXPECT_FLOAT_EQ(param.GetValue(), c.maximum);
    }
}

TEST_F(PelluxContextBaseTest, EnumerationParametersStartAtTheirDefaultsWithTheirValueNames)
{
    struct Case {
        const char* keyPath;
        unsigned int initial;
        unsigned int maximum;
        unsigned int namedIndex;
        const char* name;
    };
    const Case cases[] = {
        {"Global UI.FreqScaleType", 2, 3, 2, "Ext-log"},
        {"Global UI.FreqScaleType", 2, 3, 0, "Mel"},
        {"Global UI.Selected Signal Chain Module", 0, 19, 2, "MODULE_STEREOIMAGER"},
        {"Currently Visible Panel", 0, 19, 19, "MODULE_EMPTY_STATE"},
        {"Previous Visible Panel", 0, 19, 0, "MODULE_EQUALIZER"},
    };
    auto context = MakeContext();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyPath);
        EnumParam& param = Enum(*context, c.keyPath);
        EXPECT_EQ(param.GetValue(), c.initial);
        EXPECT_EQ(param.GetDefault(), c.initial);
        EXPECT_EQ(param.GetRange().minimum, 0u);
        EXPECT_EQ(param.GetRange().maximum, c.maximum);
        EXPECT_EQ(param.GetValueName(c.namedIndex), String(c.name));
    }
}

TEST_F(PelluxContextBaseTest, StateHoldsBothGroupsKeyedByParameterName)
{
    auto context = MakeContext();
    Util::Dictionary params;
    params["Currently Visible Panel"] = Util::Value(uint32_t{0});
    params["Previous Visible Panel"] = Util::Value(uint32_t{0});
    Util::Dictionary global;
    global["FreqScaleType"] = Util::Value(uint32_t{2});
    global["PluginHeight"] = Util::Value(370.0f);
    global["PluginWidth"] = Util::Value(720.0f);
    global["Plugin Name"] = Util::Value(String(""));
    global["Selected Signal Chain Module"] = Util::Value(uint32_t{0});
    Util::Dictionary expected;
    expected["Params"] = Util::Value(params);
    expected["Global UI"] = Util::Value(global);

    EXPECT_EQ(Util::Value(context->GetState()), Util::Value(expected));
    EXPECT_EQ(Util::Value(context->GetDefaultState()), Util::Value(expected));
}

TEST_F(PelluxContextBaseTest, ASavedStateComesBackInAFreshContext)
{
    struct Case {
        const char* keyPath;
        std::optional<float> floatValue;
        unsigned int enumValue;
    };
    const Case cases[] = {
        {"Global UI.PluginWidth", 1033.0f, 0},        {"Global UI.PluginHeight", 612.5f, 0},
        {"Global UI.FreqScaleType", std::nullopt, 3}, {"Global UI.Selected Signal Chain Module", std::nullopt, 2},
        {"Currently Visible Panel", std::nullopt, 2}, {"Previous Visible Panel", std::nullopt, 19},
    };
    auto source = MakeContext("SOFTWARE/QxTest/ContextSource");
    for (const auto& c : cases) {
        if (c.floatValue)
            Float(*source, c.keyPath).SetValue(*c.floatValue);
        else
            Enum(*source, c.keyPath).SetValue(c.enumValue);
    }
    const Util::Dictionary saved = source->GetState();

    auto target = MakeContext("SOFTWARE/QxTest/ContextTarget");
    target->SetState(saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyPath);
        if (c.floatValue)
            EXPECT_FLOAT_EQ(Float(*target, c.keyPath).GetValue(), *c.floatValue);
        else
            EXPECT_EQ(Enum(*target, c.keyPath).GetValue(), c.enumValue);
    }
    EXPECT_EQ(Util::Value(target->GetState()), Util::Value(saved));
    // The defaults are not part of what a state changes.
    const Util::Dictionary fresh = MakeContext("SOFTWARE/QxTest/ContextFresh")->GetState();
    EXPECT_EQ(Util::Value(target->GetDefaultState()), Util::Value(fresh));
}

TEST_F(PelluxContextBaseTest, AStateWithMissingOrWronglyTypedEntriesKeepsWhatItCannotRead)
{
    struct Case {
        const char* name;
        Util::Dictionary state;
        float width;
        unsigned int panel;
        unsigned int freqScale;
    };
    auto group = [](const char* key, Util::Value value) {
        Util::Dictionary dictionary;
        dictionary[key] = std::move(value);
        return Util::Value(dictionary);
    };
    auto state = [](std::vector<std::pair<const char*, Util::Value>> entries) {
        Util::Dictionary dictionary;
        for (auto& [key, value] : entries)
            dictionary[key] = std::move(value);
        return dictionary;
    };
    // The context's values before each case: width 900, panel 5, frequency scale 1.
    const Case cases[] = {
        {"empty", Util::Dictionary(), 900.0f, 5, 1},
        {"params only", state({{"Params", group("Currently Visible Panel", Util::Value(uint32_t{7}))}}), 900.0f, 7, 1},
        {"global only", state({{"Global UI", group("PluginWidth", Util::Value(1200.0f))}}), 1200.0f, 5, 1},
        {"groups of another kind",
         state({{"Global UI", Util::Value("PluginWidth")}, {"Params", Util::Value(uint32_t{3})}}), 900.0f, 5, 1},
        {"entries of another kind",
         state({{"Global UI", group("PluginWidth", Util::Value(uint32_t{1200}))},
                {"Params", group("Currently Visible Panel", Util::Value(7.0f))}}),
         900.0f, 5, 1},
        {"unknown names",
         state({{"Global UI", group("Plugin Colour", Util::Value(uint32_t{4}))}, {"Other", Util::Value(true)}}), 900.0f,
         5, 1},
        {"frequency scale", state({{"Global UI", group("FreqScaleType", Util::Value(uint32_t{0}))}}), 900.0f, 5, 0},
        // A damaged chunk cannot make the editor larger than the product allows.
        {"width beyond the limit", state({{"Global UI", group("PluginWidth", Util::Value(50000.0f))}}), 1400.0f, 5, 1},
        {"panel beyond the modules", state({{"Params", group("Currently Visible Panel", Util::Value(uint32_t{400}))}}),
         900.0f, 19, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = MakeContext("SOFTWARE/QxTest/ContextPartial");
        Float(*context, "Global UI.PluginWidth").SetValue(900.0f);
        Enum(*context, "Currently Visible Panel").SetValue(5);
        Enum(*context, "Global UI.FreqScaleType").SetValue(1);

        context->SetState(c.state);
        EXPECT_FLOAT_EQ(Float(*context, "Global UI.PluginWidth").GetValue(), c.width);
        EXPECT_EQ(Enum(*context, "Currently Visible Panel").GetValue(), c.panel);
        EXPECT_EQ(Enum(*context, "Global UI.FreqScaleType").GetValue(), c.freqScale);
        EXPECT_FLOAT_EQ(Float(*context, "Global UI.PluginHeight").GetValue(), 370.0f);
    }
}

TEST_F(PelluxContextBaseTest, TheHostsDefaultStateRestoresOnlyTheParamsGroup)
{
    auto source = MakeContext("SOFTWARE/QxTest/ContextDefaultSource");
    Float(*source, "Global UI.PluginWidth").SetValue(1100.0f);
    Float(*source, "Global UI.PluginHeight").SetValue(800.0f);
    Enum(*source, "Global UI.FreqScaleType").SetValue(0);
    Enum(*source, "Global UI.Selected Signal Chain Module").SetValue(2);
    Enum(*source, "Currently Visible Panel").SetValue(2);
    Enum(*source, "Previous Visible Panel").SetValue(4);
    const Util::Dictionary saved = source->GetState();

    auto target = MakeContext("SOFTWARE/QxTest/ContextDefaultTarget");
    // Reached through the base's slot, as the instance calls it.
    static_cast<Context::ContextBase&>(*target).SetStateCopy(saved);
    EXPECT_EQ(Enum(*target, "Currently Visible Panel").GetValue(), 2u);
    EXPECT_EQ(Enum(*target, "Previous Visible Panel").GetValue(), 4u);
    EXPECT_FLOAT_EQ(Float(*target, "Global UI.PluginWidth").GetValue(), 720.0f);
    EXPECT_FLOAT_EQ(Float(*target, "Global UI.PluginHeight").GetValue(), 370.0f);
    EXPECT_EQ(Enum(*target, "Global UI.FreqScaleType").GetValue(), 2u);
    EXPECT_EQ(Enum(*target, "Global UI.Selected Signal Chain Module").GetValue(), 0u);
}

TEST_F(PelluxContextBaseTest, BeforeSetUpOnlyThePanelsAreSavedAndASecondSetUpKeepsTheParameters)
{
    Util::ConfigFile store("SOFTWARE/QxTest/ContextLate");
    PelluxContextBase context(nullptr, nullptr, ProductSettings());
    EXPECT_EQ(context.GetRootMap(), nullptr);
    const Util::Dictionary early = context.GetState();
    EXPECT_EQ(early.GetDictionary("Global UI"), Util::Dictionary());
    ASSERT_TRUE(early.GetDictionary("Params"));
    EXPECT_EQ(early.GetDictionary("Params")->size(), 2u);

    context.Initialize(nullptr, &store);
    FloatParam& width = Float(context, "Global UI.PluginWidth");
    width.SetValue(1000.0f);
    context.Initialize(nullptr, &store);
    EXPECT_EQ(&Float(context, "Global UI.PluginWidth"), &width);
    EXPECT_FLOAT_EQ(width.GetValue(), 1000.0f);
}

TEST_F(PelluxContextBaseTest, TheFrequencyScaleIsKeptInTheSettingsStore)
{
    auto first = MakeContext("SOFTWARE/QxTest/ContextScale");
    Enum(*first, "Global UI.FreqScaleType").SetValue(3);
    first.reset();
    auto second = MakeContext("SOFTWARE/QxTest/ContextScale");
    EXPECT_EQ(Enum(*second, "Global UI.FreqScaleType").GetValue(), 3u);
    // The other parameters are per instance.
    EXPECT_FLOAT_EQ(Float(*second, "Global UI.PluginWidth").GetValue(), 720.0f);
}

TEST_F(PelluxContextBaseTest, TheDSPSetIsAKeyValueRoot)
{
    Controller::KeyValueCodingMap dsp;
    auto element = std::make_shared<Controller::FloatParamMemory>(0.25f, value_range<float>(0.0f, 1.0f));
    dsp.SetValueForKey("Width", boost::any(static_cast<FloatParam*>(element.get())));
    Util::ConfigFile store("SOFTWARE/QxTest/ContextDsp");
    PelluxContextBase context(nullptr, nullptr, ProductSettings());
    context.Initialize(&dsp, &store);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(context.GetRootMap(), "dsp.Width"), element.get());
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(context.GetRootMap(), "dsp.Missing"), nullptr);
}

// A DSP root that publishes its meters in a container of their own: "meter" paths reach it, and
// a root without one gets no "meter" key.
TEST_F(PelluxContextBaseTest, TheDSPRootsMeterContainerIsTheMeterRoot)
{
    struct MeterRoot final : Controller::KeyValueCodingMap, Controller::MeterKeyValueSource {
        Controller::KeyValueCoding* GetMeterKeyValueCoding() override { return meters; }
        Controller::KeyValueCoding* meters = nullptr;
    };
    Controller::DeepKeyValueCodingMap meters;
    Controller::KVCObject stream;
    meters.SetValueForKey("AudioStreamer.Stream", boost::any(&stream));
    for (const bool withMeters : {true, false}) {
        SCOPED_TRACE(withMeters);
        MeterRoot dsp;
        dsp.meters = withMeters ? &meters : nullptr;
        Util::ConfigFile store("SOFTWARE/QxTest/ContextMeter");
        PelluxContextBase context(nullptr, nullptr, ProductSettings());
        context.Initialize(&dsp, &store);
        EXPECT_EQ(context.GetRootMap()->KVCObjectForKeyPath("meter.AudioStreamer.Stream"),
                  withMeters ? &stream : nullptr);
        EXPECT_EQ(context.GetRootMap()->AllKeys().count("meter"), withMeters ? 1u : 0u);
    }
}

// The editor's canvas reaches the context's roots while it is attached; a root the canvas already
// had stays the canvas's own, and detaching removes only what attaching added.
TEST_F(PelluxContextBaseTest, AttachingRegistersTheRootsWithTheCanvasAndDetachingRemovesThem)
{
    Controller::KeyValueCodingMap dsp;
    Controller::KeyValueCodingMap editorDsp;
    Util::ConfigFile store("SOFTWARE/QxTest/ContextAttach");
    PelluxContextBase context(nullptr, nullptr, ProductSettings());
    context.Initialize(&dsp, &store);
    UI::Canvas canvas("UI/Layouts");
    canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<KeyValueCoding*>(&editorDsp)));

    context.RegisterKeyValueRoots(&canvas);
    EXPECT_EQ(context.GetCanvas(), &canvas);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(&canvas, "Global UI.PluginWidth"),
              &Float(context, "Global UI.PluginWidth"));
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "dsp"), &editorDsp);

    context.UnregisterKeyValueRoots();
    context.UnregisterKeyValueRoots();
    EXPECT_EQ(context.GetCanvas(), nullptr);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(&canvas, "Global UI.PluginWidth"), nullptr);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "dsp"), &editorDsp);
}

// The per-instance services the editor's header and history windows reach through the context.
TEST_F(PelluxContextBaseTest, EachInstanceHasItsOwnHelpHistoryAndOptions)
{
    auto first = MakeContext();
    auto second = MakeContext("SOFTWARE/QxTest/Context2");
    ASSERT_NE(first->GetHelpManager(), nullptr);
    ASSERT_NE(first->GetHistoryStateController(), nullptr);
    ASSERT_NE(first->GetCommonOptionsController(), nullptr);
    EXPECT_NE(first->GetHelpManager(), second->GetHelpManager());
    EXPECT_NE(first->GetHistoryStateController(), second->GetHistoryStateController());
    EXPECT_EQ(first->GetHistoryStateController()->GetSnapshotCount(), 4u);
    EXPECT_EQ(first->GetKind(), 0);
    EXPECT_EQ(first->GetHelpManager()->GetHelpDocPath(), String("Pellux%209/HTML%20Help/en/"));

    PelluxContextBase::Settings settings = ProductSettings();
    settings.helpLocation = String("Other/");
    settings.kind = 1;
    PelluxContextBase configured(nullptr, nullptr, settings);
    EXPECT_EQ(configured.GetHelpManager()->GetHelpDocPath(), String("Other/"));
    EXPECT_EQ(configured.GetKind(), 1);

    // The plug-in hands its history delegate to the context, which gives it to the history.
    struct Instance : Util::HistoryDelegate {
        uint32_t GetHistoryChunkSize() override { return 0; }
        uint32_t GetHistoryDefaultChunkSize() override { return 0; }
        uint32_t GetHistoryRecordCount() override { return 1; }
        bool WriteHistoryChunk(uint32_t, uint8_t*) override { return false; }
        bool SetHistoryChunk(uint32_t, const uint8_t*) override { return false; }
        bool WriteHistoryDefaultChunk(uint32_t, uint8_t*) override { return false; }
        void HistoryChanged() override {}
    } instance;
    first->SetHistoryDelegate(&instance);
    EXPECT_EQ(first->GetHistoryStateController()->GetHistoryDelegate(), &instance);
}

TEST_F(PelluxContextBaseTest, ThePluginNameIsSavedWithTheState)
{
    auto source = MakeContext();
    auto* name =
        KeyValueCoding::FindByKeyPath<Controller::Param<String>>(source->GetRootMap(), "Global UI.Plugin Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue(), String(""));
    name->SetValue(String("Lead Vox"));
    auto target = MakeContext("SOFTWARE/QxTest/Context2");
    target->SetState(source->GetState());
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<Controller::Param<String>>(target->GetRootMap(), "Global UI.Plugin Name")
                  ->GetValue(),
              String("Lead Vox"));
}

}  // namespace
