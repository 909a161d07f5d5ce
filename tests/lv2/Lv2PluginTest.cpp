#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <lv2/ui/ui.h>
#include <sndfile.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lv2/PluginHandle.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Lv2Host.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScratchFolder.h"

// The product as LV2 hosts load it: the bundle of this build found by lilv, processing, state
// and the tools Debian's LV2 stack brings, each checked against what pellux-host does with the
// library directly.
namespace {

using namespace Lv2Test;
using TestSupport::ScratchFolder;

struct Stereo {
    std::vector<float> left, right;
};

// Noise over a slow sweep, with the channels partly correlated, so that width and stereoize both
// change every sample.
Stereo TestSound(size_t frames, uint32_t rate, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    Stereo sound;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float tone = static_cast<float>(0.4 * std::sin(2 * M_PI * (200.0 + 400.0 * t) * t));
        const float shared = noise(random);
        sound.left.push_back(tone + shared + 0.5f * noise(random));
        sound.right.push_back(0.7f * tone + shared - 0.5f * noise(random));
    }
    return sound;
}

// Float waves, read and written by libsndfile as the hosts write them, unscaled.
void WriteFloatWave(const std::filesystem::path& path, const Stereo& sound, uint32_t rate)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> frames;
    for (size_t i = 0; i < sound.left.size(); ++i) {
        frames.push_back(sound.left[i]);
        frames.push_back(sound.right[i]);
    }
    EXPECT_EQ(sf_writef_float(file, frames.data(), static_cast<sf_count_t>(sound.left.size())),
              static_cast<sf_count_t>(sound.left.size()));
    sf_close(file);
}

std::optional<Stereo> ReadFloatWave(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2 || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT) {
        if (file != nullptr)
            sf_close(file);
        return std::nullopt;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    if (read != info.frames)
        return std::nullopt;
    Stereo sound;
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        sound.left.push_back(frames[i]);
        sound.right.push_back(frames[i + 1]);
    }
    return sound;
}

// The sound through one instance in blocks of random length from 1 to `longest`.
Stereo RunInRandomBlocks(Instance& instance, const Stereo& sound, uint32_t longest, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> length(1, longest);
    Stereo out;
    for (size_t done = 0; done < sound.left.size();) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(length(random), sound.left.size() - done));
        instance.Run(sound.left, sound.right, done, n, out.left, out.right);
        done += n;
    }
    return out;
}

// Bit for bit, with the first differing frame named.
void ExpectSameSound(const Stereo& expected, const Stereo& actual)
{
    ASSERT_EQ(expected.left.size(), actual.left.size());
    for (size_t i = 0; i < expected.left.size(); ++i) {
        if (std::memcmp(&expected.left[i], &actual.left[i], sizeof(float)) != 0 ||
            std::memcmp(&expected.right[i], &actual.right[i], sizeof(float)) != 0) {
            ADD_FAILURE() << "frame " << i << ": " << expected.left[i] << "/" << expected.right[i] << " vs "
                          << actual.left[i] << "/" << actual.right[i];
            return;
        }
    }
}

// Within the library's own difference between block lengths.
void ExpectCloseSound(const Stereo& expected, const Stereo& actual)
{
    ASSERT_EQ(expected.left.size(), actual.left.size());
    double largest = 0.0;
    for (size_t i = 0; i < expected.left.size(); ++i) {
        largest = std::max(largest, double(std::fabs(expected.left[i] - actual.left[i])));
        largest = std::max(largest, double(std::fabs(expected.right[i] - actual.right[i])));
    }
    EXPECT_LT(largest, 1e-6);
}

// The library's host parameters and latency as a host of ours reads them.
struct LibraryView {
    std::vector<Host::ParameterInfo> parameters;
    uint32_t latency = 0;
};

LibraryView ReadLibrary(float rate)
{
    std::string error;
    static const Host::PluginLibrary& library =
        Host::PluginLibrary::KeepUntilExit(Host::PluginLibrary::Load(QX_LV2_PRODUCT_LIBRARY, error));
    Host::HostSide host;
    Host::CreateSettings settings;
    settings.sampleRate = rate;
    settings.channelConfig = HostProtocol::kChannelStereo;
    Host::PluginInstance instance(library, host, settings);
    LibraryView view;
    EXPECT_EQ(Host::ParameterAccess(instance, Host::ParameterList::kAutomatable).Describe(view.parameters), 0);
    Host::ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), rate);
    layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), HostProtocol::kChannelStereo);
    instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, HostProtocol::kUIThread, layout.Data());
    Host::ArgumentBlock query(8);
    if (instance.Call(HostProtocol::Selector::GetLatency, HostProtocol::kUIThread, query.Data()) == 0)
        view.latency = query.Get<uint32_t>(0);
    return view;
}

