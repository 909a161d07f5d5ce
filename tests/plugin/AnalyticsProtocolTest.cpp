#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ThreadRoles.h"
#include "analytics/AnalyticsManager.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "platform/win/DisplayBackend.h"
#include "plugin/Plugin.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "protocol/HostProtocol.h"
#include "tests/support/AnalyticsHits.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/X11Screens.h"
#include "ui/canvas/Canvas.h"
#include "views/main/AnalyticsStartupReport.h"
#include "views/options/EnableAnalyticsCommand.h"

// An instance reports its usage to the collection service the analytics store names (a loopback
// server here) only after the user opted in: at creation, when its editor opens and closes.
namespace {

using Analytics::AnalyticsManager;
using Host::ArgumentBlock;
using TestSupport::LoopbackHttpServer;
using TestSupport::ReceivedHits;

constexpr uint32_t kUI = HostProtocol::kUIThread;
constexpr uint32_t kEditor = HostProtocol::ToNumber(HostProtocol::Selector::EditorCommand);
constexpr size_t kEditorBlock = 80;
// Long enough for a hit on the loopback interface to arrive, had one been sent.
constexpr auto kQuiet = std::chrono::milliseconds(300);

const PluginDefinition& Product()
{
    return PluginFactoryImpl::GetInstance()->GetDefinition();
}

// The product's analytics store and its own settings, cleared of what analytics keeps, around a
// test; the service is the server's.
class AnalyticsSettings {
public:
    AnalyticsSettings(const LoopbackHttpServer& server, std::optional<bool> optIn)
        : analytics(Product().GetAnalyticsSettingsKey().key),
          settings(String("SOFTWARE/%1/%2").Arg(Product().GetCompanyName()).Arg(Product().GetProductCode()))
    {
        Clear();
        analytics.SetString(AnalyticsManager::kServiceAddressValue, server.Url("").c_str());
        if (optIn)
            analytics.SetBool(AnalyticsManager::kEnableValue, *optIn);
    }
    ~AnalyticsSettings() { Clear(); }

    Util::ConfigFile analytics;
    Util::ConfigFile settings;

private:
    void Clear()
    {
        for (const char* value : {AnalyticsManager::kEnableValue, AnalyticsManager::kClientIdValue,
                                  AnalyticsManager::kServiceAddressValue, AnalyticsManager::kOperatingSystemValue,
                                  AnalyticsManager::kProcessorCountValue, AnalyticsManager::kPhysicalMemoryValue,
                                  AnalyticsManager::kScreenWidthValue, AnalyticsManager::kScreenHeightValue})
            analytics.DeleteValue(value);
        settings.DeleteValue(AnalyticsManager::kDayLastOpenedValue);
    }
};

std::string Text(const String& text)
{
    return text.Bytes();
}

// What the system report of this machine sends to a store that has seen none.
std::vector<std::string> SystemReport()
{
    const Analytics::SystemFacts machine = Analytics::SystemFacts::Current();
    std::vector<std::string> hits = {"LogicalCores: " + Text(String::Number(machine.processorCount)),
                                     "OS: " + Text(machine.operatingSystem),
                                     "PhysicalMemoryMB: " + Text(String::Number(machine.physicalMemoryMB))};
    const auto [width, height] = machine.desktopSize;
    if (width > 0 || height > 0)
        hits.push_back("ScreenResolution: " + Text(String("%1 x %2").Arg(width).Arg(height)));
    std::sort(hits.begin(), hits.end());
    return hits;
}

// The editor's start-up report, which the editor posts through its "Post Event" command.
const std::vector<std::string> kStartupReport = {"Startup: Desktop Size", "Startup: Physical Memory",
                                                 "Startup: Processor Count"};

std::vector<std::string> Sorted(std::vector<std::string> hits)
{
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return Sorted(std::move(a));
}

int32_t Editor(const Host::PluginInstance& instance, uint32_t operation)
{
    ArgumentBlock block(kEditorBlock);
    block.Put<uint32_t>(0, operation);
    return instance.Call(kEditor, kUI, block.Data());
}

// An instance of the loaded library as a host makes it: an Audio Unit at 44.1 kHz, started.
std::unique_ptr<Host::PluginInstance> MakeAudioUnit(Host::HostSide& host)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    if (library == nullptr)
        return nullptr;
    Host::CreateSettings create;
    create.formatKind = HostProtocol::kFormatAudioUnit;
    create.sampleRate = 44100.0f;
    auto instance = std::make_unique<Host::PluginInstance>(*library, host, create);
    ArgumentBlock start(16);
    if (instance->CreateResult() != 0 || PluginTest::SetFormat(*instance, kUI, 44100.0f) != 0 ||
        instance->Call(HostProtocol::Selector::Initialize, kUI, start.Data()) != 0)
        return nullptr;
    return instance;
}

