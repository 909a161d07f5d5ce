#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "platform/win/Window.h"
#include "ui/controls/DialogBase.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Geometry.h"

namespace Context {
class PelluxContextBase;
}

namespace DSP {
class DSPSetBase;
}

namespace Util {
class ConfigFile;
}

class Trackable;

namespace UI {

class Box;
class Image;
class OptionsPlugin;
class PresetWindowBase;
class Tab;
class Text;
class WindowStack;
namespace Native {
class HostWindow;
}

namespace Dialog {

namespace OptionTab {
class Base;
class General;
}  // namespace OptionTab

// What the main window tells the options dialog: which pages exist, where the community links
// point, the preset browser, the analytics key, the context, and the main window's opacity
// operation for the General page. The default has every flag off and nothing given.
struct OptionConfig {
    static constexpr std::size_t kFlagCount = 18;
    // The flags' places; the other places are read by nothing here.
    static constexpr std::size_t kWholeSuite = 0;
    static constexpr std::size_t kEqualizer = 4;
    static constexpr std::size_t kDynamics = 5;
    static constexpr std::size_t kImager = 10;
    static constexpr std::size_t kDynamicEQ = 11;
    static constexpr std::size_t kExciter = 12;
    static constexpr std::size_t kCommunity = 16;
    // Hides the Imager page's crossover, and takes the General page's names from the product.
    static constexpr std::size_t kProductNames = 17;
    // Any of them hides the Spectrum page's fill switch.
    static constexpr std::size_t kNoSpectrumFill[] = {7, 8, 9};

    std::array<bool, kFlagCount> flags{};
    String communityAddress;
    PresetWindowBase* presetBrowser = nullptr;
    String analyticsKey;
    bool analyticsKeyGiven = false;
    Context::PelluxContextBase* context = nullptr;
    // Takes a percent; the tracker ends the connection when it goes.
    std::function<void(float)> setOpacity;
    const Trackable* opacityTracker = nullptr;
};

// The options dialog's frame: a tab bar over a stack of pages with OK, Cancel, Reset and Help
// below. It adds pages with their tab buttons, switches tabs and remembers the last one in the
// settings store, snapshots every page when it is shown and writes them back on Cancel. What the
// buttons, tab buttons and pages are is the subclass's. UI thread only.
class OptionBase : public Base {
public:
    static constexpr const char* kLayoutName = "Layout_OptionDialog";
    static constexpr const char* kLastTabSetting = "LastOptionTab";
    static constexpr const char* kTabBorderWidthProperty = "Tab Border Width";
    static constexpr float kDefaultTabBorderWidth = 30.0f;
    static constexpr Size kDefaultPageSize{585, 300};
    static constexpr uint32_t kPageUpKey = 33;
    static constexpr uint32_t kPageDownKey = 34;
    static constexpr const char* kTabParentName = "Tab Parent";
    static constexpr const char* kTabStackName = "Option Tab Stack";
    static constexpr const char* kVersionTextName = "Version Text";
    static constexpr const char* kOKButtonName = "OK Button";
    static constexpr const char* kCancelButtonName = "Cancel Button";
    static constexpr const char* kResetButtonName = "Reset Button";
    static constexpr const char* kHelpButtonName = "Help Button";

    // [ui-thread] A hidden dialog named "Dialog <name>"; the settings store is the caller's.
    OptionBase(Frame* frame, const String& name, int style, Util::ConfigFile* settings);
    ~OptionBase() override;

    // Hooks of the build, in the order BuildLayout calls them.
    virtual void CreateTabs() {}
    virtual void AfterTabsCreated() {}
    virtual void AfterLayoutBuilt() {}
    // Empty: "Layout_OptionDialog".
    virtual String LayoutName() { return String(""); }
    virtual Window* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;
    virtual Tab* CreateTabButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;
    virtual String GetVersionText() = 0;

