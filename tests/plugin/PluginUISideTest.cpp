#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "tasks/TaskQueue.h"
#include "QxBase/Util/ConfigFile.h"
#include "controller/ControllerSet.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "host/HostSide.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"

namespace {

constexpr uint32_t kProcessing = HostProtocol::kProcessingThread;
constexpr uint32_t kUI = HostProtocol::kUIThread;
// "Width" in the automatable list.
constexpr uint32_t kWidth = 3;

struct ParameterEvent {
    uint32_t kind;
    uint32_t index;
    float value;

    friend bool operator==(const ParameterEvent&, const ParameterEvent&) = default;
};

void PrintTo(const ParameterEvent& event, std::ostream* out)
{
    *out << "{kind " << event.kind << ", index " << event.index << ", value " << event.value << "}";
}

// The product's instance in the test program, seen from the host's side and from its editor's.
class PluginUISideTest : public ::testing::Test {
protected:
    void SetUp() override { plugin_ = PluginTest::MakeInstance(host_); }

    int32_t Call(HostProtocol::Selector selector, uint32_t threadIndex, void* args)
    {
        return PluginEntry::GuardedDispatch(HostProtocol::kMagic, HostProtocol::ToNumber(selector), threadIndex,
                                            plugin_.get(), args);
    }

    DSP::ElementDispatcher& Imager() { return *plugin_->GetTransform()->GetDSPSet().FindElement("Stereo Imager"); }
    Controller::FloatParam& WidthController()
    {
        Controller::FloatParam* controller = Imager().GetControllerSet().GetFloatController("Band 1 Width Percent");
        EXPECT_NE(controller, nullptr);
        return *controller;
    }

    // What host callback 1 was told, in order.
    std::vector<ParameterEvent> Events() const
    {
        std::vector<ParameterEvent> events;
        for (const Host::HostSide::Call& call : host_.CallsOf(HostProtocol::kHostParameterEvent)) {
            EXPECT_EQ(call.threadIndex, 1);
            ParameterEvent event{};
            if (call.data.size() == 12) {
                std::memcpy(&event.kind, call.data.data(), 4);
                std::memcpy(&event.index, call.data.data() + 4, 4);
                std::memcpy(&event.value, call.data.data() + 8, 4);
            }
            events.push_back(event);
        }
        return events;
    }

    Host::HostSide host_;
    std::unique_ptr<Plugin> plugin_;
};

// An edit made through the editor's controller reaches the host as begin, value and end on the
// host parameter that carries it; a drag is one begin and one end around its values.
TEST_F(PluginUISideTest, AnEditorSideChangeReachesTheHost)
{
    // Building the instance told the host nothing.
    EXPECT_TRUE(Events().empty());

    WidthController().SetValue(42.0f);
    EXPECT_EQ(Events(), (std::vector<ParameterEvent>{{0, kWidth, 0.0f}, {1, kWidth, 42.0f}, {2, kWidth, 42.0f}}));

    host_.Clear();
    {
        const auto drag = WidthController().BeginChange();
        WidthController().SetValue(50.0f);
        WidthController().SetValue(-20.0f);
    }
    EXPECT_EQ(Events(), (std::vector<ParameterEvent>{
                            {0, kWidth, 42.0f}, {1, kWidth, 50.0f}, {1, kWidth, -20.0f}, {2, kWidth, -20.0f}}));

    // The host's own change is not told back to it; a parameter it cannot automate is not told.
    host_.Clear();
    HostProtocol::ParameterValueBlock set{kWidth, 10.0f};
    ASSERT_EQ(Call(HostProtocol::Selector::SetParameterValue, kUI, &set), 0);
    Controller::FloatParam* other = Imager().GetControllerSet().GetFloatController("Crossover Q");
    ASSERT_NE(other, nullptr);
    other->SetValue(12.0f);
    EXPECT_TRUE(Events().empty());

    // Nor is what a re-preparation gives back.
    float format[2] = {44100.0f, 0.0f};
    const int32_t stereo = 1;
    std::memcpy(&format[1], &stereo, sizeof stereo);
    ASSERT_EQ(Call(HostProtocol::Selector::SetSampleRateAndLayout, kUI, format), 0);
    EXPECT_TRUE(Events().empty());
}

// An installed interceptor is asked first and may take the host's set for itself.
TEST_F(PluginUISideTest, TheHostSetInterceptorIsAskedBeforeASet)
{
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    int answer = 1;
    plugin_->SetHostSetInterceptor([&](uint32_t threadIndex, uint32_t index) {
        asked.emplace_back(threadIndex, index);
        return answer;
    });
    HostProtocol::ParameterValueBlock set{kWidth, 64.0f};
    EXPECT_EQ(Call(HostProtocol::Selector::SetParameterValue, kUI, &set), 0);
    EXPECT_EQ(Call(HostProtocol::Selector::SetParameterValue, kProcessing, &set), 0);
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{kUI, kWidth}, {kProcessing, kWidth}}));
    EXPECT_FLOAT_EQ(Imager().GetParamValue(kUI, "Band 1 Width Percent").Get<float>(), 0.0f);

    answer = 0;
    EXPECT_EQ(Call(HostProtocol::Selector::SetParameterValue, kUI, &set), 0);
    EXPECT_FLOAT_EQ(Imager().GetParamValue(kUI, "Band 1 Width Percent").Get<float>(), 64.0f);

    plugin_->SetHostSetInterceptor({});
    set.value = 12.0f;
    EXPECT_EQ(Call(HostProtocol::Selector::SetParameterValue, kUI, &set), 0);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_FLOAT_EQ(Imager().GetParamValue(kUI, "Band 1 Width Percent").Get<float>(), 12.0f);
}