class Lv2Plugin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world_.Plugin(), nullptr) << "the bundle is not on " << QX_LV2_PATH; }

    World world_;
};

// Every port a host shows, with what the library says of its parameter.
TEST_F(Lv2Plugin, TheHostFindsEveryPortWithTheLibrarysNamesRangesAndUnits)
{
    const LibraryView library = ReadLibrary(48000.0f);
    ASSERT_EQ(library.parameters.size(), 4u);
    ASSERT_EQ(lilv_plugin_get_num_ports(world_.Plugin()), static_cast<uint32_t>(kPortCount));
    LilvWorld* world = world_.Get();
    LilvNode* unit = lilv_new_uri(world, "http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* enabled = lilv_new_uri(world, LV2_CORE__enabled);
    LilvNode* latency = lilv_new_uri(world, LV2_CORE__latency);
    LilvNode* toggled = lilv_new_uri(world, LV2_CORE__toggled);
    LilvNode* reports = lilv_new_uri(world, LV2_CORE__reportsLatency);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);

    struct Case {
        Port port;
        const char* symbol;
        const char* parameter;
        const char* unit;
    };
    const Case cases[] = {
        {kEnabled, "enabled", "Global Bypass", nullptr},
        {kStereoize, "enable_stereoize", "Enable Stereoize", nullptr},
        {kStereoizeAmount, "stereoize_amt", "Stereoize Amt", "http://lv2plug.in/ns/extensions/units#ms"},
        {kWidth, "width", "Width", "http://lv2plug.in/ns/extensions/units#pc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(world_.Plugin(), c.port);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(world_.Plugin(), port)), c.symbol);
        EXPECT_TRUE(lilv_port_is_a(world_.Plugin(), port, control));
        const Host::ParameterInfo& parameter = library.parameters[c.port - kEnabled];
        EXPECT_EQ(parameter.name, c.parameter);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(world_.Plugin(), port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        const bool inverted = c.port == kEnabled;
        EXPECT_FLOAT_EQ(lilv_node_as_float(def), inverted ? 1.0f - parameter.defaultValue : parameter.defaultValue);
        EXPECT_FLOAT_EQ(lilv_node_as_float(min), parameter.minimum);
        EXPECT_FLOAT_EQ(lilv_node_as_float(max), parameter.maximum);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        LilvNodes* units = lilv_port_get_value(world_.Plugin(), port, unit);
        if (c.unit != nullptr) {
            ASSERT_EQ(lilv_nodes_size(units), 1u);
            EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(units)), c.unit);
        } else {
            EXPECT_EQ(lilv_nodes_size(units), 0u);
        }
        lilv_nodes_free(units);
        EXPECT_EQ(lilv_port_has_property(world_.Plugin(), port, toggled), parameter.kind == Host::ParameterInfo::kBool);
    }
    EXPECT_EQ(lilv_plugin_get_port_by_designation(world_.Plugin(), control, enabled),
              lilv_plugin_get_port_by_index(world_.Plugin(), kEnabled));
    const LilvPort* latencyPort = lilv_plugin_get_port_by_index(world_.Plugin(), kLatency);
    EXPECT_TRUE(lilv_port_has_property(world_.Plugin(), latencyPort, reports));
    EXPECT_TRUE(lilv_plugin_has_latency(world_.Plugin()));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(world_.Plugin()), static_cast<uint32_t>(kLatency));
    (void)latency;
    for (LilvNode* node : {unit, enabled, latency, toggled, reports, control})
        lilv_node_free(node);
}

