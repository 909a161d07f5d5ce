#pragma once

#include <vector>

#include "QxBase/Util/FilePath.h"

// Where the editor's fonts look for font files.
namespace Util {

// [any-thread] The folders to search for font files, in directory form: those of the
// installed-fonts list's files (Registry::LocalMachineFontFolders), then by the XDG conventions:
// $XDG_DATA_HOME/fonts (~/.local/share/fonts), ~/.fonts, then each $XDG_DATA_DIRS folder's fonts
// (/usr/local/share and /usr/share by default); those that exist, or /usr/share/fonts/ when none
// does.
std::vector<FilePath> FontsDirectory();

}  // namespace Util
