// The plug-in's LV2 entry: the descriptor, instantiation from the host's features, and the state
// interface over the library's state chunk.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lv2/Adapter.h"
#include "lv2/FindFeature.h"
#include "lv2/PluginHandle.h"
#include "lv2/PortLayout.h"
#include "lv2/ProductLibrary.h"

namespace {

using Lv2Bridge::Adapter;
using Lv2Bridge::PluginHandle;

// The host's log when it offers one, else the standard error.
std::function<void(const std::string&)> Warner(const LV2_Log_Log* log, LV2_URID warning)
{
    // Without a URID map the warning type is 0, so messages go to the standard error even when the
    // host offers a log.
    if (log != nullptr && warning != 0)
        return [log, warning](const std::string& text) {
            // The message is passed as an argument, not as the format, so a "%" in it is printed
            // as it stands.
            log->printf(log->handle, warning, "%s: %s\n", "Pellux Imager", text.c_str());
        };
    return [](const std::string& text) { std::fprintf(stderr, "Pellux Imager: %s\n", text.c_str()); };
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(Lv2Bridge::FindFeature(features, LV2_URID__map));
    const auto* log = static_cast<const LV2_Log_Log*>(Lv2Bridge::FindFeature(features, LV2_LOG__log));
    const LV2_URID warning = map != nullptr ? map->map(map->handle, LV2_LOG__Warning) : 0;
    const LV2_URID error = map != nullptr ? map->map(map->handle, LV2_LOG__Error) : 0;
    // Every refusal takes this path, so the host's null handle comes with a logged reason. The
    // error type is preferred, with the warning type as the fallback when the host maps none.
    const auto refuse = [&](const std::string& why) -> LV2_Handle {
        Warner(log, error != 0 ? error : warning)("cannot instantiate: " + why);
        return nullptr;
    };
    Lv2Bridge::HostFeatures host;
    host.warn = Warner(log, warning);
    // Trace output needs both features; otherwise host.trace keeps its own default.
    if (log != nullptr && map != nullptr)
        host.trace = Warner(log, map->map(map->handle, LV2_LOG__Trace));
    // Without a URID map (a command-line host may offer none) the plug-in processes but keeps no
    // state and reads no options.
    const auto* options =
        static_cast<const LV2_Options_Option*>(Lv2Bridge::FindFeature(features, LV2_OPTIONS__options));
    if (map != nullptr && options != nullptr) {
        const LV2_URID maxBlock = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
        const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
        // The option array ends at the entry whose key is 0. The value is read as an int32_t only
        // after key, type and size all match, and a zero or negative length leaves the default in
        // place. If the option appears twice, the later valid one wins.
        for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
            if (o->key == maxBlock && o->type == atomInt && o->size == sizeof(int32_t) && o->value != nullptr) {
                const int32_t frames = *static_cast<const int32_t*>(o->value);
                if (frames > 0)
                    host.maxBlockLength = static_cast<uint32_t>(frames);
            }
        }
    }

    // The handle is known only once the instance exists; the adapter asks for work from run().
    auto handle = std::make_unique<PluginHandle>();
    if (const auto* schedule =
            static_cast<const LV2_Worker_Schedule*>(Lv2Bridge::FindFeature(features, LV2_WORKER__schedule))) {
        host.scheduleWork = [schedule] {
            // The byte only gives the request a body, since Work ignores the data. The result
            // tells the adapter whether the host accepted the request.
            const uint8_t request = 1;
            return schedule->schedule_work(schedule->handle, sizeof request, &request) == LV2_WORKER_SUCCESS;
        };
    }

