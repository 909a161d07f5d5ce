#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "platform/datamux/DataMux.h"

namespace Registry {
class Store;
}  // namespace Registry

// The shared-data library as the plug-in sees it: found through the registry, loaded once per
// process, its functions resolved by name, and the C callbacks turned into calls of two small
// interfaces.
namespace Plexhub {

// The library's file, below "x64" in its folder.
inline constexpr const char* kLibraryFileName = "libTavrionDataMux.so";
// Where the registry may name the library's folder (current user): a REG_SZ value.
inline constexpr const char* kSettingsKey = "SOFTWARE\\%1\\%2";
inline constexpr const char* kCompanyName = "Tavrion";
inline constexpr const char* kProductName = "Plexhub3";
inline constexpr const char* kPathValueName = "SharedLibraryPath";

// The library's functions; each is null when the library lacks it, and call sites skip it then.
struct Functions {
    DataMux::CreateRegistryFunction createRegistry = nullptr;
    DataMux::RegisterSourceFunction registerSource = nullptr;
    DataMux::RegisterSinkFunction registerSink = nullptr;
    DataMux::GetSourcesFunction getSources = nullptr;
    DataMux::SubscribeFunction subscribe = nullptr;
    DataMux::GetDataInputFunction getDataInput = nullptr;
    DataMux::PostMessageDataFunction postMessageData = nullptr;
    DataMux::PostAudioDataFunction postAudioData = nullptr;
    DataMux::UnregisterSinkFunction unregisterSink = nullptr;
    DataMux::UnregisterSourceFunction unregisterSource = nullptr;
    // Resolved, never called.
    DataMux::GetSamplingRateFunction getSamplingRate = nullptr;
    DataMux::GetChannelCountFunction getChannelCount = nullptr;
    DataMux::GetPropertiesFunction getProperties = nullptr;
    DataMux::SetPropertyFunction setProperty = nullptr;
    DataMux::PostSettleFunction postSettle = nullptr;
    DataMux::UnsubscribeFunction unsubscribe = nullptr;
};

// The loaded library, or the failure to load it. It stays loaded until the process ends: the
// library's threads call back into code of ours for as long as it runs.
class Library {
public:
    // [any-thread] Loads the library at that path, or finds a bare file name through the system's
    // search (see ResolvePath), and resolves its functions.
    explicit Library(const String& pathOrName);
    // [any-thread] A library of the given functions, loaded (a stand-in of tests).
    explicit Library(const Functions& functions);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // [any-thread] The process's library: the first call resolves the path and loads it; every
    // later call answers the same outcome, a failure too, whatever path it is given.
    static std::shared_ptr<const Library> Shared(const std::optional<FilePath>& callerPath);

    // [any-thread] The path to load. The caller's path when given (empty: the bare file name);
    // else the folder that "SharedLibraryPath" names in the store, or the install folder when that
    // value is missing or empty, followed by "x64" and the file name. A path that names no
    // existing file becomes the bare file name, which the system's search finds or not.
    static String ResolvePath(const std::optional<FilePath>& callerPath, ::Registry::Store& store,
                              const String& installFolder);
    // [any-thread] The folder of the plug-in library: where an installer puts the library too.
    static String InstallFolder();

    bool IsLoaded() const { return loaded_; }
    const Functions& Get() const { return functions_; }

private:
    void* handle_ = nullptr;
    Functions functions_;
    bool loaded_ = false;
};

// One registry of the library: its handle (never released: the library keeps registries until the
// process ends), made with the registry's name and kind when the library is loaded.
class Registry {
public:
    // [any-thread] Through the process's library (Library::Shared).
    Registry(const String& name, uint32_t kind, const std::optional<FilePath>& libraryPath);
    Registry(const String& name, uint32_t kind, std::shared_ptr<const Library> library);

    bool IsLoaded() const { return library_->IsLoaded(); }
    // Null when the library is not loaded or made no registry.
    DataMux::RegistryHandle Handle() const { return handle_; }
    const Functions& Get() const { return library_->Get(); }
    const String& Name() const { return name_; }
    uint32_t Kind() const { return kind_; }

private:
    std::shared_ptr<const Library> library_;
    String name_;
    uint32_t kind_;
    DataMux::RegistryHandle handle_ = nullptr;
};

// What posting needs: the library's data input of a source. Deleting it calls no library function.
struct DataInput {
    DataMux::DataInputHandle input = nullptr;
    DataMux::RegistryHandle registry = nullptr;
    uint32_t sourceId = 0;
};

// Notices about sources, as the library's sink callback gives them.
class DataSink {
public:
    virtual ~DataSink() = default;
    virtual void OnSourceRegistered(uint32_t sourceId) = 0;
    virtual void OnSourceUnregistered(uint32_t sourceId) = 0;
    virtual void OnSinkNotification(uint32_t sourceId) = 0;

    // The callback to register, with the DataSink part as its context.
    static void SinkCallback(uint32_t sourceId, uint32_t event, void* context);
};

// What a subscription delivers, as the library's audio, message and status callbacks give it.
class DataSinkSubscriber {
public:
    virtual ~DataSinkSubscriber() = default;
    // The channel count is the sender's: how many floats a frame holds, for a copy of them.
    virtual void OnAudioData(uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount,
                             uint32_t frameCount, uint64_t stamp) = 0;
    // A null name is the empty name.
    virtual void OnMessageData(uint32_t sourceId, const char* name, const DataMux::MessageData* data) = 0;
    virtual void OnStatusOther(uint32_t sourceId, uint32_t code) = 0;
    virtual void OnStatusZero(uint32_t sourceId) = 0;
    virtual void OnStatusOne(uint32_t sourceId) = 0;
    virtual void OnStatusTwo(uint32_t sourceId) = 0;

    // The callbacks to subscribe with, with the DataSinkSubscriber part as their context.
    static void AudioCallback(uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount,
                              uint32_t frameCount, uint64_t stamp, void* context);
    static void MessageCallback(uint32_t sourceId, const char* name, const DataMux::MessageData* data, void* context);
    static void StatusCallback(uint32_t sourceId, uint32_t code, void* context);
};

}  // namespace Plexhub
