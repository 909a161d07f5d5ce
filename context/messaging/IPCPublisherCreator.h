#pragma once

#include <memory>

#include "controller/Signal.h"

namespace IPC {
class MessageClientInterface;
}  // namespace IPC

namespace Context {

// What a DSP root may offer a context that creates further publishers: two signals that tell it
// when the root's set of publishable sources changed and when it was emptied.
class IPCSignalSource {
public:
    virtual ~IPCSignalSource() = default;

    Signal<> SourcesChanged;
    Signal<> SourcesCleared;
};

// A DSP root that offers its signal source.
class IPCSignalSourceProvider {
public:
    virtual ~IPCSignalSourceProvider() = default;
    // [ui-thread] Null when the root has none.
    virtual std::shared_ptr<IPCSignalSource> GetIPCSignalSource() = 0;
};

// The optional second interface of a concrete instance context that publishes more than the
// instance itself. The context finds it by a run-time query of itself and calls one operation at
// each of four points of its inter-instance work, in this order of declaration.
//
// [ui-thread] All of them.
class IPCPublisherCreator {
public:
    virtual ~IPCPublisherCreator() = default;

    // Right after the context made its message client.
    virtual void OnMessageClientCreated(const std::shared_ptr<IPC::MessageClientInterface>& client) = 0;
    // At the end of every publication of the instance's descriptions.
    virtual void OnInstanceDescriptionsPublished() = 0;
    // After the timer restarted the instance's publisher.
    virtual void OnPublisherRestarted() = 0;
    // Once the signal source's two signals are connected to this creator.
    virtual void OnSignalSourceConnected() = 0;

    // The signal source's signals, while connected.
    virtual void OnSourcesChanged() = 0;
    virtual void OnSourcesCleared() = 0;
};

}  // namespace Context
