#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "platform/host/HostSide.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "tests/plugin/InProcessInstance.h"
#include "tests/plugin/ProbeTransform.h"

namespace {

using DSP::ElementParamValue;

constexpr DSP::ChannelConfig kStereo = 1;
constexpr uint32_t kSavedByThisVersion = 2000;

// The product's instance in the test program, its state taken and given through selector 32.
class PluginStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo);
    }

    HostProtocol::StateBlock State(uint32_t operation, std::vector<uint8_t>* chunk = nullptr, uint32_t version = 0,
                                   float tolerance = 0.0f)
    {
        return PluginTest::CallState(*plugin_, operation, chunk, version, tolerance);
    }
    std::vector<uint8_t> Save() { return PluginTest::SaveState(*plugin_); }

    DSP::ElementDispatcher& Imager() { return *plugin_->GetTransform()->GetDSPSet().FindElement("Stereo Imager"); }
    float Width(unsigned side = 1) { return Imager().GetParamValue(side, "Band 1 Width Percent").Get<float>(); }
    void SetWidth(float value) { Imager().SetParamValue(1, "Band 1 Width Percent", ElementParamValue(value)); }

    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(PluginStateTest, ASavedStateComesBackAndComparesEqual)
{
    SetWidth(35.0f);
    Imager().SetParamValue(1, "Enable Stereoizer", ElementParamValue(true));
    std::vector<uint8_t> chunk = Save();

    SetWidth(-80.0f);
    Imager().SetParamValue(1, "Enable Stereoizer", ElementParamValue(false));
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 0u);

    EXPECT_EQ(State(3, &chunk, kSavedByThisVersion).failed, 0);
    EXPECT_FLOAT_EQ(Width(), 35.0f);
    EXPECT_TRUE(Imager().GetParamValue(1, "Enable Stereoizer").Get<bool>());
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 1u);

    // Within the tolerance it is still the same state, beyond it not.
    SetWidth(35.0005f);
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 1u);
    SetWidth(35.5f);
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 0u);
}

TEST_F(PluginStateTest, ABufferOfAnotherSizeGetsNothing)
{
    const uint32_t size = State(0).size;
    for (uint32_t wrong : {size - 1, size + 1}) {
        SCOPED_TRACE(wrong);
        std::vector<uint8_t> buffer(wrong, 0xAB);
        EXPECT_EQ(State(2, &buffer).failed, 1);
        EXPECT_EQ(buffer, std::vector<uint8_t>(wrong, 0xAB));
    }
}

TEST_F(PluginStateTest, ADamagedChunkFailsAndChangesNothing)
{
    SetWidth(20.0f);
    std::vector<uint8_t> chunk = Save();
    SetWidth(60.0f);
    std::vector<uint8_t> damaged = chunk;
    damaged[damaged.size() / 2] ^= 0x5A;
    std::vector<uint8_t> truncated(chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(chunk.size() / 2));
    for (std::vector<uint8_t>* bad : {&damaged, &truncated}) {
        EXPECT_EQ(State(3, bad, kSavedByThisVersion).failed, 1);
        EXPECT_FLOAT_EQ(Width(), 60.0f);
    }
}

// A new sample rate rebuilds the elements; the user's settings are carried across.
TEST_F(PluginStateTest, ANewSampleRateKeepsTheUsersSettings)
{
    SetWidth(-45.0f);
    DSP::ElementDispatcher* before = &Imager();
    float format[2] = {44100.0f, 0.0f};
    std::memcpy(&format[1], &kStereo, sizeof kStereo);
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 17, 1, plugin_.get(), format), 0);
    EXPECT_NE(&Imager(), before);
    EXPECT_EQ(plugin_->GetSampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ(Width(), -45.0f);
    EXPECT_FLOAT_EQ(Width(0), -45.0f);
}

// The transform hears of every state the host takes before it is written, and of every state
// set or imported after it was applied.
TEST_F(PluginStateTest, TheTransformHearsOfSavesAndSets)
{
    auto transform = std::make_unique<PluginTest::ProbeTransform>(*plugin_);
    PluginTest::ProbeTransform& probe = *transform;
    plugin_->ReplaceTransform(std::move(transform));
    int requestSignals = 0;
    probe.StateRequestSignal.Connect(probe, [&] { ++requestSignals; });

    std::vector<uint8_t> chunk = Save();
    EXPECT_EQ(probe.stateRequests, 1);
    EXPECT_EQ(requestSignals, 1);
    EXPECT_EQ(probe.statesApplied, 0);

    EXPECT_EQ(State(3, &chunk, kSavedByThisVersion).failed, 0);
    EXPECT_EQ(probe.statesApplied, 1);
    // A chunk that does not decode applies nothing, so there is nothing to hear of.
    std::vector<uint8_t> damaged(chunk.begin(), chunk.begin() + 6);
    EXPECT_EQ(State(3, &damaged, kSavedByThisVersion).failed, 1);
    EXPECT_EQ(probe.statesApplied, 1);

    // A state record of the import, refused or not.
    const uint8_t record[16] = {0xDE, 0x8A, 0x68, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    HostProtocol::ImportBlock import{};
    import.data = reinterpret_cast<uint64_t>(record);
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 33, 1, plugin_.get(), &import), 0);
    EXPECT_EQ(probe.statesApplied, 2);
}

TEST_F(PluginStateTest, EachInstanceHasASessionIdThatThisProductDoesNotSave)
{
    Host::HostSide otherHost;
    const std::unique_ptr<Plugin> other = PluginTest::MakeInstance(otherHost);
    EXPECT_NE(plugin_->GetSessionUUID(), Util::QxUUID());
    EXPECT_NE(plugin_->GetSessionUUID(), other->GetSessionUUID());
    EXPECT_FALSE(plugin_->KeepsSessionUUID());
}

}  // namespace
