#include "ui/platform/KeyForwarding.h"

#include "QxBase/Util/SystemInfo.h"

namespace UI::Native {

bool PostsForwardedKeys(const std::optional<String>& executableName)
{
    const String name = executableName ? *executableName : Util::HostExecutableName();
    return name.Contains(String(kPostingHostName), false);
}

}  // namespace UI::Native
