/*
 * Runs the shell's row of controls: preset readout, preset arrows, undo, history, options and
 * help. Clicks are passed on as the object's own signals, so whoever connects to them decides what
 * happens. A preset group feeds names and the modified state into the readout, and Layout lines
 * the controls up from the right edge. The free functions at the end keep the plugin name edit and
 * its stored parameter in step, in both directions.
 */
#include "views/shell/ShellControlsShared.h"

#include <cstdint>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "platform/win/Coordinates.h"
#include "ui/canvas/Canvas.h"
#include "ui/controllers/CommonOptionsController.h"
#include "ui/controls/Edit.h"
#include "ui/controls/Text.h"
#include "ui/core/CommandManager.h"
#include "ui/core/FrameSurface.h"
#include "ui/styled/PelluxPushButton.h"
#include "views/options/PresetGroupBase.h"

namespace UI {
namespace {

constexpr const char* kToolTip = "ToolTip";

// Without a tooltip the property is left unset; the readout frame is made that way because
// SetPresetReadoutText later gives it the preset's name as its tip.
PelluxPushButton* MakeButton(Frame* frame, Window* parent, const char* name, Button::Mode mode,
                             const std::optional<String>& toolTip, bool layoutDesigned)
{
    auto* button = new PelluxPushButton(frame, parent, String(name), String(""), PelluxPushButton::kNone);
    button->SetMode(mode);
    if (toolTip)
        button->SetStringProperty(kToolTip, *toolTip);
    if (layoutDesigned)
        button->SetDesignerMode(0);
    return button;
}

bool SameText(const String& a, const String& b)
{
    // A null text is an empty one.
    return a.IsEmpty() ? b.IsEmpty() : a == b;
}

}  // namespace

ShellControlsShared::ShellControlsShared(Frame* frame, Window* parent, const String& name,
                                         Context::PelluxContextBase* context)
    : Window(frame, parent, name), context_(context)
{
    const String major = String::Number(kMajorVersion);
    presetReadoutFrame_ =
        MakeButton(frame, this, "Preset Readout Frame", Button::MODE_TOGGLEONMOUSEPRESS, std::nullopt, false);
    presetReadout_ = new Text(frame, this, String("Preset Readout"), String(""), std::nullopt, 4);
    optionsButton_ = MakeButton(frame, this, "Options PushButton", Button::MODE_TOGGLEONMOUSEPRESS,
                                String("Opens the Pellux %1 Settings window").Arg(major), true);
    previousButton_ = MakeButton(frame, this, "Left Arrow PushButton", Button::MODE_DEFAULT,
                                 String("Loads the previous preset"), true);
    nextButton_ =
        MakeButton(frame, this, "Right Arrow PushButton", Button::MODE_DEFAULT, String("Loads the next preset"), true);
    historyButton_ = MakeButton(frame, this, "History PushButton", Button::MODE_TOGGLEONMOUSEPRESS,
                                String("Opens undo history and compare window"), true);
    helpButton_ = MakeButton(frame, this, "Help PushButton", Button::MODE_DEFAULT,
                             String("Opens Pellux %1 Help Documentation").Arg(major), true);
    undoButton_ =
        MakeButton(frame, this, "Undo PushButton", Button::MODE_DEFAULT, String("Undoes the last action"), true);

    const std::pair<PelluxPushButton*, Signal<>*> emits[] = {
        {presetReadoutFrame_, &presetsRequested},
        {optionsButton_, &optionsRequested},
        {previousButton_, &previousPresetRequested},
        {nextButton_, &nextPresetRequested},
        {historyButton_, &historyRequested},
        {helpButton_, &helpRequested},
        {undoButton_, &undoRequested},
    };
    // The lambda copies the signal's address, not a reference into the local array, so it stays
    // usable after the constructor returns. The signals are members and the connection is tied to
    // this object.
    for (const auto& [button, signal] : emits)
        button->GetClickedSignal().Connect(*this, [signal] { signal->Emit(); });

    if (context_ != nullptr && context_->GetCommonOptionsController())
        context_->GetCommonOptionsController()->updateStateChanged.Connect(*this,
                                                                           [this] { UpdateOptionsButtonImages(); });
    // The signal reports only later changes, so the state already known has to be shown once here.
    UpdateOptionsButtonImages();

    // The Help command needs a canvas. Without a frame or a canvas nothing is registered, and the
    // destructor tells the two cases apart by commandManager_.
    if (Canvas* canvas = frame != nullptr ? FrameSurface::Of(frame)->GetCanvas() : nullptr) {
        commandManager_ = &canvas->GetCommandManager();
        Command::CommandRegistration registration{String("Help"), true};
        ConnectAdaptedSlot(commandManager_->AddCommand(String(kHelpCommand), registration), *this,
                           [this](Command::CommandInvocation&) {
                               // Raises the same signal as the help button, so both ways lead to
                               // the same handlers.
                               helpRequested.Emit();
                               return true;
                           });
    }
}

// The command's slot captures this object, so the command is taken off the manager here. The
// manager is held by plain pointer and has to be alive at this point.
ShellControlsShared::~ShellControlsShared()
{
    if (commandManager_ != nullptr)
        commandManager_->RemoveCommand(String(kHelpCommand));
}

void ShellControlsShared::UpdateOptionsButtonImages()
{
    if (context_ == nullptr || !context_->GetCommonOptionsController())
        return;
    // An empty optional means the update state is not known; it is shown like "no update".
    const std::optional<bool> update = context_->GetCommonOptionsController()->GetUpdateAvailable();
    const bool available = update.value_or(false);
    optionsButton_->SetStringProperty(PelluxPushButton::kBitsNormal,
                                      String(available ? kOptionsUpdateImage : kOptionsImage));
    optionsButton_->SetStringProperty(PelluxPushButton::kBitsPressed,
                                      String(available ? kOptionsUpdatePressedImage : kOptionsPressedImage));
}

// Looks up by name the windows that a loaded layout may bring; each of them may be absent. The
// background goes to the back so that it does not cover the controls.
void ShellControlsShared::OnLayoutLoaded()
{
    if (Window* background = FindChild(String("Background Image Window")))
        SendToBack(background);
    auto* edit = dynamic_cast<Edit*>(FindChild(String("Plugin Name Edit Box")));
    Window* enclosure = FindChild(String("Plugin Name Edit Enclosure"));
    if (edit == nullptr || enclosure == nullptr)
        return;
    // Hidden first, so that the early return below leaves both out of sight without further work.
    edit->Hide();
    enclosure->Hide();
    // Kind 1 has no instance name to show.
    if (context_ == nullptr || context_->GetKind() == 1)
        return;
    // Bound before it is shown, so the field already holds the stored name when it appears.
    BindPluginNameEdit(GetFrame(), edit);
    edit->Show();
    enclosure->Show();
}

// Works from right to left and changes only x; each control keeps its y. With a width of 1000 and
// all six buttons 30 wide, help lands at 961, options at 931, history at 901, undo at 871, next at
// 821 and previous at 791. A readout frame 200 wide then starts at 591 and its text at 626.
void ShellControlsShared::Layout()
{
    // A bounds change while the constructor is still making the controls.
    if (undoButton_ == nullptr)
        return;
    // A layout may make each button as wide as the layout reader allows: the positions are worked
    // out in 64 bits and held to the window system's coordinate range, so that no sum overflows.
    const auto at = [](int64_t x) { return Win::ClampCoordinate(x); };
    const auto width = [](const Window* window) { return static_cast<int64_t>(window->GetWidth()); };
    const int64_t helpX = width(this) - width(helpButton_) - 9;
    helpButton_->SetPosition(at(helpX), helpButton_->GetBounds().y1);
    const int64_t optionsX = helpX - width(optionsButton_);
    optionsButton_->SetPosition(at(optionsX), optionsButton_->GetBounds().y1);
    const int64_t historyX = optionsX - width(historyButton_);
    historyButton_->SetPosition(at(historyX), historyButton_->GetBounds().y1);
    undoButton_->SetPosition(at(historyX - width(undoButton_)), undoButton_->GetBounds().y1);
    // The arrows keep 20 pixels from the undo button.
    const int64_t nextX = width(this) - 29 - width(nextButton_) -
                          (width(undoButton_) + width(historyButton_) + width(optionsButton_) + width(helpButton_));
    nextButton_->SetPosition(at(nextX), nextButton_->GetBounds().y1);
    const int64_t previousX = nextX - width(previousButton_);
    previousButton_->SetPosition(at(previousX), previousButton_->GetBounds().y1);
    // Positions are clamped only when they are set; the chain itself continues with the unclamped
    // values.
    const int64_t frameX = previousX - width(presetReadoutFrame_);
    presetReadoutFrame_->SetPosition(at(frameX), presetReadoutFrame_->GetBounds().y1);
    presetReadout_->SetPosition(at(frameX + 35), presetReadout_->GetBounds().y1);
}

// Does nothing when the button already has the wanted look, which spares a repaint.
void ShowPressedLook(Button* button, bool pressed)
{
    if (button == nullptr || button->IsPressed() == pressed)
        return;
    button->SetPressed(pressed);
    button->InvalidateWhole();
}

void ShellControlsShared::SetPresetPressed(bool pressed)
{
    ShowPressedLook(presetReadoutFrame_, pressed);
}

// The readout ends up with text cut to kReadoutWidth while the tooltip keeps the full string. The
// readout's text may therefore be shortened; take a preset's name from its group instead.
void ShellControlsShared::SetPresetReadoutText(const String& name)
{
    presetReadout_->SetText(name);
    presetReadout_->SetText(presetReadout_->ElideToWidth(name, kReadoutWidth));
    presetReadoutFrame_->SetStringProperty(kToolTip, name);
}

// The leading star is itself the record of the modified state, with no separate flag. "Lead"
// becomes "*Lead" on the first modified call, a second one changes nothing, and a call with false
// brings back "Lead".
void ShellControlsShared::SetPresetModified(bool modified, const String& name)
{
    const bool marked = presetReadout_->GetText().StartsWith("*");
    if (modified && !marked)
        SetPresetReadoutText("*" + name);
    else if (!modified && marked)
        SetPresetReadoutText(name);
}

// The handlers capture the group by reference, so it must live as long as these connections can
// fire. The fallback stays in the readout until the group reports something.
void ShellControlsShared::ConnectPresetGroup(PresetGroupBase& group, const String& fallback)
{
    // A new name replaces the whole text, including a star; modifiedChanged has to put the star
    // back.
    group.nameChanged.Connect(*this, [this](String& name) { SetPresetReadoutText(name); });
    group.reloaded.Connect(*this, [this, &group] { SetPresetReadoutText(group.GetCurrentPresetName()); });
    group.modifiedChanged.Connect(
        *this, [this, &group](bool& modified) { SetPresetModified(modified, group.GetCurrentPresetName()); });
    SetPresetReadoutText(fallback);
}

// The default preset is shown under the fallback name and gets no star here, even when modified is
// true. Other presets are written plain first and then marked, since SetPresetModified looks at
// the text already shown.
void ShellControlsShared::ShowCurrentPreset(PresetGroupBase& group, const String& fallback, bool modified)
{
    const String current = group.GetCurrentPresetName();
    const bool isDefault = current == String(PresetGroupBase::kDefaultPresetName);
    SetPresetReadoutText(isDefault ? fallback : current);
    if (modified && !isDefault)
        SetPresetModified(true, current);
}

// Joins the global UI key and the plugin name key with a dot and looks the result up among the
// frame's keys. Gives null without a frame, and callers check for null in any case.
Controller::Param<String>* FindPluginNameParam(Frame* frame)
{
    if (frame == nullptr)
        return nullptr;
    const String path =
        String("%1.%2").Arg(Context::PelluxContextBase::kGlobalUIKey).Arg(Context::PelluxContextBase::kPluginName);
    return Controller::KeyValueCoding::FindByKeyPath<Controller::Param<String>>(FrameSurface::KeysOf(frame), path);
}

// Writes only when the texts differ, so a change that came from this very field does not set its
// text again.
void RefreshPluginNameEdit(Edit* edit, Controller::Param<String>* param)
{
    if (edit == nullptr || param == nullptr)
        return;
    const String value = param->GetValue();
    if (!SameText(value, edit->GetText()))
        edit->SetText(value);
}

// With "Bass" stored, committing a single blank stores the blank, while committing an empty field
// stores nothing and shows "Bass" again.
void CommitPluginNameEdit(Edit* edit, Controller::Param<String>* param)
{
    if (edit == nullptr || param == nullptr)
        return;
    // Blanks are a name; only an empty field gives the stored one back.
    if (!edit->GetText().IsEmpty())
        param->SetValue(edit->GetText());
    else
        edit->SetText(param->GetValue());
}

void BindPluginNameEdit(Frame* frame, Edit* edit)
{
    if (edit == nullptr)
        return;
    edit->elideLongText = true;
    // Called after the flag is set so that the display is refreshed with it.
    edit->UpdateDisplay();
    Controller::Param<String>* param = FindPluginNameParam(frame);
    if (param != nullptr) {
        // Both connections are tied to the edit. The handlers hold the parameter by plain pointer,
        // so it must stay alive while they can run.
        edit->editCommitted.Connect(*edit, [edit, param] { CommitPluginNameEdit(edit, param); });
        param->GetSignal().Connect(*edit, [edit, param](String&) { RefreshPluginNameEdit(edit, param); });
        // The parameter's signal tells of later changes only; this call fills in the current name.
        RefreshPluginNameEdit(edit, param);
    }
    Window::PlaceAbove(edit, nullptr);
}

}  // namespace UI
