/*
 * Loads the shared-data library, looks up its C functions and turns its C callbacks into virtual
 * calls. Library::Shared resolves a path and loads once, and a Registry keeps that library and
 * makes its own handle through it. In the other direction the static callbacks cast their context
 * back to a DataSink or DataSinkSubscriber and make the virtual call inside Guarded. A failed load
 * or lookup raises no error: it shows as IsLoaded() being false or as a null function pointer.
 */
#include "context/messaging/Plexhub.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/DynamicLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/system/ErrorMode.h"
#include "platform/win/Folders.h"

namespace Plexhub {

namespace {

// dlsym gives null for a name the library lacks, which leaves that one pointer null and the others
// usable. The cast takes its type from the field, so the field's declared signature must match the
// library's.
template <class Function>
void Resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
}

}  // namespace

Library::Library(const String& pathOrName)
{
    if (pathOrName.IsEmpty())
        return;
    {
        // The inner block ends this object's life right after dlopen, before the lookups.
        const Util::ScopedErrorMode quiet(Win::SEM_FAILCRITICALERRORS);
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call; RTLD_LOCAL
        // keeps the library's symbols from serving libraries loaded afterwards.
        handle_ = ::dlopen(pathOrName.CString(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle_ == nullptr)
        return;
    // Set whatever the lookups find, so a loaded library may still lack a function. Callers test
    // the pointer too, as Registry's constructor does.
    loaded_ = true;
    Resolve(handle_, "CreateRegistry", functions_.createRegistry);
    Resolve(handle_, "RegisterSource", functions_.registerSource);
    Resolve(handle_, "RegisterSink", functions_.registerSink);
    Resolve(handle_, "GetSources", functions_.getSources);
    Resolve(handle_, "Subscribe", functions_.subscribe);
    Resolve(handle_, "GetDataInput", functions_.getDataInput);
    Resolve(handle_, "PostMessageData", functions_.postMessageData);
    Resolve(handle_, "PostAudioData", functions_.postAudioData);
    Resolve(handle_, "UnregisterSink", functions_.unregisterSink);
    Resolve(handle_, "UnregisterSource", functions_.unregisterSource);
    Resolve(handle_, "GetSamplingRate", functions_.getSamplingRate);
    Resolve(handle_, "GetChannelCount", functions_.getChannelCount);
    Resolve(handle_, "GetProperties", functions_.getProperties);
    Resolve(handle_, "SetProperty", functions_.setProperty);
    Resolve(handle_, "PostSettle", functions_.postSettle);
    Resolve(handle_, "Unsubscribe", functions_.unsubscribe);
}

Library::Library(const Functions& functions) : functions_(functions), loaded_(true)
{
}

// The handle is never closed: the library's threads and the registries it keeps outlive any one
// owner, and unloading the plug-in ends the process's use of it anyway.
Library::~Library() = default;

std::shared_ptr<const Library> Library::Shared(const std::optional<FilePath>& callerPath)
{
    static std::mutex mutex;
    static std::shared_ptr<const Library> shared;
    // Held during the load as well, so a second first caller waits instead of loading again.
    const std::lock_guard lock(mutex);
    // A failed load still yields a non-null object, which is how the failure is remembered. If an
    // exception leaves this line, shared stays null and the next call tries again.
    if (shared == nullptr)
        shared = std::make_shared<const Library>(ResolvePath(callerPath, *::Registry::CurrentUser(), InstallFolder()));
    return shared;
}

String Library::InstallFolder()
{
    return String(Win::FolderPath(Win::kCsidlProgramFiles).value_or("").c_str());
}

String Library::ResolvePath(const std::optional<FilePath>& callerPath, ::Registry::Store& store,
                            const String& installFolder)
{
    String path;
    if (callerPath) {
        // A caller's path names the file itself, so no "x64" is added and the store is not read.
        path = callerPath->IsEmpty() ? String(kLibraryFileName) : callerPath->Text();
    } else {
        String folder;
        const String key = String(kSettingsKey).Arg(kCompanyName).Arg(kProductName);
        if (!Util::ConfigFile::ReadRegistryString(store, key, kPathValueName, folder, ::Registry::kKeyRead) ||
            folder.IsEmpty())
            folder = installFolder;
        // Either separator is accepted at the end: "/opt/mux" and "/opt/mux/" both give
        // "/opt/mux/x64/" plus the file name.
        if (!folder.EndsWith("\\") && !folder.EndsWith("/"))
            folder += "/";
        path = folder + "x64/" + kLibraryFileName;
    }
    // The bare name is meant for the loader's search, so it is not looked up in the current
    // directory.
    if (path == kLibraryFileName)
        return path;
    const String native = FilePath(path).NativeText();
    std::error_code error;
    // With an error code this overload returns false instead of throwing, so a missing file, a
    // directory and a path that cannot be examined all end in the bare name.
    if (!std::filesystem::is_regular_file(native.CString(), error))
        return kLibraryFileName;
    return native;
}

Registry::Registry(const String& name, uint32_t kind, const std::optional<FilePath>& libraryPath)
    : Registry(name, kind, Library::Shared(libraryPath))
{
}

Registry::Registry(const String& name, uint32_t kind, std::shared_ptr<const Library> library)
    : library_(std::move(library)), name_(name), kind_(kind)
{
    // Without the library or its function handle_ stays null. library_ itself must not be null.
    if (library_->IsLoaded() && library_->Get().createRegistry != nullptr)
        handle_ = library_->Get().createRegistry(name_.CString(), kind_);
}

namespace {

// The library calls back from C: nothing may unwind into it, where a sink's call count would stay
// raised and a later unregistering would wait for it for ever. What throws here (a slot of the
// source notices, a copy that cannot be allocated) loses that one callback.
template <typename Call>
void Guarded(Call&& call) noexcept
{
    try {
        call();
    } catch (...) {
    }
}

}  // namespace

void DataSink::SinkCallback(uint32_t sourceId, uint32_t event, void* context)
{
    // The void pointer must have been made from a DataSink*. In a class with several bases that
    // part can lie at another address, and this cast cannot adjust for it.
    auto* sink = static_cast<DataSink*>(context);
    if (sink == nullptr)
        return;
    Guarded([&] {
        switch (event) {
        case DataMux::kSourceRegistered:
            sink->OnSourceRegistered(sourceId);
            break;
        case DataMux::kSourceUnregistered:
            sink->OnSourceUnregistered(sourceId);
            break;
        case DataMux::kSinkNotice:
            sink->OnSinkNotification(sourceId);
            break;
        // Unknown events are dropped, whereas StatusCallback passes unknown codes on.
        default:
            break;
        }
    });
}

void DataSinkSubscriber::AudioCallback(uint32_t sourceId, const float* samples, uint32_t flag, uint32_t channelCount,
                                       uint32_t frameCount, uint64_t stamp, void* context)
{
    if (auto* subscriber = static_cast<DataSinkSubscriber*>(context))
        Guarded([&] { subscriber->OnAudioData(sourceId, samples, flag, channelCount, frameCount, stamp); });
}

void DataSinkSubscriber::MessageCallback(uint32_t sourceId, const char* name, const DataMux::MessageData* data,
                                         void* context)
{
    if (auto* subscriber = static_cast<DataSinkSubscriber*>(context))
        Guarded([&] { subscriber->OnMessageData(sourceId, name, data); });
}

void DataSinkSubscriber::StatusCallback(uint32_t sourceId, uint32_t code, void* context)
{
    auto* subscriber = static_cast<DataSinkSubscriber*>(context);
    if (subscriber == nullptr)
        return;
    Guarded([&] {
        switch (code) {
        case 0:
            subscriber->OnStatusZero(sourceId);
            break;
        case 1:
            subscriber->OnStatusOne(sourceId);
            break;
        case 2:
            subscriber->OnStatusTwo(sourceId);
            break;
        default:
            subscriber->OnStatusOther(sourceId, code);
            break;
        }
    });
}

}  // namespace Plexhub
