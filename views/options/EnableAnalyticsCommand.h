#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/CommandManager.h"

namespace Command {

// An invocation of "Enable Analytics": the user's choice whether usage analytics are sent. The
// instance registers the handler that hands it to its analytics manager.
class EnableAnalyticsCommand : public CommandInvocation {
public:
    static constexpr const char* kName = "Enable Analytics";

    EnableAnalyticsCommand(UI::Window* commandSender, bool on)
        : CommandInvocation(String(kName), commandSender), enabled(on)
    {
    }

    bool enabled = false;
};

}  // namespace Command
