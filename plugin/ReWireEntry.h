#pragma once

#include <cstdint>

// The device entries behind the library's exported RWDEF* functions. A ReWire host opens one
// device per process and drives it through them. Every entry catches everything: a failure is
// logged and answered with the entry's neutral answer.
namespace ReWireEntry {

// The name and signature buffers a host passes hold this many bytes: copies are cut to 31
// bytes and NUL-terminated.
constexpr uint32_t kTextSize = 32;

constexpr int32_t kAlreadyOpen = 4;
constexpr int32_t kNotCreated = 5;
constexpr int32_t kNoDeviceToLaunch = 202;
constexpr int32_t kPanelQuit = 666;

// [ui-thread]
void GetDeviceNameAndVersion(int32_t* version, char* name) noexcept;
void GetDeviceInfo(void* info) noexcept;
void GetDeviceSignature(char* signature) noexcept;
int32_t OpenDevice(const void* openBlock) noexcept;
int32_t IsCloseOK() noexcept;
// Takes the device out of reach first, then waits for the entries still using it (an audio block
// in flight) before it closes and deletes it.
void CloseDevice() noexcept;
// [processing-thread]
void DriveAudio(const void* driveIn, void* driveOut) noexcept;
// [ui-thread]
void Idle() noexcept;
void SetAudioInfo(const void* info) noexcept;
int32_t LaunchPanelApp() noexcept;
int32_t IsPanelAppLaunched() noexcept;
int32_t QuitPanelApp() noexcept;
void GetEventInfo(void* info) noexcept;
void GetEventBusInfo(uint16_t bus, void* info) noexcept;
void GetEventChannelInfo(const void* channel, void* info) noexcept;
void GetEventControllerInfo(const void* channel, uint16_t controller, void* info) noexcept;
void GetEventNoteInfo(const void* channel, uint16_t note, void* info) noexcept;

}  // namespace ReWireEntry