// At both rates, host blocks of pellux-host's length give what pellux-host process gives for the
// same settings bit for bit; random blocks from 1 to 4096 frames give it within what the library
// itself differs by between block lengths. The latency port shows the library's latency.
TEST_F(Lv2Plugin, RandomBlocksGiveWhatPelluxHostGivesAtEveryRate)
{
    for (const uint32_t rate : {44100u, 96000u}) {
        SCOPED_TRACE(rate);
        const ScratchFolder folder("lv2-process");
        const Stereo sound = TestSound(rate, rate, rate);
        WriteFloatWave(folder.File("in.wav"), sound, rate);
        const HostTest::Outcome outcome =
            HostTest::RunHost({"--library", QX_LV2_PRODUCT_LIBRARY, "process", folder.File("in.wav").string(),
                               folder.File("out.wav").string(), "--set", "Width=50", "--set", "Enable Stereoize=1",
                               "--set", "Stereoize Amt=9"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::optional<Stereo> expected = ReadFloatWave(folder.File("out.wav"));
        ASSERT_TRUE(expected);

        for (const uint32_t longest : {512u, 4096u}) {
            SCOPED_TRACE(longest);
            Features features(4096);
            Instance instance(world_, features, rate);
            ASSERT_TRUE(instance.Valid()) << features.Logged();
            instance.Control(kWidth) = 50.0f;
            instance.Control(kStereoize) = 1.0f;
            instance.Control(kStereoizeAmount) = 9.0f;
            instance.Activate();
            if (longest == 512) {
                Stereo out;
                for (size_t done = 0; done < sound.left.size(); done += 512)
                    instance.Run(sound.left, sound.right, done,
                                 static_cast<uint32_t>(std::min<size_t>(512, sound.left.size() - done)), out.left,
                                 out.right);
                ExpectSameSound(*expected, out);
            } else {
                ExpectCloseSound(*expected, RunInRandomBlocks(instance, sound, longest, rate + 1));
            }
            EXPECT_EQ(instance.Control(kLatency), static_cast<float>(ReadLibrary(static_cast<float>(rate)).latency));
        }
    }
}

// The host's bypass switch at 0 is the product's Global Bypass, which gives the input back from
// the first sample; switched back on while playing, the product processes again.
TEST_F(Lv2Plugin, TheEnabledPortDrivesTheGlobalBypassInverted)
{
    Features features;
    Instance instance(world_, features, 48000.0);
    ASSERT_TRUE(instance.Valid());
    const Stereo sound = TestSound(4800, 48000, 7);
    instance.Control(kWidth) = 100.0f;
    instance.Control(kEnabled) = 0.0f;
    instance.Activate();
    ExpectSameSound(sound, RunInRandomBlocks(instance, sound, 512, 3));
    instance.Control(kEnabled) = 1.0f;
    const Stereo processed = RunInRandomBlocks(instance, sound, 512, 4);
    EXPECT_NE(processed.left, sound.left) << "processing again";
    instance.Control(kEnabled) = 0.0f;
    const Stereo bypassed = RunInRandomBlocks(instance, TestSound(48000, 48000, 8), 512, 4);
    const Stereo quiet = TestSound(48000, 48000, 8);
    // After the product's smooth bypass, the input again.
    EXPECT_EQ(std::memcmp(bypassed.left.data() + 24000, quiet.left.data() + 24000, 24000 * sizeof(float)), 0);
}

// Blocks longer than the host announced, and a plug-in whose ports are not all connected yet,
// lose nothing and break nothing; a rate the plug-in cannot take is refused with a reason.
TEST_F(Lv2Plugin, UnannouncedBlocksUnconnectedPortsAndUnknownRatesAreSafe)
{
    const Stereo sound = TestSound(20000, 48000, 11);
    Features small(256);
    Instance longBlocks(world_, small, 48000.0);
    Features features;
    Instance reference(world_, features, 48000.0);
    ASSERT_TRUE(longBlocks.Valid() && reference.Valid());
    for (Instance* instance : {&longBlocks, &reference}) {
        instance->Control(kWidth) = -40.0f;
        instance->Activate();
    }
    Stereo expected = RunInRandomBlocks(reference, sound, 64, 5);
    ExpectSameSound(expected, RunInRandomBlocks(longBlocks, sound, 10000, 6));

    // Nothing connected but the controls: run() passes.
    LilvInstance* bare = lilv_plugin_instantiate(world_.Plugin(), 48000.0, features.List());
    ASSERT_NE(bare, nullptr);
    lilv_instance_activate(bare);
    lilv_instance_run(bare, 64);
    lilv_instance_deactivate(bare);
    // Activated twice in a row, and freed while active.
    lilv_instance_activate(bare);
    lilv_instance_activate(bare);
    lilv_instance_free(bare);

    for (const double rate : {0.0, 1000.0, 1e9}) {
        Features refusing;
        EXPECT_EQ(lilv_plugin_instantiate(world_.Plugin(), rate, refusing.List()), nullptr) << rate;
        EXPECT_NE(refusing.Logged().find("sample rate"), std::string::npos) << refusing.Logged();
    }
}

// Ports and state as a host's session keeps them: a state saved from one instance and restored
// into a new one (its chunk alone, the ports left at their defaults) gives the same output.
TEST_F(Lv2Plugin, AStateSavedFromOneInstanceGivesANewOneTheSameSound)
{
    Features features;
    const Stereo sound = TestSound(9600, 48000, 21);
    Instance first(world_, features, 48000.0);
    ASSERT_TRUE(first.Valid());
    first.Control(kWidth) = 80.0f;
    first.Control(kStereoize) = 1.0f;
    first.Control(kStereoizeAmount) = 12.0f;
    first.Activate();
    RunInRandomBlocks(first, sound, 512, 1);
    LilvState* state = lilv_state_new_from_instance(world_.Plugin(), first.Get(), features.UridMap(), nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(state, nullptr);
    // Through the host's own text form, as a session file keeps it.
    char* text =
        lilv_state_to_string(world_.Get(), features.UridMap(), features.UridUnmap(), state, "urn:test:saved", nullptr);
    lilv_state_free(state);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("state-chunk"), std::string::npos) << text;
    LilvState* loaded = lilv_state_new_from_string(world_.Get(), features.UridMap(), text);
    lilv_free(text);
    ASSERT_NE(loaded, nullptr);

    // Restored before it is activated, as a session loads it; its ports stay at their defaults.
    Instance second(world_, features, 48000.0);
    ASSERT_TRUE(second.Valid());
    lilv_state_restore(loaded, second.Get(), nullptr, nullptr, 0, nullptr);
    lilv_state_free(loaded);
    EXPECT_EQ(features.Logged(), "");
    second.Activate();
    // The same settings given through the ports from the start.
    Instance configured(world_, features, 48000.0);
    configured.Control(kWidth) = 80.0f;
    configured.Control(kStereoize) = 1.0f;
    configured.Control(kStereoizeAmount) = 12.0f;
    configured.Activate();
    Instance fresh(world_, features, 48000.0);
    fresh.Activate();

    const Stereo restored = RunInRandomBlocks(second, sound, 512, 3);
    ExpectSameSound(RunInRandomBlocks(configured, sound, 512, 3), restored);
    EXPECT_NE(RunInRandomBlocks(fresh, sound, 512, 3).left, restored.left) << "the restored state changed the sound";
}

// What a host's restore can hand over that the library cannot take: the instance is then at
// its defaults and the host's log says so.
TEST_F(Lv2Plugin, ADamagedOrForeignStateLeavesTheDefaultsAndTellsTheLog)
{
    Features features;
    const Stereo sound = TestSound(4800, 48000, 31);
    Instance source(world_, features, 48000.0);
    ASSERT_TRUE(source.Valid());
    source.Control(kWidth) = 90.0f;
    source.Activate();
    RunInRandomBlocks(source, sound, 512, 1);
    const auto* iface =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(source.Get(), LV2_STATE__interface));
    ASSERT_NE(iface, nullptr);

    struct Store {
        std::vector<uint8_t> bytes;
        uint32_t type = 0;
        uint32_t key = 0;
    } saved;
    const auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                          uint32_t) -> LV2_State_Status {
        auto* s = static_cast<Store*>(handle);
        s->key = key;
        s->type = type;
        s->bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
    };
    ASSERT_EQ(iface->save(lilv_instance_get_handle(source.Get()), store, &saved, 0, nullptr), LV2_STATE_SUCCESS);
    ASSERT_GT(saved.bytes.size(), 16u);
    EXPECT_EQ(saved.type, features.Urid(LV2_ATOM__Chunk));

    const auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                             uint32_t* flags) -> const void* {
        auto* s = static_cast<Store*>(handle);
        if (key != s->key)
            return nullptr;
        *size = s->bytes.size();
        *type = s->type;
        *flags = LV2_STATE_IS_POD;
        return s->bytes.data();
    };
    Instance fresh(world_, features, 48000.0);
    fresh.Activate();
    const Stereo defaults = RunInRandomBlocks(fresh, sound, 512, 2);

    std::mt19937 random(5);
    std::vector<uint8_t> noise(saved.bytes.size());
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    std::vector<uint8_t> flipped = saved.bytes;
    flipped[flipped.size() / 2] ^= 0x5A;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool wrongType;
    };
    const Case cases[] = {
        {"cut short", std::vector<uint8_t>(saved.bytes.begin(), saved.bytes.begin() + 12), false},
        {"noise", noise, false},
        {"a byte changed", flipped, false},
        {"not a chunk", saved.bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Features log;
        Instance target(world_, log, 48000.0);
        ASSERT_TRUE(target.Valid());
        const LV2_Handle handle = lilv_instance_get_handle(target.Get());
        // First a good state, so that a refused one has something to undo.
        Store good = saved;
        good.key = log.Urid("urn:tavrion:pellux-imager-2#state-chunk");
        good.type = log.Urid(LV2_ATOM__Chunk);
        ASSERT_EQ(iface->restore(handle, retrieve, &good, 0, nullptr), LV2_STATE_SUCCESS);
        Store bad{c.bytes, c.wrongType ? log.Urid(LV2_ATOM__String) : good.type, good.key};
        EXPECT_NE(iface->restore(handle, retrieve, &bad, 0, nullptr), LV2_STATE_SUCCESS);
        EXPECT_NE(log.Logged().find("defaults"), std::string::npos) << log.Logged();
        target.Activate();
        ExpectSameSound(defaults, RunInRandomBlocks(target, sound, 512, 2));
    }
}

