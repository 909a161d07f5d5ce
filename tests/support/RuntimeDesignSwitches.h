#pragma once

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/String.h"
#include "design/Design.h"
#include "ui/canvas/Canvas.h"

namespace TestSupport {

// Sets the developer's design switches in the (sandboxed) settings store for a test's life and
// removes them afterwards. Design objects read them when made and when told to read them again.
// Header-only.
class RuntimeDesignSwitches {
public:
    explicit RuntimeDesignSwitches(bool enable = true, bool prevent = false)
    {
        store_.SetBool(UI::Design::kRuntimeDesignEnableValue, enable);
        store_.SetBool(UI::Design::kPreventRuntimeDesignValue, prevent);
    }
    ~RuntimeDesignSwitches()
    {
        store_.DeleteValue(UI::Design::kRuntimeDesignEnableValue);
        store_.DeleteValue(UI::Design::kPreventRuntimeDesignValue);
    }
    RuntimeDesignSwitches(const RuntimeDesignSwitches&) = delete;
    RuntimeDesignSwitches& operator=(const RuntimeDesignSwitches&) = delete;

    Util::ConfigFile& Store() { return store_; }

private:
    Util::ConfigFile store_{UI::Canvas::kSettingsKey};
};

}  // namespace TestSupport
