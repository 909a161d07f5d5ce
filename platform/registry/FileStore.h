#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/registry/Tree.h"

namespace Registry {

// The current user's registry kept in one file, "CurrentUser.registry", in a folder of its own
// (StoreText.h describes the format).
//
// - Every change is written whole to a temporary file in the same folder, synced and renamed over
//   the store, so a crash at any moment leaves either the previous or the new store, never a mix.
// - Changes of several processes are serialised by an advisory lock on a file beside the store,
//   and each change starts from what is on disk then, so no process drops another's values.
// - Reads check the file's identity (device, inode, size, modification and change times) and
//   re-read it when another process replaced it.
// - A damaged file is reported once and read as empty; before anything is written it is renamed
//   to "CurrentUser.registry.corrupt" (".corrupt.1", ... when taken), never written over. A file
//   that exists but cannot be read is never written over either: writes fail until it can be.
class FileStore : public Store {
public:
    // The steps of a save that tests can make fail, as a crash or a full disk would.
    enum class SaveStep { Write, Sync, Rename };

    struct Options {
        // Holds the store; made, with any missing folder above it, on the first write. An empty
        // text makes a store that reads nothing and refuses every write.
        std::string folder;
        // Where damage is told; standard error when empty.
        std::function<void(const std::string&)> report;
        // Asked before each step of a save; true makes the step fail (a failed write has then
        // written half of the text).
        std::function<bool(SaveStep)> failStep;
    };

    static constexpr const char* kFileName = "CurrentUser.registry";

    // [any-thread] $QX_REGISTRY_FOLDER when set (tests point it at a scratch folder); else the
    // folder "Tavrion", named after the maker's key, in $XDG_CONFIG_HOME, or in ~/.config when
    // that is unset or not absolute.
    static std::string DefaultFolder();

    explicit FileStore(std::string folder);
    explicit FileStore(Options options);

    // [any-thread] The store file's path; empty for a store without a folder.
    const std::string& Path() const { return path_; }

    std::optional<Data> ReadValue(const std::string& key, const std::string& name) override;
    bool WriteValue(const std::string& key, const std::string& name, const Data& data) override;
    bool DeleteValue(const std::string& key, const std::string& name) override;
    bool DeleteKey(const std::string& key) override;
    std::vector<std::string> SubkeyNames(const std::string& key) override;
    std::vector<std::string> ValueNames(const std::string& key) override;

private:
    struct Identity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modified = 0;  // nanoseconds
        int64_t changed = 0;   // nanoseconds

        bool operator==(const Identity&) const = default;
    };
    enum class DiskState { Missing, Readable, Damaged, Unreadable };

    static Identity IdentityOf(const struct stat& status);

    // Brings tree_ up to date with the file; false while the file exists but cannot be read.
    bool RefreshLocked();
    // Applies a change to a copy of the current content and saves it; tree_ changes only when the
    // save succeeded. The change answers false when there is nothing to do.
    bool Modify(const std::function<bool(Tree&)>& change);
    bool MoveDamagedAsideLocked();
    bool SaveLocked(const Tree& tree, Identity& saved);
    void RemoveStaleTemporariesLocked();
    bool Fails(SaveStep step) const;
    void Report(const std::string& text) const;

    Options options_;
    std::string path_;
    std::mutex mutex_;
    Tree tree_;
    Identity identity_;
    DiskState disk_ = DiskState::Missing;
    bool loaded_ = false;
};

}  // namespace Registry
