#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "QxBase/Util/Value.h"
#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/imager/PelluxLevelMeter.h"
#include "dsp/meter/Level.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/ProcessCall.h"
#include "host/StateChunkAccess.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ForeignChunk.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/TestSignals.h"

// The whole product through the shared library's exported entry, as a host runs it.
namespace {

constexpr uint32_t kUI = Util::kUIThread;
// The automatable list: "Global Bypass", "Enable Stereoize", "Stereoize Amt", "Width".
constexpr uint32_t kGlobalBypass = 0;
constexpr uint32_t kEnableStereoize = 1;
constexpr uint32_t kWidth = 3;
constexpr uint32_t kSavedByThisVersion = 2000;

struct Stereo {
    std::vector<float> left, right;
};

// The sound through the instance in blocks of `block` frames (the last one shorter), in place,
// as a host plays it from the timeline's start.
void Render(const Host::PluginInstance& instance, Stereo& sound, uint32_t block = 512)
{
    Host::ProcessCall call;
    for (size_t done = 0; done < sound.left.size(); done += block) {
        const auto frames = static_cast<uint32_t>(std::min<size_t>(block, sound.left.size() - done));
        float* channels[2] = {sound.left.data() + done, sound.right.data() + done};
        ASSERT_EQ(call.Run(instance, frames, channels, 2, static_cast<int64_t>(done)), 0);
    }
}

// Where the element parameter of that name sits in the full list (selectors 12 to 15); the names
// asked for here are unique in it.
uint32_t FullIndexOf(const Host::PluginInstance& instance, const std::string& name)
{
    std::vector<Host::ParameterInfo> parameters;
    EXPECT_EQ(Host::ParameterAccess(instance, Host::ParameterList::kFull).Describe(parameters), 0);
    uint32_t found = 0, count = 0;
    for (uint32_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            found = i;
            ++count;
        }
    }
    EXPECT_EQ(count, 1u) << name;
    return found;
}

void SetFull(const Host::PluginInstance& instance, const std::string& name, float value)
{
    EXPECT_EQ(Host::ParameterAccess(instance, Host::ParameterList::kFull).Set(kUI, FullIndexOf(instance, name), value),
              0)
        << name;
}

// Selector 18: the latency the instance reports on the processing side.
uint32_t Latency(const Host::PluginInstance& instance)
{
    uint32_t words[2] = {0xFFFFFFFF, 0};
    EXPECT_EQ(instance.Call(HostProtocol::Selector::GetLatency, HostProtocol::kProcessingThread, words), 0);
    return words[0];
}

TEST(ProductProcessingTest, BlocksOfEverySizeAllocateNothing)
{
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
    ASSERT_NE(instance, nullptr);
    Host::ArgumentBlock words(16);
    ASSERT_EQ(instance->Call(HostProtocol::Selector::Initialize, kUI, words.Data()), 0);
    Host::ParameterAccess automatable(*instance, Host::ParameterList::kAutomatable);
    ASSERT_EQ(automatable.Set(kUI, kWidth, 50.0f), 0);
    ASSERT_EQ(automatable.Set(kUI, kEnableStereoize, 1.0f), 0);

    const std::vector<float> sourceLeft = DSPTest::Noise(4096, 3, 0.3f), sourceRight = DSPTest::Noise(4096, 4, 0.3f);
    std::vector<float> left(4096), right(4096);
    float* channels[2] = {left.data(), right.data()};
    Host::ProcessCall call;
    int64_t position = 0;
    // Fresh input every block: the buffers are processed in place.
    auto run = [&](uint32_t frames) {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        const int32_t result = call.Run(*instance, frames, channels, 2, position);
        position += frames;
        return result;
    };
    // The first blocks apply the settings and let every element set up what it keeps.
    for (uint32_t frames : {512u, 4096u, 64u, 1u})
        ASSERT_EQ(run(frames), 0);

    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 8; ++k) {
        for (uint32_t frames : {64u, 512u, 4096u, 1u, 333u, 32u, 256u})
            ASSERT_EQ(run(frames), 0);
    }
    EXPECT_EQ(counter.Count(), 0u);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
}

