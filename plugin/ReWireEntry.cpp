#include "plugin/ReWireEntry.h"

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "QxBase/Util/Exception.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "plugin/ReWireDevice.h"

namespace ReWireEntry {

namespace {

// The one device of the process, null while none is open. Opened and closed on the host's main
// thread; the other entries reach it only through a DeviceUse.
std::atomic<ReWire::ReWireDevice*> g_device{nullptr};

// The entries in flight, counted in the slot of the phase they began in. CloseDevice takes the
// device out of reach, moves to the other phase and deletes the device once the slot of the phase
// it left is empty: every entry that may still hold the device has left by then, and entries
// that begin meanwhile count in the other slot, so a host that drives without pause cannot hold
// the close off. Every access is sequentially consistent: an entry counted in after the close saw
// its slot empty loads the pointer after the close cleared it.
std::atomic<uint32_t> g_phase{0};
std::array<std::atomic<uint32_t>, 2> g_inFlight{};

// [any-thread] The open device for one entry's call, kept alive until the use ends. Never blocks,
// never allocates.
class DeviceUse {
public:
    DeviceUse() : slot_(g_inFlight[g_phase.load() & 1])
    {
        slot_.fetch_add(1);
        device_ = g_device.load();
    }
    ~DeviceUse() { slot_.fetch_sub(1); }
    DeviceUse(const DeviceUse&) = delete;
    DeviceUse& operator=(const DeviceUse&) = delete;

    ReWire::ReWireDevice* Get() const { return device_; }

private:
    std::atomic<uint32_t>& slot_;
    ReWire::ReWireDevice* device_ = nullptr;
};

// [ui-thread] Takes the device out of reach and answers it once no entry uses it any more; null
// when none was open.
ReWire::ReWireDevice* TakeDevice()
{
    ReWire::ReWireDevice* device = g_device.exchange(nullptr);
    if (device == nullptr)
        return nullptr;
    const uint32_t left = g_phase.fetch_add(1) & 1;
    while (g_inFlight[left].load() != 0)
        std::this_thread::yield();
    return device;
}

const PluginDefinition& Definition()
{
    return PluginFactoryImpl::GetInstance()->GetDefinition();
}

// Runs `body` and answers its value; anything thrown is logged under the entry's name and
// answered with `neutral`.
template <typename Result, typename Body>
Result Guarded(const char* entry, Result neutral, Body&& body) noexcept
{
    try {
        return body();
    } catch (const Exception::Base& exception) {
        PluginEntry::LogFailure(entry, exception.Description());
    } catch (const std::exception& exception) {
        PluginEntry::LogFailure(entry, String(exception.what()));
    } catch (...) {
        PluginEntry::LogFailure(entry, String("unknown exception"));
    }
    return neutral;
}

template <typename Body>
void GuardedVoid(const char* entry, Body&& body) noexcept
{
    Guarded(entry, 0, [&] {
        body();
        return 0;
    });
}

}  // namespace

void GetDeviceNameAndVersion(int32_t* version, char* name) noexcept
{
    GuardedVoid("RWDEFGetDeviceNameAndVersion", [&] {
        if (version != nullptr)
            *version = ReWire::kDeviceVersion;
        if (name != nullptr)
            CopyTextToHost(Definition().GetReWireDeviceName(), name, kTextSize);
    });
}

void GetDeviceInfo(void* info) noexcept
{
    GuardedVoid("RWDEFGetDeviceInfo", [&] {
        if (info != nullptr)
            ReWire::FillDeviceInfo(Definition(), static_cast<uint8_t*>(info));
    });
}

void GetDeviceSignature(char* signature) noexcept
{
    GuardedVoid("RWDEFGetDeviceSignature", [&] {
        if (signature != nullptr)
            CopyTextToHost(Definition().GetReWireDeviceSignature(), signature, kTextSize);
    });
}

int32_t OpenDevice(const void* openBlock) noexcept
{
    if (g_device.load() != nullptr)
        return kAlreadyOpen;
    std::unique_ptr<ReWire::ReWireDevice> device;
    const int32_t created = Guarded("RWDEFOpenDevice", kNotCreated, [&] {
        if (openBlock == nullptr)
            return kNotCreated;
        device = std::make_unique<ReWire::ReWireDevice>(Definition().GetReWireDeviceSignature());
        return 0;
    });
    if (created != 0)
        return created;
    // The device stays open even when its channel could not be made: the host closes it.
    const int32_t result =
        Guarded("RWDEFOpenDevice", kNotCreated, [&] { return device->Open(static_cast<const uint8_t*>(openBlock)); });
    g_device.store(device.release());
    return result;
}

int32_t IsCloseOK() noexcept
{
    return Guarded("RWDEFIsCloseOK", 1, [] {
        const DeviceUse use;
        ReWire::ReWireDevice* device = use.Get();
        return device == nullptr || device->IsCloseOK() ? 1 : 0;
    });
}

void CloseDevice() noexcept
{
    // Out of reach before it is closed: no entry can start on a device being torn down.
    ReWire::ReWireDevice* device = TakeDevice();
    if (device == nullptr)
        return;
    GuardedVoid("RWDEFCloseDevice", [&] { device->Close(); });
    delete device;
}

void DriveAudio(const void* driveIn, void* driveOut) noexcept
{
    GuardedVoid("RWDEFDriveAudio", [&] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get(); device != nullptr && driveIn != nullptr)
            device->DriveAudio(static_cast<const uint8_t*>(driveIn), static_cast<uint8_t*>(driveOut));
    });
}

