/*
 * Starts contexts and whole plug-in instances in one process and checks how they find, name,
 * describe and leave each other. A context exposes its parameters under key paths such as
 * "vantage2.outputGain", which the tests read back, while a SiblingProbe listens from outside for
 * what is announced. Much of the control flow follows one pattern: Refresh, a restored UUID or a
 * replaced transform leaves a republish pending, and the next OnTimer carries it out as a goodbye
 * and a hello. A rebuild replaces the descriptions, so parameters below them have to be looked up
 * again afterwards. The last two tests run an instance without the shared library and flood one
 * with random messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/CriticalSection.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/Value.h"
#include "context/PelluxContextBase.h"
#include "context/messaging/IPCPublisherCreator.h"
#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/PelluxIPCInterface.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "platform/registry/Registry.h"
#include "plugin/PluginFactoryImpl.h"
#include "plugin/ThreadController.h"
#include "tests/context/InstanceTestSupport.h"
#include "tests/context/messaging/DataMuxTestSupport.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/ProductContextSettings.h"
#include "ui/canvas/Canvas.h"

// The context's inter-instance start-up, on contexts and instances linked into the test program
// (which find the shared-data library of this build as a user's registry would name it).
namespace {

using Context::PelluxContextBase;
using Controller::KeyValueCoding;
using Controller::Param;
using RemoteKVC::kGoodbyeMessage;
using RemoteKVC::kHelloMessage;
using TestSupport::SiblingProbe;
using Util::QxUUID;

constexpr const char* kNamePath = "Global UI.Plugin Name";

// Gives null when the path leads nowhere, which the tests use to show that a parameter is absent.
// The context owns the parameter. One below "vantage2" or "spectrogram" must be looked up again
// after a rebuild; the plug-in name stays the same object.
Param<String>* Text(PelluxContextBase& context, const char* path)
{
    return KeyValueCoding::FindByKeyPath<Param<String>>(context.GetRootMap(), path);
}

// Needs a context that has an interface: with no instance name or in the reduced edition that
// pointer is null. The UUID is a copy, so a test can keep it past a restart and compare.
QxUUID UUIDOf(PelluxContextBase& context)
{
    return context.GetIPCInterface()->GetPublisher()->GetUUID();
}

// The store and the host side are members, so they outlive the contexts and instances, which are
// locals of the test bodies.
class ContextIPCTest : public ::testing::Test {
protected:
    std::unique_ptr<PelluxContextBase> MakeContext(
        PelluxContextBase::Settings settings = TestSupport::ProductContextSettings())
    {
        // The settings come in by value and are moved on, so a test can change its own copy first.
        // The context gets no root here; the test for creator contexts passes one.
        auto context = std::make_unique<PelluxContextBase>(nullptr, nullptr, std::move(settings));
        context->Initialize(nullptr, &store_);
        return context;
    }

    // A product instance linked in, started by its start-up selector.
    std::unique_ptr<Plugin> StartInstance()
    {
        std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host_, 48000.0f, 1);
        // Start-up goes through the plug-in's entry point, and 0 is the expected answer.
        // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a
        // failed start is reported but the instance is still handed back.
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::Initialize),
                                  HostProtocol::kUIThread, plugin.get(), nullptr),
            0);
        return plugin;
    }
    static PelluxContextBase& ContextOf(Plugin& plugin)
    {
        // A cast to a reference throws std::bad_cast if the context is of another class, so there
        // is no null to check for.
        return dynamic_cast<PelluxContextBase&>(plugin.GetContext());
    }

    Util::ConfigFile store_{String("SOFTWARE/QxTest/ContextIPC")};
    Host::HostSide host_;
};

// What the settings let the context make: an unengaged name nothing inter-instance, the reduced
// edition only the plug-in type.
TEST_F(ContextIPCTest, TheSettingsDecideWhatTheContextJoins)
{
    struct Case {
        const char* what;
        std::optional<String> name;
        int64_t edition;
        bool type, client, descriptions;
    };
    // What counts is whether the name is engaged, not its text. The type needs just the name,
    // while the client, the interface and the descriptions also need edition 0.
    const Case cases[] = {
        {"the product", String(""), 0, true, true, true},
        {"no instance name", std::nullopt, 0, false, false, false},
        {"the reduced edition", String(""), 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PelluxContextBase::Settings settings = TestSupport::ProductContextSettings();
        settings.instanceName = c.name;
        settings.edition = c.edition;
        auto context = MakeContext(settings);
        EXPECT_EQ(context->GetPluginTypeParam() != nullptr, c.type);
        if (c.type) {
            EXPECT_EQ(context->GetPluginTypeParam()->GetValue(), String("Pellux IPC 1"));
        }
        EXPECT_EQ(context->GetMessageClient() != nullptr, c.client);
        EXPECT_EQ(context->GetIPCInterface() != nullptr, c.client);
        // ValueForKey gives an empty boost::any for a key that is not there. The two description
        // roots and the two texts under "Global UI" come and go together. In the reduced edition
        // the type parameter therefore exists on the context but cannot be reached by its path.
        for (const char* root : {"vantage2", "spectrogram"})
            EXPECT_EQ(context->GetRootMap()->ValueForKey(root).empty(), !c.descriptions) << root;
        EXPECT_EQ(Text(*context, kNamePath) != nullptr, c.descriptions);
        EXPECT_EQ(Text(*context, "Global UI.Plugin Type") != nullptr, c.descriptions);

        // Without an interface only the groups are written, and neither entry is applied.
        const Util::Dictionary state = context->GetState();
        EXPECT_EQ(state.GetString("PluginUUID").has_value(), c.client);
        EXPECT_EQ(state.GetString("Plugin Name").has_value(), c.client);
        EXPECT_TRUE(state.GetDictionary("Params"));
        EXPECT_TRUE(state.GetDictionary("Global UI"));
        if (!c.client) {
            // The foreign entries go into a copy, so the saved state stays as the reference. Its
            // size of 2 stands for the two groups, "Params" and "Global UI", with nothing else at
            // the top level.
            Util::Dictionary foreign = state;
            foreign["PluginUUID"] = Util::Value(QxUUID::Create().ToString());
            foreign["Plugin Name"] = Util::Value(String("Drums"));
            context->SetState(foreign);
            EXPECT_EQ(Util::Value(context->GetState()), Util::Value(state));
            EXPECT_EQ(state.size(), 2u);
        }
    }
}

TEST_F(ContextIPCTest, ADescriptionWithoutAnInterfaceShowsTheGivenUUIDOrNone)
{
    PelluxContextBase::Settings settings = TestSupport::ProductContextSettings();
    settings.edition = 1;
    auto context = MakeContext(settings);
    const QxUUID uuid = QxUUID::Create();
    // With no interface to supply a UUID, an all-zero one is shown as a null string and not as a
    // text of zeros.
    EXPECT_TRUE(context->CreateInstanceDescription(QxUUID()).mothershipUUID->GetValue().IsNull());
    EXPECT_EQ(context->CreateInstanceDescription(uuid).mothershipUUID->GetValue(), uuid.ToString());
}

TEST_F(ContextIPCTest, TheNameAndTheMothershipNameFollowThePluginName)
{
    auto context = MakeContext();
    Param<String>* name = Text(*context, kNamePath);
    ASSERT_NE(name, nullptr);
    // No refresh or timer tick is needed between setting the name and reading it: the change
    // reaches the three description fields directly.
    for (const char* text : {"Lead Vox", "", "Drums 3"}) {
        SCOPED_TRACE(text);
        name->SetValue(String(text));
        EXPECT_EQ(Text(*context, "vantage2.name")->GetValue(), String(text));
        EXPECT_EQ(Text(*context, "vantage2.mothershipName")->GetValue(), String(text));
        EXPECT_EQ(Text(*context, "spectrogram.name")->GetValue(), String(text));
    }
    // A rebuild keeps the name and the parameter itself (the editor's name field holds it).
    context->Refresh();
    // Compares addresses and not texts: the parameter must be the same object after the rebuild,
    // since others hold on to it.
    EXPECT_EQ(Text(*context, kNamePath), name);
    EXPECT_EQ(name->GetValue(), String("Drums 3"));
    EXPECT_EQ(Text(*context, "vantage2.mothershipUUID")->GetValue(), UUIDOf(*context).ToString());
}

// The editor's canvas is handed the rebuilt descriptions, never left with the ones that went.
TEST_F(ContextIPCTest, AnOpenEditorFollowsTheRebuiltDescriptions)
{
    auto context = MakeContext();
    UI::Canvas canvas("UI/Layouts");
    context->RegisterKeyValueRoots(&canvas);
    // The first pass checks the canvas against the original descriptions and then refreshes; the
    // second makes the same checks against the rebuilt ones. Both sides are looked up anew in each
    // pass, so a canvas that still held the old map would fail.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        SCOPED_TRACE(rebuild);
        // The map is converted to the base pointer that the lookup returns, so the check asks for
        // the same object and not for equal contents.
        EXPECT_EQ(KeyValueCoding::FindByKeyPath<KeyValueCoding>(&canvas, "vantage2"),
                  static_cast<KeyValueCoding*>(context->GetInstanceDescription().map.get()));
        EXPECT_EQ(KeyValueCoding::FindByKeyPath<Param<String>>(&canvas, "spectrogram.version"),
                  Text(*context, "spectrogram.version"));
        if (rebuild == 0)
            context->Refresh();
    }
    context->UnregisterKeyValueRoots();
    EXPECT_TRUE(canvas.ValueForKey("vantage2").empty());
}

TEST_F(ContextIPCTest, NamesAreUniqueAmongTheReachableInstancesOfThePluginType)
{
    // The three contexts stay alive together, because a name is compared with those of instances
    // that can be reached. The first gets the base name, and the next two get it with " 2" and "
    // 3" added.
    auto first = MakeContext();
    auto second = MakeContext();
    auto third = MakeContext();
    EXPECT_EQ(Text(*first, kNamePath)->GetValue(), String(""));
    EXPECT_EQ(Text(*second, kNamePath)->GetValue(), String(" 2"));
    EXPECT_EQ(Text(*third, kNamePath)->GetValue(), String(" 3"));

    // A publisher of another plug-in type under the same name does not count.
    Controller::KeyValueCodingMap root, global;
    // A publisher put together by hand, of type "Other IPC 1" and named "Named". The maps hold
    // plain pointers to the parameters, which are declared before the publisher and so outlive it.
    auto type = std::make_shared<Controller::StringParam>(
        std::make_unique<Controller::ParamMemoryStorage<String>>(String("Other IPC 1")));
    auto name = std::make_shared<Controller::StringParam>(
        std::make_unique<Controller::ParamMemoryStorage<String>>(String("Named")));
    // A boost::any gives its value back only as the exact type that was stored, so the pointers
    // are cast to their base types before they go in.
    global.SetValueForKey("Plugin Type", boost::any(static_cast<Controller::KVCObject*>(type.get())));
    global.SetValueForKey("Plugin Name", boost::any(static_cast<Controller::KVCObject*>(name.get())));
    root.SetValueForKey("Global UI", boost::any(static_cast<KeyValueCoding*>(&global)));
    auto client = std::make_shared<IPC::MessageClient_Plexhub>(44100.0f, 2, TestSupport::BuiltRegistry());
    const auto other = RemoteKVC::Publisher::Create(
        root, client, [](RemoteKVC::Publisher&) {}, QxUUID());
    // Asks for the name that the other publisher already has, and gets it without a number because
    // the types differ.
    PelluxContextBase::Settings named = TestSupport::ProductContextSettings();
    named.instanceName = String("Named");
    auto fourth = MakeContext(named);
    EXPECT_EQ(Text(*fourth, kNamePath)->GetValue(), String("Named"));
    const std::vector<RemoteKVC::PublisherName> listed = fourth->GetIPCInterface()->ListSiblingInstances();
    // The list holds the first three contexts. It leaves out the asking instance itself and the
    // publisher of the other type.
    EXPECT_EQ(listed.size(), 3u);
    for (const auto& sibling : listed)
        EXPECT_NE(sibling.uuid, other->GetUUID());
}

TEST_F(ContextIPCTest, ARestartedPublisherKeepsItsUUID)
{
    auto context = MakeContext();
    // Created after the context, so it does not hear that one's first hello; the two messages
    // counted below come from the restart alone.
    SiblingProbe probe;
    const QxUUID uuid = UUIDOf(*context);
    // While a publisher is running, an all-zero UUID means that the present one is to be kept.
    context->GetIPCInterface()->RestartPublisher(QxUUID());
    ASSERT_EQ(probe.heard.size(), 2u);
    EXPECT_EQ(probe.heard[0].name, kGoodbyeMessage);
    EXPECT_EQ(probe.heard[1].name, kHelloMessage);
    EXPECT_EQ(probe.heard[0].uuid, uuid);
    EXPECT_EQ(probe.heard[1].uuid, uuid);
    EXPECT_EQ(UUIDOf(*context), uuid);

    // Without a publisher, an all-zero UUID asks for a fresh one.
    std::shared_ptr<Controller::KeyValueCodingMap> root = std::make_shared<Controller::KeyValueCodingMap>();
    auto client = std::make_shared<IPC::MessageClient_Plexhub>(44100.0f, 2, TestSupport::BuiltRegistry());
    Context::PelluxIPCInterface fresh(root, client, QxUUID(), {String("Pellux IPC 1")});
    EXPECT_NE(fresh.GetPublisher()->GetUUID(), QxUUID());
    EXPECT_NE(fresh.GetPublisher()->GetUUID(), uuid);
    // A UUID that a reachable publisher holds is not taken either.
    Context::PelluxIPCInterface taken(root, client, uuid, {String("Pellux IPC 1")});
    // The first context is still alive and publishing under this UUID, so the new interface has to
    // settle for another.
    EXPECT_NE(taken.GetPublisher()->GetUUID(), uuid);
}

// The refresh and a restored UUID leave a republish pending; the timer restarts the publisher once.
TEST_F(ContextIPCTest, TheTimerRepublishesOnlyWhatARefreshOrARestoreLeftPending)
{
    auto context = MakeContext();
    SiblingProbe probe;
    // A tick with nothing pending sends nothing. After the refresh, one tick sends two messages,
    // the goodbye and the hello, and clears the flag, so the tick after that leaves the count at
    // 2.
    context->OnTimer();
    EXPECT_TRUE(probe.heard.empty());
    context->Refresh();
    EXPECT_TRUE(context->IsRepublishPending());
    EXPECT_TRUE(probe.heard.empty()) << "not at once";
    context->OnTimer();
    EXPECT_EQ(probe.heard.size(), 2u);
    EXPECT_FALSE(context->IsRepublishPending());
    context->OnTimer();
    EXPECT_EQ(probe.heard.size(), 2u);

    // A malformed saved UUID parses to the all-zero one, which is offered like any other; the
    // restart then gives the instance a fresh UUID.
    probe.Clear();
    // Starts from a state that the context saved itself, so that the UUID is the one bad entry.
    Util::Dictionary state = context->GetState();
    state["PluginUUID"] = Util::Value(String("not a uuid"));
    context->SetState(state);
    EXPECT_EQ(UUIDOf(*context), QxUUID());
    EXPECT_TRUE(context->IsRepublishPending());
    context->OnTimer();
    EXPECT_NE(UUIDOf(*context), QxUUID());
    EXPECT_EQ(Text(*context, "vantage2.mothershipUUID")->GetValue(), QxUUID().ToString());
}

// Only a pending republish brings the DSP set's new configuration to the descriptions.
TEST_F(ContextIPCTest, ANewConfigurationWaitsForAPendingRepublish)
{
    // A whole instance and not a bare context, since the test needs a DSP set whose configuration
    // can change.
    auto plugin = StartInstance();
    PelluxContextBase& context = ContextOf(*plugin);
    auto* channels =
        KeyValueCoding::FindByKeyPath<Controller::EnumParam>(context.GetRootMap(), "vantage2.channelConfig");
    ASSERT_NE(channels, nullptr);
    // The value after start-up. Preparing the transform with 0 below changes the set's
    // configuration, but this parameter goes on showing 1 until a republish.
    EXPECT_EQ(channels->GetValue(), 1u);
    SiblingProbe probe;
    {
        // As the instance prepares its transform: under its processing lock, then its UI lock.
        ThreadController& threads = plugin->GetThreadController();
        // The inner scope ends before the timer is called, so both locks are free by then. Keep
        // the order, processing lock first: two threads that take the same two locks in opposite
        // orders can deadlock.
        const Atomic::CriticalSection::ScopedLock processing(*threads.GetProcessingLock());
        const Atomic::CriticalSection::ScopedLock ui(*threads.GetUILock());
        plugin->GetTransform()->Prepare(48000.0f, 0);
    }
    // Nothing is pending yet, so the tick neither announces the new configuration nor carries it
    // over.
    context.OnTimer();
    EXPECT_TRUE(probe.heard.empty());
    EXPECT_EQ(channels->GetValue(), 1u);
    context.Refresh();
    context.OnTimer();
    EXPECT_EQ(probe.heard.size(), 2u);
    // Looked up again, because the refresh has rebuilt the descriptions and the old pointer may
    // belong to a parameter that is gone.
    channels = KeyValueCoding::FindByKeyPath<Controller::EnumParam>(context.GetRootMap(), "vantage2.channelConfig");
    EXPECT_EQ(channels->GetValue(), 0u);
}

// The two entries of the state, on the product's own instances.
TEST_F(ContextIPCTest, TheStateKeepsTheNameAndTheUUIDOfTheInstance)
{
    // With two instances running, the second is called " 2", so its present name can be told from
    // the base name in the default state.
    auto first = StartInstance();
    auto second = StartInstance();
    PelluxContextBase& context = ContextOf(*second);
    ASSERT_NE(context.GetIPCInterface(), nullptr);
    EXPECT_EQ(Text(context, kNamePath)->GetValue(), String(" 2"));

    const Util::Dictionary state = context.GetState();
    EXPECT_EQ(state.GetString("PluginUUID"), UUIDOf(context).ToString());
    EXPECT_EQ(state.GetString("Plugin Name"), String(" 2"));
    // The default state carries the base name in both places, at the top and inside the group, but
    // has no UUID entry.
    const Util::Dictionary defaults = context.GetDefaultState();
    EXPECT_FALSE(defaults.GetString("PluginUUID"));
    EXPECT_EQ(defaults.GetString("Plugin Name"), String("")) << "the base name";
    EXPECT_EQ(defaults.GetDictionary("Global UI").value_or(Util::Dictionary()).GetString("Plugin Name"), String(""));

    struct Case {
        const char* what;
        // An entry that is not engaged is left out of the dictionary altogether, which differs
        // from one with an empty name.
        std::optional<const char*> top;
        std::optional<const char*> inGroup;
        const char* expected;
    };
    const Case cases[] = {
        {"top level only", "Bass", std::nullopt, "Bass"},
        {"inside the group only", std::nullopt, "Keys", "Keys"},
        {"both: the group's wins", "Bass", "Keys", "Keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Util::Dictionary applied;
        if (c.top)
            applied["Plugin Name"] = Util::Value(String(*c.top));
        if (c.inGroup)
            applied["Global UI"] = Util::Value(Util::Dictionary{{"Plugin Name", Util::Value(String(*c.inGroup))}});
        // Puts the old name back before each row. The last two rows both expect "Keys", so without
        // this the third could pass on what the second had left.
        Text(context, kNamePath)->SetValue(String(" 2"));
        context.SetState(applied);
        EXPECT_EQ(Text(context, kNamePath)->GetValue(), String(c.expected));
        EXPECT_FALSE(context.IsRepublishPending()) << "no UUID, no rebuild";
    }
    // The host's default state brings the name back, never the UUID.
    const QxUUID uuid = UUIDOf(context);
    // The name is still "Keys" from the last row, so its return to " 2" shows that the default
    // state was applied. The UUID in it is a new one, which the instance must ignore.
    Util::Dictionary hostDefault = state;
    hostDefault["PluginUUID"] = Util::Value(QxUUID::Create().ToString());
    context.SetDefaultState(hostDefault);
    EXPECT_EQ(Text(context, kNamePath)->GetValue(), String(" 2"));
    EXPECT_EQ(UUIDOf(context), uuid);
}

// A sibling's subscriber knows the instance while it runs and lets it go when it is destroyed.
TEST_F(ContextIPCTest, ADestroyedInstanceLeavesItsSiblingsSet)
{
    auto first = StartInstance();
    auto second = StartInstance();
    const QxUUID uuid = UUIDOf(ContextOf(*second));
    // A reference into the first instance's interface, so that instance has to stay alive while it
    // is used.
    const auto& subscriber = ContextOf(*first).GetIPCInterface()->GetSubscriber();
    EXPECT_EQ(subscriber->GetPublishers().count(uuid), 1u);
    // Destroys the second instance on the spot. The subscriber has dropped it by the time the call
    // returns, without a timer tick.
    second.reset();
    EXPECT_EQ(subscriber->GetPublishers().count(uuid), 0u);
}

// A transform that replaces the DSP set takes the descriptions along; no sibling's subscription
// outlives the set it watched.
TEST_F(ContextIPCTest, ReplacingTheTransformRepublishesOverTheNewSet)
{
    auto plugin = StartInstance();
    PelluxContextBase& context = ContextOf(*plugin);
    const QxUUID uuid = UUIDOf(context);
    SiblingProbe probe;
    // Opens a stream and a plain value on the old set, so that subscriptions are in place when the
    // set is replaced.
    ASSERT_TRUE(probe.Subscribe(uuid, "vantage2.audio", "DataStreamResult"));
    ASSERT_TRUE(probe.Subscribe(uuid, "vantage2.outputGain", "float"));
    // The factory returns a raw pointer, which the unique_ptr takes over at once. The transform is
    // initialized before the plug-in gets it.
    std::unique_ptr<DSP::TransformBase> replacement(PluginFactoryImpl::GetInstance()->CreateTransform(*plugin));
    replacement->Initialize();
    plugin->ReplaceTransform(std::move(replacement));
    EXPECT_TRUE(context.IsRepublishPending());
    context.OnTimer();
    EXPECT_EQ(UUIDOf(context), uuid);
    // Looked up after the replacement, so this is the gain of the new set. When the 2.0 set here
    // shows up in "vantage2.outputGain", the rebuilt description is bound to the new set and not
    // to the old one.
    auto* gain = KeyValueCoding::FindByKeyPath<Controller::FloatParam>(context.GetRootMap(),
                                                                       "dsp.Gain Output.Gain Output Locked");
    ASSERT_NE(gain, nullptr);
    gain->SetValue(2.0f);
    EXPECT_EQ(
        KeyValueCoding::FindByKeyPath<Controller::FloatParam>(context.GetRootMap(), "vantage2.outputGain")->GetValue(),
        2.0f);
    EXPECT_TRUE(probe.Subscribe(uuid, "vantage2.audio", "DataStreamResult"));

    // With no transform the descriptions go at once, without waiting for a tick, and a
    // subscription to them is refused. The name is still answered: it lives under "Global UI", and
    // the publisher itself keeps running.
    plugin->ReplaceTransform(nullptr);
    EXPECT_TRUE(context.GetRootMap()->ValueForKey("vantage2").empty());
    EXPECT_FALSE(probe.Subscribe(uuid, "vantage2.audio", "DataStreamResult"));
    EXPECT_TRUE(probe.GetText(uuid, kNamePath));
}

// A context that also creates publishers is told at the four points, in order.
class CreatorContext final : public PelluxContextBase, public Context::IPCPublisherCreator {
public:
    using PelluxContextBase::PelluxContextBase;
    ~CreatorContext() override = default;

    // The callbacks add a word each to one shared list, so a single comparison covers both which
    // of them came and in what order. A null client gets a word of its own and cannot pass
    // unnoticed.
    void OnMessageClientCreated(const std::shared_ptr<IPC::MessageClientInterface>& client) override
    {
        calls.push_back(client != nullptr ? "client" : "no client");
    }
    void OnInstanceDescriptionsPublished() override { calls.push_back("published"); }
    void OnPublisherRestarted() override { calls.push_back("restarted"); }
    void OnSignalSourceConnected() override { calls.push_back("connected"); }
    void OnSourcesChanged() override { calls.push_back("changed"); }
    void OnSourcesCleared() override { calls.push_back("cleared"); }

    std::vector<std::string> calls;
};

// Serves as both the context's root and the provider of its signal source. The source is made
// along with the root and is public, so a test can emit its signals directly.
class SourceRoot final : public Controller::KeyValueCodingMap, public Context::IPCSignalSourceProvider {
public:
    std::shared_ptr<Context::IPCSignalSource> GetIPCSignalSource() override { return source; }
    std::shared_ptr<Context::IPCSignalSource> source = std::make_shared<Context::IPCSignalSource>();
};

TEST_F(ContextIPCTest, ACreatorContextIsToldAtTheFourPoints)
{
    // Declared before the contexts so that it outlives them: they are given its address and
    // connect to its signals.
    SourceRoot root;
    CreatorContext context(nullptr, nullptr, TestSupport::ProductContextSettings());
    context.Initialize(&root, &store_);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"client", "published", "connected"}));

    context.calls.clear();
    // Two of the calls come straight from the signals, "changed" and "cleared". Refresh brings
    // "published" and "connected", and "restarted" waits for the timer.
    root.source->SourcesChanged.Emit();
    context.Refresh();
    context.OnTimer();
    root.source->SourcesCleared.Emit();
    EXPECT_EQ(context.calls, (std::vector<std::string>{"changed", "published", "connected", "restarted", "cleared"}));

    // Connected again, not twice.
    context.calls.clear();
    // If this added a second connection to the first, the one signal below would be recorded as
    // "changed" twice.
    context.ConnectPublisherCreator();
    root.source->SourcesChanged.Emit();
    EXPECT_EQ(context.calls, (std::vector<std::string>{"connected", "changed"}));

    // The reduced edition makes no client and so calls nothing.
    PelluxContextBase::Settings reduced = TestSupport::ProductContextSettings();
    reduced.edition = 1;
    // Uses the same root as the first context, which is still connected and records the signal in
    // its own list. The check looks at the quiet context alone.
    CreatorContext quiet(nullptr, nullptr, reduced);
    quiet.Initialize(&root, &store_);
    root.source->SourcesChanged.Emit();
    quiet.Refresh();
    quiet.OnTimer();
    EXPECT_TRUE(quiet.calls.empty());
}

// Without the shared-data library the instance works alone under the settings' name. The library
// is loaded once per process: the case runs in a child process of its own, where it is the first.
TEST(ContextIPCAlone, AnInstanceThatCannotReachTheLibraryWorksAlone)
{
    // In this style GoogleTest starts the program afresh for the child and runs just this test
    // there, so no earlier test can have loaded the library. The "fast" style would fork the
    // running process, along with what it had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child points the library's path at a place that does not exist and starts two contexts.
    // The second is the one examined: if it could see the first, it would be given a number and
    // list a sibling. It still has a client, with the ID 0, and a UUID that its state and its
    // description agree on. The exit code carries the verdict back, 0 for a pass. std::exit ends
    // the process without destroying the locals, so the contexts are not shut down here.
    EXPECT_EXIT(
        {
            // The child's settings of its own: a death test's process shares the program's
            // settings folder, and its later tests must still reach the library.
            auto settings = std::make_shared<TestSupport::FakeRegistry>();
            ::Registry::SetCurrentUser(settings);
            const String key = String("SOFTWARE\\%1\\%2").Arg("Tavrion").Arg("Plexhub3");
            Util::ConfigFile(key, settings).SetString("SharedLibraryPath", "/nonexistent");
            Util::ConfigFile store(String("SOFTWARE/QxTest/ContextAlone"));
            PelluxContextBase first(nullptr, nullptr, TestSupport::ProductContextSettings());
            first.Initialize(nullptr, &store);
            PelluxContextBase second(nullptr, nullptr, TestSupport::ProductContextSettings());
            second.Initialize(nullptr, &store);
            const Util::Dictionary state = second.GetState();
            const bool alone = second.GetMessageClient() != nullptr && second.GetMessageClient()->ClientId() == 0 &&
                               Text(second, kNamePath)->GetValue() == String("") &&
                               state.GetString("PluginUUID") == UUIDOf(second).ToString() &&
                               Text(second, "vantage2.mothershipUUID")->GetValue() == UUIDOf(second).ToString() &&
                               second.GetIPCInterface()->ListSiblingInstances().empty();
            std::exit(alone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Whatever a sibling sends, well-formed or not, the instance keeps working: it still saves a state
// that reads back, publishes under its UUID and answers its description.
TEST_F(ContextIPCTest, NothingASiblingSendsBreaksTheInstance)
{
    auto plugin = StartInstance();
    PelluxContextBase& context = ContextOf(*plugin);
    const QxUUID uuid = UUIDOf(context);
    SiblingProbe probe;
    // Mixes parameters that exist with a whole root, an empty path and a key that is not there.
    const char* const paths[] = {"vantage2.outputGain",
                                 "vantage2.name",
                                 "vantage2.audio",
                                 "vantage2.channelConfig",
                                 "vantage2.spectrumType",
                                 "spectrogram.audio",
                                 "Global UI.Plugin Name",
                                 "Global UI.PluginWidth",
                                 "vantage2",
                                 "",
                                 "vantage2.nothing",
                                 "dsp.Gain Output.Gain Output Locked"};
    const char* const kinds[] = {"float", "string", "enum", "bool", "DataStreamResult", "SpectrumResult", ""};
    const char* const names[] = {RemoteKVC::kSetMessage, RemoteKVC::kGetMessage, RemoteKVC::kSubscribeMessage,
                                 RemoteKVC::kUnsubscribeMessage, RemoteKVC::kRequestUUIDsMessage};
    // The seed is fixed, and the C++ standard defines the sequence of mt19937, so a failure comes
    // back with the same messages. Adding or removing a draw changes the messages that follow it.
    std::mt19937 random(99);
    for (int i = 0; i < 3000; ++i) {
        // Path, kind and message name are drawn independently, so many requests do not fit
        // together, such as a "float" for the plug-in's name.
        const char* const path = paths[random() % std::size(paths)];
        const char* const kind = kinds[random() % std::size(kinds)];
        const char* const name = names[random() % std::size(names)];
        // Between 0 and 8 random bytes: four make up a float, while the other lengths are too
        // short or too long for one.
        RemoteKVC::Bytes value(random() % 9);
        for (uint8_t& byte : value)
            byte = static_cast<uint8_t>(random());
        // The payload is packed as a set request, whichever of the five names it is then sent
        // under.
        RemoteKVC::Bytes payload =
            RemoteKVC::PackSet(RemoteKVC::Request{uuid, String(path), String(kind), value}).Release();
        // Now and then a payload cut short or with a byte changed.
        if (random() % 3 == 0 && !payload.empty())
            payload.resize(random() % payload.size());
        // The payload is tested again because the cut above may have left no bytes, and a
        // remainder by zero is undefined. That cut always shortens: a remainder of the size is at
        // most one less than the size.
        if (random() % 3 == 0 && !payload.empty())
            payload[random() % payload.size()] = static_cast<uint8_t>(random());
        probe.Client().Send(name, IPC::Payload{payload.data(), payload.size()});
    }
    // Gives the context a tick after the flood, so that a republish left pending by it would be
    // carried out before the checks.
    context.OnTimer();
    EXPECT_EQ(UUIDOf(context), uuid);
    EXPECT_EQ(probe.GetText(uuid, "vantage2.version"), "2.0.1");
    auto* gain = KeyValueCoding::FindByKeyPath<Controller::FloatParam>(context.GetRootMap(),
                                                                       "dsp.Gain Output.Gain Output Locked");
    ASSERT_NE(gain, nullptr);
    // Four random bytes can form an infinity or a NaN. The messages include sets to this path and
    // to "vantage2.outputGain", so such a value must not have reached the gain.
    EXPECT_TRUE(std::isfinite(gain->GetValue()));
    // The state goes through the plug-in's own saved form and is parsed back from there, so damage
    // to either step would show in the two entries.
    const std::vector<uint8_t> chunk = PluginTest::SaveState(*plugin);
    const Util::Dictionary state = TestSupport::ContextStateOf(chunk);
    EXPECT_EQ(state.GetString("PluginUUID"), uuid.ToString());
    EXPECT_TRUE(state.GetString("Plugin Name"));
}

}  // namespace
