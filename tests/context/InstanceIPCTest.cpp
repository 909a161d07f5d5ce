#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/Value.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "host/HostSide.h"
#include "tests/context/InstanceTestSupport.h"
#include "tests/context/messaging/DataMuxTestSupport.h"
#include "tests/support/LoadedLibrary.h"

// Instances of the plug-in library that a host loads, made and driven through its exported entry,
// meeting each other and a sibling that asks them with messages of its own.
namespace {

using namespace RemoteKVC;
using TestSupport::SiblingProbe;
using Util::QxUUID;

constexpr const char* kNamePath = "Global UI.Plugin Name";

class InstanceIPCTest : public ::testing::Test {
protected:
    // A started instance and the UUID it announced.
    std::unique_ptr<Host::PluginInstance> Start(QxUUID& uuid)
    {
        const std::size_t before = probe_.UUIDsOf(kHelloMessage).size();
        auto instance = PluginTest::MakeLibraryInstance(host_);
        const std::vector<QxUUID> hellos = probe_.UUIDsOf(kHelloMessage);
        EXPECT_EQ(hellos.size(), before + 1) << "the publisher announces the instance as it starts";
        if (hellos.size() > before)
            uuid = hellos.back();
        return instance;
    }

    static std::vector<uint8_t> SetChunk(const Host::PluginInstance& instance, const std::vector<uint8_t>& chunk)
    {
        bool failed = true;
        EXPECT_EQ(Host::StateChunkAccess(instance).Set(chunk, 1, failed), 0);
        EXPECT_FALSE(failed);
        return chunk;
    }