// The host calls UI-thread selectors from a thread of its own while the thread that made the
// instance dispatches its timers: the idle work never runs beside them (ThreadSanitizer watches).
TEST_F(PluginUISideTest, IdleWorkAndUIThreadSelectorsNeverOverlap)
{
    TestSupport::ManualTickCount clock(Win::GetTickCount());
    const Win::ScopedTickClock installed(clock);
    ASSERT_EQ(Call(HostProtocol::Selector::Initialize, kUI, nullptr), 0);
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 150; ++i) {
            HostProtocol::ParameterValueBlock set{kWidth, static_cast<float>(i % 100)};
            EXPECT_EQ(Call(HostProtocol::Selector::SetParameterValue, kUI, &set), 0);
            std::vector<uint8_t> chunk = PluginTest::SaveState(*plugin_);
            if (i % 3 == 0) {
                EXPECT_EQ(PluginTest::CallState(*plugin_, 3, &chunk, 2000).failed, 0);
            }
        }
        done.store(true);
    });
    // Each pump is a full interval after the last, so that the idle timer is due every time.
    size_t ticks = 0;
    while (!done.load()) {
        clock.Advance(1000);
        ticks += Win::PumpMessages();
    }
    host.join();
    EXPECT_GT(ticks, 0u);
}

// The instance's settings store, cleared of what the test sets: it outlives instances.
class StoredSetting {
public:
    StoredSetting(const Plugin& plugin, const char* name)
        : store_(String("SOFTWARE/%1/%2")
                     .Arg(plugin.Definition().GetCompanyName())
                     .Arg(plugin.Definition().GetProductCode())),
          name_(name)
    {
        store_.DeleteValue(name_);
    }
    ~StoredSetting() { store_.DeleteValue(name_); }
    void Set(const char* value) { store_.SetString(name_, value); }

private:
    Util::ConfigFile store_;
    String name_;
};

TEST_F(PluginUISideTest, TheLanguageIsTheStoredOneWhenItIsKnown)
{
    StoredSetting language(*plugin_, "Lang");
    EXPECT_EQ(plugin_->GetLanguageCode(), "en");
    struct Case {
        const char* stored;
        const char* code;
    };
    const Case cases[] = {{"de", "de"}, {"KO", "ko"}, {"xx", "en"}, {"", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        language.Set(c.stored);
        EXPECT_EQ(plugin_->GetLanguageCode(), c.code);
    }
}

TEST_F(PluginUISideTest, TheUsersFolderIsMadeAndTheHelpIsWhereTheProductIsInstalled)
{
    const TestSupport::ScratchFolder scratch;
    const TestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME", scratch.Path().string());
    const PluginDefinition& definition = plugin_->Definition();
    const std::string expected =
        scratch.Path().string() + "/" + definition.GetCompanyName().Bytes() + "/" + definition.GetProductCode().Bytes();
    EXPECT_EQ(plugin_->GetUserDataFolder().CleanText().Bytes(), expected);
    EXPECT_TRUE(plugin_->GetUserDataFolder().DirectoryExists());

    StoredSetting installed(*plugin_, "InstallPath");
    const std::string help = definition.GetHelpPath().Bytes();
    ASSERT_FALSE(help.empty());
    // By default under the program-files folder, in the company's and the product's folders.
    const std::string byDefault = plugin_->GetHelpFilePath().Text().Bytes();
    const std::string tail =
        "/" + definition.GetCompanyName().Bytes() + "/" + definition.GetProductCode().Bytes() + "/" + help;
    ASSERT_GE(byDefault.size(), tail.size());
    EXPECT_EQ(byDefault.substr(byDefault.size() - tail.size()), tail);
    installed.Set("/opt/products/imager");
    EXPECT_EQ(plugin_->GetHelpFilePath().Text().Bytes(), "/opt/products/imager/" + help);
}

TEST_F(PluginUISideTest, ElementsGetAQueueThatRunsTheirTasksAtOnce)
{
    Util::TaskQueue* queue = Imager().GetHost()->GetTaskQueue();
    ASSERT_NE(queue, nullptr);
    std::thread::id ranOn;
    queue->Submit([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
