#pragma once

#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupport.h"

namespace Util {
class ConfigFile;
}

namespace UI {

class PresetWindowBase;
namespace Dialog {
class Base;
}
namespace Native {
class HostWindow;
}

// The owner of a product's preset browser: the preset window shown inline as a panel of the
// plug-in window or in a tool window of its own, placed where the user left it. The header toolbar
// follows the current preset's name and the three changes its readout shows. Products without
// presets make none. [ui-thread]
class PresetGroupBase {
public:
    static constexpr const char* kDefaultPresetName = "<Default>";
    // Where the tool window opens, from the main window's client origin, without a placement.
    static constexpr int32_t kDefaultOffset = 100;

    // What the browser is made of; none is owned.
    struct Parts {
        PresetWindowBase* window = nullptr;
        // The plug-in window's host; the tool window opens beside it and forwards keys to it.
        Native::HostWindow* mainHost = nullptr;
        // The tool window's host, with the preset window in its frame.
        Native::HostWindow* toolWindow = nullptr;
        Util::ConfigFile* settings = nullptr;
        // Shown instead of the tool window while inline is set.
        Dialog::Base* inlinePanel = nullptr;
        bool shownInline = false;
    };

    PresetGroupBase() = default;
    virtual ~PresetGroupBase() = default;
    PresetGroupBase(const PresetGroupBase&) = delete;
    PresetGroupBase& operator=(const PresetGroupBase&) = delete;

    void SetParts(const Parts& parts) { parts_ = parts; }
    const Parts& GetParts() const { return parts_; }
    // For tests: the host executable's name that decides whether forwarded keys are posted.
    void SetHostExecutableName(std::optional<String> name) { hostExecutableName_ = std::move(name); }

    // The base name of the preset window's selected path; null without a window or a selection.
    virtual String GetCurrentPresetName() const;

    // Shows the browser when hidden, hides it when shown.
    void TogglePresetBrowser();
    void OpenToolWindow();
    // Stores the tool window's rectangle and its offsets from the main window.
    void SaveToolWindowPlacement();
    bool IsToolWindowOpen() const;

    // The concrete group's value names under its settings store, and the tool window's title.
    virtual String GetPlacementValueName() const { return "Preset Window Placement"; }
    virtual String GetOffsetXValueName() const { return "Preset Window X Offset"; }
    virtual String GetOffsetYValueName() const { return "Preset Window Y Offset"; }
    virtual String GetToolWindowTitle() const { return "Presets"; }
    virtual Native::HostWindowOptions GetToolWindowOptions() const;

    // The stored placement text as a rectangle: six numbers whose corners match the size.
    static std::optional<Rect> ParsePlacement(const String& text);

    // A preset of this name is now shown.
    Signal<String&> nameChanged;
    // The presets were read again.
    Signal<> reloaded;
    // The current preset was changed (true) or saved or reloaded (false).
    Signal<bool&> modifiedChanged;
    // True after the browser was shown, false after it was hidden.
    Signal<bool&> BrowserVisibilityChanged;
    // True after the tool window opened, false when its placement is saved on closing.
    Signal<bool&> ToolWindowVisibilityChanged;

private:
    Parts parts_;
    std::optional<String> hostExecutableName_;
};

}  // namespace UI
