/*
 * Checks how a real product instance is wired: its host parameters, element slots, block path,
 * automation, latency counting and preset-change bypass. The fixture makes a new stereo instance
 * at 48 kHz for each test and reaches the transform, then the element set, by downcasting what the
 * plugin hands out. Tests act through the transform or the chain manager and look for the result
 * in the elements or the audio buffers. The expected names and orders are literals, so a change to
 * the product's set has to be repeated here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dsp/chain/PelluxElementChainManager.h"
#include "dsp/imager/PelluxDSPSet.h"
#include "dsp/imager/PelluxImager.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/Transform.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/InProcessInstance.h"

namespace {

using DSP::ElementParamValue;

constexpr DSP::ChannelConfig kStereo = HostProtocol::kChannelStereo;

// The product's instance linked into the test program, with its real transform and set.
class ProductTransformTest : public ::testing::Test {
protected:
    // GoogleTest skips the test body after a fatal failure here, so the tests can use transform_
    // and set_ without a null check.
    void SetUp() override
    {
        plugin_ = PluginTest::MakeInstance(host_, 48000.0f, kStereo);
        transform_ = dynamic_cast<DSP::Transform*>(plugin_->GetTransform());
        ASSERT_NE(transform_, nullptr);
        set_ = dynamic_cast<DSP::PelluxDSPSet*>(transform_->GetModuleDSPSet());
        ASSERT_NE(set_, nullptr);
    }

    // Looks the name up anew on each call, so the result is current even after the elements were
    // recreated. The name must be one the set holds. ASSERT macros cannot be used in a function
    // that returns a value, hence the EXPECT.
    DSP::ElementDispatcher& Element(const char* name)
    {
        DSP::ElementDispatcher* element = set_->FindElement(name);
        EXPECT_NE(element, nullptr) << name;
        return *element;
    }

    static std::vector<std::string> Names(const DSP::ModuleDSPSetBase::ProcessingList& list)
    {
        std::vector<std::string> names;
        for (const auto& entry : list)
            names.push_back(entry.name.CString());
        return names;
    }

    // Processes the fixture's buffers in place, so each block starts from what the last one left.
    // frames may be at most 8192, the length of both buffers.
    void RunBlock(unsigned frames)
    {
        std::array<float*, 2> channels{left_.data(), right_.data()};
        transform_->ProcessBlock(frames, channels.data());
    }

    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
    DSP::Transform* transform_ = nullptr;
    DSP::PelluxDSPSet* set_ = nullptr;
    // The channels hold different constants of opposite sign, so swapped or mixed channels would
    // show. Both values are exact in binary, which allows an exact comparison.
    std::vector<float> left_ = std::vector<float>(8192, 0.25f);
    std::vector<float> right_ = std::vector<float>(8192, -0.125f);
};

TEST_F(ProductTransformTest, TheHostParametersComeFromBothListsInOrder)
{
    const auto& params = transform_->GetAutomatableParams();
    ASSERT_EQ(params.size(), 4u);
    // The position in this list is the index that SetAutomatableParam takes: 0 is Global Bypass
    // and 3 is Width.
    const std::vector<std::array<std::string, 3>> expected = {
        {"Global Bypass", "Global", "Global Bypass"},
        {"Enable Stereoize", "Stereo Imager", "Enable Stereoizer"},
        {"Stereoize Amt", "Stereo Imager", "Stereoizer Delay"},
        {"Width", "Stereo Imager", "Band 1 Width Percent"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(params[i].GetHostName(), expected[i][0]);
        EXPECT_EQ(params[i].elementName, expected[i][1].c_str());
        EXPECT_EQ(params[i].paramName, expected[i][2].c_str());
    }
}

TEST_F(ProductTransformTest, TheSetHoldsTheProductsElementsInTheirSlots)
{
    struct Slot {
        uint32_t slot;
        const char* entry;
        const char* ownName;
    };
    // entry is the name the set finds an element by, ownName what the element calls itself; they
    // differ in slots 0 and 4.
    const Slot slots[] = {
        {0, "Global", "Pellux Global Element"},
        {1, "SpectrumState", "SpectrumState"},
        {2, "Gain Input", "Gain Input"},
        {3, "Level Meter Input", "Level Meter Input"},
        {4, "Preset State", "PresetState"},
        {5, "Gain Output", "Gain Output"},
        {6, "Gain Output Trim", "Gain Output Trim"},
        {7, "Level Meter Output", "Level Meter Output"},
        {8, "ChannelOps", "ChannelOps"},
        {9, "AudioStreamer", "AudioStreamer"},
        {10, "Smooth Audio Streamer", "Smooth Audio Streamer"},
        {11, "Spectrum", "Spectrum"},
        {13, "ElementChain", "ElementChain"},
        {14, "Stereo Imager", "Stereo Imager"},
    };
    std::vector<std::string> expectedNames;
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.entry);
        DSP::ElementDispatcher* published = set_->GetPublishedElement(s.slot);
        ASSERT_NE(published, nullptr);
        EXPECT_EQ(published, set_->FindElement(s.entry));
        EXPECT_EQ(published->GetName(), s.ownName);
        expectedNames.push_back(s.entry);
    }
    EXPECT_EQ(set_->GetPublishedElement(12), nullptr);
    for (uint32_t slot = 15; slot < DSP::LazyLoadingDSPSet::kPublishedSlots; ++slot)
        EXPECT_EQ(set_->GetPublishedElement(slot), nullptr) << slot;

    // Only the expected names are sorted, so the comparison also requires GetElements to iterate
    // in ascending name order. A missing or an extra element fails it too.
    std::sort(expectedNames.begin(), expectedNames.end());
    std::vector<std::string> names;
    for (const auto& [name, element] : set_->GetElements())
        names.push_back(name.CString());
    EXPECT_EQ(names, expectedNames);

    EXPECT_NE(dynamic_cast<DSP::PelluxImager*>(set_->FindElement("Stereo Imager")), nullptr);
    EXPECT_TRUE(dynamic_cast<DSP::PelluxImager&>(Element("Stereo Imager")).GetProcessingFlag());
}

TEST_F(ProductTransformTest, TheBlockPathRunsAroundTheChainWithTheImagerInside)
{
    EXPECT_EQ(Names(set_->GetPreChainList()), (std::vector<std::string>{"Gain Input", "Level Meter Input"}));
    EXPECT_EQ(Names(set_->GetPostChainList()),
              (std::vector<std::string>{"Gain Output", "Gain Output Trim", "ChannelOps", "AudioStreamer",
                                        "Smooth Audio Streamer", "Spectrum", "Level Meter Output"}));
    auto* manager = dynamic_cast<DSP::PelluxElementChainManager*>(set_->GetChainManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetElementNamesInOrder(), (std::vector<String>{"Stereo Imager"}));
    RunBlock(512);
    EXPECT_TRUE(manager->GetAudioChain().HasNode("Stereo Imager"));
}

TEST_F(ProductTransformTest, AWholeBlockPassesAudioThroughAndAllocatesNothing)
{
    // This block runs before the counter exists, so one-time allocations it may make are not
    // counted against the later blocks.
    RunBlock(512);
    TestSupport::AllocationCounter counter;
    for (unsigned frames : {64u, 512u, 8192u, 1u, 0u})
        RunBlock(frames);
    EXPECT_EQ(counter.Count(), 0u);
    for (size_t i = 0; i < left_.size(); ++i) {
        ASSERT_EQ(left_[i], 0.25f) << i;
        ASSERT_EQ(right_[i], -0.125f) << i;
    }
}

TEST_F(ProductTransformTest, AutomationAnswersWhetherItChangedAndFollowsRecreatedElements)
{
    // "Global Bypass" at its current value is no change; the other value is.
    EXPECT_FALSE(transform_->SetAutomatableParam(1, 0, ElementParamValue(false)));
    EXPECT_TRUE(transform_->SetAutomatableParam(1, 0, ElementParamValue(true)));
    EXPECT_FALSE(transform_->SetAutomatableParam(1, 0, ElementParamValue(true)));

    // Used only for its address: re-preparing replaces the element, so a pointer taken earlier
    // must not be followed afterwards.
    DSP::ElementDispatcher* before = &Element("Stereo Imager");
    // Through the instance, which re-prepares under its thread locks.
    ASSERT_EQ(plugin_->SetSampleRateAndLayout(HostProtocol::kUIThread, 44100.0f, kStereo), HostProtocol::kDone);
    DSP::ElementDispatcher& imager = Element("Stereo Imager");
    EXPECT_NE(&imager, before);
    // Index 3 leads to Band 1 Width Percent of the Stereo Imager. Reading -40 from the new element
    // shows that the transform reaches the current object and not the one from before.
    EXPECT_TRUE(transform_->SetAutomatableParam(0, 3, ElementParamValue(-40.0f)));
    EXPECT_FLOAT_EQ(imager.GetParamValue(0, "Band 1 Width Percent").Get<float>(), -40.0f);
    EXPECT_FLOAT_EQ(transform_->GetAutomatableParam(0, 3).Get<float>(), -40.0f);
}

TEST_F(ProductTransformTest, LatencyCountsTheImagerOnlyWhileItIsInTheChain)
{
    EXPECT_TRUE(transform_->CountsLatencyOf(1, "Stereo Imager"));
    EXPECT_TRUE(transform_->CountsLatencyOf(0, "Gain Input"));
    auto* manager = dynamic_cast<DSP::PelluxElementChainManager*>(set_->GetChainManager());
    ASSERT_NE(manager, nullptr);
    // No block runs after the removal, so the answer has to follow the edit of the UI chain by
    // itself. Gain Input is in the pre-chain list and still counts.
    manager->RemoveNode(*manager->GetUIChain().FindNode("Stereo Imager"));
    EXPECT_FALSE(transform_->CountsLatencyOf(1, "Stereo Imager"));
    EXPECT_TRUE(transform_->CountsLatencyOf(0, "Gain Input"));
}

TEST_F(ProductTransformTest, PresetChangingBypassSkipsTheGainStages)
{
    // The flag reaches the imager, while the three gain elements keep reading false even though
    // the transform reports the bypass as on.
    transform_->SetPresetChangingBypass(true);
    EXPECT_TRUE(Element("Stereo Imager").GetParamValue(1, "Preset Changing Bypass").Get<bool>());
    for (const char* gain : {"Gain Input", "Gain Output", "Gain Output Trim"})
        EXPECT_FALSE(Element(gain).GetParamValue(1, "Preset Changing Bypass").Get<bool>()) << gain;
    EXPECT_TRUE(transform_->IsPresetChangingBypassed());
}

}  // namespace