// The audio path through the adapter allocates nothing, with every control moving between blocks:
// the changes go to the host's worker, or without one straight to the library's processing side.
TEST_F(Lv2Plugin, RunAllocatesNothing)
{
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "with the host's worker" : "without a worker");
        Features features(4096, worker);
        Instance instance(world_, features, 44100.0);
        ASSERT_TRUE(instance.Valid());
        instance.Activate();
        const Stereo sound = TestSound(44100, 44100, 41);
        Stereo out;
        out.left.reserve(sound.left.size());
        out.right.reserve(sound.right.size());
        std::mt19937 random(3);
        instance.Control(kWidth) = 30.0f;
        // The first block settles what the library prepares on first use.
        instance.Run(sound.left, sound.right, 0, 512, out.left, out.right);
        size_t allocations = 0;
        for (size_t done = 512; done + 4096 <= sound.left.size();) {
            const uint32_t n = 1 + random() % 4096;
            instance.Control(kWidth) = static_cast<float>(random() % 200) - 100.0f;
            instance.Control(kStereoize) = static_cast<float>(random() % 2);
            instance.Control(kEnabled) = static_cast<float>(random() % 5 != 0);
            {
                TestSupport::AllocationCounter counter;
                instance.RunBlock(sound.left, sound.right, done, n, out.left, out.right);
                allocations += counter.Count();
            }
            // The host's worker, on a thread of its own in a real host.
            instance.Work();
            done += n;
        }
        EXPECT_EQ(allocations, 0u);
    }
}

