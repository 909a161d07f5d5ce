#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "context/PelluxContextBase.h"
#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "context/messaging/RemoteParams.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/ParamTypes.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/context/messaging/DataMuxTestSupport.h"
#include "tests/support/InProcessInstance.h"

namespace {

using namespace RemoteKVC;

constexpr const char* kWidthPath = "dsp.Stereo Imager.Band 1 Width Percent";

// The product's instance publishing its own key-value-coding root, asked by a second client of
// this process as another instance's subscriber would.
TEST(RemoteKVCProductTest, TheDSPSetsParametersAreReadWrittenAndWatchedRemotely)
{
    ASSERT_TRUE(TestSupport::BuiltDataMux()->IsLoaded());
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 48000.0f, 1);
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                    HostProtocol::kUIThread, plugin.get(), nullptr),
              0);
    auto& context = dynamic_cast<Context::PelluxContextBase&>(plugin->GetContext());
    ASSERT_NE(context.GetRootMap(), nullptr);
    Controller::FloatParam* width =
        Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(context.GetRootMap(), kWidthPath);
    ASSERT_NE(width, nullptr);

    auto publishing = std::make_shared<IPC::MessageClient_Plexhub>(48000.0f, 2, TestSupport::BuiltRegistry());
    const std::shared_ptr<Publisher> publisher = Publisher::Create(
        *context.GetRootMap(), publishing, [](Publisher&) {}, Util::QxUUID());

    IPC::MessageClient_Plexhub asking(48000.0f, 2, TestSupport::BuiltRegistry());
    DestructorObserver tracker;
    std::vector<Answer> got, setResults, subscribeResults;
    std::vector<Event> events;
    asking.AddHandler(kGotMessage, &tracker,
                      [&](const IPC::Payload& p, uint32_t) { got.push_back(*ReadGot(ViewOf(p))); });
    asking.AddHandler(kSetResultMessage, &tracker,
                      [&](const IPC::Payload& p, uint32_t) { setResults.push_back(*ReadSetResult(ViewOf(p))); });
    asking.AddHandler(kSubscribeResultMessage, &tracker, [&](const IPC::Payload& p, uint32_t) {
        subscribeResults.push_back(*ReadSubscribeResult(ViewOf(p)));
    });
    asking.AddHandler(kEventMessage, &tracker,
                      [&](const IPC::Payload& p, uint32_t) { events.push_back(*ReadEvent(ViewOf(p))); });
    const auto request = [&](const char* type) {
        return Request{publisher->GetUUID(), String(kWidthPath), String(type), {}};
    };

    asking.Send(kGetMessage, PackRequest(request("float")).View());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].success);
    EXPECT_EQ(got[0].bytes, EncodeFloatValue(width->GetValue()));
    asking.Send(kGetMessage, PackRequest(request("enum")).View());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].success);
    EXPECT_TRUE(got[1].bytes.empty());

    // The metadata describe the DSP parameter as its controller reports it.
    asking.Send(kSubscribeMessage, PackRequest(request("float")).View());
    ASSERT_EQ(subscribeResults.size(), 1u);
    ASSERT_TRUE(subscribeResults[0].success);
    const std::optional<RemoteParams_details::FloatParamInfo> info =
        RemoteParams_details::ReadFloatParamInfo(subscribeResults[0].bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->minimum, width->GetRange().minimum);
    EXPECT_EQ(info->maximum, width->GetRange().maximum);
    EXPECT_EQ(info->defaultValue, width->GetDefault());
    EXPECT_EQ(info->units, width->GetUnits());

    // A remote set reaches the parameter through its setter, and the subscriber hears of it.
    Request set = request("float");
    set.value = EncodeFloatValue(50.0f);
    asking.Send(kSetMessage, PackSet(set).View());
    ASSERT_EQ(setResults.size(), 1u);
    EXPECT_TRUE(setResults[0].success);
    EXPECT_FLOAT_EQ(width->GetValue(), 50.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kvcPath, kWidthPath);
    EXPECT_EQ(DecodeFloatValue(events[0].eventData), width->GetValue());
}

}  // namespace