// The elements of an instance of the library, by selector 38, in the set's order.
std::vector<void*> ElementsOf(const Host::PluginInstance& instance)
{
    HostProtocol::DebugControlBlock block{};
    EXPECT_EQ(instance.Call(HostProtocol::Selector::DebugControl, kUI, &block), 0);
    std::vector<void*> elements;
    block.operation = HostProtocol::kDebugElement;
    for (uint32_t index = 0, count = block.count; index < count; ++index) {
        block.index = index;
        EXPECT_EQ(instance.Call(HostProtocol::Selector::DebugControl, kUI, &block), 0);
        elements.push_back(block.element);
    }
    return elements;
}

// A host that sets as its first format the one it created the instance with gets the elements it
// made: nothing is built twice. A format that differs rebuilds them.
TEST(ProductProcessingTest, TheCreationFormatSetAgainKeepsTheElements)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    Host::HostSide host;
    Host::CreateSettings settings;
    settings.sampleRate = 48000.0f;
    settings.channelConfig = HostProtocol::kChannelStereo;
    Host::PluginInstance instance(*library, host, settings);
    ASSERT_EQ(instance.CreateResult(), 0);
    const std::vector<void*> made = ElementsOf(instance);
    ASSERT_FALSE(made.empty());
    ASSERT_EQ(PluginTest::SetFormat(instance, kUI, 48000.0f, HostProtocol::kChannelStereo), 0);
    EXPECT_EQ(ElementsOf(instance), made);
    ASSERT_EQ(PluginTest::SetFormat(instance, kUI, 44100.0f, HostProtocol::kChannelStereo), 0);
    EXPECT_NE(ElementsOf(instance), made);
}

// Every result stream that an element of the set publishes, its children's included, subscribed.
void SubscribeEveryStream(DSP::Element& element, std::vector<std::shared_ptr<DSP::Meter::MeterSubscriberSentry>>& out)
{
    for (const auto& [name, object] : element.GetKeyValueObjects()) {
        if (auto* stream = dynamic_cast<DSP::Meter::MeterResultDelegateBase*>(object))
            out.push_back(std::make_shared<DSP::Meter::MeterSubscriberSentry>(stream));
    }
    for (unsigned i = 0; i < element.GetNumChildren(); ++i)
        SubscribeEveryStream(*element.GetChild(i), out);
}

