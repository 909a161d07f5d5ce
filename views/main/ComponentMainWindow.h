#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "views/options/OptionDialog.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/FlexMainPluginWindow.h"

namespace Brisvel {
class PluginShell;
class View;
}  // namespace Brisvel

namespace Command {
class PelluxKeyboardHandler;
}

namespace Controller {
class BoolParam;
class KeyValueCoding;
}  // namespace Controller

namespace UI {

class CorvelToolTip;
class IOMainWindow_Bottom;
class IOMainWindow_Middle;
class IOMainWindow_Top;
class PelluxHistoryAdaptor;
class PelluxHistoryWindow;
class PresetGroupBase;
class ShellControlsShared;
class WindowFactory;
class WindowStack;

// The layer of the editor's main window that every module editor of the family shares: the shell
// with its colours and logos, the product palette, the control types layouts name, the shared
// context menu, the help folder, the history and options tool windows, the tool tip, the tick rate,
// the keys and the dirty-flag command. BuildUI builds the screens once, right after construction.
// What only the product can answer (its module view, main layout and preset group) is left pure.
// UI thread only.
class ComponentMainWindow : public Brisvel::MainPluginWindow {
public:
    // What the product's main window asks for.
    struct Options {
        bool showIOWindows = false;
        bool showPresets = false;
        String headerLayoutKey;
        int32_t headerHelpTopic = 0;
    };

    // The source of the values written to "Global Dirty Flag": a linear congruential sequence.
    struct DirtyRandom {
        uint32_t seed = 0;
        uint32_t state = 0;
        float scale = 1.0f / 32767.0f;

        explicit DirtyRandom(uint32_t initial) : seed(initial), state(initial) {}
        // A value from 0 to 1; advances the sequence.
        float Next();
    };

    static constexpr const char* kDirtyFlagCommand = "Session.Update Global Dirty Flag";
    static constexpr const char* kBypassCommand = "Audio.Bypass";
    static constexpr const char* kAutoGainCommand = "Audio.Auto Match Effective Gain";
    static constexpr const char* kHistoryHostName = "HistoryTool HostWindow";
    static constexpr const char* kOptionsHostName = "Pellux Options Host Window";
    static constexpr const char* kPanelStackName = "Panel Window Stack";
    static constexpr const char* kSharedMenuName = "Shared Context Menu";
    static constexpr const char* kHelpDocPathSetting = "HelpDocPath";
    static constexpr const char* kCompanyLogoImage = "UI/png/Qxo-logo.png";
    static constexpr const char* kProductLogoImage = "UI/png/branding/pellux-logo.png";
    static constexpr const char* kProductNameImage = "UI/png/branding/px9-krn-title.png";
    static constexpr const char* kFPSParam = "Global FPS";
    static constexpr const char* kTooltipsParam = "Global Enable Tooltips";
    static constexpr const char* kDirtyFlagParam = "Global Dirty Flag";
    static constexpr const char* kKeyboardSupportParam = "Global Keyboard Support";
    static constexpr const char* kGlobalElement = "Global";
    static constexpr const char* kGainInputElement = "Gain Input";
    // The strip at the main pane's right edge that the panel stack and the module view leave free.
    static constexpr float kMainPaneRightInset = 230.0f;
    static constexpr int32_t kHistoryMinWidth = 370;
    static constexpr int32_t kHistoryMinHeight = 460;
    static constexpr int32_t kOptionsHelpTopic = 7;
    static constexpr float kMinFPS = 5.0f;
    static constexpr float kMaxFPS = 60.0f;

    // [ui-thread] The first six go to the base unchanged; the canvas reference is not kept beyond
    // the base's. A seed replaces the time in seconds as the dirty flag's first state.
    ComponentMainWindow(std::shared_ptr<Canvas> canvas, Win::HWND parentWindow, int32_t x, int32_t y,
                        EditorPlugin* plugin, const std::shared_ptr<MainPluginWindowNativeState>& nativeState,
                        Controller::BoolParam* globalBypass, const Options& options,
                        std::optional<uint32_t> dirtySeed = std::nullopt);
    // [ui-thread] Removes its commands and lets the tool windows, the tool tip and the views go.
    ~ComponentMainWindow() override;

    void ShowHelpTopic(int32_t topic) override;
    void BuildUI() override;
    // Pending editor size, the module view's update, then the I/O meters.
    void Update() override;
    // Only the middle I/O window follows the host's size: the flex layout is not told.
    void OnHostResized(int32_t width, int32_t height) override;
    bool HandleKey(uint32_t phase, uint32_t kind, uint32_t key, uint8_t keyByte, uint32_t modifiers, bool repeat,
                   bool& forwardToParent) override;
    // "Global FPS", held to 5 … 60, as milliseconds; the base's interval without the parameter.
    int32_t GetTickInterval() override;

