#pragma once

#include <vector>

#include "QxBase/Util/FilePath.h"

namespace Util {

// [any-thread] The user's Documents folder in directory form: the one xdg-user-dir names (when
// that program is there and names a folder of its own rather than the home folder), else
// ~/Documents when it exists, else the null path.
FilePath DocumentsDirectory();

// [any-thread] The folders to search for font files, in directory form: those of the installed-fonts
// list's files (Registry::LocalMachineFontFolders), then by the XDG conventions: $XDG_DATA_HOME/fonts (~/.local/share/fonts), ~/.fonts, then each $XDG_DATA_DIRS folder's fonts
// (/usr/local/share and /usr/share by default); those that exist, or /usr/share/fonts/ when none
// does.
std::vector<FilePath> FontsDirectory();

}  // namespace Util