    // [ui-thread] Once, right after construction: buttons, pages, the layout and the stored tab.
    void BuildLayout();
    // [ui-thread] The page (585 × 300 unless a size is given, fixed) with its tab button at the end
    // of the tab bar.
    void AddTab(OptionTab::Base* page, std::optional<Size> size = std::nullopt);
    // [ui-thread] Makes the page current and remembers it; nothing for a missing or current index.
    void SelectTab(uint32_t index);
    // [ui-thread] The current page's defaults; the dialog stays open.
    void ResetCurrentTab();
    // [ui-thread] Sends the current page's help topic on HelpRequested.
    void RequestHelp();

    void Layout() override;
    void GetFocusChain(std::vector<Window*>& chain) override;
    // Ctrl+Page Up and Down walk the tabs round; Escape cancels unless a focused control claims it.
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    void OnAccept() override;
    void OnCancel() override;
    void OnShown() override;
    void AnimateExtrasIn(int tag, uint32_t duration, uint32_t after) override;
    void AnimateExtrasOut(int tag, uint32_t duration, uint32_t after) override;
    void AfterClose(int tag, uint32_t duration, uint32_t after) override;

    // Emitted by the OK of this frame when a bound parameter changed since the last OK or Cancel.
    Signal<> OptionsChanged;
    // A page's help topic, passed on unchanged.
    Signal<unsigned int>& HelpRequested() { return GetValueSignal(); }

    uint32_t GetCurrentTab() const { return currentTab_; }
    const std::vector<OptionTab::Base*>& GetPages() const { return pages_; }
    const std::vector<Tab*>& GetTabButtons() const { return tabButtons_; }
    WindowStack* GetTabStack() const { return tabStack_; }
    Window* GetTabParent() const { return tabParent_; }
    Text* GetVersionTextWindow() const { return versionText_; }
    Window* GetOKButton() const { return okButton_; }
    Window* GetCancelButton() const { return cancelButton_; }
    Window* GetResetButton() const { return resetButton_; }
    Window* GetHelpButton() const { return helpButton_; }
    Util::ConfigFile* GetSettings() const { return settings_; }
    float GetTabBorderWidth() const { return tabBorderWidth_; }
    bool IsModified() const { return modified_; }

protected:
    // The current page's window, none before the first page.
    OptionTab::Base* CurrentPage() const;
    void RestoreEveryPage();

private:
    // The caption's width in the canvas's default font plus the tab border width, rounded.
    int32_t TabButtonWidth(const String& caption) const;
    void UpdateTabButtons();
    void OnTabBorderWidthChanged();

    WindowStack* tabStack_ = nullptr;
    Text* versionText_ = nullptr;
    std::vector<OptionTab::Base*> pages_;
    std::vector<Tab*> tabButtons_;
    Window* resetButton_ = nullptr;
    Window* helpButton_ = nullptr;
    Window* okButton_ = nullptr;
    Window* cancelButton_ = nullptr;
    Util::ConfigFile* settings_ = nullptr;
    Window* tabParent_ = nullptr;
    uint32_t currentTab_ = 0;
    float tabBorderWidth_ = kDefaultTabBorderWidth;
    bool modified_ = false;
};

// The family's options dialog: the General page, the Spectrum page, a page per module the
// configuration names, the I/O page and, when asked for, the community page, on a two-tone
// background, in a tool window of its own beside the editor. "Launch Options Dialog" opens and
// closes that window; "FIle.Options" opens it at the first page. UI thread only.
class Option : public OptionBase {
public:
    static constexpr const char* kLaunchCommand = "Launch Options Dialog";
    static constexpr const char* kOptionsCommand = "FIle.Options";
    static constexpr const char* kOptionsCommandText = "Options";
    static constexpr const char* kDisableOverlayName = "Disable Overlay";
    static constexpr const char* kDarkBackground = "UI/png/Dialog/options_dark_background_selected.png";
    static constexpr const char* kLightBackground = "UI/png/Dialog/options_menu_light_background.png";
    static constexpr const char* kFillSpectrumName = "Fill Spectrum";
    static constexpr int32_t kWidth = 690;
    static constexpr int32_t kHeight = 460;
    static constexpr int32_t kTabBarHeight = 38;
    static constexpr int32_t kTabButtonHeight = 39;
    static constexpr uint32_t kPageDesignLevel = 4;
    static constexpr int kStyle = 4;