// The same through the product's transform in this program, with every meter stream that the
// elements publish subscribed, so that the meters measure and deliver while the blocks run.
TEST(ProductProcessingTest, WithEveryMeterSubscribedBlocksAllocateNothing)
{
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
    DSP::TransformBase* transform = plugin->GetTransform();
    ASSERT_NE(transform, nullptr);
    std::vector<std::shared_ptr<DSP::Meter::MeterSubscriberSentry>> sentries;
    for (const auto& [name, element] : transform->GetDSPSet().GetElements())
        SubscribeEveryStream(*element, sentries);
    DSP::ElementDispatcher* imager = transform->GetDSPSet().FindElement("Stereo Imager");
    ASSERT_NE(imager, nullptr);
    imager->SetParamValue(DSP::kUISide, "Band 1 Width Percent", DSP::ElementParamValue(50.0f));
    imager->SetParamValue(DSP::kUISide, "Enable Stereoizer", DSP::ElementParamValue(true));

    const std::vector<float> sourceLeft = DSPTest::Noise(4096, 5, 0.3f), sourceRight = DSPTest::Noise(4096, 6, 0.3f);
    std::vector<float> left(4096), right(4096);
    float* channels[2] = {left.data(), right.data()};
    auto run = [&](unsigned frames) {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        transform->ProcessBlock(frames, channels);
    };
    for (unsigned frames : {512u, 4096u, 64u, 1u})
        run(frames);
    SCOPED_TRACE(testing::Message() << sentries.size() << " streams subscribed");
    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 8; ++k) {
        for (unsigned frames : {64u, 512u, 4096u, 1u, 333u, 32u, 256u})
            run(frames);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

// The input meter, subscribed as the I/O meter window subscribes it, behind the exported entry:
// a block of NaN and two infinities from the host read as silence would, in every level and
// loudness value and in the gating histograms.
TEST(ProductProcessingTest, TheInputMeterCountsNonFiniteSamplesAsSilence)
{
    constexpr uint32_t kBlock = 512;
    constexpr uint32_t kBlocks = 300;  // 3.2 s
    const std::vector<float> sourceLeft = DSPTest::Noise(kBlock * kBlocks, 9, 0.3f);
    const std::vector<float> sourceRight = DSPTest::Noise(kBlock * kBlocks, 10, 0.3f);
    struct Run {
        Host::HostSide host;
        std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
        DSP::Meter::Level::Level* meter = nullptr;
        std::shared_ptr<DSP::Meter::MeterSubscriberSentry> sentry;
    };
    Run poisoned, clean;
    for (Run* run : {&poisoned, &clean}) {
        auto* element = dynamic_cast<DSP::PelluxLevelMeter*>(
            run->plugin->GetTransform()->GetDSPSet().FindElement("Level Meter Input"));
        ASSERT_NE(element, nullptr);
        run->meter = &element->GetInnerMeter();
        run->sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&run->meter->GetLevelDelegate(0));
    }
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[2] = {left.data(), right.data()};
    Host::ProcessCall call;
    for (uint32_t b = 0; b < kBlocks; ++b) {
        for (Run* run : {&poisoned, &clean}) {
            const size_t at = size_t{b} * kBlock;
            std::copy_n(sourceLeft.begin() + static_cast<std::ptrdiff_t>(at), kBlock, left.begin());
            std::copy_n(sourceRight.begin() + static_cast<std::ptrdiff_t>(at), kBlock, right.begin());
            const bool bad = run == &poisoned;
            if (b == 100)
                std::fill(left.begin(), left.end(), bad ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
            if (b == 150)
                right[10] = bad ? std::numeric_limits<float>::infinity() : 0.0f;
            if (b == 200)
                right[500] = bad ? -std::numeric_limits<float>::infinity() : 0.0f;
            call.Load(kBlock, channels, 2, static_cast<int64_t>(at));
            ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                            HostProtocol::ToNumber(HostProtocol::Selector::ProcessBlock),
                                            Util::kProcessingThread, run->plugin.get(), call.Block().Data()),
                      0);
        }
    }
    std::vector<DSP::Meter::Level::ChannelLevels> poisonedLevels(24), cleanLevels(24);
    ASSERT_TRUE(poisoned.meter->FillLevels(0, poisonedLevels));
    ASSERT_TRUE(clean.meter->FillLevels(0, cleanLevels));
    EXPECT_EQ(poisonedLevels, cleanLevels);
    const DSP::Meter::Level::StreamState& p = poisoned.meter->GetStream(0);
    const DSP::Meter::Level::StreamState& q = clean.meter->GetStream(0);
    EXPECT_GT(q.integrated, 0.0f);
    EXPECT_EQ(p.integrated, q.integrated);
    EXPECT_EQ(p.loudness.momentaryHistogram, q.loudness.momentaryHistogram);
    EXPECT_EQ(p.loudness.shortTermHistogram, q.loudness.shortTermHistogram);
}

// Uncorrelated noise widened to +100 % is about 4 dB louder; with the auto-gain button on (as a
// new instance has it, the legacy behaviour: the module corrects its own level and the output
// trim is left alone), the output keeps the input's loudness.
TEST(ProductProcessingTest, AutoGainKeepsTheLoudnessOfAWidenedSignal)
{
    const std::vector<float> sourceLeft = DSPTest::Noise(48000 * 4, 7, 0.2f);
    const std::vector<float> sourceRight = DSPTest::Noise(48000 * 4, 8, 0.2f);
    // Output level over input level in dB, over the last second.
    auto gainDb = [&](bool autoGain) {
        Host::HostSide host;
        std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin.get(), nullptr),
            0);
        DSP::TransformBase* transform = plugin->GetTransform();
        const std::shared_ptr<Controller::BypassAutoGainController> controller = plugin->GetBypassAutoGainController();
        EXPECT_NE(controller, nullptr);
        if (controller == nullptr)
            return 0.0;
        DSP::DSPSetBase& set = transform->GetDSPSet();
        // A machine-wide setting, which another program may have left otherwise.
        set.FindElement("Global")
            ->GetControllerSet()
            .GetBoolController("Global AutoGain Legacy Behavior")
            ->SetValue(true);
        controller->GetAutoGainFlag().SetValue(autoGain);
        set.FindElement("Stereo Imager")
            ->SetParamValue(DSP::kUISide, "Band 1 Width Percent", DSP::ElementParamValue(100.0f));
        std::vector<float> left(512), right(512);
        double in = 0.0, out = 0.0;
        for (size_t at = 0; at + 512 <= sourceLeft.size(); at += 512) {
            std::copy_n(sourceLeft.begin() + static_cast<std::ptrdiff_t>(at), 512, left.begin());
            std::copy_n(sourceRight.begin() + static_cast<std::ptrdiff_t>(at), 512, right.begin());
            float* channels[2] = {left.data(), right.data()};
            transform->ProcessBlock(512, channels);
            if (at < sourceLeft.size() - 48000)
                continue;
            for (size_t i = 0; i < 512; ++i) {
                in +=
                    double(sourceLeft[at + i]) * sourceLeft[at + i] + double(sourceRight[at + i]) * sourceRight[at + i];
                out += double(left[i]) * left[i] + double(right[i]) * right[i];
            }
        }
        return 10.0 * std::log10(out / in);
    };
    EXPECT_GT(gainDb(false), 3.0);
    EXPECT_NEAR(gainDb(true), 0.0, 0.5);
}

