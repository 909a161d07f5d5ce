#pragma once

#include <cstdint>

// The C interface of the ReWire library as a device sees it. A host that offers ReWire carries
// the library in its process and exports these functions; DeviceLibrary resolves them there. Every
// function answers kRWDOk (1) on success.
extern "C" {

// One pipe of a communication channel, as the device describes it when creating the channel.
struct RWDPipeInfo {
    uint32_t structSize;      // sizeof(RWDPipeInfo), 12
    uint32_t bufferSize;      // bytes the pipe holds each way, at least maxMessageSize
    uint32_t maxMessageSize;  // the longest message either end may send
};

using RWDComHandle = void*;

// Answers the library's version check with kRWDOk when `version` is the one it serves.
int32_t RWDOpenImp(int32_t version);
// kRWDOk when this was the last open and the library may be unloaded, kRWDStillOpen otherwise.
int32_t RWDCloseImp();
int32_t RWDComCreateImp(const char* signature, uint32_t pipeCount, const RWDPipeInfo* pipes, RWDComHandle* handle);
int32_t RWDComDestroyImp(RWDComHandle handle);
// kRWDConnected while the other end is attached, kRWDNotConnected otherwise.
int32_t RWDComCheckConnectionImp(RWDComHandle handle);
// The bytes of the messages waiting for the device on `pipe`.
int32_t RWDComBytesAvailableImp(RWDComHandle handle, uint32_t pipe, uint32_t* count);
// Takes the next message of `pipe` into `buffer`, which holds the pipe's largest message.
int32_t RWDComReadImp(RWDComHandle handle, uint32_t pipe, uint32_t* size, void* buffer);
// kRWDOk when a message of `size` bytes can be sent now, kRWDNoRoom when the pipe is full,
// kRWDNotConnected without the other end.
int32_t RWDComDoesMessageFitImp(RWDComHandle handle, uint32_t pipe, uint32_t size);
int32_t RWDComSendImp(RWDComHandle handle, uint32_t pipe, uint32_t size, const void* message);
}

namespace ReWire {

constexpr int32_t kRWDOk = 1;
constexpr int32_t kRWDInvalidArgument = 2;  // unknown handle or pipe, bad description, empty read
constexpr int32_t kRWDNoRoom = 3;
constexpr int32_t kRWDStillOpen = 4;
constexpr int32_t kRWDSignatureInUse = 5;
constexpr int32_t kRWDWrongVersion = 6;
constexpr int32_t kRWDNotConnected = 110;
constexpr int32_t kRWDConnected = 111;

// The interface version a device asks for.
constexpr int32_t kRWDVersion = 1000000;

}  // namespace ReWire
