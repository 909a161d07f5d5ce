#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "QxBase/Util/TickCount.h"
#include "platform/rewire/DeviceLibrary.h"

namespace Atomic {
class CriticalSection;
}

class PluginDefinition;

namespace ReWire {

// Layout of the blocks a ReWire host hands to the device, in bytes.
namespace Layout {
constexpr size_t kOpenSampleRate = 8;
constexpr size_t kOpenValue = 12;
constexpr size_t kAudioInfoSampleRate = 4;

constexpr size_t kEventCount = 16;  // u32, drive-in and drive-out
constexpr size_t kEventArray = 24;  // pointer to the 24-byte events
constexpr size_t kEventSize = 24;
// The host's drive-out event array has room for this many events, its own included: the device
// appends none at or beyond it, whatever count the host hands over.
constexpr uint32_t kDriveOutEventRoom = 64;
constexpr size_t kDrivePositionTicks = 2112;
constexpr size_t kDriveTempo = 2124;
constexpr size_t kDriveValues = 2128;  // four u32
constexpr size_t kDriveFlag = 2144;

constexpr size_t kInfoDeviceName = 4;
constexpr size_t kInfoChannelCount = 36;
constexpr size_t kInfoChannelNames = 40;
constexpr size_t kInfoChannelBits = 8232;
constexpr size_t kInfoStereoPairBits = 8264;
constexpr size_t kInfoValue = 8280;
constexpr size_t kInfoVersion = 8284;
constexpr size_t kInfoSize = 8288;
constexpr size_t kNameSize = 32;
constexpr int32_t kMaxChannels = 256;
constexpr uint32_t kChannelBitCount = 256;
constexpr uint32_t kStereoPairBitCount = 128;

// The message of the communication channel, both ways.
constexpr size_t kMessageSize = 24;
constexpr size_t kMessageType = 0;
constexpr size_t kMessageFirst = 4;
constexpr size_t kMessageFirstPresent = 8;
constexpr size_t kMessageSecond = 12;
constexpr size_t kMessageSecondPresent = 16;
constexpr size_t kMessageFlag = 20;
constexpr size_t kMessageFlagPresent = 21;
}  // namespace Layout

constexpr int32_t kDeviceVersion = 1000000;
// Pipe 1 carries the panel's messages to the device, pipe 0 the device's to the panel.
constexpr uint32_t kPipeToPanel = 0;
constexpr uint32_t kPipeFromPanel = 1;
constexpr uint32_t kTicksPerQuarter = 15360;

enum MessageType : uint32_t {
    kTempoMessage = 0,
    kPlayMessage = 1,
    kStopMessage = 2,
    kPositionMessage = 3,
    kLoopMessage = 4,
    kHelloMessage = 5,
};
enum EventType : uint16_t {
    kRepositionEvent = 11,
    kTempoEvent = 13,
    kLoopEvent = 14,
    kPlayEvent = 15,
    kStopEvent = 16,
};

// [any-thread] Fills the host's device information block of Layout::kInfoSize bytes from the
// definition. Bits are only set, never cleared; the channel count is held to 256, names to their
// fields, and a bit beyond its set is not set.
void FillDeviceInfo(const PluginDefinition& definition, uint8_t* info);

// The device a ReWire host opens: keeps the host's transport and relays transport requests
// between the host and the device's panel over the library's communication channel.
class ReWireDevice {
public:
    using Listener = std::function<void(const uint8_t* event, size_t listenerIndex)>;

    // [ui-thread] Link state 1, last drive = now.
    explicit ReWireDevice(String signature, const Util::TickCount& clock = Util::TickCount::System());
    virtual ~ReWireDevice();
    ReWireDevice(const ReWireDevice&) = delete;
    ReWireDevice& operator=(const ReWireDevice&) = delete;

