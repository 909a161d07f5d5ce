/*
 * Holds one subscriber and one publisher on a shared message client. The constructor makes the
 * subscriber and then calls RestartPublisher, which creates the publisher with RegisterMeterKinds
 * as its creation step. Listing siblings asks the subscriber alone.
 */
#include "context/messaging/PelluxIPCInterface.h"

#include <utility>

#include "context/messaging/MeterPublish.h"
#include "context/messaging/RemoteKVCPublisher.h"
#include "controller/KeyValueCoding.h"

namespace Context {

String PelluxIPCInterface::TypePath()
{
    return String("%1.%2").Arg("Global UI").Arg("Plugin Type");
}

String PelluxIPCInterface::NamePath()
{
    return String("%1.%2").Arg("Global UI").Arg("Plugin Name");
}

PelluxIPCInterface::PelluxIPCInterface(std::shared_ptr<Controller::KeyValueCoding> root,
                                       std::shared_ptr<IPC::MessageClientInterface> client,
                                       const Util::QxUUID& preferredUUID, std::vector<String> acceptedTypes)
    : root_(std::move(root)), client_(std::move(client)), acceptedTypes_(std::move(acceptedTypes))
{
    subscriber_ = RemoteKVC::Subscriber::Create(client_);
    RestartPublisher(preferredUUID);
}

PelluxIPCInterface::~PelluxIPCInterface()
{
    // This is also the order that reverse declaration order would give; spelled out, it stays put
    // when the members are rearranged.
    subscriber_.reset();
    publisher_.reset();
    acceptedTypes_.clear();
    client_.reset();
    root_.reset();
}

void PelluxIPCInterface::RestartPublisher(const Util::QxUUID& preferredUUID)
{
    // Copied by value before the reset below destroys its holder. In the constructor's call
    // publisher_ is still null, so preferredUUID is taken.
    const Util::QxUUID uuid = publisher_ ? publisher_->GetUUID() : preferredUUID;
    // Gone before the new one asks who holds the UUID: otherwise the old one would answer for it.
    publisher_.reset();
    // The root is dereferenced, so it must not be null.
    publisher_ = RemoteKVC::Publisher::Create(*root_, client_, &PelluxIPCInterface::RegisterMeterKinds, uuid);
}

std::vector<RemoteKVC::PublisherName> PelluxIPCInterface::ListSiblingInstances()
{
    return subscriber_->CollectPublisherNames(acceptedTypes_, TypePath(), NamePath());
}

void PelluxIPCInterface::RegisterMeterKinds(RemoteKVC::Publisher& publisher)
{
    RemoteKVC::AddMeterKinds(publisher);
}

}  // namespace Context