class AnalyticsProtocol : public ::testing::Test {
protected:
    LoopbackHttpServer server_{[](const std::string&) { return LoopbackHttpServer::Reply("200 OK", ""); }};
};

TEST_F(AnalyticsProtocol, WithoutTheOptInNothingIsSentButTheIdAndTheDayAreKept)
{
    const AnalyticsSettings stores(server_, std::nullopt);
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = MakeAudioUnit(host);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorOpen), 0);
    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorClose), 0);
    ArgumentBlock stop(16);
    EXPECT_EQ(instance->Call(HostProtocol::Selector::Uninitialize, kUI, stop.Data()), 0);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_TRUE(server_.Requests().empty());
    instance.reset();

    const std::optional<uint32_t> id = stores.analytics.GetString(AnalyticsManager::kClientIdValue, "").ToUInt();
    ASSERT_TRUE(id);
    EXPECT_GE(*id, 1u);
    const uint32_t today = static_cast<uint32_t>(Analytics::SystemSeconds() / 86400);
    EXPECT_GE(stores.settings.GetUInt(AnalyticsManager::kDayLastOpenedValue, 0), today - 1);
    EXPECT_TRUE(stores.analytics.GetString(AnalyticsManager::kOperatingSystemValue, "").IsEmpty());
}

TEST_F(AnalyticsProtocol, AnOptedInInstanceReportsCreationOpeningAndClosingInTurn)
{
    const AnalyticsSettings stores(server_, true);
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = MakeAudioUnit(host);
    ASSERT_NE(instance, nullptr);

    const std::vector<std::string> creation = SystemReport();
    ASSERT_TRUE(server_.WaitForRequests(creation.size()));
    EXPECT_EQ(ReceivedHits(server_), creation);

    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorOpen), 0);
    const std::vector<std::string> opening =
        Joined({"Use Frequency: PELLUXZYQK (Days)", "Plugin Host: pellux-host 1.000000", "Channel Config: Stereo"},
               kStartupReport);
    ASSERT_TRUE(server_.WaitForRequests(creation.size() + opening.size()));
    EXPECT_EQ(ReceivedHits(server_, creation.size()), opening);

    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorClose), 0);
    const std::vector<std::string> closing =
        Sorted({"Sampling Rate: 44100.000000", "Tempo: 0.000000", "Plugin Format: Audio Unit", "Plugin Bitness: 64"});
    const size_t before = creation.size() + opening.size();
    ASSERT_TRUE(server_.WaitForRequests(before + closing.size()));
    EXPECT_EQ(ReceivedHits(server_, before), closing);

    // Every hit names the product, its version and the client the store keeps.
    const std::string id = Text(stores.analytics.GetString(AnalyticsManager::kClientIdValue, ""));
    for (const std::string& request : server_.Requests()) {
        const std::string body = LoopbackHttpServer::BodyOf(request);
        EXPECT_EQ(request.rfind("POST /collect HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(TestSupport::FormField(body, "tid"), Text(Product().GetAnalyticsTrackingId()));
        EXPECT_EQ(TestSupport::FormField(body, "an"), "PELLUXZYQK");
        EXPECT_EQ(TestSupport::FormField(body, "av"), "2.0.0.46");
        EXPECT_EQ(TestSupport::FormField(body, "cid"), id);
        EXPECT_EQ(TestSupport::FormField(body, "uid"), id);
        if (TestSupport::FormField(body, "ec") == "Plugin Host") {
            EXPECT_EQ(TestSupport::FormField(body, "cd4"), "pellux-host 1.000000");
        }
    }

    // Nothing waits in the queue for the host's stop; a later opening on the same day counts no day.
    ArgumentBlock stop(16);
    EXPECT_EQ(instance->Call(HostProtocol::Selector::Uninitialize, kUI, stop.Data()), 0);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(server_.Requests().size(), before + closing.size());
}

// The closing report names the tempo of the host's last block, as the processing thread published
// it for this side: the host closes the editor on its UI thread while its processing thread keeps
// running blocks (under the thread sanitizer, nothing may race). A tempo that is no tempo, or none
// that the report's float holds, is reported as 0, as when the host gives none.
TEST_F(AnalyticsProtocol, TheClosingReportNamesTheTempoOfTheHostsLastBlock)
{
    const AnalyticsSettings stores(server_, true);
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = MakeAudioUnit(host);
    ASSERT_NE(instance, nullptr);
    struct Case {
        double tempo;
        const char* reported;
    };
    const Case cases[] = {
        {120.0, "120.000000"},  {87.5, "87.500000"},  {1e9, "1000000000.000000"}, {std::nan(""), "0.000000"},
        {HUGE_VAL, "0.000000"}, {-120.0, "0.000000"}, {1e300, "0.000000"},
    };
    const auto tempos = [this] {
        std::vector<std::string> reported;
        for (const std::string& request : server_.Requests()) {
            const std::string body = LoopbackHttpServer::BodyOf(request);
            if (TestSupport::FormField(body, "ec") == "Tempo")
                reported.push_back(TestSupport::FormField(body, "ea").value_or("?"));
        }
        return reported;
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.tempo);
        ASSERT_EQ(Editor(*instance, HostProtocol::kEditorOpen), 0);
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::thread processing([&] {
            std::vector<float> left(128), right(128);
            float* channels[] = {left.data(), right.data()};
            HostProtocol::TransportBlock record{};
            record.tempo = c.tempo;
            record.state = 2;
            record.numerator = 4;
            record.denominator = 4;
            HostProtocol::ProcessBlockArgs args{};
            args.frameCount = 128;
            args.channels = channels;
            args.transport = &record;
            while (!stop.load()) {
                instance->Call(HostProtocol::Selector::ProcessBlock, Util::kProcessingThread, &args);
                ++blocks;
            }
        });
        for (int wait = 0; wait < 10000 && blocks.load() < 2; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(Editor(*instance, HostProtocol::kEditorClose), 0);
        stop = true;
        processing.join();
        ASSERT_GE(blocks.load(), 2);
        for (int wait = 0; wait < 10000 && tempos().size() <= i; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::vector<std::string> reported = tempos();
        ASSERT_EQ(reported.size(), i + 1);
        EXPECT_EQ(reported.back(), c.reported);
    }
}

// Connections to the collector that never send: the first holds the one-at-a-time server, the
// rest fill its accept queue, so that a new connection's handshake cannot complete (its SYN is
// dropped, and sent again a second later) until they are closed.
class CollectorQueueFilled {
public:
    explicit CollectorQueueFilled(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // More than the server's listen backlog of 8 and the one it serves.
        for (int i = 0; i < 24; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (socket < 0)
                continue;
            sockets_.push_back(socket);
            (void)::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
    }
    ~CollectorQueueFilled() { Free(); }
    void Free()
    {
        for (const int socket : sockets_)
            ::close(socket);
        sockets_.clear();
    }

private:
    std::vector<int> sockets_;
};

// A host may close the editor and destroy the instance at once. The closing hits that have not
// reached the collector yet (here: whose connections wait for the collector's full queue) go on
// without the instance and arrive once the collector takes them, and the destruction waits for
// none of them.
TEST_F(AnalyticsProtocol, ClosingHitsArriveWhenTheInstanceIsDestroyedRightAfterTheClose)
{
    const AnalyticsSettings stores(server_, true);
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = MakeAudioUnit(host);
    ASSERT_NE(instance, nullptr);
    const size_t creation = SystemReport().size();
    ASSERT_TRUE(server_.WaitForRequests(creation));
    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorOpen), 0);
    const size_t opened = creation + 3 + kStartupReport.size();
    ASSERT_TRUE(server_.WaitForRequests(opened));

    CollectorQueueFilled filled(server_.Port());
    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorClose), 0);
    const auto destroying = std::chrono::steady_clock::now();
    instance.reset();
    // Generous, for a loaded machine: a destruction that waited would wait for the queue.
    EXPECT_LT(std::chrono::steady_clock::now() - destroying, std::chrono::seconds(1));
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(server_.Requests().size(), opened) << "the collector's queue was full";

    filled.Free();
    ASSERT_TRUE(server_.WaitForRequests(opened + 4));
    std::vector<std::string> arrived;
    const std::vector<std::string> requests = server_.Requests();
    for (size_t i = opened; i < requests.size(); ++i)
        arrived.push_back(TestSupport::FormField(LoopbackHttpServer::BodyOf(requests[i]), "ec").value_or("?"));
    EXPECT_EQ(Sorted(arrived), Sorted({"Plugin Bitness", "Plugin Format", "Sampling Rate", "Tempo"}));
}

