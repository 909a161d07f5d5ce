#pragma once

#include "QxBase/Util/String.h"
#include "controller/Signal.h"

namespace UI {

// The owner of a product's preset browser, as the header toolbar follows it: the current preset's
// name and the three changes the readout shows. Products without presets make none. UI thread
// only.
class PresetGroupBase {
public:
    static constexpr const char* kDefaultPresetName = "<Default>";

    virtual ~PresetGroupBase() = default;
    virtual String GetCurrentPresetName() const = 0;

    // A preset of this name is now shown.
    Signal<String&> nameChanged;
    // The presets were read again.
    Signal<> reloaded;
    // The current preset was changed (true) or saved or reloaded (false).
    Signal<bool&> modifiedChanged;
};

}  // namespace UI
