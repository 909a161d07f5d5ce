#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/Value.h"
#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "controller/Object.h"
#include "tests/context/messaging/DataMuxTestSupport.h"

namespace TestSupport {

// Another party on the shared-data library of this build, in this process: it hears the remote
// key-value broadcasts of the instances and asks them what a sibling asks, with messages it
// packs itself. Requests are answered inside their send by the instances of this process.
class SiblingProbe {
public:
    struct Heard {
        std::string name;
        Util::QxUUID uuid;
    };

    SiblingProbe();

    // Every "rkvc.hello", "rkvc.goodbye" and "rkvc.uuid_changed" (its new UUID), in order.
    std::vector<Heard> heard;
    std::vector<RemoteKVC::Event> events;

    std::vector<Util::QxUUID> UUIDsOf(const char* name) const;
    void Clear()
    {
        heard.clear();
        events.clear();
    }

    std::optional<RemoteKVC::Bytes> Get(const Util::QxUUID& uuid, const char* path, const char* kind);
    std::optional<std::string> GetText(const Util::QxUUID& uuid, const char* path);
    bool Set(const Util::QxUUID& uuid, const char* path, const char* kind, const RemoteKVC::Bytes& value);
    // The metadata of a successful subscription.
    std::optional<RemoteKVC::Bytes> Subscribe(const Util::QxUUID& uuid, const char* path, const char* kind);
    std::vector<Util::QxUUID> RequestUUIDs();
    IPC::MessageClient_Plexhub& Client() { return client_; }

private:
    IPC::MessageClient_Plexhub client_;
    DestructorObserver tracker_;
};

// The context's part of a state chunk of the product (selector 32); empty when it does not read.
Util::Dictionary ContextStateOf(const std::vector<uint8_t>& chunk);
// The chunk with its context part replaced, as another writer might have made it.
std::vector<uint8_t> WithContextState(const std::vector<uint8_t>& chunk, const Util::Dictionary& contextState);

}  // namespace TestSupport
