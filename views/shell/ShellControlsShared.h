#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace Command {
class CommandManager;
}

namespace Context {
class PelluxContextBase;
}

namespace UI {

class Button;
class Edit;
class PelluxPushButton;
class PresetGroupBase;
class Text;

// The toolbar in the editor's header: a preset readout in a clickable frame, previous and next
// preset arrows, undo, history, options and help buttons, and the field that names the instance.
// It turns clicks into seven signals for its owner, shows the preset names it is given, follows
// the update check with the options button's images and binds the name field to "Plugin Name".
// UI thread only.
class ShellControlsShared : public Window {
public:
    static constexpr const char* kHelpCommand = "File.Help";
    static constexpr int32_t kMajorVersion = 9;
    // The readout's longest name before it is shortened with an ellipsis.
    static constexpr int32_t kReadoutWidth = 210;
    static constexpr const char* kOptionsImage = "UI/png/Global Toolbar Buttons/global_options_inactive.png";
    static constexpr const char* kOptionsPressedImage = "UI/png/Global Toolbar Buttons/global_options_active.png";
    static constexpr const char* kOptionsUpdateImage =
        "UI/png/Global Toolbar Buttons/global_options_update_inactive.png";
    static constexpr const char* kOptionsUpdatePressedImage =
        "UI/png/Global Toolbar Buttons/global_options_update_active.png";

    // [ui-thread] The context may be null: no update images and no name field then.
    ShellControlsShared(Frame* frame, Window* parent, const String& name, Context::PelluxContextBase* context);
    ~ShellControlsShared() override;

    Signal<> presetsRequested;
    Signal<> previousPresetRequested;
    Signal<> nextPresetRequested;
    Signal<> historyRequested;
    Signal<> undoRequested;
    Signal<> helpRequested;
    Signal<> optionsRequested;

    void OnLayoutLoaded() override;
    // Places the controls from the right edge by their widths; y and sizes are the layout's.
    void Layout() override;

    // [ui-thread] The options button's images for the update state the context's options know.
    void UpdateOptionsButtonImages();
    // [ui-thread]
    void SetPresetPressed(bool pressed);
    // [ui-thread] Shows the name, shortened to the readout's width; the frame's tool tip is the
    // whole name.
    void SetPresetReadoutText(const String& name);
    // [ui-thread] Adds or removes the leading "*" of a modified preset.
    void SetPresetModified(bool modified, const String& name);
    // [ui-thread] Follows the group's name, reload and modified signals; shows the fallback.
    void ConnectPresetGroup(PresetGroupBase& group, const String& fallback);
    // [ui-thread] The group's current preset, or the fallback for "<Default>" (never marked).
    void ShowCurrentPreset(PresetGroupBase& group, const String& fallback, bool modified);

    PelluxPushButton* GetOptionsButton() const { return optionsButton_; }
    PelluxPushButton* GetHelpButton() const { return helpButton_; }
    PelluxPushButton* GetUndoButton() const { return undoButton_; }
    PelluxPushButton* GetPreviousButton() const { return previousButton_; }
    PelluxPushButton* GetNextButton() const { return nextButton_; }
    PelluxPushButton* GetPresetReadoutFrame() const { return presetReadoutFrame_; }
    PelluxPushButton* GetHistoryButton() const { return historyButton_; }
    Text* GetPresetReadout() const { return presetReadout_; }

private:
    Context::PelluxContextBase* context_ = nullptr;
    PelluxPushButton* optionsButton_ = nullptr;
    PelluxPushButton* helpButton_ = nullptr;
    PelluxPushButton* undoButton_ = nullptr;
    PelluxPushButton* previousButton_ = nullptr;
    PelluxPushButton* nextButton_ = nullptr;
    PelluxPushButton* presetReadoutFrame_ = nullptr;
    PelluxPushButton* historyButton_ = nullptr;
    Text* presetReadout_ = nullptr;
    Command::CommandManager* commandManager_ = nullptr;
};

// [ui-thread] The button takes the pressed look (repainted) only when it shows the other one.
void ShowPressedLook(Button* button, bool pressed);
// [ui-thread] The "Global UI" parameter "Plugin Name" through the frame's key-value coding; null
// without one.
Controller::Param<String>* FindPluginNameParam(Frame* frame);
// [ui-thread] The field shows the parameter and stores what the user types into it. Without the
// parameter the field only elides.
void BindPluginNameEdit(Frame* frame, Edit* edit);
// [ui-thread] The field takes the parameter's value when it differs.
void RefreshPluginNameEdit(Edit* edit, Controller::Param<String>* param);
// [ui-thread] A finished edit: a non-empty text is stored, an empty one gives way to the stored
// name.
void CommitPluginNameEdit(Edit* edit, Controller::Param<String>* param);

}  // namespace UI
