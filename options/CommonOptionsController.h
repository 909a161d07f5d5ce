#pragma once

#include <optional>

#include "controller/Signal.h"
#include "controller/Trackable.h"

namespace Controller {

// The instance's options that every product shares; so far what the update check found out.
// UI thread only.
class CommonOptionsController : public Trackable {
public:
    // [ui-thread] An update-check reply: its "updateAvailable" when it had one. Emits
    // updateStateChanged after every reply, also an unchanged one.
    void OnUpdateCheckReply(std::optional<bool> updateAvailable);
    // None until a reply said.
    std::optional<bool> GetUpdateAvailable() const { return updateAvailable_; }

    Signal<> updateStateChanged;

private:
    std::optional<bool> updateAvailable_;
};

}  // namespace Controller