// Pink noise with a NaN and two infinities in it, through the product as a host drives it, against
// the same file with zeros there: the bad samples pass through; once the antiphase averages have
// had their time (1 s), or without them the stereoizer its delay, the output is the clean file's.
// One NaN used to make the averages NaN for good, and the side stayed halved at every width.
TEST(ProductProcessingTest, NonFiniteSamplesLeaveNoTraceInTheImager)
{
    constexpr size_t kFrames = 48000 * 3;
    constexpr size_t kLastBad = 3000;
    constexpr size_t kStereoizerDelay = 288;  // the module's 6 ms
    struct Case {
        const char* name;
        bool preventAntiphase;
        size_t recovered;
    };
    const Case cases[] = {
        {"Haas, antiphase prevented, stereoized", true, kLastBad + 48000},
        {"Haas, stereoized", false, kLastBad + kStereoizerDelay + 1},
    };
    const std::vector<float> mid = DSPTest::PinkNoise(kFrames, 21, 0.2);
    const std::vector<float> side = DSPTest::PinkNoise(kFrames, 22, 0.15);
    Stereo clean;
    for (size_t i = 0; i < kFrames; ++i) {
        clean.left.push_back(mid[i] + side[i]);
        clean.right.push_back(mid[i] - side[i]);
    }
    clean.left[1000] = clean.right[2000] = clean.left[kLastBad] = 0.0f;
    Stereo bad = clean;
    bad.left[1000] = std::numeric_limits<float>::quiet_NaN();
    bad.right[2000] = std::numeric_limits<float>::infinity();
    bad.left[kLastBad] = -std::numeric_limits<float>::infinity();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c](Stereo sound) {
            Host::HostSide host;
            std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
            if (instance == nullptr)
                return Stereo{};
            Host::ArgumentBlock words(16);
            EXPECT_EQ(instance->Call(HostProtocol::Selector::Initialize, kUI, words.Data()), 0);
            // The product's single band: no crossover filter lies in front of the imager.
            float bands = 0.0f;
            EXPECT_EQ(Host::ParameterAccess(*instance, Host::ParameterList::kFull)
                          .Get(kUI, FullIndexOf(*instance, "Num Bands"), bands),
                      0);
            EXPECT_EQ(bands, 1.0f);
            SetFull(*instance, "Stereoizer Mode", 0.0f);  // Haas
            SetFull(*instance, "Prevent Antiphase", c.preventAntiphase ? 1.0f : 0.0f);
            Host::ParameterAccess automatable(*instance, Host::ParameterList::kAutomatable);
            EXPECT_EQ(automatable.Set(kUI, kWidth, 100.0f), 0);
            EXPECT_EQ(automatable.Set(kUI, kEnableStereoize, 1.0f), 0);
            Render(*instance, sound);
            EXPECT_EQ(Latency(*instance), 0u);
            return sound;
        };
        const Stereo out = run(bad);
        const Stereo expected = run(clean);
        ASSERT_EQ(out.left.size(), kFrames);
        ASSERT_EQ(expected.left.size(), kFrames);
        EXPECT_FALSE(std::isfinite(out.left[1000])) << "a bad sample passes through";
        double worst = 0.0;
        for (size_t i = c.recovered; i < kFrames; ++i) {
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
            worst = std::max(worst, double(std::fabs(out.left[i] - expected.left[i])));
            worst = std::max(worst, double(std::fabs(out.right[i] - expected.right[i])));
        }
        EXPECT_LE(worst, 1e-5);
    }
}