// Under an X server (the X11 run of this program), the loaded library's desktop is the display's
// primary monitor, set here wider than high: the creation's system report tells its width by its
// height, as does the editor's start-up report.
class X11AnalyticsProtocol : public AnalyticsProtocol {
protected:
    // The program's own display first, as in every X11 test of this program (and as a host that
    // shows windows of its own has it before it loads the library).
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
    }
};

TEST_F(X11AnalyticsProtocol, TheScreenResolutionIsTheDisplaysWidthByItsHeight)
{
    X11Screens::Layout screens;
    if (!screens.Available())
        GTEST_SKIP() << "the X server has no RandR 1.5 with an output to change";
    ASSERT_TRUE(screens.SetScreen(1000, 700));
    screens.Sync();

    const AnalyticsSettings stores(server_, true);
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = MakeAudioUnit(host);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(server_.WaitForRequests(4));
    const std::vector<std::string> creation = ReceivedHits(server_);
    EXPECT_NE(std::find(creation.begin(), creation.end(), "ScreenResolution: 1000 x 700"), creation.end())
        << ::testing::PrintToString(creation);
    EXPECT_EQ(stores.analytics.GetUInt(AnalyticsManager::kScreenWidthValue, 0), 1000u);
    EXPECT_EQ(stores.analytics.GetUInt(AnalyticsManager::kScreenHeightValue, 0), 700u);

    const size_t before = server_.Requests().size();
    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorOpen), 0);
    ASSERT_TRUE(server_.WaitForRequests(before + 6));
    std::optional<std::string> desktop;
    for (const std::string& request : server_.Requests()) {
        const std::string body = LoopbackHttpServer::BodyOf(request);
        if (TestSupport::FormField(body, "ea") == "Desktop Size")
            desktop = TestSupport::FormField(body, "el");
    }
    EXPECT_EQ(desktop, std::optional<std::string>("1000x700"));
    ASSERT_EQ(Editor(*instance, HostProtocol::kEditorClose), 0);
    ArgumentBlock stop(16);
    EXPECT_EQ(instance->Call(HostProtocol::Selector::Uninitialize, kUI, stop.Data()), 0);
    instance.reset();
}