// Ardour and Carla save the state from their own threads while the audio thread runs, and run the
// worker on a third: the audio thread waits for neither.
TEST_F(Lv2Plugin, StateAndWorkRunBesideTheAudioThread)
{
    Features features;
    Instance instance(world_, features, 48000.0);
    ASSERT_TRUE(instance.Valid());
    instance.Activate();
    const Stereo sound = TestSound(48000, 48000, 51);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Stereo out;
        out.left.reserve(sound.left.size() * 4);
        out.right.reserve(sound.left.size() * 4);
        for (int pass = 0; pass < 4 && !stop.load(); ++pass) {
            for (size_t done = 0; done + 256 <= sound.left.size() && !stop.load(); done += 256) {
                instance.Control(kWidth) = static_cast<float>(done % 100);
                instance.Control(kEnabled) = static_cast<float>(done % 7 != 0);
                instance.RunBlock(sound.left, sound.right, done, 256, out.left, out.right);
            }
        }
    });
    std::atomic<bool> working{true};
    std::thread worker([&] {
        while (working.load()) {
            instance.Work();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto* iface =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance.Get(), LV2_STATE__interface));
    ASSERT_NE(iface, nullptr);
    const auto store = [](LV2_State_Handle handle, uint32_t, const void*, size_t size, uint32_t,
                          uint32_t) -> LV2_State_Status {
        *static_cast<size_t*>(handle) = size;
        return LV2_STATE_SUCCESS;
    };
    for (int i = 0; i < 10; ++i) {
        size_t size = 0;
        EXPECT_EQ(iface->save(lilv_instance_get_handle(instance.Get()), store, &size, 0, nullptr), LV2_STATE_SUCCESS);
        EXPECT_GT(size, 0u);
    }
    stop.store(true);
    audio.join();
    working.store(false);
    worker.join();
}

