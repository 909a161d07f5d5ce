#include "plugin/ReWireEntry.h"

#include <atomic>
#include <exception>
#include <memory>

#include "QxBase/Util/Exception.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "plugin/ReWireDevice.h"

namespace ReWireEntry {

namespace {

// The one device of the process, null while none is open. Opened and closed on the host's main
// thread; the audio thread only reads it between the two.
std::atomic<ReWire::ReWireDevice*> g_device{nullptr};

const PluginDefinition& Definition() { return PluginFactoryImpl::GetInstance()->GetDefinition(); }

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
    const int32_t result = Guarded("RWDEFOpenDevice", kNotCreated,
                                   [&] { return device->Open(static_cast<const uint8_t*>(openBlock)); });
    g_device.store(device.release());
    return result;
}

int32_t IsCloseOK() noexcept
{
    return Guarded("RWDEFIsCloseOK", 1, [] {
        ReWire::ReWireDevice* device = g_device.load();
        return device == nullptr || device->IsCloseOK() ? 1 : 0;
    });
}

void CloseDevice() noexcept
{
    ReWire::ReWireDevice* device = g_device.exchange(nullptr);
    if (device == nullptr)
        return;
    GuardedVoid("RWDEFCloseDevice", [&] { device->Close(); });
    delete device;
}

void DriveAudio(const void* driveIn, void* driveOut) noexcept
{
    GuardedVoid("RWDEFDriveAudio", [&] {
        if (ReWire::ReWireDevice* device = g_device.load(); device != nullptr && driveIn != nullptr)
            device->DriveAudio(static_cast<const uint8_t*>(driveIn), static_cast<uint8_t*>(driveOut));
    });
}

void Idle() noexcept
{
    GuardedVoid("RWDEFIdle", [] {
        if (ReWire::ReWireDevice* device = g_device.load())
            device->Idle();
    });
}

void SetAudioInfo(const void* info) noexcept
{
    GuardedVoid("RWDEFSetAudioInfo", [&] {
        if (ReWire::ReWireDevice* device = g_device.load(); device != nullptr && info != nullptr)
            device->SetAudioInfo(static_cast<const uint8_t*>(info));
    });
}

int32_t LaunchPanelApp() noexcept
{
    return Guarded("RWDEFLaunchPanelApp", kNoDeviceToLaunch, [] {
        ReWire::ReWireDevice* device = g_device.load();
        return device == nullptr ? kNoDeviceToLaunch : device->LaunchPanelApp();
    });
}

int32_t IsPanelAppLaunched() noexcept
{
    return Guarded("RWDEFIsPanelAppLaunched", 0, [] {
        ReWire::ReWireDevice* device = g_device.load();
        return device != nullptr && device->IsPanelAppLaunched() ? 1 : 0;
    });
}

int32_t QuitPanelApp() noexcept
{
    return Guarded("RWDEFQuitPanelApp", kPanelQuit, [] {
        ReWire::ReWireDevice* device = g_device.load();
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
        if (ReWire::ReWireDevice* device = g_device.load())
            device->GetEventInfo(info);
    });
}

void GetEventBusInfo(uint16_t bus, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventBusInfo", [&] {
        if (ReWire::ReWireDevice* device = g_device.load())
            device->GetEventBusInfo(bus, info);
    });
}

void GetEventChannelInfo(const void* channel, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventChannelInfo", [&] {
        if (ReWire::ReWireDevice* device = g_device.load())
            device->GetEventChannelInfo(channel, info);
    });
}

void GetEventControllerInfo(const void* channel, uint16_t controller, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventControllerInfo", [&] {
        if (ReWire::ReWireDevice* device = g_device.load())
            device->GetEventControllerInfo(channel, controller, info);
    });
}

void GetEventNoteInfo(const void* channel, uint16_t note, void* info) noexcept
{
    GuardedVoid("RWDEFGetEventNoteInfo", [&] {
        if (ReWire::ReWireDevice* device = g_device.load())
            device->GetEventNoteInfo(channel, note, info);
    });
}

}  // namespace ReWireEntry