    // [ui-thread] True without a channel, else unless the panel is connected.
    virtual bool IsCloseOK();
    // [ui-thread] Destroys the channel and gives the library's open back, unless a failed open
    // already did; unloads the library when its close answers 1.
    virtual void Close();
    // [processing-thread] Keeps the transport, hands the panel's requests to the host as events
    // and exchanges messages when nobody else does. Never blocks, never allocates.
    virtual void DriveAudio(const uint8_t* driveIn, uint8_t* driveOut);
    // [ui-thread] Follows the connection; exchanges messages while the audio thread is silent.
    virtual void Idle();
    // [ui-thread]
    virtual void SetAudioInfo(const uint8_t* info);
    // [ui-thread]
    virtual bool IsPanelAppLaunched();
    virtual int32_t LaunchPanelApp() { return 1; }
    virtual void QuitPanelApp() {}
    // The device has no event buses: these leave the host's blocks as they are.
    virtual void GetEventInfo(void*) {}
    virtual void GetEventBusInfo(uint16_t, void*) {}
    virtual void GetEventChannelInfo(const void*, void*) {}
    virtual void GetEventControllerInfo(const void*, uint16_t, void*) {}
    virtual void GetEventNoteInfo(const void*, uint16_t, void*) {}
    // [ui-thread] Before the first DriveAudio.
    virtual void AddDriveAudioListener(Listener listener);

    // [ui-thread] Takes the open block's sample rate and value, loads the library and creates the
    // channel: the library's answer (or the loader's when there is no library).
    int32_t Open(const uint8_t* openBlock);

    // Link states.
    static constexpr int kConnected = 0;
    static constexpr int kNotConnected = 1;
    static constexpr int kReplyRequested = 2;
    static constexpr int kReplySent = 3;
    // [any-thread] For diagnosis and tests.
    int GetLinkState() const { return linkState_; }
    std::optional<uint32_t> GetSampleRate() const { return sampleRate_; }
    std::optional<uint32_t> GetTempo() const { return tempo_; }
    std::optional<uint32_t> GetOpenValue() const { return openValue_; }
    bool IsLibraryLoaded() const { return library_.IsLoaded(); }

    // Idle exchanges messages only once DriveAudio has been silent for longer than this.
    static constexpr uint32_t kDriveSilenceMs = 1000;

private:
    // False, and nothing written, when the host's array is missing or has no room left.
    bool AppendEvent(uint8_t* driveOut, uint16_t type, uint32_t first, uint32_t second, uint8_t flag);
    int32_t Ticks(std::optional<int32_t> samples) const;
    void ReadMessages();
    void ApplyMessage(const uint8_t* message);
    void SendMessages();
    // Sends one message on pipe 0: true when sent; a fit answer of "not connected" loses the link.
    bool SendMessage(const uint8_t* message);

    String signature_;
    const Util::TickCount& clock_;
    DeviceLibrary library_;
    RWDComHandle channel_ = nullptr;
    bool hasChannel_ = false;

    std::optional<uint32_t> tempo_;
    std::array<std::optional<uint32_t>, 4> transportValues_;
    bool transportFlag_ = false;
    std::optional<uint32_t> sampleRate_;
    std::optional<uint32_t> openValue_;

    std::optional<int32_t> tempoRequest_;
    bool tempoRequestPending_ = false;
    float playPosition_ = 0.0f;
    bool playPositionPending_ = false;
    bool playRequest_ = false;
    bool stopRequest_ = false;
    bool loopRequestPending_ = false;
    std::optional<int32_t> loopStart_;
    std::optional<int32_t> loopEnd_;
    std::optional<bool> loopOn_;
    bool repositionPending_ = false;
    std::optional<int32_t> reposition_;

    std::vector<Listener> listeners_;
    std::unique_ptr<Atomic::CriticalSection> lock_;
    // Both threads follow these; everything else of the exchange is guarded by lock_.
    std::atomic<int> linkState_{kNotConnected};
    std::atomic<uint32_t> lastDrive_;
    // The panel's messages are read into this; as large as the pipe's largest message.
    std::array<uint8_t, 8192> readBuffer_{};
};

}  // namespace ReWire
