#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rewire/ComLibrary.h"

namespace ReWire {

struct Channel;

// The ReWire library of this platform, living in the process: the RWD*Imp functions of
// ComLibrary.h (defined beside this class) serve the device's end of each communication channel,
// and a PanelLink is the other end, which the device's panel (or a test in its place) drives.
// A process that offers ReWire links this library and exports the RWD*Imp functions, so that a
// device library loaded into it can find them.
//
// Each pipe carries messages both ways, through two fixed rings sized when the channel is made:
// the device's calls on them take no lock and allocate nothing, so a device may call them from
// the host's audio thread. One thread at a time per end.
class PanelLink {
public:
    // [ui-thread] Attaches to the channel a device created under `signature`; null when there is
    // no such channel or another panel is attached to it.
    static std::unique_ptr<PanelLink> Connect(const std::string& signature);

    // Detaches; the device's connection check answers kRWDNotConnected from then on.
    ~PanelLink();
    PanelLink(const PanelLink&) = delete;
    PanelLink& operator=(const PanelLink&) = delete;

    // [any-thread, the ReWire panel's] Queues one message for the device: kRWDOk, kRWDNoRoom, kRWDInvalidArgument
    // for an unknown pipe or a message above the pipe's largest, kRWDNotConnected once the device
    // destroyed the channel.
    int32_t Send(uint32_t pipe, const void* message, uint32_t size);
    // [any-thread, the ReWire panel's] The next message the device sent on `pipe`, if any.
    std::optional<std::vector<uint8_t>> Receive(uint32_t pipe);
    // [any-thread] False once the device destroyed the channel.
    bool IsChannelOpen() const;

private:
    explicit PanelLink(std::shared_ptr<Channel> channel);

    std::shared_ptr<Channel> channel_;
};

// [any-thread] How many opens of the library have not been closed yet.
int32_t LibraryOpenCount();

}  // namespace ReWire
