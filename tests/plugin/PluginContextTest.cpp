/*
 * Checks how the plugin's context is made, started, saved and restored, with the plugin running
 * inside the test program. The factory tests look at the size settings a definition yields,
 * without any plugin instance. The other tests share a fixture that makes an instance but leaves
 * starting it to the test, because the context has no root map until then. Parameters are found by
 * key path, changed, saved into a chunk and read again after the chunk is given back. The last
 * test follows the link between the instance, its context and its transform's DSP set when the
 * transform is replaced.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/Value.h"
#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "plugin/StateChunk.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/TestDefinition.h"

namespace {

using Context::PelluxContextBase;
using Controller::FloatParam;
using Controller::KeyValueCoding;

constexpr DSP::ChannelConfig kStereo = HostProtocol::kChannelStereo;
constexpr uint32_t kSavedByThisVersion = 2000;

TEST(PluginContextFactoryTest, TheProductsContextCarriesTheDefinitionsEditorSize)
{
    // The factory hands out a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr; the cast pointer below merely borrows it.
    std::unique_ptr<Context::ContextBase> made(PluginFactoryImpl::GetInstance()->CreateContext(nullptr));
    auto* context = dynamic_cast<PelluxContextBase*>(made.get());
    ASSERT_NE(context, nullptr);
    const PelluxContextBase::Settings& settings = context->GetSettings();
    EXPECT_EQ(settings.edition, 0);
    EXPECT_EQ(settings.instanceName, std::optional<String>(String("")));
    // Dereferencing the optional relies on the line above; a value that is present and a String
    // that is not null are two separate conditions.
    EXPECT_FALSE(settings.instanceName->IsNull());
    EXPECT_FALSE(settings.helpLocation.has_value());

    struct Case {
        const char* what;
        PelluxContextBase::Range range;
        PelluxContextBase::Range expected;
    };
    const Case cases[] = {
        {"height", settings.height, {370.0f, 370.0f, 850.0f}},
        {"width", settings.width, {720.0f, 720.0f, 1400.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.range.defaultValue, c.expected.defaultValue);
        EXPECT_FLOAT_EQ(c.range.minimum, c.expected.minimum);
        EXPECT_FLOAT_EQ(c.range.maximum, c.expected.maximum);
    }
}

TEST(PluginContextFactoryTest, ADefinitionWithOtherLimitsGivesOtherSizes)
{
    // Width and height leave opposite limits open, so both fallbacks are covered: the width has no
    // minimum and the height has no maximum.
    struct Definition : PluginTest::TestDefinition {
        Definition() : TestDefinition(0) {}
        int32_t GetDefaultEditorWidth() const override { return 500; }
        int32_t GetDefaultEditorHeight() const override { return 300; }
        std::optional<int32_t> GetMaxEditorWidth() const override { return 900; }
        // Left open: the limit is the default size.
        std::optional<int32_t> GetMinEditorWidth() const override { return std::nullopt; }
        std::optional<int32_t> GetMinEditorHeight() const override { return 250; }
        std::optional<int32_t> GetMaxEditorHeight() const override { return std::nullopt; }
    } definition;
    // An open limit takes the default size. The height therefore runs from 250 to 300 with 300 as
    // default, and the width from 500 to 900 with 500 as default.
    const PelluxContextBase::Settings settings = PluginFactoryImpl::ContextSettings(definition);
    EXPECT_FLOAT_EQ(settings.width.defaultValue, 500.0f);
    EXPECT_FLOAT_EQ(settings.width.minimum, 500.0f);
    EXPECT_FLOAT_EQ(settings.width.maximum, 900.0f);
    EXPECT_FLOAT_EQ(settings.height.defaultValue, 300.0f);
    EXPECT_FLOAT_EQ(settings.height.minimum, 250.0f);
    EXPECT_FLOAT_EQ(settings.height.maximum, 300.0f);
}

TEST(PluginContextFactoryTest, TheBaseFactoryMakesAPlainContextThatKeepsNoState)
{
    // Overrides the definition and the transform but not CreateContext, so the call below reaches
    // the base factory's own version.
    struct Factory : PluginFactory {
        const PluginDefinition& GetDefinition() const override
        {
            return PluginFactoryImpl::GetInstance()->GetDefinition();
        }
        DSP::TransformBase* CreateTransform(Plugin&) override { return nullptr; }
    } factory;
    std::unique_ptr<Context::ContextBase> context(factory.CreateContext(nullptr));
    ASSERT_NE(context, nullptr);
    // The cast must fail here, whereas the product's factory in the first test yields a context
    // for which it succeeds.
    EXPECT_EQ(dynamic_cast<PelluxContextBase*>(context.get()), nullptr);
    EXPECT_TRUE(context->GetState().empty());
}

// The product's instance in the test program, started through selector 5 and its state taken
// and given through selector 32.
class PluginContextTest : public ::testing::Test {
protected:
    // The instance is not started here, so that a test can look at it before and after Start().
    void SetUp() override { plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo); }

    // Looks the context up through the current plugin on each call, so it stays right after a test
    // replaces the plugin. The reference cast throws std::bad_cast if the context is of another
    // type.
    PelluxContextBase& Context() { return dynamic_cast<PelluxContextBase&>(plugin_->GetContext()); }

    void Start()
    {
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin_.get(), nullptr),
            0);
    }

    // The returned block carries the outcome: the tests pass operation 3 with a saved chunk and
    // then read its failed field.
    HostProtocol::StateBlock State(uint32_t operation, std::vector<uint8_t>* chunk = nullptr, uint32_t version = 0)
    {
        return PluginTest::CallState(*plugin_, operation, chunk, version);
    }
    std::vector<uint8_t> Save() { return PluginTest::SaveState(*plugin_); }

    // Gives null before Start(), when there is no root map to search, so tests that dereference
    // the result start the instance first.
    FloatParam* Width()
    {
        return KeyValueCoding::FindByKeyPath<FloatParam>(Context().GetRootMap(), "Global UI.PluginWidth");
    }

    // Declared before the plugin, so it is destroyed after the plugin that was made with it.
    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(PluginContextTest, StartingTheInstanceSetsUpItsContextWithTheDSPSet)
{
    EXPECT_FALSE(Context().IsInitialized());
    EXPECT_EQ(Context().GetRootMap(), nullptr);
    Start();
    ASSERT_TRUE(Context().IsInitialized());
    ASSERT_NE(Width(), nullptr);
    EXPECT_FLOAT_EQ(Width()->GetValue(), 720.0f);
    // The DSP set's parameters are reachable below "dsp".
    EXPECT_NE(
        KeyValueCoding::FindByKeyPath<FloatParam>(Context().GetRootMap(), "dsp.Stereo Imager.Band 1 Width Percent"),
        nullptr);
}

TEST_F(PluginContextTest, AStateChunkBringsBackTheContextsParameters)
{
    Start();
    ASSERT_NE(Width(), nullptr);
    Width()->SetValue(1000.0f);
    // This parameter is looked up from the params holder, while the width above is found from the
    // root map under "Global UI".
    Controller::EnumParam* panel =
        KeyValueCoding::FindByKeyPath<Controller::EnumParam>(Context().GetParamsHolder(), "Currently Visible Panel");
    ASSERT_NE(panel, nullptr);
    panel->SetValue(2);
    std::vector<uint8_t> chunk = Save();

    // Both values are moved away from the saved ones, so 1000 and 2 can come back only from the
    // chunk and not from what was left in place.
    Width()->SetValue(800.0f);
    panel->SetValue(0);
    EXPECT_EQ(State(3, &chunk, kSavedByThisVersion).failed, 0);
    EXPECT_FLOAT_EQ(Width()->GetValue(), 1000.0f);
    EXPECT_EQ(panel->GetValue(), 2u);
}

TEST_F(PluginContextTest, AChunkFromAnotherInstanceCarriesItsEditorSize)
{
    Start();
    Width()->SetValue(1250.0f);
    std::vector<uint8_t> chunk = Save();

    // The new instance is built before the assignment destroys the old one, so for a moment both
    // exist on the same host. The chunk is a vector of its own and outlives the instance that
    // wrote it.
    plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo);
    Start();
    // The new instance begins at the default width, which shows that the 1250 read below came with
    // the chunk.
    EXPECT_FLOAT_EQ(Width()->GetValue(), 720.0f);
    EXPECT_EQ(State(3, &chunk, kSavedByThisVersion).failed, 0);
    EXPECT_FLOAT_EQ(Width()->GetValue(), 1250.0f);
}

// The context's part of a chunk as the host hands it over: saved with its kinds, a group that is
// missing or an entry of another kind is skipped, and a state the host marks as its default one
// brings back only the panels.
TEST_F(PluginContextTest, TheContextStateTravelsThroughTheHostsChunk)
{
    Start();
    PelluxContextBase& context = Context();
    auto param = [&](const char* path) {
        Controller::EnumParam* found = KeyValueCoding::FindByKeyPath<Controller::EnumParam>(context.GetRootMap(), path);
        // The two holders are tried in order, so one helper serves paths such as "Global
        // UI.FreqScaleType" and bare names such as "Currently Visible Panel".
        if (found == nullptr)
            found = KeyValueCoding::FindByKeyPath<Controller::EnumParam>(context.GetParamsHolder(), path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    };
    auto enumValue = [&](const char* path) { return param(path)->GetValue(); };
    auto setEnum = [&](const char* path, unsigned value) { param(path)->SetValue(value); };
    FloatParam* height = KeyValueCoding::FindByKeyPath<FloatParam>(context.GetRootMap(), "Global UI.PluginHeight");
    ASSERT_NE(height, nullptr);

    setEnum("Currently Visible Panel", 3);
    setEnum("Previous Visible Panel", 1);
    setEnum("Global UI.FreqScaleType", 1);
    setEnum("Global UI.Selected Signal Chain Module", 4);
    Width()->SetValue(1000.0f);
    height->SetValue(600.0f);
    const std::vector<uint8_t> saved = Save();

    const auto text = StateChunk::DecompressChunk(static_cast<uint32_t>(saved.size()), saved.data());
    ASSERT_TRUE(text);
    const std::optional<Util::Dictionary> root = StateChunk::ParseState(*text);
    ASSERT_TRUE(root);
    // A missing group becomes an empty dictionary, so the checks below report the absent entries
    // instead of reading an empty optional.
    const Util::Dictionary contextState = root->GetDictionary("Context State").value_or(Util::Dictionary());
    const Util::Dictionary params = contextState.GetDictionary("Params").value_or(Util::Dictionary());
    const Util::Dictionary global = contextState.GetDictionary("Global UI").value_or(Util::Dictionary());
    EXPECT_EQ(params.GetUInt("Currently Visible Panel"), 3u);
    EXPECT_EQ(params.GetUInt("Previous Visible Panel"), 1u);
    EXPECT_EQ(global.GetUInt("FreqScaleType"), 1u);
    EXPECT_EQ(global.GetFloat("PluginHeight"), 600.0f);
    EXPECT_EQ(global.GetFloat("PluginWidth"), 1000.0f);
    EXPECT_EQ(global.GetUInt("Selected Signal Chain Module"), 4u);

    // A chunk of the saved one with the context's part replaced.
    auto chunkWith = [&](Util::Dictionary part, bool hostDefault) {
        // Works on a copy, so one case's edits, including the default-state mark, do not reach the
        // next case.
        Util::Dictionary edited = *root;
        edited["Context State"] = Util::Value(std::move(part));
        if (hostDefault)
            edited["PT Default State"] = Util::Value(true);
        const std::string serialised = StateChunk::SerialiseState(edited);
        // The buffer has to be sized from the serialised text first, because WriteChunk fills
        // memory that the caller provides.
        std::vector<uint8_t> chunk(StateChunk::ChunkSizeOf(serialised));
        EXPECT_TRUE(StateChunk::WriteChunk(serialised, static_cast<uint32_t>(chunk.size()), chunk.data()));
        return chunk;
    };
    // One entry gets a kind that does not fit and one gets a fitting new value, to show that a bad
    // entry does not stop its neighbours from being restored.
    Util::Dictionary otherKinds = global;
    otherKinds["PluginWidth"] = Util::Value(String("wide"));
    otherKinds["FreqScaleType"] = Util::Value(uint32_t{3});
    struct Case {
        const char* what;
        Util::Dictionary part;
        bool hostDefault;
        unsigned panel;
        unsigned scale;
        float width;
        unsigned module;
    };
    // In the last case the Params group is missing, so the panel stays at the preset 0. The scale
    // becomes 3 and the module 4 from the chunk, while the text given for the width is skipped and
    // 720 stays.
    const Case cases[] = {
        {"whole", contextState, false, 3, 1, 1000.0f, 4},
        {"params only", Util::Dictionary{{"Params", Util::Value(params)}}, false, 3, 2, 720.0f, 0},
        {"the host's default", contextState, true, 3, 2, 720.0f, 0},
        {"another kind", Util::Dictionary{{"Global UI", Util::Value(otherKinds)}}, false, 0, 3, 720.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These presets differ from the saved 3, 1, 4 and 1000, so an expected preset means that
        // the entry was skipped. The scale is set to 2 because 1 and 3 are both values a chunk may
        // bring.
        setEnum("Currently Visible Panel", 0);
        setEnum("Global UI.FreqScaleType", 2);
        setEnum("Global UI.Selected Signal Chain Module", 0);
        Width()->SetValue(720.0f);
        height->SetValue(370.0f);
        std::vector<uint8_t> chunk = chunkWith(c.part, c.hostDefault);
        EXPECT_EQ(State(3, &chunk, kSavedByThisVersion).failed, 0);
        EXPECT_EQ(enumValue("Currently Visible Panel"), c.panel);
        EXPECT_EQ(enumValue("Global UI.FreqScaleType"), c.scale);
        EXPECT_FLOAT_EQ(Width()->GetValue(), c.width);
        EXPECT_EQ(enumValue("Global UI.Selected Signal Chain Module"), c.module);
    }
}

// One bypass and auto-gain controller serves the instance: the context's, made when it starts and
// made anew for a replacing transform's DSP set, whose roots the context then publishes.
TEST_F(PluginContextTest, TheContextsBypassControllerIsTheInstancesOne)
{
    EXPECT_EQ(plugin_->GetBypassAutoGainController(), nullptr) << "made when the instance starts";
    Start();
    // Holding this shared pointer keeps the first controller alive through the replacement, so the
    // new one cannot be given the same address and the inequality below is meaningful.
    const std::shared_ptr<Controller::BypassAutoGainController> first = plugin_->GetBypassAutoGainController();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, Context().GetBypassAutoGainController());

    std::unique_ptr<DSP::TransformBase> replacement(PluginFactoryImpl::GetInstance()->CreateTransform(*plugin_));
    // The replacement is initialised before it is handed over; the move then gives its ownership
    // to the plugin.
    replacement->Initialize();
    plugin_->ReplaceTransform(std::move(replacement));
    const std::shared_ptr<Controller::BypassAutoGainController> second = plugin_->GetBypassAutoGainController();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, Context().GetBypassAutoGainController());
    // The cast brings the DSP set to the same base type as the lookup's result, so the two
    // pointers can be compared for identity.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(Context().GetRootMap(), "dsp"),
              static_cast<KeyValueCoding*>(&plugin_->GetTransform()->GetDSPSet()));

    // Without a transform there is no DSP set to serve: the controller goes and the "dsp" path no
    // longer resolves in the context.
    plugin_->ReplaceTransform(nullptr);
    EXPECT_EQ(plugin_->GetBypassAutoGainController(), nullptr);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(Context().GetRootMap(), "dsp"), nullptr);
}

}  // namespace