TEST(AnalyticsFormats, TheReportNamesTheFormatInFull)
{
    struct Case {
        int32_t kind;
        const char* name;
    };
    const Case cases[] = {{0, "Standalone"}, {1, "DirectX"},    {3, "RTAS"},  {4, "AS"}, {6, "AAX Native"},
                          {7, "AAX AS"},     {9, "Audio Unit"}, {11, "VST3"}, {12, "?"}, {-1, "?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Text(PluginCore::GetFormatDisplayName(c.kind)), c.name);
    }
    EXPECT_EQ(Text(PluginCore::GetFormatName(9)), "AU") << "the short names stay for the version string";
}

// The user's switch in the editor, applied by the instance's handler: switched on after creation,
// the instance sends from then on without a system report; switched off, nothing more.
TEST_F(AnalyticsProtocol, TheEditorsSwitchStartsAndStopsEveryHit)
{
    const AnalyticsSettings stores(server_, false);
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 44100.0f, 1);
    const auto dispatch = [&plugin](int32_t selector, void* block) {
        return PluginEntry::Dispatch(HostProtocol::kMagic, selector, kUI, plugin.get(), block);
    };
    ArgumentBlock start(16);
    ASSERT_EQ(dispatch(HostProtocol::ToNumber(HostProtocol::Selector::Initialize), start.Data()), 0);
    HostProtocol::EditorBlock open{};
    ASSERT_EQ(dispatch(kEditor, &open), 0);
    const std::shared_ptr<UI::Canvas> canvas = plugin->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const auto post = [&canvas](bool immediate) {
        Command::PostEventCommand command(nullptr, Analytics::Event("Test", "posted", true));
        command.immediate = immediate;
        return canvas->GetCommandManager().Invoke(command);
    };
    const auto enable = [&canvas](bool on) {
        Command::EnableAnalyticsCommand command(nullptr, on);
        return canvas->GetCommandManager().Invoke(command);
    };

    EXPECT_TRUE(enable(true));
    EXPECT_TRUE(plugin->GetAnalytics().IsEnabled());
    EXPECT_TRUE(post(false));
    ASSERT_EQ(dispatch(HostProtocol::ToNumber(HostProtocol::Selector::Uninitialize), start.Data()), 0);
    ASSERT_TRUE(server_.WaitForRequests(1));
    EXPECT_EQ(ReceivedHits(server_), std::vector<std::string>{"Test: posted"}) << "flushed by the stop, no report";
    HostProtocol::EditorBlock close{};
    close.operation = HostProtocol::kEditorClose;
    ASSERT_EQ(dispatch(kEditor, &close), 0);
    ASSERT_TRUE(server_.WaitForRequests(5));
    EXPECT_EQ(ReceivedHits(server_, 1),
              Sorted({"Sampling Rate: 44100.000000", "Tempo: 0.000000", "Plugin Format: VST3", "Plugin Bitness: 64"}));

    // Off before the editor opens again: its start-up report stays on the machine too.
    EXPECT_TRUE(enable(false));
    EXPECT_FALSE(plugin->GetAnalytics().IsEnabled());
    ASSERT_EQ(dispatch(kEditor, &open), 0);
    EXPECT_TRUE(post(true));
    EXPECT_TRUE(post(false));
    ASSERT_EQ(dispatch(kEditor, &close), 0);
    ASSERT_EQ(dispatch(HostProtocol::ToNumber(HostProtocol::Selector::Uninitialize), start.Data()), 0);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(server_.Requests().size(), 5u);
    plugin.reset();
}

}  // namespace
