#pragma once

#include <dirent.h>

#include <vector>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"

namespace Util {

// [any-thread] Whether an entry of an open listing is a directory, a link to one counting as one.
// The entry's own type answers where the file system gives it; only links and entries of unknown
// type cost a status call.
bool IsDirectoryEntry(DIR* listing, const dirent& entry);

// [any-thread] The sub-directory and file names of a directory in one pass, each list sorted
// byte-wise, "." and ".." left out; both empty when it cannot be read. For scans that want both,
// where FilePath's listings would read the directory twice.
void ListDirectoryEntries(const FilePath& directory, std::vector<String>& folders, std::vector<String>& files);

// [any-thread] Whether the directory has at least one sub-directory; it stops at the first.
bool HasSubdirectory(const FilePath& directory);

}  // namespace Util
