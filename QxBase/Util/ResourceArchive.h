#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "platform/system/Resource.h"

namespace Util {

// The reader of the archive that the build links into the library: images, layouts, the style
// sheet, the font and the automatable-parameter lists. Members are handed out as pointers into the
// linked bytes, never copied. A developer can switch on an override folder on disk, whose files
// (same relative path) are used instead of the linked members and re-read when they change.
//
// Archive layout (little-endian, unaligned): a directory of {path bytes, NUL, u32 offset, u32 size}
// entries ended by an empty path, then the members at their offsets.
class ResourceArchive {
public:
    // Data is null when the member is absent. The bytes stay valid until the process ends.
    struct Member {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
    };

    // The name under which the library links its archive.
    static constexpr const char* kEmbeddedName = "QxResEmbed";

    // [any-thread] The process-wide archive, made on first use.
    static ResourceArchive& Instance();

    // An archive of its own, unopened; the process uses Instance().
    ResourceArchive() = default;
    ResourceArchive(const ResourceArchive&) = delete;
    ResourceArchive& operator=(const ResourceArchive&) = delete;

    // [any-thread] Maps and parses the module's archive resource of that name. Once one call has
    // succeeded every later one returns true at once. A missing resource or a directory that does
    // not fit inside it gives false and leaves the archive as it was, so a later call may retry.
    bool Open(Win::ModuleHandle module, const String& name);

    // [any-thread] The override file when the override is on and has one, else the linked member.
    Member Find(const String& path);

    // [any-thread] The linked member alone. A member of size 0 has non-null data.
    bool FindEmbedded(const String& path, const uint8_t*& data, uint32_t& size) const;

    // [any-thread] The override file, read again whenever its modification time is new; the
    // linked member while the override is off or its folder is missing. Earlier versions stay.
    bool FindInOverrideFolder(const String& path, const uint8_t*& data, uint32_t& size);

    // [any-thread] Sets the folder (a blank text gives the null path) and switches the override on
    // for the rest of the process, whatever the text.
    void SetOverrideFolder(const String& text);
    FilePath OverrideFolder() const;
    bool OverrideEnabled() const;

    // [any-thread] Every linked member path in ascending byte order.
    std::vector<String> AllPaths() const;

private:
    struct Entry {
        uint32_t offset;
        uint32_t size;
    };
    using Directory = std::map<String, Entry>;
    // File bytes by modification time; versions are only ever added, so their bytes stay put.
    using Versions = std::map<int32_t, std::vector<uint8_t>>;

    static bool ParseDirectory(const uint8_t* base, uint32_t length, Directory& directory);
    // The override file read whole; a file that cannot be read (a FIFO, a folder, a socket under
    // a member's name) is reported on standard error once, until it can be read again. Under
    // overrideLock_.
    std::optional<File::Contents> ReadOverrideFile(const FilePath& file);

    std::mutex openLock_;
    // Published after the directory is complete; the directory never changes afterwards, so
    // embedded look-ups need no lock.
    std::atomic<const uint8_t*> base_{nullptr};
    Directory directory_;

    // Look-ups through the override change the cache; the lock lets any thread make them.
    mutable std::mutex overrideLock_;
    std::atomic<bool> overrideEnabled_{false};
    FilePath overrideFolder_;
    // Keyed by the file's whole path, so that a file of another folder with the same modification
    // time is never taken for a cached one.
    std::map<String, Versions> overrideCache_;
    // Override files whose refusal has been reported, by whole path.
    std::set<String> unreadableReported_;
};

}  // namespace Util
