#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "QxBase/Util/String.h"
#include "analytics/Event.h"
#include "ui/core/CommandManager.h"

namespace UI {
class Canvas;
}

namespace Util {
class ConfigFile;
}

namespace Command {

// An invocation of "Post Event": the event and whether it goes out at once or waits for the next
// flush. The instance registers the handler that hands both to its analytics manager. The editor's
// events never wait: a command made from a sender and an event is immediate.
class PostEventCommand : public CommandInvocation {
public:
    static constexpr const char* kName = "Post Event";

    PostEventCommand(UI::Window* commandSender, Analytics::Event postedEvent)
        : CommandInvocation(String(kName), commandSender), event(std::move(postedEvent))
    {
    }

    Analytics::Event event;
    bool immediate = true;
};

}  // namespace Command

namespace UI {

// The start-up report of the editor: which installer put the product on the machine, and the
// machine's processor count, memory and desktop size, posted through the canvas's "Post Event"
// command. UI thread only.
struct AnalyticsStartupReport {
    static constexpr const char* kCategory = "Startup";
    static constexpr const char* kInstallerTypeValue = "InstallerType";
    // The custom dimension that carries the product's numeric id.
    static constexpr uint32_t kProductIdDimension = 1;

    // [ui-thread] The installer label of the value "InstallerType" in the product's analytics
    // settings; none for a value no edition has (the default "None" among them). Two editions come
    // in a bundle too: a sibling bundle's own "InstallerType" naming its code gives the bundle's
    // label instead.
    static std::optional<String> InstallerType(const Util::ConfigFile& settings);
    // [ui-thread] Posts one event each, sent at once; the installer type only when there is one. Nothing
    // without a canvas or while no one handles "Post Event".
    static void Post(const Util::ConfigFile& settings, const std::optional<String>& installerType, Canvas* canvas,
                     int64_t productId);
};

}  // namespace UI