// Width +100 % with the stereoizer: a setting under which any processed frame differs from the
// input.
void Widen(const Host::PluginInstance& instance)
{
    Host::ParameterAccess automatable(instance, Host::ParameterList::kAutomatable);
    EXPECT_EQ(automatable.Set(kUI, kWidth, 100.0f), 0);
    EXPECT_EQ(automatable.Set(kUI, kEnableStereoize, 1.0f), 0);
}

// Turns the imager module's own "Bypass" on wherever its record sits in a state tree.
bool BypassTheModule(Util::Dictionary& tree)
{
    if (tree.GetString("Element Name") == std::optional<String>("Stereo Imager") && tree.count("Bypass") != 0) {
        tree["Bypass"] = Util::Value(true);
        return true;
    }
    for (auto& [key, value] : tree) {
        if (Util::Dictionary* child = value.AsDictionary(); child != nullptr && BypassTheModule(*child))
            return true;
    }
    return false;
}

// The state of a widened instance with the module bypassed, as a session saved bypassed holds it.
std::vector<uint8_t> ChunkWithTheModuleBypassed()
{
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
    if (instance == nullptr)
        return {};
    Widen(*instance);
    std::vector<uint8_t> chunk;
    bool failed = true;
    EXPECT_EQ(Host::StateChunkAccess(*instance).Get(chunk, failed), 0);
    const std::string text = PluginTest::TextOfChunk(chunk);
    std::optional<Util::Dictionary> tree = Util::ValueFromJsonText(text.data(), text.size());
    EXPECT_TRUE(tree && BypassTheModule(*tree));
    return tree ? PluginTest::ChunkOf(Util::ValueToJsonText(*tree)) : std::vector<uint8_t>{};
}

// The state of a widened instance with the host's "Global Bypass" on.
std::vector<uint8_t> ChunkWithGlobalBypass()
{
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
    if (instance == nullptr)
        return {};
    Widen(*instance);
    EXPECT_EQ(Host::ParameterAccess(*instance, Host::ParameterList::kAutomatable).Set(kUI, kGlobalBypass, 1.0f), 0);
    std::vector<uint8_t> chunk;
    bool failed = true;
    EXPECT_EQ(Host::StateChunkAccess(*instance).Get(chunk, failed), 0);
    return chunk;
}