    Host::HostSide host_;
    SiblingProbe probe_;
};

TEST_F(InstanceIPCTest, ASecondInstanceTakesAUniqueNameAndBothPublishTheirDescriptions)
{
    ASSERT_TRUE(TestSupport::BuiltDataMux()->IsLoaded());
    QxUUID first, second;
    auto a = Start(first);
    auto b = Start(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(first, second);

    struct Case {
        const QxUUID* uuid;
        const char* path;
        std::optional<std::string> text;
    };
    const std::string firstText = first.ToString().Bytes();
    const Case cases[] = {
        {&first, kNamePath, ""},
        {&second, kNamePath, " 2"},
        {&first, "Global UI.Plugin Type", "Pellux IPC 1"},
        {&second, "vantage2.name", " 2"},
        {&second, "vantage2.mothershipName", " 2"},
        {&first, "vantage2.mothershipUUID", firstText},
        {&second, "vantage2.mothershipUUID", second.ToString().Bytes()},
        {&first, "vantage2.version", "2.0.1"},
        {&first, "vantage2.spectrumColor", "1BAED8"},
        {&first, "vantage2.trackName", ""},
        {&first, "spectrogram.version", "1.0.0"},
        {&second, "spectrogram.name", " 2"},
        {&first, "spectrogram.userVisiblePluginType", "Pellux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(probe_.GetText(*c.uuid, c.path), c.text);
    }
    const std::optional<Bytes> rate = probe_.Get(first, "vantage2.samplingRate", "float");
    ASSERT_TRUE(rate);
    EXPECT_EQ(DecodeFloatValue(*rate), 48000.0f);
    const std::optional<Bytes> channels = probe_.Get(first, "spectrogram.channelConfig", "enum");
    ASSERT_TRUE(channels);
    EXPECT_EQ(DecodeEnumValue(*channels), 1u);
    const std::optional<Bytes> spectrum = probe_.Get(first, "vantage2.spectrumType", "enum");
    EXPECT_TRUE(spectrum) << "the spectrum element's own parameter";
    // The stream that feeds a sibling's vectorscope, described as it is subscribed.
    EXPECT_TRUE(probe_.Subscribe(first, "vantage2.audio", "DataStreamResult"));
    EXPECT_TRUE(probe_.Subscribe(second, "spectrogram.audio", "DataStreamResult"));
    EXPECT_FALSE(probe_.Get(first, "vantage2.audio", "DataStreamResult")) << "meters are not read";

    // The chunk a host saves keeps the unique name and the UUID beside the two groups.
    const Util::Dictionary state = TestSupport::ContextStateOf(PluginTest::StateChunkOf(*b));
    EXPECT_EQ(state.GetString("Plugin Name"), String(" 2"));
    const std::optional<String> saved = state.GetString("PluginUUID");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Bytes().size(), 36u);
    EXPECT_EQ(*saved, second.ToString());
    const Util::Dictionary global = state.GetDictionary("Global UI").value_or(Util::Dictionary());
    EXPECT_EQ(global.GetString("Plugin Name"), String(" 2"));
    EXPECT_EQ(global.GetString("Plugin Type"), String("Pellux IPC 1"));
    EXPECT_TRUE(state.GetDictionary("Params"));

    // Destroying the instance (selector 7) says goodbye under its UUID.
    probe_.Clear();
    b.reset();
    EXPECT_EQ(probe_.UUIDsOf(kGoodbyeMessage), std::vector<QxUUID>{second});
    const std::vector<QxUUID> reachable = probe_.RequestUUIDs();
    EXPECT_EQ(reachable, std::vector<QxUUID>{first});
}

// The output gain a sibling sees is the output gain element's own parameter: a remote set reaches
// it, and a change of it in the instance reaches the sibling.
TEST_F(InstanceIPCTest, TheOutputGainOfTheDescriptionIsTheOutputGainElements)
{
    QxUUID uuid;
    auto instance = Start(uuid);
    ASSERT_TRUE(instance);
    constexpr const char* kElementPath = "dsp.Gain Output.Gain Output Locked";
    ASSERT_TRUE(probe_.Subscribe(uuid, "vantage2.outputGain", "float"));

    EXPECT_TRUE(probe_.Set(uuid, "vantage2.outputGain", "float", EncodeFloatValue(3.5f)));
    const std::optional<Bytes> element = probe_.Get(uuid, kElementPath, "float");
    ASSERT_TRUE(element);
    EXPECT_EQ(DecodeFloatValue(*element), 3.5f);
    ASSERT_FALSE(probe_.events.empty());
    EXPECT_EQ(probe_.events.back().kvcPath, String("vantage2.outputGain"));
    EXPECT_EQ(DecodeFloatValue(probe_.events.back().eventData), 3.5f);

    // Changed in the instance, by its own parameter's setter.
    probe_.Clear();
    EXPECT_TRUE(probe_.Set(uuid, kElementPath, "float", EncodeFloatValue(-6.0f)));
    ASSERT_EQ(probe_.events.size(), 1u);
    EXPECT_EQ(probe_.events[0].kvcPath, String("vantage2.outputGain"));
    EXPECT_EQ(DecodeFloatValue(probe_.events[0].eventData), -6.0f);
    // The description's range, not the element's, limits what a sibling asks for.
    EXPECT_TRUE(probe_.Set(uuid, "vantage2.outputGain", "float", EncodeFloatValue(40.0f)));
    EXPECT_EQ(DecodeFloatValue(probe_.Get(uuid, "vantage2.outputGain", "float").value_or(Bytes())), 10.0f);
}

// A saved UUID comes back with the state: announced at once, the rebuilt descriptions through a
// fresh publisher at the next timer tick; a UUID that another running instance holds is refused.
TEST_F(InstanceIPCTest, TheStatesUUIDIsTakenUnlessAnotherInstanceHoldsIt)
{
    QxUUID first, second;
    auto a = Start(first);
    auto b = Start(second);
    ASSERT_TRUE(a && b);
    const std::vector<uint8_t> chunk = PluginTest::StateChunkOf(*a);
    Util::Dictionary state = TestSupport::ContextStateOf(chunk);
    ASSERT_TRUE(state.GetString("PluginUUID"));

    const QxUUID saved = QxUUID::Create();
    state["PluginUUID"] = Util::Value(saved.ToString());
    probe_.Clear();
    SetChunk(*a, TestSupport::WithContextState(chunk, state));
    ASSERT_EQ(probe_.heard.size(), 1u) << "only the change, at once";
    EXPECT_EQ(probe_.heard[0].name, kUUIDChangedMessage);
    EXPECT_EQ(probe_.heard[0].uuid, saved);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return probe_.heard.size() >= 3; }));
    EXPECT_EQ(probe_.heard[1].name, kGoodbyeMessage);
    EXPECT_EQ(probe_.heard[2].name, kHelloMessage);
    EXPECT_EQ(probe_.heard[2].uuid, saved);
    EXPECT_EQ(probe_.GetText(saved, "vantage2.mothershipUUID"), saved.ToString().Bytes());
    EXPECT_EQ(TestSupport::ContextStateOf(PluginTest::StateChunkOf(*a)).GetString("PluginUUID"), saved.ToString());

    // The second instance's UUID: refused, and the first keeps its own.
    state["PluginUUID"] = Util::Value(second.ToString());
    probe_.Clear();
    SetChunk(*a, TestSupport::WithContextState(chunk, state));
    EXPECT_TRUE(probe_.UUIDsOf(kUUIDChangedMessage).empty());
    EXPECT_EQ(TestSupport::ContextStateOf(PluginTest::StateChunkOf(*a)).GetString("PluginUUID"), saved.ToString());
    EXPECT_EQ(probe_.GetText(saved, "vantage2.mothershipUUID"), saved.ToString().Bytes());
    EXPECT_EQ(probe_.GetText(second, kNamePath), " 2");
}

// A new format re-applies the instance's own state, UUID included: the descriptions carry the new
// configuration through a fresh publisher under the same UUID at the next tick.
TEST_F(InstanceIPCTest, ANewFormatIsRepublishedUnderTheSameUUID)
{
    QxUUID uuid;
    auto instance = Start(uuid);
    ASSERT_TRUE(instance);
    probe_.Clear();
    EXPECT_EQ(PluginTest::SetFormat(*instance, HostProtocol::kUIThread, 44100.0f, HostProtocol::kChannelMono), 0);
    EXPECT_TRUE(probe_.UUIDsOf(kUUIDChangedMessage).empty());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !probe_.UUIDsOf(kHelloMessage).empty(); }));
    EXPECT_EQ(probe_.UUIDsOf(kGoodbyeMessage), std::vector<QxUUID>{uuid});
    EXPECT_EQ(probe_.UUIDsOf(kHelloMessage), std::vector<QxUUID>{uuid});
    const std::optional<Bytes> channels = probe_.Get(uuid, "vantage2.channelConfig", "enum");
    ASSERT_TRUE(channels);
    EXPECT_EQ(DecodeEnumValue(*channels), 0u);
    EXPECT_EQ(DecodeFloatValue(probe_.Get(uuid, "spectrogram.samplingRate", "float").value_or(Bytes())), 44100.0f);
}

}  // namespace
