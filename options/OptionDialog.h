#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Window.h"

namespace Controller {
class KeyValueCoding;
}

namespace Util {
class ConfigFile;
}

namespace UI {

class PushButton;
namespace Native {
class HostWindow;
}

namespace Dialog {

// What the product's main window tells the options dialog about itself: texts and flags whose
// meaning belongs to the dialog's pages. The default has empty texts and every flag off.
struct OptionSettings {
    static constexpr std::size_t kFlagCount = 18;
    bool flags[kFlagCount] = {};
    String text1;
    int32_t number1 = 0;
    String text2;
    int32_t number2 = 0;
    int32_t number3 = 0;
};

// The options dialog's common part: a window that builds its children and opens in a tool window
// of its own beside the editor.
class OptionBase : public Window {
public:
    // [ui-thread]
    OptionBase(Frame* frame, Window* parent, const String& name);
    ~OptionBase() override;

    // [ui-thread] Creates the children, then sizes the dialog.
    virtual void BuildLayout();
};

// The editor's options dialog, in the least form the main window needs: it opens and closes in its
// tool window, answers "Launch Options Dialog", remembers the tab it was asked for, and tells its
// owner of help requests and of its visibility. UI thread only.
class Option : public OptionBase {
public:
    static constexpr const char* kLaunchCommand = "Launch Options Dialog";
    static constexpr const char* kHelpButtonName = "Help Button";
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;

    // [ui-thread] The DSP set and the settings store are the caller's and outlive the dialog.
    Option(Frame* frame, Window* parent, Controller::KeyValueCoding* dspSet, Util::ConfigFile* settings,
           const String& versionText, const OptionSettings& optionSettings);
    ~Option() override;

    // With the help button's click.
    Signal<> helpRequested;
    // True when the dialog's tool window opened, false when it closed.
    Signal<bool> visibilityChanged;

    void BuildLayout() override;
    // [ui-thread] The tool window that carries the dialog: its closing hides the dialog.
    void SetHostWindow(Native::HostWindow* host);

    // [ui-thread] Opens the tool window at the tab; nothing without a host window.
    void Open(int32_t tab);
    // [ui-thread] Closes the tool window; nothing while it is not open.
    void CloseDialog();
    bool IsOpen() const;

    int32_t GetCurrentTab() const { return currentTab_; }
    PushButton* GetHelpButton() const { return helpButton_; }
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    Controller::KeyValueCoding* GetDSPSet() const { return dspSet_; }
    Util::ConfigFile* GetSettings() const { return settings_; }
    const String& GetVersionText() const { return versionText_; }
    const OptionSettings& GetOptionSettings() const { return optionSettings_; }

private:
    void SetShown(bool shown);

    Controller::KeyValueCoding* dspSet_ = nullptr;
    Util::ConfigFile* settings_ = nullptr;
    String versionText_;
    OptionSettings optionSettings_;
    PushButton* helpButton_ = nullptr;
    Native::HostWindow* hostWindow_ = nullptr;
    int32_t currentTab_ = 0;
    bool shown_ = false;
};

}  // namespace Dialog
}  // namespace UI

namespace Command {

// An invocation of "Launch Options Dialog": the tab to show (0 when unset) and a second number that
// names a page's part.
class LaunchOptionsCommand : public CommandInvocation {
public:
    LaunchOptionsCommand(String commandName, UI::Window* commandSender, std::optional<int32_t> tabIndex,
                         int32_t subIndex = 0)
        : CommandInvocation(std::move(commandName), commandSender), tab(tabIndex.value_or(0)), sub(subIndex)
    {
    }

    int32_t tab = 0;
    int32_t sub = 0;
};

}  // namespace Command
