#pragma once

#include <optional>

#include "QxBase/Util/String.h"

namespace UI::Native {

// The host whose editor window takes the keys a tool window forwards queued (posted) rather than
// sent: sending them into it from a tool window stalls it. Matched anywhere in the executable's
// file name, in any letter case.
inline constexpr const char* kPostingHostName = "reaper";

// [any-thread] Whether a tool window posts the keys it forwards; the running host's executable
// name unless one is given (tests give one).
bool PostsForwardedKeys(const std::optional<String>& executableName = std::nullopt);

}  // namespace UI::Native