// A host may leave an entry without a URI in its feature array (lv2file does): both binaries pass
// over it and still find the features behind it.
// Entries of a host's feature array that name no feature: without a URI, or with pointers that
// were never set (lv2file leaves one holding whatever was on its stack). Each is passed over, and
// the features behind it are still found, the log among them; so is a URI whose text ends just
// before an unreadable page.
TEST_F(Lv2Plugin, FeatureEntriesThatNameNoFeatureArePassedOver)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    auto* pages = static_cast<char*>(::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(::mprotect(pages + page, page, PROT_NONE), 0);
    char* const unreadable = pages + page;
    const LV2_Feature nameless{nullptr, nullptr};
    const LV2_Feature unreadableUri{unreadable, nullptr};
    const LV2_Feature strayUri{reinterpret_cast<const char*>(uintptr_t{0xff000000ff}), reinterpret_cast<void*>(0xff)};
    const auto* unreadableEntry = reinterpret_cast<const LV2_Feature*>(unreadable);
    auto* straddling = reinterpret_cast<LV2_Feature*>(unreadable - sizeof(LV2_Feature) / 2);

    struct Case {
        const char* what;
        const LV2_Feature* entry;
    };
    const Case cases[] = {
        {"an entry without a URI", &nameless},
        {"a URI on an unreadable page", &unreadableUri},
        {"a URI that was never set", &strayUri},
        {"an entry on an unreadable page", unreadableEntry},
        {"an entry running into an unreadable page", straddling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Features features;
        std::vector<const LV2_Feature*> list{c.entry};
        for (const LV2_Feature* const* f = features.List(); *f != nullptr; ++f)
            list.push_back(*f);
        list.push_back(nullptr);
        LilvInstance* instance = lilv_plugin_instantiate(world_.Plugin(), 48000.0, list.data());
        ASSERT_NE(instance, nullptr);
        lilv_instance_free(instance);
        // The host's log, found behind the entry, hears why a rate is refused.
        EXPECT_EQ(lilv_plugin_instantiate(world_.Plugin(), 1000.0, list.data()), nullptr);
        EXPECT_NE(features.Logged().find("sample rate"), std::string::npos) << features.Logged();
    }

    // The log's URI as the last bytes before the unreadable page: found all the same.
    {
        Features features;
        const std::size_t length = std::strlen(LV2_LOG__log) + 1;
        char* const atEnd = unreadable - length;
        std::memcpy(atEnd, LV2_LOG__log, length);
        std::vector<LV2_Feature> copies;
        for (const LV2_Feature* const* f = features.List(); *f != nullptr; ++f)
            copies.push_back(**f);
        std::vector<const LV2_Feature*> list;
        for (LV2_Feature& copy : copies) {
            if (std::strcmp(copy.URI, LV2_LOG__log) == 0)
                copy.URI = atEnd;
            list.push_back(&copy);
        }
        list.push_back(nullptr);
        EXPECT_EQ(lilv_plugin_instantiate(world_.Plugin(), 1000.0, list.data()), nullptr);
        EXPECT_NE(features.Logged().find("sample rate"), std::string::npos) << features.Logged();
    }

    // The editor's binary, given only such entries and nothing it needs, declines.
    void* editor = dlopen(QX_LV2_EDITOR_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(editor, nullptr) << dlerror();
    const auto descriptorOf = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(editor, "lv2ui_descriptor"));
    ASSERT_NE(descriptorOf, nullptr);
    const LV2UI_Descriptor* descriptor = descriptorOf(0);
    ASSERT_NE(descriptor, nullptr);
    const LV2_Feature* const broken[] = {&nameless, &strayUri, unreadableEntry, nullptr};
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ(descriptor->instantiate(descriptor, kUri, QX_LV2_PATH, nullptr, nullptr, &widget, broken), nullptr);
    dlclose(editor);
    ::munmap(pages, 2 * page);
}

// The text of an instance's saved state, as the library keeps it: a length word, then deflated text.
std::string SavedStateText(Instance& instance)
{
    const auto* iface =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance.Get(), LV2_STATE__interface));
    if (iface == nullptr)
        return {};
    std::vector<uint8_t> chunk;
    const auto store = [](LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t,
                          uint32_t) -> LV2_State_Status {
        const auto* bytes = static_cast<const uint8_t*>(value);
        static_cast<std::vector<uint8_t>*>(handle)->assign(bytes, bytes + size);
        return LV2_STATE_SUCCESS;
    };
    if (iface->save(lilv_instance_get_handle(instance.Get()), store, &chunk, 0, nullptr) != LV2_STATE_SUCCESS ||
        chunk.size() <= 4)
        return {};
    uLongf length = chunk[0] | chunk[1] << 8 | chunk[2] << 16 | static_cast<uLongf>(chunk[3]) << 24;
    std::string text(length, '\0');
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length, chunk.data() + 4,
                   static_cast<uLong>(chunk.size() - 4)) != Z_OK)
        return {};
    text.resize(length);
    return text;
}

// The instance's name in its saved state text: the value of its first "Plugin Name" entry.
std::optional<std::string> SavedPluginName(const std::string& text)
{
    const size_t entry = text.find("\"Plugin Name\"");
    const std::string value = "\"Value\" : \"";
    const size_t start = entry == std::string::npos ? entry : text.find(value, entry);
    if (start == std::string::npos)
        return std::nullopt;
    const size_t end = text.find('"', start + value.size());
    if (end == std::string::npos)
        return std::nullopt;
    return text.substr(start + value.size(), end - start - value.size());
}

