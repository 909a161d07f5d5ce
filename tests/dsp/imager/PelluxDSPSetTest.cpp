/*
 * Builds a `PelluxDSPSet` from a small configuration, prepares it for a format and checks how its
 * elements are created, listed, wired together and remade. The configuration supplies module
 * factories and an order; elements come into being in `Prepare`, so nearly every test calls it
 * before looking anything up. Changes are then made through parameters, the chain manager or the
 * serial chain controller, and their effect is read from other elements of the same set. Some
 * tests prepare a second time, because a new sample rate replaces most elements and the wiring and
 * flags must carry over to the replacements. The last test feeds a stored record to a separate
 * chain manager and uses the set merely as a source of modules.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/Trackable.h"
#include "dsp/chain/ElementChainManager.h"
#include "dsp/chain/PelluxElementChainManager.h"
#include "dsp/chain/SerialChainController.h"
#include "controller/ControllerSet.h"
#include "dsp/imager/PelluxChainElement.h"
#include "dsp/imager/PelluxDSPSet.h"
#include "dsp/imager/PelluxGlobal.h"
#include "dsp/imager/PelluxImager.h"
#include "dsp/imager/PelluxLevelMeter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::PelluxDSPSet;

constexpr DSP::ChannelConfig kStereo = 1;

// A module whose latency the test chooses.
class LatencyModule : public DSP::PelluxChainElement {
public:
    // The latency is fixed for the life of the module and is reported as the maximum too.
    LatencyModule(DSP::ElementHost* host, const char* name, float rate, DSP::ChannelConfig config, unsigned latency)
        : DSP::PelluxChainElement(host, name, rate, config, ChainSettings{0, 0, 0, 0, 1, true}), latency_(latency)
    {
        FinishParamRegistration();
    }

protected:
    unsigned DoGetLatency(int) override { return latency_; }
    unsigned DoGetMaxLatency() override { return latency_; }

private:
    unsigned latency_;
};

// The factory captures the host and the name as plain pointers and runs later, when the set needs
// the module. Both must outlive the entry; the names passed in this file are string literals.
DSP::LazyLoadingDSPSet::ElementEntry ImagerEntry(DSP::ElementHost* host, const char* name, uint32_t slot)
{
    DSP::LazyLoadingDSPSet::ElementEntry entry;
    entry.name = name;
    entry.options = {slot, true};
    entry.factory = [host, name](float rate, DSP::ChannelConfig config, DSP::LazyLoadingDSPSet&) {
        return std::make_shared<DSP::PelluxImager>(host, name, rate, config, 1u, 1u);
    };
    return entry;
}

// Slots are handed out upward from 14 in list order, so two modules get 14 and 15. The same list
// also becomes the chain order.
PelluxDSPSet::Config ProductLikeConfig(DSP::ElementHost* host, std::vector<const char*> modules = {"Stereo Imager"})
{
    PelluxDSPSet::Config config;
    uint32_t slot = 14;
    for (const char* module : modules) {
        config.moduleEntries.push_back(ImagerEntry(host, module, slot++));
        config.moduleOrder.emplace_back(module);
    }
    return config;
}

std::vector<std::string> Names(const DSP::ModuleDSPSetBase::ProcessingList& list)
{
    // Copies the names as standard strings, so that whole lists compare in one expectation and
    // print readably on failure.
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.push_back(entry.name.CString());
    return names;
}

class PelluxDSPSetTest : public ::testing::Test {
protected:
    // Reads the value on side 1. A missing element is reported as a failure and then read as
    // false, so an expectation of false cannot pass silently for a wrong name.
    bool UIBool(DSP::DSPSetBase& set, const char* element, const char* param)
    {
        DSP::ElementDispatcher* found = set.FindElement(element);
        EXPECT_NE(found, nullptr) << element;
        return found != nullptr && found->GetParamValue(1, param).Get<bool>();
    }
    // Resolves a path of the form "element.parameter" from the set downward, and gives the tests a
    // parameter they can write.
    Controller::BoolParam* KeyPathBool(PelluxDSPSet& set, const std::string& path)
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(set, String(path.c_str()));
    }

    DSPTest::TestHost host;
};

TEST_F(PelluxDSPSetTest, NothingExistsBeforeTheFirstPrepare)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    EXPECT_TRUE(set.GetElements().empty());
    EXPECT_TRUE(set.GetPreChainList().empty());
    EXPECT_EQ(set.GetChainManager(), nullptr);
    // The module names come from the configuration and are known before any module has been made.
    EXPECT_EQ(set.GetModuleNames(), (std::vector<String>{"Stereo Imager"}));
}

TEST_F(PelluxDSPSetTest, ChannelOperationsAreOptional)
{
    struct Case {
        bool channelOps;
        std::vector<std::string> post;
    };
    const Case cases[] = {
        {true,
         {"Gain Output", "Gain Output Trim", "ChannelOps", "AudioStreamer", "Smooth Audio Streamer", "Spectrum",
          "Level Meter Output"}},
        {false,
         {"Gain Output", "Gain Output Trim", "AudioStreamer", "Smooth Audio Streamer", "Spectrum",
          "Level Meter Output"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channelOps);
        PelluxDSPSet::Config config = ProductLikeConfig(&host);
        config.channelOps = c.channelOps;
        PelluxDSPSet set(&host, std::move(config));
        set.Prepare(48000.0f, kStereo);
        // The lists before the chain are the same in both cases; the option affects the part after
        // it.
        EXPECT_EQ(Names(set.GetPreChainList()), (std::vector<std::string>{"Gain Input", "Level Meter Input"}));
        EXPECT_EQ(Names(set.GetPostChainList()), c.post);
        // Slot 8 is filled exactly when the channel operations are switched on. Without them it
        // stays empty and is not taken by a neighbour.
        EXPECT_EQ(set.GetPublishedElement(8) != nullptr, c.channelOps);
        EXPECT_EQ(set.FindElement("Snapshot"), nullptr);
    }
}

TEST_F(PelluxDSPSetTest, PreparingAgainKeepsNamesSlotsAndListsInPlace)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.Prepare(48000.0f, kStereo);
    std::vector<std::string> names;
    for (const auto& [name, element] : set.GetElements())
        names.push_back(name.CString());
    // The address of the list's storage is remembered to show below that a second preparation
    // keeps using it.
    const auto* listStorage = set.GetPostChainList().data();

    set.Prepare(48000.0f, kStereo);
    std::vector<std::string> again;
    for (const auto& [name, element] : set.GetElements())
        again.push_back(name.CString());
    EXPECT_EQ(again, names);
    // An unchanged address means the list was updated in place, so a reader that holds on to the
    // storage still sees valid entries.
    EXPECT_EQ(set.GetPostChainList().data(), listStorage);
    // The list and the lookup by name must lead to the same object. A stale pointer in the list
    // would keep an outdated element in processing.
    for (const auto& entry : set.GetPostChainList())
        EXPECT_EQ(entry.element.get(), set.FindElement(entry.name)) << entry.name.CString();
    // The first entry before the chain is "Gain Input", so this ties slot 2 to that element.
    EXPECT_EQ(set.GetPreChainList()[0].element.get(), set.GetPublishedElement(2));
}

TEST_F(PelluxDSPSetTest, TheGlobalBypassReachesEveryElementThatHasIt)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.Prepare(48000.0f, kStereo);
    // Written through the controller parameter, as this is the path whose changes are passed on to
    // the other elements.
    Controller::BoolParam* bypass = set.FindElement("Global")->GetControllerSet().GetBoolController("Global Bypass");
    ASSERT_NE(bypass, nullptr);
    bypass->SetValue(true);
    for (const char* element : {"Stereo Imager", "Gain Input", "Gain Output", "Gain Output Trim"})
        EXPECT_TRUE(UIBool(set, element, "Global Bypass")) << element;
    bypass->SetValue(false);
    EXPECT_FALSE(UIBool(set, "Stereo Imager", "Global Bypass"));

    // Made again by a second preparation, the elements are wired again, once.
    set.Prepare(44100.0f, kStereo);
    // The earlier value was false, so setting true is a change that has to travel over the new
    // wiring to the remade imager.
    set.FindElement("Global")->GetControllerSet().GetBoolController("Global Bypass")->SetValue(true);
    EXPECT_TRUE(UIBool(set, "Stereo Imager", "Global Bypass"));

    // The global element keeps its value through a new format; the elements made anew take it
    // from the start, on both sides, before any block.
    set.Prepare(96000.0f, kStereo);
    for (const char* element : {"Stereo Imager", "Gain Input", "Gain Output", "Gain Output Trim"}) {
        EXPECT_TRUE(UIBool(set, element, "Global Bypass")) << element;
        // Side 0 is checked as well, with no block processed since the preparation. The value must
        // have been handed over during `Prepare` itself.
        EXPECT_FALSE(set.FindElement(element)->IsActive(0)) << element;
    }
}

TEST_F(PelluxDSPSetTest, PresetChangingBypassSkipsTheGainStages)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.Prepare(48000.0f, kStereo);
    // The call names no parameter; the one it sets on the modules is "Preset Changing Bypass". The
    // gain stages have that parameter as well, which is why they are checked for still being
    // false.
    set.SetParamOnModuleElements(true);
    EXPECT_TRUE(UIBool(set, "Stereo Imager", "Preset Changing Bypass"));
    for (const char* gain : {"Gain Input", "Gain Output", "Gain Output Trim"})
        EXPECT_FALSE(UIBool(set, gain, "Preset Changing Bypass")) << gain;
}

TEST_F(PelluxDSPSetTest, TheFirstSoloedModuleInNameOrderPlays)
{
    // The order given here is the reverse of the name order, so the test can tell which of the two
    // decides.
    PelluxDSPSet set(&host, ProductLikeConfig(&host, {"Stereo Imager", "Another Imager"}));
    set.Prepare(48000.0f, kStereo);
    Controller::BoolParam* soloA = KeyPathBool(set, "Another Imager.Solo");
    Controller::BoolParam* soloS = KeyPathBool(set, "Stereo Imager.Solo");
    ASSERT_NE(soloA, nullptr);
    ASSERT_NE(soloS, nullptr);
    struct Case {
        bool another;
        bool stereo;
        bool anotherMuted;
        bool stereoMuted;
    };
    // Without a solo nothing is muted. With one solo the other module is muted. With both,
    // "Another Imager" plays because it sorts before "Stereo Imager", although it comes second in
    // the chain.
    const Case cases[] = {
        {false, false, false, false},
        {false, true, true, false},
        {true, false, false, true},
        {true, true, false, true},
    };
    // The cases share one set, so each step must also undo the mutes of the one before: going from
    // the second case to the third swaps which module is muted.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.another << c.stereo);
        soloA->SetValue(c.another);
        soloS->SetValue(c.stereo);
        EXPECT_EQ(UIBool(set, "Another Imager", "Solo Mute"), c.anotherMuted);
        EXPECT_EQ(UIBool(set, "Stereo Imager", "Solo Mute"), c.stereoMuted);
    }
}

TEST_F(PelluxDSPSetTest, ThePhaseMeterRunsWhileTheChainHoldsTheImager)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.Prepare(48000.0f, kStereo);
    auto* manager = dynamic_cast<DSP::ElementChainManager*>(set.GetChainManager());
    ASSERT_NE(manager, nullptr);
    const char* params[] = {"PhaseMeter Enable Balance Meter", "PhaseMeter Enable Correlation Meter",
                            "PhaseMeter Enable Correlation Trace Meter"};
    // The node is removed from the UI chain, and the switches must react to that alone, with no
    // block processed in between.
    manager->RemoveNode(*manager->GetUIChain().FindNode("Stereo Imager"));
    for (const char* param : params)
        EXPECT_FALSE(UIBool(set, "AudioStreamer", param)) << param;
    // Applying an order that names the module puts it back into the chain, and the three switches
    // come on again.
    set.GetSerialChainController()->ApplyModuleOrder({String("Stereo Imager")});
    for (const char* param : params)
        EXPECT_TRUE(UIBool(set, "AudioStreamer", param)) << param;
}

TEST_F(PelluxDSPSetTest, TheInputMeterIsDelayedByTheChainLatencyOnly)
{
    PelluxDSPSet::Config config;
    DSP::LazyLoadingDSPSet::ElementEntry module;
    module.name = "Late Module";
    module.options = {14, true};
    module.factory = [this](float rate, DSP::ChannelConfig channels, DSP::LazyLoadingDSPSet&) {
        return std::make_shared<LatencyModule>(&host, "Late Module", rate, channels, 64);
    };
    config.moduleEntries.push_back(std::move(module));
    config.moduleOrder = {String("Late Module")};
    PelluxDSPSet set(&host, std::move(config));
    set.Prepare(48000.0f, kStereo);
    auto* input = dynamic_cast<DSP::PelluxLevelMeter*>(set.FindElement("Level Meter Input"));
    auto* output = dynamic_cast<DSP::PelluxLevelMeter*>(set.FindElement("Level Meter Output"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    // Preparing alone does not set the compensation. It is brought up to date by
    // `ServiceMainContext`, so the value is still 0 here and 64 after that call.
    EXPECT_EQ(input->GetLatencyCompensation(), 0u);
    set.ServiceMainContext();
    EXPECT_EQ(input->GetLatencyCompensation(), 64u);
    // The output meter sits behind the chain and already sees the delayed audio, so it needs no
    // compensation.
    EXPECT_EQ(output->GetLatencyCompensation(), 0u);

    // The module out of the chain: nothing to compensate.
    auto* manager = dynamic_cast<DSP::ElementChainManager*>(set.GetChainManager());
    manager->RemoveNode(*manager->GetUIChain().FindNode("Late Module"));
    // Removing the node also takes effect on the meter through this call, as after the
    // preparation.
    set.ServiceMainContext();
    EXPECT_EQ(input->GetLatencyCompensation(), 0u);
}

TEST_F(PelluxDSPSetTest, TheProcessingFlagReachesModulesAlsoWhenTheyAreMadeAgain)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.SetElementsProcessingFlag(true);  // before the chain manager exists: ignored
    set.Prepare(48000.0f, kStereo);
    auto* imager = dynamic_cast<DSP::PelluxImager*>(set.FindElement("Stereo Imager"));
    ASSERT_NE(imager, nullptr);
    // The early call left no trace: a flag set before the first preparation is not stored for the
    // modules made later.
    EXPECT_FALSE(imager->GetProcessingFlag());
    set.SetElementsProcessingFlag(true);
    EXPECT_TRUE(imager->GetProcessingFlag());
    set.Prepare(44100.0f, kStereo);
    auto* remade = dynamic_cast<DSP::PelluxImager*>(set.FindElement("Stereo Imager"));
    ASSERT_NE(remade, nullptr);
    // Once the chain manager exists the flag is remembered, and the imager made for the new rate
    // receives it without another call.
    EXPECT_TRUE(remade->GetProcessingFlag());
}

TEST_F(PelluxDSPSetTest, ANewRateKeepsTheElementsThatTakeItAndRemakesTheOthers)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.Prepare(48000.0f, kStereo);
    // Addresses by name, used to tell after the second preparation which elements are still the
    // same objects.
    std::map<std::string, const DSP::ElementDispatcher*> before;
    for (const auto& [name, element] : set.GetElements())
        before[name.CString()] = element.get();

    set.Prepare(44100.0f, kStereo);
    const std::set<std::string> kept = {"Global", "SpectrumState", "Preset State"};
    for (const auto& [name, element] : set.GetElements()) {
        SCOPED_TRACE(name.CString());
        // Holds in both directions: the three names in `kept` must be the same objects, and every
        // other element must be a different one.
        EXPECT_EQ(element.get() == before.at(name.CString()), kept.count(name.CString()) == 1);
        EXPECT_EQ(set.FindElement(name), element.get());
        // Applies to the kept elements too. They are not constructed again, so the new rate has to
        // be passed to them.
        EXPECT_EQ(element->GetSampleRate(), 44100.0f);
    }
    auto* global = dynamic_cast<DSP::PelluxGlobal*>(set.FindElement("Global"));
    ASSERT_NE(global, nullptr);
    // The global element contains a base object with a sample rate of its own, which must follow
    // the change as well.
    EXPECT_EQ(global->GetGlobalBase().GetSampleRate(), 44100.0f);
}

TEST_F(PelluxDSPSetTest, ModulesAreMadeByTheirEntriesFactoryForTheGivenFormat)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.Prepare(48000.0f, kStereo);
    const std::shared_ptr<DSP::ElementDispatcher> made = set.CreateModuleElement("Stereo Imager", 44100.0f, kStereo);
    ASSERT_NE(dynamic_cast<DSP::PelluxImager*>(made.get()), nullptr);
    // The factory call makes a separate object and leaves the one installed in the set alone. Its
    // rate of 44100 may differ from the 48000 the set was prepared for.
    EXPECT_NE(made.get(), set.FindElement("Stereo Imager"));
    EXPECT_EQ(made->GetName(), String("Stereo Imager"));
    EXPECT_EQ(made->GetSampleRate(), 44100.0f);
    // "Gain Input" and "Global" are elements of the set but not module entries, the lower-case
    // name shows that case matters, and an empty name matches nothing. Each of them gives null.
    for (const char* name : {"Gain Input", "stereo imager", "Global", ""})
        EXPECT_EQ(set.CreateModuleElement(name, 48000.0f, kStereo), nullptr) << name;
}

// A restored chain order that names a module the elements at hand lack: the controller makes it
// with the set's module factory before the order is applied.
TEST_F(PelluxDSPSetTest, ARestoredOrderCreatesAModuleTheSetLacks)
{
    PelluxDSPSet set(&host, ProductLikeConfig(&host));
    set.Prepare(48000.0f, kStereo);
    DSP::ElementChainManager::Settings settings;
    settings.sumLatencies = false;
    settings.branchLimit = 1;
    // Both callbacks return nothing, so this manager cannot obtain the imager by itself and it has
    // to come from the controller.
    DSP::PelluxElementChainManager manager(
        &host, 48000.0f, kStereo, settings, [](const String&) -> std::shared_ptr<DSP::Element> { return nullptr; },
        [](DSP::Element&) -> std::optional<String> { return std::nullopt; });
    // The element map is empty, which makes every name in a restored order a missing one. The
    // second callback then asks the set, captured by reference and declared earlier, so it
    // outlives the controller.
    DSP::SerialChainController controller(
        manager, [] { return DSP::SerialChainController::ElementMap{}; },
        [&set](const String& name) -> std::shared_ptr<DSP::Element> {
            return set.CreateModuleElement(name, 48000.0f, kStereo);
        });
    Trackable tracker;
    std::vector<std::string> added;
    controller.elementAdded.Connect(tracker, [&added](const String& name) { added.emplace_back(name.CString()); });

    // One entry, no label, "Stereo Imager".
    std::vector<uint8_t> record = {0, 13, 0, 0, 0};
    const std::string name = "Stereo Imager";
    // The 13 in the header is the number of characters in this name. Another name would need that
    // byte changed with it. The finished record has 5 + 13 = 18 bytes.
    record.insert(record.end(), name.begin(), name.end());
    // The record goes to the manager, not to the controller. The controller reacts to the restored
    // order through its connection with the manager.
    manager.ReadExtraBytes(record);

    // The module is announced exactly once, by the name in the record.
    EXPECT_EQ(added, (std::vector<std::string>{"Stereo Imager"}));
    const auto node = manager.GetUIChain().FindNode("Stereo Imager");
    ASSERT_TRUE(node.has_value());
    const auto& elements = manager.GetUIChain().GetNode(*node).elements;
    ASSERT_EQ(elements.size(), 1u);
    // The node must hold a real imager made by the set's factory, not just an entry with the right
    // name.
    EXPECT_NE(dynamic_cast<DSP::PelluxImager*>(elements.front().get()), nullptr);
}

}  // namespace
