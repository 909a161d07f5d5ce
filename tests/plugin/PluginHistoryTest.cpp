#include <gtest/gtest.h>

#include <memory>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "options/HistoryStateController.h"
#include "platform/host/HostSide.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "tests/support/InProcessInstance.h"

// The undo history's snapshots of a started instance are its state chunks: a stored entry brings
// the parameters back when it is restored, and a damaged one changes nothing.
namespace {

class PluginHistory : public ::testing::Test {
protected:
    PluginHistory()
    {
        plugin_ = PluginTest::MakeInstance(hostSide_);
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 5, 1, plugin_.get(), nullptr), 0);
    }
    Context::PelluxContextBase& Context() { return dynamic_cast<Context::PelluxContextBase&>(plugin_->GetContext()); }
    Controller::FloatParam& Width()
    {
        auto* width = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
            Context().GetRootMap(), "dsp.Stereo Imager.Band 1 Width Percent");
        EXPECT_NE(width, nullptr);
        return *width;
    }

    Host::HostSide hostSide_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(PluginHistory, TheInstanceIsTheHistorysDelegateAndItsSnapshotsComeBack)
{
    Controller::HistoryStateController& history = *Context().GetHistoryStateController();
    ASSERT_EQ(history.GetHistoryDelegate(), static_cast<Util::HistoryDelegate*>(plugin_.get()));
    Width().SetValue(40.0f);
    history.AppendState(String("Width 40 %"));
    Width().SetValue(-25.0f);
    history.AppendState(String("Width -25 %"));
    ASSERT_EQ(history.GetEntries().size(), 2u);
    EXPECT_EQ(history.GetEntries()[1].bytes.size(), plugin_->GetStateSize());
    EXPECT_GT(plugin_->GetStateSizeWithoutHostDefault(), 4u);
    EXPECT_EQ(plugin_->GetStateVersion(), 1u);

    EXPECT_TRUE(history.RestoreState(0));
    EXPECT_FLOAT_EQ(Width().GetValue(), 40.0f);
    EXPECT_TRUE(history.RestoreState(1));
    EXPECT_FLOAT_EQ(Width().GetValue(), -25.0f);

    std::vector<uint8_t> damaged = history.GetEntries()[0].bytes;
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(plugin_->SetState(static_cast<uint32_t>(damaged.size()), damaged.data(), 1));
    EXPECT_FLOAT_EQ(Width().GetValue(), -25.0f);
    std::vector<uint8_t> wrongSize(plugin_->GetStateSize() + 1, 0xAB);
    plugin_->GetState(static_cast<uint32_t>(wrongSize.size()), wrongSize.data());
    EXPECT_EQ(wrongSize, std::vector<uint8_t>(wrongSize.size(), 0xAB)) << "a buffer of another size stays as it was";
}

}  // namespace
