#pragma once

#include <cstdint>

// The C interface of the shared-data library: the sixteen functions it exports under these names
// and the callbacks it makes. The library is our own shared object (platform/datamux/library); the
// plug-in never links it, it loads it at run time and resolves the functions by name, so both
// sides agree through these types alone.
//
// A registry multiplexes sources (producers of audio and messages) to sinks (consumers) of every
// instance of one user on this machine. Handles are opaque; IDs are 32-bit and never 0 for a
// registered source or sink. Functions answering int32_t answer nonzero on success.
namespace DataMux {

using RegistryHandle = void*;
using DataInputHandle = void*;

// A message payload: the bytes and their count. A null pointer with size 0 is an empty payload.
struct MessageData {
    const void* data;
    uint64_t size;
};

// Sink events.
inline constexpr uint32_t kSourceRegistered = 0;
inline constexpr uint32_t kSourceUnregistered = 1;
inline constexpr uint32_t kSinkNotice = 2;

using SinkCallback = void (*)(uint32_t sourceId, uint32_t event, void* context);
// The samples are channel count times frame count floats, interleaved; they live for the call.
using AudioCallback = void (*)(uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount,
                               uint32_t frameCount, uint64_t stamp, void* context);
// The name is NUL-terminated; name and payload live for the call.
using MessageCallback = void (*)(uint32_t sourceId, const char* name, const MessageData* data, void* context);
using StatusCallback = void (*)(uint32_t sourceId, uint32_t code, void* context);
using AllocateFunction = void* (*)(uint64_t bytes);

using CreateRegistryFunction = RegistryHandle (*)(const char* name, uint32_t kind);
using RegisterSourceFunction = int32_t (*)(RegistryHandle registry, uint32_t* sourceId, uint32_t channelCount,
                                           float sampleRate);
using RegisterSinkFunction = int32_t (*)(RegistryHandle registry, SinkCallback callback, void* context,
                                         uint32_t* sinkId);
// The IDs of every source the registry reaches, in an array made by `allocate` (the caller frees
// it); null with count 0 when there are none.
using GetSourcesFunction = uint32_t* (*)(RegistryHandle registry, AllocateFunction allocate, uint32_t* count);
// Subscribing a sink to a source it already has replaces the callbacks.
using SubscribeFunction = int32_t (*)(RegistryHandle registry, uint32_t sourceId, uint32_t sinkId, AudioCallback audio,
                                      StatusCallback status, MessageCallback message, void* context);
using UnsubscribeFunction = int32_t (*)(RegistryHandle registry, uint32_t sourceId, uint32_t sinkId);
using GetDataInputFunction = DataInputHandle (*)(RegistryHandle registry, uint32_t sourceId);
// Subscribers in this process are called before this returns, on the calling thread; those of
// other processes on a thread of the library there.
using PostMessageDataFunction = int32_t (*)(RegistryHandle registry, DataInputHandle input, uint32_t sourceId,
                                            const char* name, const MessageData* data);
using PostAudioDataFunction = int32_t (*)(RegistryHandle registry, DataInputHandle input, uint32_t sourceId,
                                          const float* samples, uint32_t flag, uint32_t channelCount,
                                          uint32_t frameCount, uint64_t stamp);
using PostSettleFunction = int32_t (*)(RegistryHandle registry, DataInputHandle input, uint32_t sourceId);
// Unregistering returns once no callback of that sink runs (other than one the caller is inside).
using UnregisterSinkFunction = int32_t (*)(RegistryHandle registry, uint32_t sinkId);
using UnregisterSourceFunction = int32_t (*)(RegistryHandle registry, uint32_t sourceId);
using GetSamplingRateFunction = float (*)(RegistryHandle registry, uint32_t sourceId);
using GetChannelCountFunction = uint32_t (*)(RegistryHandle registry, uint32_t sourceId);
// A source's properties as "name=value\n" lines in an array made by `allocate`; null when none.
using GetPropertiesFunction = char* (*)(RegistryHandle registry, uint32_t sourceId, AllocateFunction allocate,
                                        uint64_t* size);
using SetPropertyFunction = int32_t (*)(RegistryHandle registry, uint32_t sourceId, const char* name,
                                        const char* value);

// The property through which a source claims a name among every process of the folder (a
// publisher's UUID, say): setting it answers nonzero when the source holds that name now, and 0,
// keeping its earlier claim, when another source of any process holds it. A source holds one name
// at a time; it lets go of it when it claims another, sets an empty value, is unregistered or its
// process ends, however it ends.
inline constexpr const char* kClaimProperty = "claim";

// A source of another process reads this property as the number of the connection that speaks
// for it ("connection=N"), never reused in the process.
inline constexpr const char* kConnectionProperty = "connection";

// A source of another process reads this property as the process on the other end of its
// connection, as the kernel reported it ("process=PID"): the sources of one process, over however
// many connections one after another, are one neighbour, whose load a receiver bounds as a whole.
inline constexpr const char* kProcessProperty = "process";

// Setting this property on a source of another process refuses what its connection sends: the
// connection is closed, with one line naming the process and the value (the reason) on the error
// stream, and nothing more of it is delivered. The process meets this one again later, as after a
// cut link. Answers 0 for a source of this process.
inline constexpr const char* kRefuseProperty = "refuse";

// Where the library finds the folder through which the instances of one user meet, when set (the
// tests give each program a folder of its own); otherwise $XDG_RUNTIME_DIR, else /tmp.
inline constexpr const char* kFolderVariable = "QX_DATAMUX_FOLDER";

}  // namespace DataMux