    // [ui-thread] The DSP set, settings store, plug-in and what the configuration points to are
    // the caller's and outlive the dialog; any may be null.
    Option(Frame* frame, Window* parent, DSP::DSPSetBase* dspSet, Util::ConfigFile* settings, const String& versionText,
           const OptionConfig& config, OptionsPlugin* plugin);
    ~Option() override;

    void CreateTabs() override;
    void AfterTabsCreated() override;
    Window* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
    Tab* CreateTabButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
    String GetVersionText() override { return versionText_; }
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void OnPaletteChanged() override;
    void Layout() override;
    void OnAccept() override;
    void OnCancel() override;

    // [ui-thread] Once, after BuildLayout: the tool window that carries the dialog and the window
    // its unused keys go to (the editor's).
    void SetHostWindow(Native::HostWindow* host, Win::HWND forwardTarget);
    // [ui-thread] Opens the tool window at the tab (an index without a page keeps the current one)
    // and shows the dialog, which snapshots the pages.
    void OpenToolWindow(uint32_t tab);
    // [ui-thread] Closes the dialog, the General page's host dialogs and the tool window.
    void CloseToolWindow();
    // [ui-thread] The handler of "Launch Options Dialog".
    bool ToggleToolWindow(Command::CommandInvocation& invocation);
    // [ui-thread] The handler of "FIle.Options": "Launch Options Dialog" at tab 0.
    bool RunOptionsCommand();
    // The tool window is open and no close is pending.
    bool IsOpen() const;
    // [ui-thread] The host's executable name that decides how keys are forwarded; unset, the
    // process's own.
    void SetHostExecutableName(std::optional<String> name) { hostExecutableName_ = std::move(name); }

    // After the General page's close request closed the dialog.
    Signal<> CloseRequest;

    OptionsPlugin* GetPlugin() const { return plugin_; }
    DSP::DSPSetBase* GetDSPSet() const { return dspSet_; }
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    Win::HWND GetForwardTarget() const { return forwardTarget_; }
    Box* GetDisableOverlay() const { return disableOverlay_; }
    const OptionConfig& GetConfig() const { return config_; }
    OptionTab::General* GetGeneralPage() const { return general_; }
    // The tool window's title: the product's display name, or the family's.
    String ToolWindowTitle() const;

private:
    void AddPage(OptionTab::Base* page);
    void CloseGeneralHostDialogs();

    OptionsPlugin* plugin_ = nullptr;
    DSP::DSPSetBase* dspSet_ = nullptr;
    Native::HostWindow* hostWindow_ = nullptr;
    Win::HWND forwardTarget_ = nullptr;
    Box* disableOverlay_ = nullptr;
    std::shared_ptr<Image> darkBackground_;
    std::shared_ptr<Image> lightBackground_;
    String versionText_;
    OptionConfig config_;
    OptionTab::General* general_ = nullptr;
    std::optional<String> hostExecutableName_;
    bool versionColorGiven_ = false;
};

}  // namespace Dialog
}  // namespace UI

namespace Command {

// An invocation of "Launch Options Dialog": the tab to show, 0 when unset.
class LaunchOptionsCommand : public CommandInvocation {
public:
    LaunchOptionsCommand(String commandName, UI::Window* commandSender, std::optional<uint32_t> tabIndex)
        : CommandInvocation(std::move(commandName), commandSender), tab(tabIndex.value_or(0))
    {
    }

    uint32_t tab = 0;
};

}  // namespace Command