    // The product's module view.
    virtual std::shared_ptr<Brisvel::View> CreateModuleView() = 0;
    // [ui-thread] Shows the panel registered under the identifier; none for an identifier no panel has.
    virtual void ShowPanel(unsigned int panel);
    virtual String GetMainLayoutName() = 0;
    // Asked only with presets on.
    virtual PresetGroupBase* CreatePresetGroup() = 0;
    // The options dialog's pages and what they are handed; the family's default has every flag off.
    virtual Dialog::OptionConfig GetOptionsDialogSettings();

    // [ui-thread] The editor's control types, in the order later names may rely on: the family's
    // controls, the layout widgets, the product's windows, the module controls. A name taken
    // before is kept.
    static void RegisterControlTypes(WindowFactory& factory);
    // [ui-thread] The archive's image with its display-scale variants becomes the shell's property;
    // an image that does not load leaves the property as it was (false).
    static bool SetShellImage(Brisvel::PluginShell& shell, const char* property, const char* path);
    // [any-thread] 1000 / fps to the nearest millisecond, fps held to 5 … 60.
    static int32_t TickIntervalOf(float fps);

    // [ui-thread] The dirty-flag command's work; always handled.
    bool OnUpdateDirtyFlag();

    Controller::KeyValueCoding* GetGlobalControllers() const { return globalControllers_; }
    const std::shared_ptr<Brisvel::PluginShell>& GetShell() const { return shell_; }
    const std::shared_ptr<Quendle::View<ShellControlsShared>>& GetHeaderView() const { return headerView_; }
    const std::shared_ptr<Quendle::View<WindowStack>>& GetPanelStackView() const { return panelStackView_; }
    const std::shared_ptr<Brisvel::View>& GetModuleView() const { return moduleView_; }
    const std::shared_ptr<Quendle::View<Window>>& GetMainLayoutView() const { return mainLayoutView_; }
    const std::shared_ptr<Quendle::View<IOMainWindow_Top>>& GetIOTopView() const { return ioTopView_; }
    const std::shared_ptr<Quendle::View<IOMainWindow_Middle>>& GetIOMiddleView() const { return ioMiddleView_; }
    const std::shared_ptr<Quendle::View<IOMainWindow_Bottom>>& GetIOBottomView() const { return ioBottomView_; }
    CorvelToolTip* GetToolTip() const { return toolTip_; }
    Native::HostWindow* GetHistoryHostWindow() const { return historyHostWindow_; }
    Native::HostWindow* GetOptionsHostWindow() const { return optionsHostWindow_; }
    PelluxHistoryAdaptor* GetHistoryAdaptor() const { return historyAdaptor_; }
    PelluxHistoryWindow* GetHistoryWindow() const { return historyWindow_; }
    Dialog::Option* GetOptionsDialog() const { return optionsDialog_; }
    Command::PelluxKeyboardHandler* GetKeyboardHandler() const { return keyboardHandler_.get(); }
    const DirtyRandom& GetDirtyRandom() const { return *dirtyRandom_; }
    const Options& GetOptions() const { return options_; }
    Controller::BoolParam* GetGlobalBypass() const { return globalBypass_; }

private:
    void BuildOptionsToolWindow();
    void BuildIOWindows();
    void RegisterAudioCommands();
    void RegisterHeaderAudioCommands();
    void ApplyToolTipSetting();
    void ApplyTickRate();
    void ConnectGlobalParams();
    void ConnectToolbar();
    void HookUndoHistory();
    template <class P>
    P* FindGlobal(const char* name) const;
    Command::CommandManager& Commands() const;

    Controller::KeyValueCoding* globalControllers_ = nullptr;
    std::shared_ptr<Quendle::View<IOMainWindow_Bottom>> ioBottomView_;
    CorvelToolTip* toolTip_ = nullptr;
    Native::HostWindow* historyHostWindow_ = nullptr;
    Native::HostWindow* optionsHostWindow_ = nullptr;
    std::shared_ptr<Quendle::View<ShellControlsShared>> headerView_;
    std::shared_ptr<Quendle::View<WindowStack>> panelStackView_;
    PelluxHistoryAdaptor* historyAdaptor_ = nullptr;
    PelluxHistoryWindow* historyWindow_ = nullptr;
    Dialog::Option* optionsDialog_ = nullptr;
    std::unique_ptr<Command::PelluxKeyboardHandler> keyboardHandler_;
    std::shared_ptr<Brisvel::PluginShell> shell_;
    std::shared_ptr<Brisvel::View> moduleView_;
    std::shared_ptr<Quendle::View<IOMainWindow_Top>> ioTopView_;
    std::shared_ptr<Quendle::View<IOMainWindow_Middle>> ioMiddleView_;
    std::shared_ptr<Quendle::View<Window>> mainLayoutView_;
    std::unique_ptr<DirtyRandom> dirtyRandom_;
    Options options_;
    Controller::BoolParam* globalBypass_ = nullptr;
};

}  // namespace UI