void Idle() noexcept
{
    GuardedVoid("RWDEFIdle", [] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get())
            device->Idle();
    });
}

void SetAudioInfo(const void* info) noexcept
{
    GuardedVoid("RWDEFSetAudioInfo", [&] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get(); device != nullptr && info != nullptr)
            device->SetAudioInfo(static_cast<const uint8_t*>(info));
    });
}

int32_t LaunchPanelApp() noexcept
{
    return Guarded("RWDEFLaunchPanelApp", kNoDeviceToLaunch, [] {
        const DeviceUse use;
        ReWire::ReWireDevice* device = use.Get();
        return device == nullptr ? kNoDeviceToLaunch : device->LaunchPanelApp();
    });
}

int32_t IsPanelAppLaunched() noexcept
{
    return Guarded("RWDEFIsPanelAppLaunched", 0, [] {
        const DeviceUse use;
        ReWire::ReWireDevice* device = use.Get();
        return device != nullptr && device->IsPanelAppLaunched() ? 1 : 0;
    });
}

int32_t QuitPanelApp() noexcept
{
    return Guarded("RWDEFQuitPanelApp", kPanelQuit, [] {
        const DeviceUse use;
        ReWire::ReWireDevice* device = use.Get();
        if (device == nullptr)
            return 1;
        if (device->IsPanelAppLaunched())
            device->QuitPanelApp();
        return kPanelQuit;
    });
}

void GetEventInfo(void* info) noexcept
{
    GuardedVoid("RWDEFGetEventInfo", [&] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get())
            device->GetEventInfo(info);
    });
}

void GetEventBusInfo(uint16_t bus, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventBusInfo", [&] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get())
            device->GetEventBusInfo(bus, info);
    });
}

void GetEventChannelInfo(const void* channel, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventChannelInfo", [&] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get())
            device->GetEventChannelInfo(channel, info);
    });
}

void GetEventControllerInfo(const void* channel, uint16_t controller, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventControllerInfo", [&] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get())
            device->GetEventControllerInfo(channel, controller, info);
    });
}

void GetEventNoteInfo(const void* channel, uint16_t note, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventNoteInfo", [&] {
        const DeviceUse use;
        if (ReWire::ReWireDevice* device = use.Get())
            device->GetEventNoteInfo(channel, note, info);
    });
}

}  // namespace ReWireEntry
