#pragma once

#include <memory>
#include <vector>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/String.h"
#include "context/messaging/RemoteKVCSubscriber.h"

namespace Controller {
class KeyValueCoding;
}  // namespace Controller

namespace IPC {
class MessageClientInterface;
}  // namespace IPC

namespace RemoteKVC {
class Publisher;
}  // namespace RemoteKVC

namespace Context {

// Joins one instance's key-value-coding root to its message client: the instance's subscriber,
// which knows the reachable publishers, and its publisher, which serves the root to them with the
// two meter kinds besides the value kinds. The publisher can be made again under the same UUID, so
// that siblings see a rebuilt root through a fresh "rkvc.hello".
//
// [ui-thread] Everything; nothing here locks.
class PelluxIPCInterface {
public:
    // "Global UI.Plugin Type" and "Global UI.Plugin Name": what a sibling publishes about itself.
    static String TypePath();
    static String NamePath();

    // The subscriber first (so that the publisher's hello reaches it as any other), then the
    // publisher, which takes preferredUUID unless a reachable publisher has it.
    PelluxIPCInterface(std::shared_ptr<Controller::KeyValueCoding> root,
                       std::shared_ptr<IPC::MessageClientInterface> client, const Util::QxUUID& preferredUUID,
                       std::vector<String> acceptedTypes);
    // The subscriber goes, then the publisher (which says "rkvc.goodbye"), then the client.
    ~PelluxIPCInterface();
    PelluxIPCInterface(const PelluxIPCInterface&) = delete;
    PelluxIPCInterface& operator=(const PelluxIPCInterface&) = delete;

    // A running publisher keeps its own UUID whatever is asked: the old one says goodbye before the
    // new one exists and says hello.
    void RestartPublisher(const Util::QxUUID& preferredUUID);
    // The reachable instances whose type is one of the accepted ones, by UUID and name.
    std::vector<RemoteKVC::PublisherName> ListSiblingInstances();
    // The creation step of every publisher made here: "SpectrumResult", then "DataStreamResult".
    static void RegisterMeterKinds(RemoteKVC::Publisher& publisher);

    const std::shared_ptr<RemoteKVC::Publisher>& GetPublisher() const { return publisher_; }
    const std::shared_ptr<RemoteKVC::Subscriber>& GetSubscriber() const { return subscriber_; }

private:
    std::shared_ptr<Controller::KeyValueCoding> root_;
    std::shared_ptr<IPC::MessageClientInterface> client_;
    std::vector<String> acceptedTypes_;
    std::shared_ptr<RemoteKVC::Publisher> publisher_;
    std::shared_ptr<RemoteKVC::Subscriber> subscriber_;
};

}  // namespace Context
