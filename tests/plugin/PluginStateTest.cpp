/*
 * Checks that a plug-in instance's settings survive saving, restoring, comparing, re-preparation
 * at another sample rate and record import. The fixture tests change an element's parameter, act
 * on the instance, then read the parameter or the saved bytes back. The record tests send import
 * blocks through the plug-in's dispatcher to a subclass that captures the payload instead of
 * decoding it. Refusals are read from the block's failed field, while the dispatch call itself
 * still returns 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/ProbeTransform.h"
#include "tests/support/StateMessageBytes.h"

namespace {

using DSP::ElementParamValue;

// Also copied bytewise into one float slot of the format arguments below, so it must not be wider
// than four bytes.
constexpr DSP::ChannelConfig kStereo = HostProtocol::kChannelStereo;
constexpr uint32_t kSavedByThisVersion = 2000;

// The product's instance in the test program, its state taken and given through selector 32.
class PluginStateTest : public ::testing::Test {
protected:
    void SetUp() override { plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo); }

    // The operations used here are 0 to ask for the size, 2 to write into the caller's buffer, 3
    // to apply a chunk and 4 to compare a chunk with the current state. Only 4 is given a
    // tolerance; the result comes back in the block's size, failed or equal field.
    HostProtocol::StateBlock State(uint32_t operation, std::vector<uint8_t>* chunk = nullptr, uint32_t version = 0,
                                   float tolerance = 0.0f)
    {
        return PluginTest::CallState(*plugin_, operation, chunk, version, tolerance);
    }
    std::vector<uint8_t> Save() { return PluginTest::SaveState(*plugin_); }

    // Looked up afresh on each call, because a sample rate change replaces this element; a
    // reference kept across one would dangle.
    DSP::ElementDispatcher& Imager() { return *plugin_->GetTransform()->GetDSPSet().FindElement("Stereo Imager"); }
    float Width(unsigned side = 1) { return Imager().GetParamValue(side, "Band 1 Width Percent").Get<float>(); }
    void SetWidth(float value) { Imager().SetParamValue(1, "Band 1 Width Percent", ElementParamValue(value)); }

    // Declared before plugin_ so that it is destroyed after it: the instance holds on to this host
    // for its whole life.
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
    // The comparison must be able to say no first, otherwise the match after the restore would
    // prove nothing.
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 0u);

    EXPECT_EQ(State(3, &chunk, kSavedByThisVersion).failed, 0);
    EXPECT_FLOAT_EQ(Width(), 35.0f);
    EXPECT_TRUE(Imager().GetParamValue(1, "Enable Stereoizer").Get<bool>());
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 1u);

    // Within the tolerance it is still the same state, beyond it not.
    SetWidth(35.0005f);
    // The width is off by 0.0005, under the 0.001 allowed; the 35.5 below is off by 0.5.
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 1u);
    SetWidth(35.5f);
    EXPECT_EQ(State(4, &chunk, 0, 0.001f).equal, 0u);
}

TEST_F(PluginStateTest, ABufferOfAnotherSizeGetsNothing)
{
    const uint32_t size = State(0).size;
    for (uint32_t wrong : {size - 1, size + 1}) {
        SCOPED_TRACE(wrong);
        // Filled with a known byte so that even a partial write by the refused call shows up.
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
    // XOR with a nonzero value is sure to change the byte, whatever it held.
    damaged[damaged.size() / 2] ^= 0x5A;
    std::vector<uint8_t> truncated(chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(chunk.size() / 2));
    for (std::vector<uint8_t>* bad : {&damaged, &truncated}) {
        EXPECT_EQ(State(3, bad, kSavedByThisVersion).failed, 1);
        // 60 is the value set after the save; 20 here would mean the bad chunk had been applied at
        // least in part.
        EXPECT_FLOAT_EQ(Width(), 60.0f);
    }
}

// A new sample rate rebuilds the elements; the user's settings are carried across.
TEST_F(PluginStateTest, ANewSampleRateKeepsTheUsersSettings)
{
    SetWidth(-45.0f);
    // Kept only to compare addresses; it must not be dereferenced once the rate has changed.
    DSP::ElementDispatcher* before = &Imager();
    // Two four-byte slots: the rate as a float, then the raw bits of the channel layout. Assigning
    // the layout would convert it to a float value, hence the memcpy.
    float format[2] = {44100.0f, 0.0f};
    std::memcpy(&format[1], &kStereo, sizeof kStereo);
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                    HostProtocol::ToNumber(HostProtocol::Selector::SetSampleRateAndLayout),
                                    HostProtocol::kUIThread, plugin_.get(), format),
              0);
    EXPECT_NE(&Imager(), before);
    EXPECT_EQ(plugin_->GetSampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ(Width(), -45.0f);
    // SetWidth writes side 1 only, so side 0 is checked separately.
    EXPECT_FLOAT_EQ(Width(0), -45.0f);
}

TEST_F(PluginStateTest, ANewSampleRateKeepsTheElementsThatTakeItAndTheState)
{
    SetWidth(-45.0f);
    DSP::DSPSetBase& set = plugin_->GetTransform()->GetDSPSet();
    std::map<std::string, const DSP::ElementDispatcher*> before;
    for (const auto& [name, element] : set.GetElements())
        before[name.CString()] = element.get();
    const std::vector<uint8_t> saved = Save();

    float format[2] = {44100.0f, 0.0f};
    std::memcpy(&format[1], &kStereo, sizeof kStereo);
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                    HostProtocol::ToNumber(HostProtocol::Selector::SetSampleRateAndLayout),
                                    HostProtocol::kUIThread, plugin_.get(), format),
              0);

    // These elements must stay the same objects; every other element must be a new one.
    const std::set<std::string> kept = {"Global", "SpectrumState", "Preset State"};
    ASSERT_EQ(set.GetElements().size(), before.size());
    for (const auto& [name, element] : set.GetElements()) {
        SCOPED_TRACE(name.CString());
        // Checks both directions: a listed element that was re-created fails, and so does an
        // unlisted one that stayed. A name that was not there before makes at() throw.
        EXPECT_EQ(element.get() == before.at(name.CString()), kept.count(name.CString()) == 1);
        // Lookup by name must lead to the new objects too, not to the replaced ones.
        EXPECT_EQ(set.FindElement(name), element.get());
    }
    EXPECT_EQ(Save(), saved);
}

// An instance whose state setter notes what the transform's record import hands it.
class NotingInstance : public Plugin {
public:
    NotingInstance(Host::HostSide& host, const HostProtocol::HostInfoBlock& info)
        : Plugin(&Host::HostSide::Callback, &host, "", info, 48000.0f, kStereo, false)
    {
    }
    // Does not call the base class, so the payload need not be a decodable chunk. The bytes are
    // copied, and returning true lets the import report success.
    bool SetStateChunk(uint32_t size, const uint8_t* bytes, uint32_t version) override
    {
        ++calls;
        applied.assign(bytes, bytes + size);
        appliedVersion = version;
        return true;
    }
    int calls = 0;
    std::vector<uint8_t> applied;
    // Starts at a value the import does not pass, so reading 0 afterwards proves the call set it.
    uint32_t appliedVersion = 99;
};

// A record is a 12-byte header (identifier, slot, payload count) followed by the payload, so three
// payload bytes make 15. A count of 4 needs 16 and is refused. With 0xFFFFFFFF, a 32-bit sum with
// the header would wrap to 11 and seem to fit. A stated size of 40 is accepted, but only the
// counted three bytes may be handed on.
TEST(PluginStateRecordTest, Selector33AppliesOnlyAKnownRecordThatFitsItsSize)
{
    Host::HostSide host;
    HostProtocol::HostInfoBlock info{};
    info.formatKind = HostProtocol::kFormatVST3;
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        uint32_t size;
        bool applied;
    };
    const std::vector<uint8_t> data = {4, 5, 6};
    const Case cases[] = {
        {"own identifier", TestSupport::StateMessageBytes(6851294, 0, 3, data), 15, true},
        {"first family identifier", TestSupport::StateMessageBytes(9000, 0, 3, data), 15, true},
        {"last family identifier", TestSupport::StateMessageBytes(9030, 0, 3, data), 15, true},
        {"a size beyond the record's count", TestSupport::StateMessageBytes(6851294, 0, 3, data), 40, true},
        {"past the family", TestSupport::StateMessageBytes(9031, 0, 3, data), 15, false},
        {"before the family", TestSupport::StateMessageBytes(8999, 0, 3, data), 15, false},
        {"a slot past the last", TestSupport::StateMessageBytes(6851294, 1, 3, data), 15, false},
        {"a count past the size", TestSupport::StateMessageBytes(6851294, 0, 4, data), 15, false},
        {"a count far past the size", TestSupport::StateMessageBytes(6851294, 0, 0xFFFFFFFF, data), 15, false},
        {"shorter than its header", TestSupport::StateMessageBytes(6851294, 0, 0, {}), 11, false},
        {"no size", TestSupport::StateMessageBytes(6851294, 0, 0, {}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case, so that calls counts from zero.
        NotingInstance plugin(host, info);
        // The record on its own heap block of exactly its length: a read past it is caught.
        std::vector<uint8_t> record = c.record;
        HostProtocol::ImportBlock block{};
        block.size = c.size;
        block.data = reinterpret_cast<uint64_t>(record.data());
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                        HostProtocol::ToNumber(HostProtocol::Selector::ImportTransformData),
                                        HostProtocol::kUIThread, &plugin, &block),
                  0);
        EXPECT_EQ(block.failed, c.applied ? 0 : 1);
        EXPECT_EQ(plugin.calls, c.applied ? 1 : 0);
        if (c.applied) {
            EXPECT_EQ(plugin.applied, data);
            EXPECT_EQ(plugin.appliedVersion, 0u);
        }
    }
    // A plausible size with the data address left at zero must be refused without reaching the
    // setter.
    NotingInstance plugin(host, info);
    HostProtocol::ImportBlock block{};
    block.size = 15;
    EXPECT_EQ(
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ImportTransformData),
                              HostProtocol::kUIThread, &plugin, &block),
        0);
    EXPECT_EQ(block.failed, 1);
    EXPECT_EQ(plugin.calls, 0);
}

// The transform hears of every state the host takes before it is written, and of every state
// set or imported after it was applied.
TEST_F(PluginStateTest, TheTransformHearsOfSavesAndSets)
{
    auto transform = std::make_unique<PluginTest::ProbeTransform>(*plugin_);
    // Taken before the move: ownership passes to the instance, but the object stays where it is,
    // so the reference remains usable.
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
    // Six bytes are too few to decode, and the count must stay at 1.
    EXPECT_EQ(State(3, &damaged, kSavedByThisVersion).failed, 1);
    EXPECT_EQ(probe.statesApplied, 1);

    // A state record of the import, refused or not.
    const uint8_t record[16] = {0xDE, 0x8A, 0x68, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    // The size is left at zero, which the record test shows is refused, yet the count still goes
    // from 1 to 2. The record's first four bytes are 6851294 in little-endian order.
    HostProtocol::ImportBlock import{};
    import.data = reinterpret_cast<uint64_t>(record);
    EXPECT_EQ(
        PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::ImportTransformData),
                              HostProtocol::kUIThread, plugin_.get(), &import),
        0);
    EXPECT_EQ(probe.statesApplied, 2);
}

TEST_F(PluginStateTest, EachInstanceHasASessionIdThatThisProductDoesNotSave)
{
    Host::HostSide otherHost;
    const std::unique_ptr<Plugin> other = PluginTest::MakeInstance(otherHost);
    // A default-constructed id stands for none having been assigned.
    EXPECT_NE(plugin_->GetSessionUUID(), Util::QxUUID());
    EXPECT_NE(plugin_->GetSessionUUID(), other->GetSessionUUID());
    EXPECT_FALSE(plugin_->KeepsSessionUUID());
}

}  // namespace