// Whether the process loaded a file whose path ends so.
bool Mapped(const std::string& ending)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

// Two instances of the bundle in one host meet through the shared-data library that the bundle
// carries beside the product library: the second takes a name the first does not use, as
// instances of one pellux-host process do.
TEST_F(Lv2Plugin, TwoInstancesInOneHostMeetThroughTheBundlesSharedDataLibrary)
{
    Features features;
    Instance first(world_, features, 48000.0);
    Instance second(world_, features, 48000.0);
    ASSERT_TRUE(first.Valid() && second.Valid()) << features.Logged();
    const Stereo sound = TestSound(512, 48000, 81);
    Stereo out;
    for (Instance* instance : {&first, &second}) {
        instance->Activate();
        instance->Run(sound.left, sound.right, 0, 512, out.left, out.right);
    }
    EXPECT_TRUE(Mapped("/PelluxImager.lv2/x64/libTavrionDataMux.so"));
    const auto pump = static_cast<Lv2Bridge::PluginHandle*>(lilv_instance_get_handle(first.Get()))->pumpWindows;
    ASSERT_NE(pump, nullptr);
    // The names settle on the host's thread, which an editor's idle calls (or a host's) pump.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::optional<std::string> a, b;
    do {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        a = SavedPluginName(SavedStateText(first));
        b = SavedPluginName(SavedStateText(second));
    } while (!(a && b && *a != *b) && std::chrono::steady_clock::now() < end);
    ASSERT_TRUE(a && b);
    // Alone, each would keep the base name.
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(a->ends_with(" 2") || b->ends_with(" 2")) << "'" << *a << "', '" << *b << "'";
}

// A host running its tracks on two threads at once, several instances per thread in turn, with
// settings of their own: every instance sounds exactly as it does alone, none of them allocates,
// and none waits for another. (Their block scratch is shared between instances.)
TEST_F(Lv2Plugin, InstancesOnTwoThreadsAtOnceSoundAsEachDoesAlone)
{
    struct Setting {
        float width, stereoize, enabled;
    };
    const Setting settings[] = {{50, 1, 1}, {-30, 0, 1}, {100, 1, 0}, {0, 1, 1}, {75, 0, 1}, {20, 1, 1}};
    constexpr size_t kCount = std::size(settings);
    constexpr uint32_t kBlock = 300;
    const Stereo sound = TestSound(48000, 48000, 91);
    const auto blocks = sound.left.size() / kBlock;
    Features features(kBlock);
    std::vector<std::unique_ptr<Instance>> instances;
    for (const Setting& setting : settings) {
        instances.push_back(std::make_unique<Instance>(world_, features, 48000.0, kBlock));
        ASSERT_TRUE(instances.back()->Valid()) << features.Logged();
        instances.back()->Control(kWidth) = setting.width;
        instances.back()->Control(kStereoize) = setting.stereoize;
        instances.back()->Control(kEnabled) = setting.enabled;
        instances.back()->Activate();
    }
    const auto runAll = [&](Instance& instance, Stereo& out) {
        for (size_t b = 0; b < blocks; ++b)
            instance.RunBlock(sound.left, sound.right, b * kBlock, kBlock, out.left, out.right);
    };
    std::vector<Stereo> alone(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        Instance reference(world_, features, 48000.0, kBlock);
        reference.Control(kWidth) = settings[i].width;
        reference.Control(kStereoize) = settings[i].stereoize;
        reference.Control(kEnabled) = settings[i].enabled;
        reference.Activate();
        runAll(reference, alone[i]);
    }

    std::vector<Stereo> together(kCount);
    for (Stereo& out : together) {
        out.left.reserve(blocks * kBlock);
        out.right.reserve(blocks * kBlock);
    }
    std::atomic<int> ready{0};
    std::atomic<size_t> allocations{0};
    const auto track = [&](size_t first) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        TestSupport::AllocationCounter counter;
        for (size_t b = 0; b < blocks; ++b) {
            for (size_t i = first; i < kCount; i += 2)
                instances[i]->RunBlock(sound.left, sound.right, b * kBlock, kBlock, together[i].left,
                                       together[i].right);
        }
        allocations.fetch_add(counter.Count());
    };
    std::thread even(track, 0);
    std::thread odd(track, 1);
    even.join();
    odd.join();
    EXPECT_EQ(allocations.load(), 0u);
    for (size_t i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        ExpectSameSound(alone[i], together[i]);
    }
}

// ---- Debian's LV2 tools on the bundle ----

