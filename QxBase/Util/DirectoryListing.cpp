/*
 * Scans one directory level with opendir and readdir, either sorting all names into folders and
 * files or stopping at the first folder. Both scans skip the same entries and share one directory
 * test. A directory that cannot be opened gives empty lists or false, not an error.
 */
#include "QxBase/Util/DirectoryListing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Util {

namespace {

bool IsDotEntry(const char* name)
{
    return name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

void SortBytewise(std::vector<String>& names)
{
    // Plain byte order, independent of the locale: "B" (0x42) comes before "a" (0x61).
    std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return a.Bytes() < b.Bytes(); });
}

}  // namespace

bool IsDirectoryEntry(DIR* listing, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // Links are followed, as the system's directory attribute of a linked folder would be.
    struct stat status {};
    // The name is resolved relative to the open listing, so no full path is needed. A dangling
    // link fails the call and therefore ends up among the files.
    return fstatat(dirfd(listing), entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

void ListDirectoryEntries(const FilePath& directory, std::vector<String>& folders, std::vector<String>& files)
{
    // Cleared before the open, so a failure leaves no names from an earlier call.
    folders.clear();
    files.clear();
    DIR* listing = opendir(directory.NativeText().CString());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        if (IsDotEntry(entry->d_name))
            continue;
        (IsDirectoryEntry(listing, *entry) ? folders : files).emplace_back(entry->d_name);
    }
    closedir(listing);
    SortBytewise(folders);
    SortBytewise(files);
}

bool HasSubdirectory(const FilePath& directory)
{
    DIR* listing = opendir(directory.NativeText().CString());
    if (listing == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(listing)) {
        if (!IsDotEntry(entry->d_name) && IsDirectoryEntry(listing, *entry)) {
            found = true;
            // Leaves the loop rather than the function, so that the listing still gets closed.
            break;
        }
    }
    closedir(listing);
    return found;
}

}  // namespace Util
