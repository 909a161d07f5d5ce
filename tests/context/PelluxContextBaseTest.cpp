/*
 * Exercises the context's parameters, its saved states, the key-value roots it lends to an
 * editor's canvas, and its help, options and history services. Tests make a context through the
 * fixture or directly, usually call Initialize with a DSP root, which may be null, and a settings
 * store, then reach parameters by key paths such as "Global UI.PluginWidth". States travel between
 * contexts as dictionaries. The order of construction, Initialize, SetCanvas and registration
 * decides what exists at a given moment, and several tests check just that. A store is kept alive
 * longer than the context that uses it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/Value.h"
#include "context/PelluxContextBase.h"
#include "context/PelluxKVCHolder.h"
#include "context/messaging/PelluxIPCInterface.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/HistoryDelegate.h"
#include "controller/KeyValueCoding.h"
#include "controller/MeterKeyValueSource.h"
#include "controller/ParamTypes.h"
#include "ui/controllers/HistoryStateController.h"
#include "tests/support/NumberHistoryInstance.h"
#include "tests/support/ProductContextSettings.h"
#include "ui/canvas/Canvas.h"
#include "ui/help/HelpManager.h"

namespace {

using Context::PelluxContextBase;
using Controller::EnumParam;
using Controller::FloatParam;
using Controller::KeyValueCoding;

// Supplies initialized contexts without a DSP root, and lookups that report the key path when a
// parameter is not found.
class PelluxContextBaseTest : public ::testing::Test {
protected:
    // Each context of a test on a store of its own, so that the stored frequency scale of one
    // does not leak into the next.
    std::unique_ptr<PelluxContextBase> MakeContext(const char* storeName = "SOFTWARE/QxTest/Context")
    {
        // The context gets a plain pointer to the store. Holding stores by unique_ptr keeps their
        // addresses fixed while the vector grows, and as a member the vector outlives the contexts
        // local to a test.
        stores_.push_back(std::make_unique<Util::ConfigFile>(String(storeName)));
        // The second argument is a key-value holder from outside. With null here the context looks
        // after its own key-value coding, which the lookups below rely on.
        auto context = std::make_unique<PelluxContextBase>(nullptr, nullptr, TestSupport::ProductContextSettings());
        context->Initialize(nullptr, stores_.back().get());
        return context;
    }

    static FloatParam& Float(PelluxContextBase& context, const char* keyPath)
    {
        // The root map is null until Initialize has run, so these lookups are meant for a context
        // that is already set up.
        FloatParam* param = KeyValueCoding::FindByKeyPath<FloatParam>(context.GetRootMap(), keyPath);
        EXPECT_NE(param, nullptr) << keyPath;
        return *param;
    }

    static EnumParam& Enum(PelluxContextBase& context, const char* keyPath)
    {
        EnumParam* param = KeyValueCoding::FindByKeyPath<EnumParam>(context.GetRootMap(), keyPath);
        // The two panel parameters have no group in their key path. When the root map does not
        // yield such a name, the params holder is asked for it directly.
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
        // Read before the calls of SetValue below, since it is the initial value that is compared.
        // Both sizes start at their lower limit.
        EXPECT_FLOAT_EQ(param.GetValue(), c.defaultValue);
        EXPECT_FLOAT_EQ(param.GetDefault(), c.defaultValue);
        EXPECT_FLOAT_EQ(param.GetRange().minimum, c.minimum);
        EXPECT_FLOAT_EQ(param.GetRange().maximum, c.maximum);
        // The editor cannot be made smaller or larger than the product allows.
        param.SetValue(c.minimum - 100.0f);
        // For the height, 370 - 100 = 270 is raised to 370, and 850 + 100 = 950 is lowered to 850.
        // A value out of range is clamped, not refused.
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
    // The maximum is the highest index, not a count: 3 means four frequency scales and 19 means
    // twenty modules, the last being the empty state. One parameter is listed twice to check two
    // of its names.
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
    // Enumerations are written as uint32_t and sizes as float. The types matter, because a later
    // test shows that an entry of another type is ignored when a state is read.
    Util::Dictionary params;
    params["Currently Visible Panel"] = Util::Value(uint32_t{0});
    params["Previous Visible Panel"] = Util::Value(uint32_t{0});
    Util::Dictionary global;
    global["FreqScaleType"] = Util::Value(uint32_t{2});
    global["PluginHeight"] = Util::Value(370.0f);
    global["PluginWidth"] = Util::Value(720.0f);
    global["Plugin Name"] = Util::Value(String(""));
    global["Plugin Type"] = Util::Value(String("Pellux IPC 1"));
    global["Selected Signal Chain Module"] = Util::Value(uint32_t{0});
    Util::Dictionary expected;
    expected["Params"] = Util::Value(params);
    expected["Global UI"] = Util::Value(global);
    // The instance's name beside the groups, and for the current state its publisher's UUID.
    expected["Plugin Name"] = Util::Value(String(""));
    // Compared before the UUID is added below, as the default state has none. The rest can serve
    // for both comparisons because a new context still has its default values.
    EXPECT_EQ(Util::Value(context->GetDefaultState()), Util::Value(expected));
    expected["PluginUUID"] = Util::Value(context->GetIPCInterface()->GetPublisher()->GetUUID().ToString());
    EXPECT_EQ(Util::Value(context->GetState()), Util::Value(expected));
}

TEST_F(PelluxContextBaseTest, ASavedStateComesBackInAFreshContext)
{
    struct Case {
        const char* keyPath;
        // When set, the case is about a float parameter and enumValue is ignored. When empty,
        // enumValue goes to an enumeration.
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

    // A store of its own is essential here. The frequency scale is kept in the store, so with the
    // source's store the target could start at 3 and the check would not show that the state
    // carried it.
    auto target = MakeContext("SOFTWARE/QxTest/ContextTarget");
    target->SetState(saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyPath);
        if (c.floatValue)
            EXPECT_FLOAT_EQ(Float(*target, c.keyPath).GetValue(), *c.floatValue);
        else
            EXPECT_EQ(Enum(*target, c.keyPath).GetValue(), c.enumValue);
    }
    // All but the UUID, which the source, still running, keeps.
    Util::Dictionary restored = target->GetState();
    EXPECT_NE(restored.GetString("PluginUUID"), saved.GetString("PluginUUID"));
    // Without the UUID the two states must be equal as a whole, which also catches entries the
    // table of cases does not name.
    Util::Dictionary expected = saved;
    restored.erase("PluginUUID");
    expected.erase("PluginUUID");
    EXPECT_EQ(Util::Value(restored), Util::Value(expected));
    // The defaults are not part of what a state changes.
    const Util::Dictionary fresh = MakeContext("SOFTWARE/QxTest/ContextFresh")->GetDefaultState();
    // The target's width is 1033 by now, yet its default state must still give 720, as that of a
    // new context does.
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
    // Makes a group with a single entry, so its other parameters are missing from the state under
    // test.
    auto group = [](const char* key, Util::Value value) {
        Util::Dictionary dictionary;
        dictionary[key] = std::move(value);
        return Util::Value(dictionary);
    };
    // Takes the entries by value, so their values can be moved out of this copy into the
    // dictionary.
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
        // A new context for each case keeps width and panel changes from reaching the next one.
        // The store name is shared, however, and with it the stored frequency scale.
        auto context = MakeContext("SOFTWARE/QxTest/ContextPartial");
        Float(*context, "Global UI.PluginWidth").SetValue(900.0f);
        Enum(*context, "Currently Visible Panel").SetValue(5);
        // Set in each case because the store may still hold the scale an earlier case left there.
        Enum(*context, "Global UI.FreqScaleType").SetValue(1);

        // Type and range are treated differently. A width of 1200 as an integer cannot be read and
        // leaves 900, while 50000.0 is a readable float and is clamped to 1400. In the same way
        // panel 400 becomes 19.
        context->SetState(c.state);
        EXPECT_FLOAT_EQ(Float(*context, "Global UI.PluginWidth").GetValue(), c.width);
        EXPECT_EQ(Enum(*context, "Currently Visible Panel").GetValue(), c.panel);
        EXPECT_EQ(Enum(*context, "Global UI.FreqScaleType").GetValue(), c.freqScale);
        // No case mentions the height, so it must stay at its default even when the state has a
        // "Global UI" group that lacks it.
        EXPECT_FLOAT_EQ(Float(*context, "Global UI.PluginHeight").GetValue(), 370.0f);
    }
}

TEST_F(PelluxContextBaseTest, TheHostsDefaultStateRestoresOnlyTheParamsGroup)
{
    auto source = MakeContext("SOFTWARE/QxTest/ContextDefaultSource");
    // The values set here all differ from the defaults, so the checks below can tell a restored
    // parameter from an untouched one.
    Float(*source, "Global UI.PluginWidth").SetValue(1100.0f);
    Float(*source, "Global UI.PluginHeight").SetValue(800.0f);
    Enum(*source, "Global UI.FreqScaleType").SetValue(0);
    Enum(*source, "Global UI.Selected Signal Chain Module").SetValue(2);
    Enum(*source, "Currently Visible Panel").SetValue(2);
    Enum(*source, "Previous Visible Panel").SetValue(4);
    const Util::Dictionary saved = source->GetState();

    auto target = MakeContext("SOFTWARE/QxTest/ContextDefaultTarget");
    // Reached through the base's slot, as the instance calls it.
    static_cast<Context::ContextBase&>(*target).SetDefaultState(saved);
    EXPECT_EQ(Enum(*target, "Currently Visible Panel").GetValue(), 2u);
    EXPECT_EQ(Enum(*target, "Previous Visible Panel").GetValue(), 4u);
    // The saved state does hold 1100 for the width, but the "Global UI" group is passed over and
    // the target keeps its own 720. The separate store likewise keeps the source's frequency scale
    // of 0 away from it.
    EXPECT_FLOAT_EQ(Float(*target, "Global UI.PluginWidth").GetValue(), 720.0f);
    EXPECT_FLOAT_EQ(Float(*target, "Global UI.PluginHeight").GetValue(), 370.0f);
    EXPECT_EQ(Enum(*target, "Global UI.FreqScaleType").GetValue(), 2u);
    EXPECT_EQ(Enum(*target, "Global UI.Selected Signal Chain Module").GetValue(), 0u);
}

TEST_F(PelluxContextBaseTest, BeforeSetUpOnlyThePanelsAreSavedAndASecondSetUpKeepsTheParameters)
{
    Util::ConfigFile store("SOFTWARE/QxTest/ContextLate");
    PelluxContextBase context(nullptr, nullptr, TestSupport::ProductContextSettings());
    EXPECT_EQ(context.GetRootMap(), nullptr);
    const Util::Dictionary early = context.GetState();
    // The "Global UI" parameters are made by Initialize, so there is nothing to save in that group
    // yet. The two panels exist from construction.
    EXPECT_EQ(early.GetDictionary("Global UI"), Util::Dictionary());
    ASSERT_TRUE(early.GetDictionary("Params"));
    EXPECT_EQ(early.GetDictionary("Params")->size(), 2u);

    context.Initialize(nullptr, &store);
    FloatParam& width = Float(context, "Global UI.PluginWidth");
    width.SetValue(1000.0f);
    context.Initialize(nullptr, &store);
    // Compares addresses, not values. If a second Initialize made the parameters anew, references
    // taken earlier, such as width, would dangle.
    EXPECT_EQ(&Float(context, "Global UI.PluginWidth"), &width);
    EXPECT_FLOAT_EQ(width.GetValue(), 1000.0f);
}

TEST_F(PelluxContextBaseTest, TheFrequencyScaleIsKeptInTheSettingsStore)
{
    auto first = MakeContext("SOFTWARE/QxTest/ContextScale");
    Enum(*first, "Global UI.FreqScaleType").SetValue(3);
    first.reset();
    // This opens a second store object under the same name after the first context is gone, so the
    // scale of 3 must come from what the store kept and not from a shared parameter.
    auto second = MakeContext("SOFTWARE/QxTest/ContextScale");
    EXPECT_EQ(Enum(*second, "Global UI.FreqScaleType").GetValue(), 3u);
    // The other parameters are per instance.
    EXPECT_FLOAT_EQ(Float(*second, "Global UI.PluginWidth").GetValue(), 720.0f);
}

TEST_F(PelluxContextBaseTest, TheDSPSetIsAKeyValueRoot)
{
    Controller::KeyValueCodingMap dsp;
    auto element = std::make_shared<Controller::FloatParamMemory>(0.25f, value_range<float>(0.0f, 1.0f));
    // boost::any remembers the exact type it was given, so the pointer is stored as FloatParam,
    // the type the lookup below asks for, and not as the derived class.
    dsp.SetValueForKey("Width", boost::any(static_cast<FloatParam*>(element.get())));
    Util::ConfigFile store("SOFTWARE/QxTest/ContextDsp");
    PelluxContextBase context(nullptr, nullptr, TestSupport::ProductContextSettings());
    context.Initialize(&dsp, &store);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(context.GetRootMap(), "dsp.Width"), element.get());
    // An unknown key below an existing root gives null.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(context.GetRootMap(), "dsp.Missing"), nullptr);
}

// A DSP root that publishes its meters in a container of their own: "meter" paths reach it, and
// a root without one gets no "meter" key.
TEST_F(PelluxContextBaseTest, TheDSPRootsMeterContainerIsTheMeterRoot)
{
    // One object is both the DSP root and the source of the meters. The test passes just the root
    // to Initialize, so the context has to discover the meter interface on it.
    struct MeterRoot final : Controller::KeyValueCodingMap, Controller::MeterKeyValueSource {
        Controller::KeyValueCoding* GetMeterKeyValueCoding() override { return meters; }
        Controller::KeyValueCoding* meters = nullptr;
    };
    Controller::DeepKeyValueCodingMap meters;
    Controller::KVCObject stream;
    // The key itself contains a dot. After "meter" has led to this map, the remaining path
    // "AudioStreamer.Stream" has to be found as that one key.
    meters.SetValueForKey("AudioStreamer.Stream", boost::any(&stream));
    for (const bool withMeters : {true, false}) {
        SCOPED_TRACE(withMeters);
        MeterRoot dsp;
        dsp.meters = withMeters ? &meters : nullptr;
        Util::ConfigFile store("SOFTWARE/QxTest/ContextMeter");
        PelluxContextBase context(nullptr, nullptr, TestSupport::ProductContextSettings());
        context.Initialize(&dsp, &store);
        EXPECT_EQ(context.GetRootMap()->KVCObjectForKeyPath("meter.AudioStreamer.Stream"),
                  withMeters ? &stream : nullptr);
        // Looks at the keys as well, because a null lookup alone would not tell a missing "meter"
        // key from one with nothing behind it.
        EXPECT_EQ(context.GetRootMap()->AllKeys().count("meter"), withMeters ? 1u : 0u);
    }
}

// A context that counts its hooks.
class CountingContext : public PelluxContextBase {
public:
    using PelluxContextBase::PelluxContextBase;
    // The overrides count without calling the base, so a test sees how often the hooks ran and not
    // their usual effect.
    void OnKeyValueRootsRegistered() override { ++registered; }
    void OnCreateControllers() override { ++created; }
    int registered = 0;
    int created = 0;
};

std::set<std::string> CanvasKeys(const UI::Canvas& canvas)
{
    // An ordered set makes the comparison independent of the order in which the children were
    // added.
    std::set<std::string> keys;
    for (const auto& entry : canvas.GetKeyValueCodingChildren())
        keys.insert(entry.first.Bytes());
    return keys;
}

// The editor's canvas gets the roots only once it is set and only once at a time; "dsp" stays the
// main window's own, and what the context hands over it takes back.
TEST_F(PelluxContextBaseTest, TheRootsGoToTheCanvasOnceItIsSetAndComeBack)
{
    struct MeterRoot final : Controller::KeyValueCodingMap, Controller::MeterKeyValueSource {
        Controller::KeyValueCoding* GetMeterKeyValueCoding() override { return &meters; }
        Controller::KeyValueCodingMap meters;
    } dsp;
    // A different object from the context's DSP root, so comparing addresses shows which of the
    // two the canvas has under "dsp".
    Controller::KeyValueCodingMap editorDsp;
    Util::ConfigFile store("SOFTWARE/QxTest/ContextAttach");
    CountingContext context(nullptr, nullptr, TestSupport::ProductContextSettings());
    context.Initialize(&dsp, &store);
    EXPECT_EQ(context.created, 1);
    UI::Canvas canvas("UI/Layouts");
    // Added before the context registers anything, as the context has to leave an existing "dsp"
    // alone both when it registers and when it takes its roots back.
    canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<KeyValueCoding*>(&editorDsp)));

    context.RegisterKeyValueRoots();
    EXPECT_EQ(context.registered, 0) << "no canvas yet";
    EXPECT_EQ(CanvasKeys(canvas), std::set<std::string>{"dsp"});

    context.SetCanvas(&canvas);
    context.RegisterKeyValueRoots();
    context.RegisterKeyValueRoots();
    EXPECT_EQ(context.registered, 1) << "the second call does nothing";
    EXPECT_EQ(CanvasKeys(canvas),
              (std::set<std::string>{"Global UI", "controller", "dsp", "meter", "spectrogram", "vantage2"}));
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "dsp"), &editorDsp);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "meter"), &dsp.meters);
    // The canvas leads to the very same parameter object, so a change made through the editor is a
    // change of the context's value.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(&canvas, "Global UI.PluginWidth"),
              &Float(context, "Global UI.PluginWidth"));

    context.UnregisterKeyValueRoots();
    context.UnregisterKeyValueRoots();
    // Taking the roots back does not forget the canvas. The second call in a row has nothing left
    // to remove.
    EXPECT_EQ(context.GetCanvas(), &canvas);
    EXPECT_EQ(CanvasKeys(canvas), std::set<std::string>{"dsp"});
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "dsp"), &editorDsp);

    // The editor's shorthand sets the canvas and registers.
    context.RegisterKeyValueRoots(&canvas);
    // The count goes from 1 to 2: after the roots were taken back, a registration takes effect
    // again.
    EXPECT_EQ(context.registered, 2);
    EXPECT_TRUE(context.AreRootsRegistered());
}

// A new controller map is published under "controller", but only handed to the canvas by the
// next registration.
TEST_F(PelluxContextBaseTest, ResettingTheControllerMapTakesTheRootsBackUntilTheNextRegistration)
{
    Controller::KeyValueCodingMap dsp;
    Util::ConfigFile store("SOFTWARE/QxTest/ContextReset");
    CountingContext context(nullptr, nullptr, TestSupport::ProductContextSettings());
    // Holding the first map keeps it alive after the reset. Otherwise the new map could be given
    // the same address and the comparison of the two pointers would prove nothing.
    const std::shared_ptr<Controller::KeyValueCodingMap> first = context.GetKeyValueHolder()->controllerMap;
    ASSERT_NE(first, nullptr) << "made by the constructor";
    context.ResetControllers();
    EXPECT_EQ(context.GetKeyValueHolder()->controllerMap, first) << "nothing before Initialize";
    context.Initialize(&dsp, &store);
    UI::Canvas canvas("UI/Layouts");
    context.RegisterKeyValueRoots(&canvas);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "controller"), first.get());

    // Puts an object into one list so that its emptying by the reset can be seen.
    context.GetKeyValueHolder()->controllerLists[2].push_back(std::make_shared<::Object>(String("Meter Controller")));
    context.ResetControllerMap();
    const std::shared_ptr<Controller::KeyValueCodingMap> second = context.GetKeyValueHolder()->controllerMap;
    EXPECT_NE(second, first);
    EXPECT_TRUE(context.GetKeyValueHolder()->controllerLists[2].empty());
    EXPECT_FALSE(context.AreRootsRegistered());
    // This canvas was given no "dsp" of its own, so nothing at all is left once the context's
    // roots are gone.
    EXPECT_TRUE(CanvasKeys(canvas).empty());
    // The context's own root map has the new controller map at once, before the canvas is given
    // it.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(context.GetRootMap(), "controller"), second.get());

    context.RegisterKeyValueRoots();
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "controller"), second.get());
    // The canvas is declared after the context and is destroyed before it, so the roots are taken
    // back while both still exist.
    context.UnregisterKeyValueRoots();
}

TEST_F(PelluxContextBaseTest, RefreshActsOnlyOnceInitialized)
{
    Controller::KeyValueCodingMap dsp;
    Util::ConfigFile store("SOFTWARE/QxTest/ContextRefresh");
    CountingContext context(nullptr, nullptr, TestSupport::ProductContextSettings());
    UI::Canvas canvas("UI/Layouts");
    // With the canvas already set, the lack of Initialize is what holds the first Refresh back.
    context.SetCanvas(&canvas);
    context.Refresh();
    EXPECT_EQ(context.created, 0);
    EXPECT_EQ(context.registered, 0);

    context.Initialize(&dsp, &store);
    context.Refresh();
    // One call came from Initialize and one from Refresh. The Refresh before Initialize added
    // none.
    EXPECT_EQ(context.created, 2);
    EXPECT_EQ(context.registered, 1) << "Refresh registers the roots";
    EXPECT_EQ(context.GetBypassAutoGainController(), nullptr) << "the root is not the family's DSP set";
    context.UnregisterKeyValueRoots();
}

// A context given a key-value holder from outside leaves key-value coding to whoever made it.
TEST_F(PelluxContextBaseTest, AContextGivenAHolderOwnsNoKeyValueCoding)
{
    auto holder = std::make_shared<Controller::PelluxKVCHolder>();
    Controller::KeyValueCodingMap dsp;
    Util::ConfigFile store("SOFTWARE/QxTest/ContextForeign");
    CountingContext context(nullptr, holder, TestSupport::ProductContextSettings());
    // Both a DSP root and a store are given, so whatever is absent below is due to the holder and
    // not to missing arguments.
    context.Initialize(&dsp, &store);
    EXPECT_FALSE(context.OwnsKeyValueCoding());
    EXPECT_EQ(context.GetCommonOptionsController(), nullptr);
    EXPECT_EQ(context.GetRootMap(), nullptr);
    EXPECT_EQ(holder->controllerMap, nullptr) << "the holder's map is its maker's";
    EXPECT_TRUE(context.GetGlobalUIHolder().AllKeys().empty());
    // The controllers hook still runs during Initialize, even though the key-value parts are left
    // out.
    EXPECT_EQ(context.created, 1);
    UI::Canvas canvas("UI/Layouts");
    context.RegisterKeyValueRoots(&canvas);
    // A canvas is given here, but a context that does not own the key-value coding has no roots to
    // register, so the hook is not called.
    EXPECT_EQ(context.registered, 0);
    EXPECT_TRUE(CanvasKeys(canvas).empty());
}

// The per-instance services the editor's header and history windows reach through the context.
TEST_F(PelluxContextBaseTest, EachInstanceHasItsOwnHelpAndOptions)
{
    auto first = MakeContext();
    auto second = MakeContext("SOFTWARE/QxTest/Context2");
    ASSERT_NE(first->GetHelpManager(), nullptr);
    ASSERT_NE(first->GetCommonOptionsController(), nullptr);
    EXPECT_NE(first->GetHelpManager(), second->GetHelpManager());
    EXPECT_NE(first->GetCommonOptionsController(), second->GetCommonOptionsController());
    EXPECT_EQ(first->GetKind(), 0);
    EXPECT_EQ(first->GetHelpManager()->GetHelpDocPath(), String("Pellux%209/HTML%20Help/en/"));

    PelluxContextBase::Settings settings = TestSupport::ProductContextSettings();
    settings.helpLocation = String("Other/");
    settings.kind = 1;
    // Initialize is left out on purpose. The help manager and the kind are there from
    // construction, while the options controller is not.
    PelluxContextBase configured(nullptr, nullptr, settings);
    EXPECT_EQ(configured.GetHelpManager()->GetHelpDocPath(), String("Other/"));
    EXPECT_EQ(configured.GetKind(), 1);
    EXPECT_EQ(configured.GetCommonOptionsController(), nullptr) << "made by Initialize";
}

// The plug-in hands its history delegate over before Initialize, which makes the history; it
// outlives the editor and tells its windows once more when the context goes.
TEST_F(PelluxContextBaseTest, TheHistoryIsMadeForTheDelegateAndSaysGoodbye)
{
    // MakeContext runs Initialize without a delegate having been set, so Initialize alone does not
    // make a history.
    EXPECT_EQ(MakeContext()->GetHistoryStateController(), nullptr) << "no delegate";

    // Declared before the context so that the delegate is still there when the context is
    // destroyed at the end.
    TestSupport::NumberInstance instance;
    Util::ConfigFile store("SOFTWARE/QxTest/ContextHistory");
    auto context = std::make_unique<PelluxContextBase>(nullptr, nullptr, TestSupport::ProductContextSettings());
    // Has to come before Initialize, which makes the history for the delegate it finds at that
    // time.
    context->SetHistoryDelegate(&instance);
    EXPECT_EQ(context->GetHistoryStateController(), nullptr) << "made by Initialize";
    context->Initialize(nullptr, &store);
    Controller::HistoryStateController* history = context->GetHistoryStateController().get();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetHistoryDelegate(), &instance);
    EXPECT_EQ(history->GetSnapshotNames(), (std::vector<String>{String("A"), String("B"), String("C"), String("D")}));
    EXPECT_EQ(history->GetSnapshotCount(), 4u);
    EXPECT_EQ(history->GetHistoryDepth(), 50u);
    EXPECT_EQ(history->GetCurrentEntry(), std::nullopt);
    EXPECT_TRUE(history->GetEntries().empty());

    int changes = 0;
    Trackable tracker;
    // Connected just before the context goes, so signals sent while the history was set up are not
    // counted.
    history->HistoryChanged.Connect(tracker, [&changes] { ++changes; });
    // The raw history pointer must not be used from here on. The one change counted is sent while
    // the context is being destroyed.
    context.reset();
    EXPECT_EQ(changes, 1);
}

TEST_F(PelluxContextBaseTest, ThePluginNameIsSavedWithTheState)
{
    auto source = MakeContext();
    auto* name =
        KeyValueCoding::FindByKeyPath<Controller::Param<String>>(source->GetRootMap(), "Global UI.Plugin Name");
    ASSERT_NE(name, nullptr);
    // The name starts empty, so "Lead Vox" in the target can only have come with the state.
    EXPECT_EQ(name->GetValue(), String(""));
    name->SetValue(String("Lead Vox"));
    auto target = MakeContext("SOFTWARE/QxTest/Context2");
    // A state carries the name twice, inside "Global UI" and beside the groups. What is checked is
    // the target's parameter, whichever entry it was read from.
    target->SetState(source->GetState());
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<Controller::Param<String>>(target->GetRootMap(), "Global UI.Plugin Name")
                  ->GetValue(),
              String("Lead Vox"));
}

}  // namespace
