#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/host/HostSide.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/TestDefinition.h"

namespace {

using Context::PelluxContextBase;
using Controller::FloatParam;
using Controller::KeyValueCoding;

constexpr DSP::ChannelConfig kStereo = 1;
constexpr uint32_t kSavedByThisVersion = 2000;

TEST(PluginContextFactoryTest, TheProductsContextCarriesTheDefinitionsEditorSize)
{
    std::unique_ptr<Context::ContextBase> made(PluginFactoryImpl::GetInstance()->CreateContext(nullptr));
    auto* context = dynamic_cast<PelluxContextBase*>(made.get());
    ASSERT_NE(context, nullptr);
    const PelluxContextBase::Settings& settings = context->GetSettings();
    EXPECT_EQ(settings.edition, 0);
    EXPECT_EQ(settings.instanceName, std::optional<String>(String("")));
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
    struct Factory : PluginFactory {
        const PluginDefinition& GetDefinition() const override
        {
            return PluginFactoryImpl::GetInstance()->GetDefinition();
        }
        DSP::TransformBase* CreateTransform(Plugin&) override { return nullptr; }
    } factory;
    std::unique_ptr<Context::ContextBase> context(factory.CreateContext(nullptr));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(dynamic_cast<PelluxContextBase*>(context.get()), nullptr);
    EXPECT_TRUE(context->GetState().empty());
}

// The product's instance in the test program, started through selector 5 and its state taken
// and given through selector 32.
class PluginContextTest : public ::testing::Test {
protected:
    void SetUp() override { plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo); }

    PelluxContextBase& Context() { return dynamic_cast<PelluxContextBase&>(plugin_->GetContext()); }

    void Start() { EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 5, 1, plugin_.get(), nullptr), 0); }

    HostProtocol::StateBlock State(uint32_t operation, std::vector<uint8_t>* chunk = nullptr, uint32_t version = 0)
    {
        return PluginTest::CallState(*plugin_, operation, chunk, version);
    }
    std::vector<uint8_t> Save() { return PluginTest::SaveState(*plugin_); }

    FloatParam* Width()
    {
        return KeyValueCoding::FindByKeyPath<FloatParam>(Context().GetRootMap(), "Global UI.PluginWidth");
    }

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
    Controller::EnumParam* panel =
        KeyValueCoding::FindByKeyPath<Controller::EnumParam>(Context().GetParamsHolder(), "Currently Visible Panel");
    ASSERT_NE(panel, nullptr);
    panel->SetValue(2);
    std::vector<uint8_t> chunk = Save();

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

    plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo);
    Start();
    EXPECT_FLOAT_EQ(Width()->GetValue(), 720.0f);
    EXPECT_EQ(State(3, &chunk, kSavedByThisVersion).failed, 0);
    EXPECT_FLOAT_EQ(Width()->GetValue(), 1250.0f);
}

}  // namespace
