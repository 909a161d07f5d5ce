// A second process for the instance context's tests: one instance of the plug-in library, made and
// started through its exported entry as a host does, beside a client that listens to the remote
// key-value broadcasts of the other processes' instances.
//
//   qx_context_peer <plug-in library> <shared-data library>
//
// Every "rkvc.hello", "rkvc.goodbye" and "rkvc.uuid_changed" it hears is written to standard
// output as one line: the name, a blank and the (new) UUID. Once its instance runs it writes "ready".
// "qx.peer.quit" destroys the instance (selector 7) and ends the process.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/RemoteKVCMessages.h"
#include "controller/Object.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "platform/win/Window.h"
#include "protocol/HostProtocol.h"

namespace {

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <plug-in library> <shared-data library>\n", argv[0]);
        return 2;
    }
    auto dataMux = std::make_shared<const Plexhub::Library>(String(argv[2]));
    if (!dataMux->IsLoaded()) {
        std::fprintf(stderr, "cannot load %s\n", argv[2]);
        return 3;
    }
    IPC::MessageClient_Plexhub client(
        44100.0f, 2,
        std::make_shared<Plexhub::Registry>(IPC::MessageClient_Plexhub::kRegistryName,
                                            IPC::MessageClient_Plexhub::kRegistryKind, dataMux));
    DestructorObserver tracker;
    bool running = true;
    for (const char* name : {RemoteKVC::kHelloMessage, RemoteKVC::kGoodbyeMessage}) {
        client.AddHandler(name, &tracker, [name](const IPC::Payload& payload, uint32_t) {
            if (const std::optional<Util::QxUUID> uuid = RemoteKVC::ReadUUID(RemoteKVC::ViewOf(payload)))
                Say(std::string(name) + " " + uuid->ToString().Bytes());
        });
    }
    client.AddHandler(RemoteKVC::kUUIDChangedMessage, &tracker, [](const IPC::Payload& payload, uint32_t) {
        if (const auto change = RemoteKVC::ReadUUIDChanged(RemoteKVC::ViewOf(payload)))
            Say(std::string(RemoteKVC::kUUIDChangedMessage) + " " + change->newUUID.ToString().Bytes());
    });
    client.AddHandler("qx.peer.quit", &tracker, [&](const IPC::Payload&, uint32_t) { running = false; });

    std::string error;
    std::unique_ptr<Host::PluginLibrary> loaded = Host::PluginLibrary::Load(argv[1], error);
    if (!loaded) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 4;
    }
    // What the libraries it brings along allocate while they load would look leaked to the leak
    // check once unloaded.
    const Host::PluginLibrary& library = Host::PluginLibrary::KeepUntilExit(std::move(loaded));
    Host::HostSide host;
    auto instance = std::make_unique<Host::PluginInstance>(library, host);
    Host::ArgumentBlock format(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    format.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), 48000.0f);
    format.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), HostProtocol::kChannelStereo);
    Host::ArgumentBlock start(16);
    if (instance->CreateResult() != 0 ||
        instance->Call(HostProtocol::Selector::SetSampleRateAndLayout, HostProtocol::kUIThread, format.Data()) != 0 ||
        instance->Call(HostProtocol::Selector::Initialize, HostProtocol::kUIThread, start.Data()) != 0) {
        std::fprintf(stderr, "the instance could not be made\n");
        return 5;
    }
    Say("ready");

    Win::MSG message;
    while (running && Win::GetMessageW(&message, nullptr, 0, 0))
        Win::DispatchMessageW(message);
    instance.reset();
    Say("gone");
    return 0;
}
