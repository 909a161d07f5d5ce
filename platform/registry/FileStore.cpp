#include "platform/registry/FileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/registry/StoreText.h"

namespace Registry {

namespace {

// Far beyond any settings file; a bigger one is damage, not settings, and is not read into memory.
constexpr off_t kLargestStore = 64 * 1024 * 1024;
constexpr const char* kTemporaryInfix = ".tmp-";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

int64_t Nanoseconds(const timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Closes a descriptor when the scope ends, on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and says whether the close succeeded: a failed close can mean lost data.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::string FileStore::DefaultFolder()
{
    std::string folder = Environment("QX_REGISTRY_FOLDER");
    if (!folder.empty())
        return folder;
    // XDG base directories: a relative value is invalid and is ignored.
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
        const std::string home = HomeFolder();
        if (home.empty())
            return {};
        config = home + "/.config";
    }
    return config + "/Tavrion";
}

FileStore::FileStore(std::string folder) : FileStore(Options{std::move(folder), {}, {}})
{
}

FileStore::FileStore(Options options)
    : options_(std::move(options)), path_(options_.folder.empty() ? std::string() : options_.folder + "/" + kFileName)
{
}

bool FileStore::Fails(SaveStep step) const
{
    return options_.failStep && options_.failStep(step);
}

void FileStore::Report(const std::string& text) const
{
    if (options_.report) {
        options_.report(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

bool FileStore::RefreshLocked()
{
    if (path_.empty()) {
        tree_ = Tree();
        disk_ = DiskState::Missing;
        return true;
    }

    auto unreadable = [&](const std::string& why) {
        if (disk_ != DiskState::Unreadable) {
            Report("settings store " + path_ + " cannot be read (" + why +
                   "); its settings are ignored and it is not written over");
        }
        tree_ = Tree();
        identity_ = Identity();
        disk_ = DiskState::Unreadable;
        loaded_ = true;
        return false;
    };

    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return unreadable(std::strerror(errno));
        if (disk_ != DiskState::Missing)
            tree_ = Tree();
        identity_ = Identity();
        disk_ = DiskState::Missing;
        loaded_ = true;
        return true;
    }
    // A FIFO or a device would block the open itself (and with it the host's instance creation):
    // only a regular file is ever opened.
    if (!S_ISREG(status.st_mode))
        return unreadable("not a regular file");
    if (loaded_ && disk_ != DiskState::Unreadable && IdentityOf(status) == identity_)
        return true;

    // The identity is taken again from the opened file, in case it was replaced since the stat;
    // the open does not wait for a writer should a FIFO have been put there meanwhile.
    Descriptor file(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid() || ::fstat(file.Get(), &status) != 0)
        return unreadable(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return unreadable("not a regular file");

    StoreText::Reading reading;
    reading.damage = "larger than any store";
    if (status.st_size <= kLargestStore) {
        std::string text;
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return unreadable(std::strerror(errno));
            if (got == 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
            if (text.size() > static_cast<std::size_t>(kLargestStore))
                break;
        }
        if (text.size() <= static_cast<std::size_t>(kLargestStore))
            reading = StoreText::Read(text);
    }

    identity_ = IdentityOf(status);
    loaded_ = true;
    tree_ = std::move(reading.tree);
    if (reading.Whole()) {
        disk_ = DiskState::Readable;
    } else {
        // What could be read is used; the file itself stays as it is until the next save moves it
        // aside, so the user keeps what the reader skipped.
        Report("settings store " + path_ + " is damaged (" + reading.damage +
               "); the settings that could be read are used, and the file is kept beside the new store "
               "when settings are next saved");
        damage_ = Damage{reading.damage, {}};
        disk_ = DiskState::Damaged;
    }
    return true;
}

FileStore::Identity FileStore::IdentityOf(const struct stat& status)
{
    return Identity{
        true, status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

bool FileStore::MoveDamagedAsideLocked()
{
    // The caller holds the folder's lock, so no cooperating process takes a name between the
    // check and the rename.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string aside = path_ + ".corrupt";
        if (attempt > 0)
            aside += "." + std::to_string(attempt);
        struct stat status {};
        if (::lstat(aside.c_str(), &status) == 0)
            continue;
        if (errno != ENOENT || ::rename(path_.c_str(), aside.c_str()) != 0)
            return false;
        if (damage_)
            damage_->keptAs = aside;
        identity_ = Identity();
        disk_ = DiskState::Missing;
        return true;
    }
    return false;
}

void FileStore::RemoveStaleTemporariesLocked()
{
    // Only a save in progress owns a temporary, and saves hold the folder's lock: what is left
    // now was left by a process that died while saving.
    const std::string prefix = std::string(kFileName) + kTemporaryInfix;
    DIR* folder = ::opendir(options_.folder.c_str());
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

bool FileStore::SaveLocked(const Tree& tree, Identity& saved)
{
    const std::string text = StoreText::Write(tree);
    std::string temporary = path_ + kTemporaryInfix + "XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.Valid())
        return false;

    bool ok;
    if (Fails(SaveStep::Write)) {
        WriteAll(file.Get(), text.data(), text.size() / 2);
        ok = false;
    } else {
        ok = WriteAll(file.Get(), text.data(), text.size());
    }
    ok = ok && !Fails(SaveStep::Sync) && ::fsync(file.Get()) == 0;
    struct stat status {};
    ok = ok && ::fstat(file.Get(), &status) == 0;
    ok = file.Close() && ok;
    ok = ok && !Fails(SaveStep::Rename) && ::rename(temporary.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }

    // The rename is only durable once the folder's entry is; a failure here cannot be undone and
    // the new store is already in place, so it is not reported as a failed write.
    Descriptor folder(::open(options_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        ::fsync(folder.Get());

    // The rename changed the inode's change time, so the identity is taken from the path now. When
    // it is not our file any more, an unknown identity makes the next read load what is there.
    struct stat renamed {};
    const bool ours =
        ::stat(path_.c_str(), &renamed) == 0 && renamed.st_ino == status.st_ino && renamed.st_dev == status.st_dev;
    saved = ours ? IdentityOf(renamed) : Identity();
    return true;
}

bool FileStore::Modify(const Change& change, const std::function<bool(const Tree&)>& unchanged)
{
    std::lock_guard lock(mutex_);
    if (path_.empty())
        return false;
    if (burstDepth_ > 0) {
        // Held back in memory: the disk is read once, for the first change, and the burst's end
        // saves them all (or replays them on what another process saved meanwhile).
        if (!RefreshKeepingBurstLocked())
            return false;
        if (disk_ == DiskState::Readable && unchanged && unchanged(tree_))
            return true;
        if (!change(tree_))
            return false;
        journal_.push_back(change);
        return true;
    }
    return CommitLocked(change, unchanged);
}

bool FileStore::RefreshKeepingBurstLocked()
{
    const Identity before = identity_;
    const bool readable = RefreshLocked();
    if (identity_ != before) {
        for (const Change& change : journal_)
            change(tree_);
    }
    return readable;
}

void FileStore::BeginBurst()
{
    std::lock_guard lock(mutex_);
    ++burstDepth_;
}

bool FileStore::EndBurst()
{
    std::lock_guard lock(mutex_);
    if (burstDepth_ == 0 || --burstDepth_ > 0 || journal_.empty())
        return true;
    const std::vector<Change> journal = std::move(journal_);
    journal_.clear();
    const Identity read = identity_;
    // The tree holds what was read plus the burst's changes; when the file changed since, it is
    // read anew and the changes are made again on it.
    return CommitLocked([&](Tree& tree) {
        if (identity_ != read) {
            for (const Change& change : journal)
                change(tree);
        }
        return true;
    });
}

bool FileStore::CommitLocked(const Change& change, const std::function<bool(const Tree&)>& unchanged)
{
    std::error_code error;
    std::filesystem::create_directories(options_.folder, error);
    if (error)
        return false;

    const std::string lockPath = options_.folder + "/." + kFileName + ".lock";
    Descriptor folderLock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!folderLock.Valid())
        return false;
    while (::flock(folderLock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }

    // Start from what is on disk now: another process may have saved since the last read.
    if (!RefreshLocked())
        return false;
    // A value written as it already stands on disk costs no save (and no sync).
    if (disk_ == DiskState::Readable && unchanged && unchanged(tree_))
        return true;

    RemoveStaleTemporariesLocked();
    Identity saved;
    if (disk_ == DiskState::Damaged) {
        // The damaged file goes aside first; should the save fail after, what was read of it stays
        // in memory for the next try.
        Tree changed = tree_;
        if (!change(changed) || !MoveDamagedAsideLocked() || !SaveLocked(changed, saved))
            return false;
        tree_ = std::move(changed);
    } else {
        // Changed in place, so that one change costs one pass over the store (its text), not a
        // copy and a comparison besides; a failed save reads back what is on disk.
        if (!change(tree_))
            return false;
        if (!SaveLocked(tree_, saved)) {
            tree_ = Tree();
            identity_ = Identity();
            disk_ = DiskState::Missing;
            loaded_ = false;
            RefreshLocked();
            return false;
        }
    }
    identity_ = saved;
    disk_ = DiskState::Readable;
    return true;
}

std::string FileStore::TakeDamageNotice()
{
    std::lock_guard lock(mutex_);
    RefreshKeepingBurstLocked();
    if (!damage_ || damage_->told)
        return {};
    damage_->told = true;
    std::string text = "The settings file " + path_ + " was damaged (" + damage_->reason +
                       "). The settings that could be read from it are used";
    text += damage_->keptAs.empty() ? "; the damaged file is kept as it is until settings are next saved."
                                    : "; the damaged file was kept as " + damage_->keptAs + ".";
    return text;
}

std::optional<Data> FileStore::ReadValue(const std::string& key, const std::string& name)
{
    std::lock_guard lock(mutex_);
    RefreshKeepingBurstLocked();
    const Data* data = tree_.Find(key, name);
    return data ? std::optional<Data>(*data) : std::nullopt;
}

bool FileStore::WriteValue(const std::string& key, const std::string& name, const Data& data)
{
    return Modify([key, name, data](Tree& tree) { return tree.Write(key, name, data); },
                  [&](const Tree& tree) {
                      const Data* stored = tree.Find(key, name);
                      return stored != nullptr && *stored == data;
                  });
}

bool FileStore::DeleteValue(const std::string& key, const std::string& name)
{
    return Modify([key, name](Tree& tree) { return tree.DeleteValue(key, name); });
}

bool FileStore::DeleteKey(const std::string& key)
{
    return Modify([key](Tree& tree) { return tree.DeleteKey(key); });
}

std::vector<std::string> FileStore::SubkeyNames(const std::string& key)
{
    std::lock_guard lock(mutex_);
    RefreshKeepingBurstLocked();
    return tree_.SubkeyNames(key);
}

std::vector<std::string> FileStore::ValueNames(const std::string& key)
{
    std::lock_guard lock(mutex_);
    RefreshKeepingBurstLocked();
    return tree_.ValueNames(key);
}

}  // namespace Registry
