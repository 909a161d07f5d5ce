#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"
#include "tests/context/messaging/DataMuxTestSupport.h"

// Instances of remote key-value coding in one process over the shared-data library: publishers
// over a small tree of values, and bare clients that play another instance.
namespace RemoteKVCTest {

using namespace RemoteKVC;
using Controller::KVCObject;
using IPC::MessageClient_Plexhub;

inline const char* const kAllMessages[] = {kHelloMessage,
                                           kGoodbyeMessage,
                                           kUUIDChangedMessage,
                                           kRequestUUIDsMessage,
                                           kUUIDMessage,
                                           kGetMessage,
                                           kGotMessage,
                                           kSetMessage,
                                           kSetResultMessage,
                                           kSubscribeMessage,
                                           kSubscribeResultMessage,
                                           kUnsubscribeMessage,
                                           kEventMessage};

inline std::shared_ptr<MessageClient_Plexhub> MakeClient()
{
    return std::make_shared<MessageClient_Plexhub>(44100.0f, 2, TestSupport::BuiltRegistry());
}

inline Util::QxUUID CountingUUID()
{
    Util::QxUUID::Bytes bytes{};
    for (uint8_t i = 0; i < 16; ++i)
        bytes[i] = i;
    return Util::QxUUID(bytes);
}

// Another instance on the channel, played by a bare client: it sends what a subscriber sends and
// records everything that reaches it.
class Peer {
public:
    struct Received {
        std::string name;
        Bytes bytes;
        uint32_t from;
    };

    Peer() : client_(MakeClient())
    {
        for (const char* name : kAllMessages) {
            client_->AddHandler(name, &tracker_, [this, name](const IPC::Payload& payload, uint32_t from) {
                const ByteView bytes = ViewOf(payload);
                received.push_back({name, Bytes(bytes.begin(), bytes.end()), from});
            });
        }
    }

    uint32_t Id() const { return client_->ClientId(); }
    MessageClient_Plexhub& Client() { return *client_; }

    void Send(const char* name, const Bytes& payload)
    {
        client_->Send(name, IPC::Payload{payload.data(), payload.size()});
    }
    void Send(const char* name, const Packer& payload) { client_->Send(name, payload.View()); }
    void Request(const char* name, const Util::QxUUID& publisher, const char* path, const char* type)
    {
        Send(name, PackRequest(RemoteKVC::Request{publisher, String(path), String(type), {}}));
    }
    void Set(const Util::QxUUID& publisher, const char* path, const char* type, const Bytes& value)
    {
        Send(kSetMessage, PackSet(RemoteKVC::Request{publisher, String(path), String(type), value}));
    }

    std::vector<Received> Named(const std::string& name) const
    {
        std::vector<Received> found;
        for (const Received& r : received) {
            if (r.name == name)
                found.push_back(r);
        }
        return found;
    }
    // The one answer of that name; fails the test when there is not exactly one.
    std::optional<Answer> OnlyAnswer(const std::string& name) const
    {
        const std::vector<Received> found = Named(name);
        EXPECT_EQ(found.size(), 1u) << name;
        if (found.size() != 1)
            return std::nullopt;
        if (name == kGotMessage)
            return ReadGot(found[0].bytes);
        if (name == kSetResultMessage)
            return ReadSetResult(found[0].bytes);
        return ReadSubscribeResult(found[0].bytes);
    }
    std::vector<Event> Events() const
    {
        std::vector<Event> events;
        for (const Received& r : Named(kEventMessage))
            events.push_back(*ReadEvent(r.bytes));
        return events;
    }

    std::vector<Received> received;

private:
    std::shared_ptr<MessageClient_Plexhub> client_;
    DestructorObserver tracker_;
};

// The values one instance publishes, below a small key-value-coding root.
struct PublishedValues {
    Controller::BoolParamMemory on{true};
    Controller::FloatParamMemory gain{0.5f, {0.0f, 1.0f}, String("dB")};
    Controller::EnumParamMemory mode{2, {0u, 3u}, {String("A"), String("B"), String("C"), String("D")}};
    Controller::StringParam name{std::make_unique<Controller::ParamMemoryStorage<String>>(String("x"))};
    Controller::StringParam pluginType{
        std::make_unique<Controller::ParamMemoryStorage<String>>(String("Pellux IPC 1"))};
    Controller::StringParam pluginName{std::make_unique<Controller::ParamMemoryStorage<String>>(String("Imager"))};
    Controller::KeyValueCodingMap band;
    Controller::KeyValueCodingMap globalUI;
    Controller::KeyValueCodingMap root;

    PublishedValues()
    {
        root.SetValueForKey("on", boost::any(static_cast<KVCObject*>(&on)));
        root.SetValueForKey("gain", boost::any(static_cast<KVCObject*>(&gain)));
        root.SetValueForKey("mode", boost::any(static_cast<KVCObject*>(&mode)));
        root.SetValueForKey("name", boost::any(static_cast<KVCObject*>(&name)));
        band.SetValueForKey("Width", boost::any(static_cast<KVCObject*>(&gain)));
        root.SetValueForKey("band", boost::any(static_cast<Controller::KeyValueCoding*>(&band)));
        globalUI.SetValueForKey("Plugin Type", boost::any(static_cast<KVCObject*>(&pluginType)));
        globalUI.SetValueForKey("Plugin Name", boost::any(static_cast<KVCObject*>(&pluginName)));
        root.SetValueForKey("Global UI", boost::any(static_cast<Controller::KeyValueCoding*>(&globalUI)));
    }
};

struct Instance {
    explicit Instance(
        const Util::QxUUID& preferred = Util::QxUUID(), const Publisher::OnCreated& onCreated = [](Publisher&) {})
        : client(MakeClient()), publisher(Publisher::Create(values.root, client, onCreated, preferred))
    {
    }
    const Util::QxUUID& UUID() const { return publisher->GetUUID(); }

    PublishedValues values;
    std::shared_ptr<MessageClient_Plexhub> client;
    std::shared_ptr<Publisher> publisher;
};

// A payload cut short, with bytes overwritten, or both: what a faulty or hostile peer may send.
inline void Mangle(Bytes& payload, std::mt19937& random)
{
    switch (random() % 3) {
    case 0:
        payload.resize(random() % payload.size());
        break;
    case 1:
        for (int flips = 1 + random() % 3; flips > 0; --flips)
            payload[random() % payload.size()] = static_cast<uint8_t>(random());
        break;
    default:
        payload[random() % payload.size()] = static_cast<uint8_t>(random());
        payload.resize(random() % (payload.size() + 1));
        break;
    }
}

}  // namespace RemoteKVCTest