    std::string why;
    // A null bundle path becomes an empty one, which BundleFile resolves to the current folder.
    const Host::PluginLibrary* library = Lv2Bridge::BundleLibrary(bundlePath != nullptr ? bundlePath : "", why);
    if (library == nullptr)
        return refuse(why);
    // BundleLibrary keeps ownership of the library, so a failure here leaves it loaded and a later
    // instance reuses it.
    std::unique_ptr<Adapter> adapter = Adapter::Create(*library, rate, host, why);
    if (!adapter)
        return refuse(why);
    handle->adapter = std::move(adapter);
    handle->pumpWindows = &Lv2Bridge::PumpWindows;
    // Without a map both URIDs stay 0, which Save and Restore take as the sign that state is
    // unavailable.
    if (map != nullptr) {
        handle->chunkType = map->map(map->handle, LV2_ATOM__Chunk);
        handle->chunkKey = map->map(map->handle, Lv2Bridge::kStateChunkUri);
    }
    // Ownership passes to the host here and comes back in Cleanup. On the earlier returns the
    // unique_ptr frees the handle.
    return handle.release();
}

PluginHandle& Of(LV2_Handle instance)
{
    // The cast is unchecked, so the instance must be a handle that Instantiate returned and
    // Cleanup has not yet deleted.
    return *static_cast<PluginHandle*>(instance);
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data)
{
    Of(instance).adapter->Connect(port, data);
}

void Activate(LV2_Handle instance)
{
    Of(instance).adapter->Activate();
}

void Run(LV2_Handle instance, uint32_t frames)
{
    Of(instance).adapter->Run(frames);
}

void Deactivate(LV2_Handle instance)
{
    Of(instance).adapter->Deactivate();
}

void Cleanup(LV2_Handle instance)
{
    // Deleting the handle destroys its adapter as well, while the product library stays loaded for
    // other instances.
    delete static_cast<PluginHandle*>(instance);
}

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*)
{
    PluginHandle& handle = Of(instance);
    std::vector<uint8_t> chunk;
    // The key is tested first, so no chunk is requested from the adapter when there is no URID to
    // store it under.
    if (handle.chunkKey == 0 || !handle.adapter->SaveChunk(chunk))
        return LV2_STATE_ERR_UNKNOWN;
    // The chunk is local, which is enough because LV2 has the host copy the value before store
    // returns.
    return store(state, handle.chunkKey, chunk.data(), chunk.size(), handle.chunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*)
{
    PluginHandle& handle = Of(instance);
    if (handle.chunkKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    // The returned memory belongs to the host and is only good during this call, so the bytes are
    // copied into a vector below.
    const void* data = retrieve(state, handle.chunkKey, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    // A value of another type is never read as a chunk: the adapter gets an empty one instead, and
    // the host is told of the wrong type.
    if (type != handle.chunkType) {
        handle.adapter->RestoreChunk({});
        return LV2_STATE_ERR_BAD_TYPE;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return handle.adapter->RestoreChunk(std::vector<uint8_t>(bytes, bytes + size)) ? LV2_STATE_SUCCESS
                                                                                   : LV2_STATE_ERR_UNKNOWN;
}

LV2_Worker_Status Work(LV2_Handle instance, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle, uint32_t,
                       const void*)
{
    // The respond function is left unused, so no result goes back through the host and
    // WorkResponse has nothing to do.
    Of(instance).adapter->Work();
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status WorkResponse(LV2_Handle, uint32_t, const void*)
{
    return LV2_WORKER_SUCCESS;
}

const void* ExtensionData(const char* uri)
{
    // Both tables are static because the host keeps using the pointers after this call. The
    // worker's null entry is the optional end_run callback.
    static const LV2_State_Interface state = {Save, Restore};
    static const LV2_Worker_Interface worker = {Work, WorkResponse, nullptr};
    if (std::strcmp(uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp(uri, LV2_WORKER__interface) == 0)
        return &worker;
    // Null tells the host that an extension is not supported, so a new interface needs a branch
    // here as well as its lv2:extensionData entry in DescribeBundle.
    return nullptr;
}

const LV2_Descriptor kDescriptor = {Lv2Bridge::kPluginUri, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup,
                                    ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Hosts count the index up from 0 until they get null, so this announces a single plug-in.
    return index == 0 ? &kDescriptor : nullptr;
}