// The LV2 specifications' descriptions, as the package that ships them lists its files: other
// vendors' plug-ins share their folder, and their descriptions are theirs to mend, not ours.
std::vector<std::string> SpecificationFiles()
{
    const HostTest::Outcome listing = HostTest::RunProgram("/usr/bin/dpkg-query", {"-L", "lv2-dev"});
    std::vector<std::string> files;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        const std::filesystem::path path(line);
        if (path.extension() == ".ttl" && std::filesystem::is_regular_file(path))
            files.push_back(path.string());
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

TEST_F(Lv2Plugin, SordValidatePassesWithoutErrorOrWarning)
{
    std::vector<std::string> files = SpecificationFiles();
    ASSERT_FALSE(files.empty()) << "lv2-dev ships the specifications";
    files.push_back(std::string(QX_LV2_PATH) + "/PelluxImager.lv2/manifest.ttl");
    files.push_back(std::string(QX_LV2_PATH) + "/PelluxImager.lv2/PelluxImager.ttl");
    const HostTest::Outcome outcome = HostTest::RunProgram("/usr/bin/sord_validate", files);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
    const std::string all = outcome.out + outcome.err;
    EXPECT_NE(all.find("Found 0 errors"), std::string::npos) << all;
    EXPECT_EQ(all.find("warning"), std::string::npos) << all;
}

TEST_F(Lv2Plugin, Lv2InfoListsEveryPortWithItsRangeAndUnit)
{
    setenv("LV2_PATH", QX_LV2_PATH, 1);
    const HostTest::Outcome outcome = HostTest::RunProgram("/usr/bin/lv2info", {kUri});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* symbol :
         {"in_l", "in_r", "out_l", "out_r", "latency", "enabled", "enable_stereoize", "stereoize_amt", "width"})
        EXPECT_NE(outcome.out.find(std::string("Symbol:      ") + symbol + "\n"), std::string::npos) << symbol;
    EXPECT_NE(outcome.out.find("Minimum:     -100.000000"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Maximum:     20.000000"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("lv2core#enabled"), std::string::npos);
    EXPECT_NE(outcome.out.find("lv2core#latency"), std::string::npos);
}

// What a host no one here wrote (`program`, given its own arguments after the input and output)
// writes for a test sound, against what pellux-host writes with `settings`: the same sound.
void ExpectWhatPelluxHostWrites(const char* folderName, const std::string& program, unsigned seed,
                                const std::vector<std::string>& settings, const std::vector<std::string>& theirs)
{
    setenv("LV2_PATH", QX_LV2_PATH, 1);
    const ScratchFolder folder(folderName);
    WriteFloatWave(folder.File("in.wav"), TestSound(44100, 44100, seed), 44100);
    std::vector<std::string> host = {"--library", QX_LV2_PRODUCT_LIBRARY, "process", folder.File("in.wav").string(),
                                     folder.File("host.wav").string()};
    for (const std::string& setting : settings)
        host.insert(host.end(), {"--set", setting});
    const HostTest::Outcome ours = HostTest::RunHost(host);
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    std::vector<std::string> arguments = {"-i", folder.File("in.wav").string(), "-o", folder.File("lv2.wav").string()};
    arguments.insert(arguments.end(), theirs.begin(), theirs.end());
    arguments.push_back(kUri);
    const HostTest::Outcome other = HostTest::RunProgram(program, arguments);
    ASSERT_EQ(other.exitCode, 0) << other.out << other.err;
    const std::optional<Stereo> a = ReadFloatWave(folder.File("host.wav"));
    const std::optional<Stereo> b = ReadFloatWave(folder.File("lv2.wav"));
    ASSERT_TRUE(a && b);
    ExpectSameSound(*a, *b);
}

// lv2apply writes what pellux-host writes for the same setting.
TEST_F(Lv2Plugin, Lv2ApplyWritesWhatPelluxHostWrites)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized plug-in loads only into a sanitized program, which lv2apply is not";
#endif
    ExpectWhatPelluxHostWrites("lv2-apply", "/usr/bin/lv2apply", 61, {"Width=50"}, {"-c", "width", "50"});
}

// lv2file, which hands the plug-in a feature entry that was never set, writes what pellux-host
// writes.
TEST_F(Lv2Plugin, Lv2FileWritesWhatPelluxHostWrites)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized plug-in loads only into a sanitized program, which lv2file is not";
#endif
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        ExpectWhatPelluxHostWrites("lv2-file", "/usr/bin/lv2file", 71 + run, {"Width=-30", "Enable Stereoize=1"},
                                   {"-b", "512", "-p", "width:-30", "-p", "enable_stereoize:1"});
    }
}

}  // namespace
