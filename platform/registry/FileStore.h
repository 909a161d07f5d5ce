#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
// - A damaged file is reported once and read for what is well-formed in it (StoreText.h); before
//   anything is written it is renamed to "CurrentUser.registry.corrupt" (".corrupt.1", ... when
//   taken), never written over, and the store saved holds what could be read. A file that exists
//   but cannot be read (not a regular file: a FIFO, a directory) is never opened for reading or
//   written over: it reads as empty and writes fail until it can be read.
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

    // [any-thread] A sentence for the user when the store found its file damaged, said once (the
    // next call answers empty until new damage is found); empty for a sound store.
    std::string TakeDamageNotice();
    // [any-thread] From BeginBurst to the matching EndBurst (they nest), changes are saved once,
    // together, at the end: a burst of settings costs one save, not one a value. Inside it a
    // change answers whether it could be made; EndBurst answers whether the burst was stored.
    void BeginBurst();
    bool EndBurst();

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

    // The damage the last read found, and where the damaged file went.
    struct Damage {
        std::string reason;
        std::string keptAs;
        bool told = false;
    };

    static Identity IdentityOf(const struct stat& status);

    // Brings tree_ up to date with the file; false while the file exists but cannot be read.
    bool RefreshLocked();
    // RefreshLocked, with the open burst's changes made again on what it read anew.
    bool RefreshKeepingBurstLocked();
    using Change = std::function<bool(Tree&)>;

    // Applies a change to the current content and saves it, or, inside a burst, keeps it for the
    // burst's end. The change answers false when there is nothing to do; unchanged, when given,
    // says without changing anything that the change would leave the content as it is.
    bool Modify(const Change& change, const std::function<bool(const Tree&)>& unchanged = {});
    // Modify's save under the folder's lock; when the save fails, tree_ is what the disk holds
    // again.
    bool CommitLocked(const Change& change, const std::function<bool(const Tree&)>& unchanged = {});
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
    std::optional<Damage> damage_;
    int burstDepth_ = 0;
    // The changes of the open burst, in order.
    std::vector<Change> journal_;
};

// A burst for the scope on the store when it is a file store (FileStore::BeginBurst); nothing on
// another store.
class Burst {
public:
    explicit Burst(Store& store) : files_(dynamic_cast<FileStore*>(&store))
    {
        if (files_ != nullptr)
            files_->BeginBurst();
    }
    ~Burst()
    {
        if (files_ != nullptr)
            files_->EndBurst();
    }
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;

private:
    FileStore* files_;
};

}  // namespace Registry