// Whatever makes the product inactive before a block (a restored session, a format change, a
// reset, the host's global bypass) gives the input bit for bit from that block's first sample:
// nothing processed was playing, so there is nothing to fade from. Every setting here, the
// restored ones included, is widened and stereoized, so that any processed frame shows.
TEST(ProductProcessingTest, ABypassOnBeforeABlockGivesTheInputFromItsFirstSample)
{
    enum class Before { Start, FormatChange, Reset };
    struct Case {
        const char* name;
        Before before;
        // Makes the instance inactive; runs before the first block, or after the reset.
        void (*bypass)(const Host::PluginInstance&);
    };
    const auto globalBypass = [](const Host::PluginInstance& instance) {
        EXPECT_EQ(Host::ParameterAccess(instance, Host::ParameterList::kAutomatable).Set(kUI, kGlobalBypass, 1.0f), 0);
    };
    const auto soloMute = [](const Host::PluginInstance& instance) { SetFull(instance, "Solo Mute", 1.0f); };
    const auto restoreBypassed = [](const Host::PluginInstance& instance) {
        bool failed = true;
        EXPECT_EQ(Host::StateChunkAccess(instance).Set(ChunkWithTheModuleBypassed(), kSavedByThisVersion, failed), 0);
        EXPECT_FALSE(failed);
    };
    const auto restoreGlobalBypass = [](const Host::PluginInstance& instance) {
        bool failed = true;
        EXPECT_EQ(Host::StateChunkAccess(instance).Set(ChunkWithGlobalBypass(), kSavedByThisVersion, failed), 0);
        EXPECT_FALSE(failed);
    };
    const Case cases[] = {
        {"Global Bypass", Before::Start, globalBypass},
        {"a session restored with Global Bypass on", Before::Start, restoreGlobalBypass},
        {"Solo Mute", Before::Start, soloMute},
        {"a session restored with the module bypassed", Before::Start, restoreBypassed},
        {"Global Bypass, then a new rate (selector 17)", Before::FormatChange, globalBypass},
        {"a restored bypassed session, then a new rate", Before::FormatChange, restoreBypassed},
        {"Global Bypass after a reset (selector 22)", Before::Reset, globalBypass},
        {"a session restored bypassed after a reset", Before::Reset, restoreBypassed},
    };
    const Stereo input{DSPTest::PinkNoise(48000, 31, 0.2), DSPTest::PinkNoise(48000, 32, 0.2)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::HostSide host;
        std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
        ASSERT_NE(instance, nullptr);
        Host::ArgumentBlock words(16);
        ASSERT_EQ(instance->Call(HostProtocol::Selector::Initialize, kUI, words.Data()), 0);
        Widen(*instance);
        if (c.before != Before::Reset)
            c.bypass(*instance);
        if (c.before != Before::Start) {
            // A second of playing first: bypassed before the format change, processed before
            // the reset.
            Stereo played = input;
            Render(*instance, played);
            EXPECT_EQ(played.left == input.left, c.before == Before::FormatChange);
        }
        if (c.before == Before::FormatChange) {
            ASSERT_EQ(PluginTest::SetFormat(*instance, kUI, 44100.0f), 0);
        }
        if (c.before == Before::Reset) {
            ASSERT_EQ(instance->Call(HostProtocol::Selector::ResetProcessing, HostProtocol::kProcessingThread, nullptr),
                      0);
            c.bypass(*instance);
        }
        Stereo output = input;
        Render(*instance, output);
        size_t firstDifferent = 0;
        while (firstDifferent < input.left.size() && output.left[firstDifferent] == input.left[firstDifferent] &&
               output.right[firstDifferent] == input.right[firstDifferent])
            ++firstDifferent;
        EXPECT_EQ(firstDifferent, input.left.size());
    }
}

// A bypass switched while the product plays still fades over 10 ms, from the processed signal to
// the input, and back.
TEST(ProductProcessingTest, ABypassSwitchedWhilePlayingFades)
{
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
    ASSERT_NE(instance, nullptr);
    Host::ArgumentBlock words(16);
    ASSERT_EQ(instance->Call(HostProtocol::Selector::Initialize, kUI, words.Data()), 0);
    Host::ParameterAccess automatable(*instance, Host::ParameterList::kAutomatable);
    ASSERT_EQ(automatable.Set(kUI, kWidth, 100.0f), 0);
    const Stereo input{DSPTest::PinkNoise(4096, 33, 0.2), DSPTest::PinkNoise(4096, 34, 0.2)};
    // How many frames of a 4096-frame block are the input's, before the first that is.
    auto block = [&]() {
        Stereo sound = input;
        Render(*instance, sound, 4096);
        size_t same = 0, firstSame = sound.left.size();
        for (size_t i = 0; i < sound.left.size(); ++i) {
            if (sound.left[i] == input.left[i] && sound.right[i] == input.right[i]) {
                ++same;
                firstSame = std::min(firstSame, i);
            }
        }
        return std::make_pair(same, firstSame);
    };
    EXPECT_EQ(block().first, 0u);
    ASSERT_EQ(automatable.Set(kUI, kGlobalBypass, 1.0f), 0);
    EXPECT_EQ(block(), std::make_pair(size_t{4096 - 480}, size_t{480}));
    EXPECT_EQ(block().first, 4096u);
    ASSERT_EQ(automatable.Set(kUI, kGlobalBypass, 0.0f), 0);
    const auto [same, firstSame] = block();
    EXPECT_EQ(firstSame, 0u) << "the fade back starts from the input";
    EXPECT_LT(same, 16u);
}

}  // namespace
