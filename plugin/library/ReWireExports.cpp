/*
 * Gives the device functions unmangled, exported names and passes each call's arguments and result
 * through unchanged to ReWireEntry. Nothing is stored, locked or checked here, and the untyped
 * blocks are not read. C linkage carries no parameter types, so a changed name or integer width
 * would break hosts without any compile error here.
 */
#include <cstdint>

#include "plugin/ReWireEntry.h"

// The device entries a ReWire host calls. Each forwards to ReWireEntry, which lets no exception
// reach the host.
#define QX_EXPORT extern "C" __attribute__((visibility("default")))

QX_EXPORT void RWDEFGetDeviceNameAndVersion(int32_t* version, char* name)
{
    ReWireEntry::GetDeviceNameAndVersion(version, name);
}
QX_EXPORT void RWDEFGetDeviceInfo(void* info)
{
    ReWireEntry::GetDeviceInfo(info);
}
QX_EXPORT void RWDEFGetDeviceSignature(char* signature)
{
    ReWireEntry::GetDeviceSignature(signature);
}
QX_EXPORT int32_t RWDEFOpenDevice(const void* openBlock)
{
    return ReWireEntry::OpenDevice(openBlock);
}
QX_EXPORT int32_t RWDEFIsCloseOK()
{
    return ReWireEntry::IsCloseOK();
}
// Does not consult RWDEFIsCloseOK; a host that wants that answer has to ask for it before this
// call.
QX_EXPORT void RWDEFCloseDevice()
{
    ReWireEntry::CloseDevice();
}
// Runs on whatever thread the host calls from, with nothing queued or handed over on the way.
QX_EXPORT void RWDEFDriveAudio(const void* driveIn, void* driveOut)
{
    ReWireEntry::DriveAudio(driveIn, driveOut);
}
QX_EXPORT void RWDEFIdle()
{
    ReWireEntry::Idle();
}
QX_EXPORT void RWDEFSetAudioInfo(const void* info)
{
    ReWireEntry::SetAudioInfo(info);
}
QX_EXPORT int32_t RWDEFLaunchPanelApp()
{
    return ReWireEntry::LaunchPanelApp();
}
QX_EXPORT int32_t RWDEFIsPanelAppLaunched()
{
    return ReWireEntry::IsPanelAppLaunched();
}
QX_EXPORT int32_t RWDEFQuitPanelApp()
{
    return ReWireEntry::QuitPanelApp();
}
QX_EXPORT void RWDEFGetEventInfo(void* info)
{
    ReWireEntry::GetEventInfo(info);
}
// The bus number is passed on without a range test.
QX_EXPORT void RWDEFGetEventBusInfo(uint16_t bus, void* info)
{
    ReWireEntry::GetEventBusInfo(bus, info);
}
QX_EXPORT void RWDEFGetEventChannelInfo(const void* channel, void* info)
{
    ReWireEntry::GetEventChannelInfo(channel, info);
}
QX_EXPORT void RWDEFGetEventControllerInfo(const void* channel, uint16_t controller, void* info)
{
    ReWireEntry::GetEventControllerInfo(channel, controller, info);
}
QX_EXPORT void RWDEFGetEventNoteInfo(const void* channel, uint16_t note, void* info)
{
    ReWireEntry::GetEventNoteInfo(channel, note, info);
}
