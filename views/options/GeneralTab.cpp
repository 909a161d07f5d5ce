#include "views/options/GeneralTab.h"

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/LaunchProcess.h"
#include "QxBase/Util/Shell.h"
#include "context/PelluxContextBase.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/controllers/CommonOptionsController.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameFocus.h"
#include "ui/fileview/FileExplorerView.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxPushButton.h"
#include "ui/styled/PelluxSlider.h"
#include "views/options/BufferSizeDialog.h"
#include "views/options/DelayCompensationDialog.h"
#include "views/options/EnableAnalyticsCommand.h"
#include "views/options/HostSyncViewer.h"
#include "views/options/OptionsPlugin.h"
#include "views/options/PresetWindowBase.h"

namespace UI {
namespace Dialog {
namespace OptionTab {
namespace {

constexpr uint32_t kPageDesignEditLevel = 0;
constexpr uint32_t kUpdateHeadingColor = 0xFFCCCCCCu;
// Not a common button: the family's block with a caption.
constexpr int kPlainButton = PelluxPushButton::kNone;

PelluxCheckBoxOptions CheckBoxStyle(bool fill)
{
    PelluxCheckBoxOptions options;
    options.inverted = false;
    options.linkOverlay = false;
    options.fillImage = fill;
    return options;
}

PelluxPushButton* MakeButton(Frame* frame, Window* parent, const char* name, const char* caption,
                             const char* toolTip = nullptr)
{
    auto* button = new PelluxPushButton(frame, parent, String(name), String(caption), kPlainButton);
    if (toolTip != nullptr)
        button->AssignStringProperty("ToolTip", String(toolTip));
    return button;
}

void OpenAddress(const String& address)
{
    if (!address.IsEmpty())
        Util::OpenURL(address);
}

}  // namespace

General::General(Frame* frame, Window* dialog, DSP::Element* global, const GeneralTabConfig& config)
    : Base(frame, dialog, String(kTabName), kHelpTopic, 9, 1, 4, 2), plugin_(config.plugin), global_(global),
      presetWindow_(config.presetWindow)
{
    if (config.context != nullptr)
        options_ = config.context->GetCommonOptionsController();
    if (!options_)
        return;
    const bool withPlugin = plugin_ != nullptr;

    analyticsStore_ = std::make_shared<Util::ConfigFile>(config.analyticsKeyGiven ? config.analyticsKey
                                                                                  : String(kDefaultAnalyticsKey));
    analyticsOptIn_ = std::make_unique<Controller::BoolParamConfigFile>(
        false, analyticsStore_, String(kAnalyticsValue), Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);

    auto* tooltips = new PelluxCheckBox(frame, this, String("Enable ToolTips CheckBox"), String("Show tooltips"),
                                        FindBoolParam(global_, kEnableTooltips), CheckBoxStyle(true), 0);
    tooltips->AssignStringProperty("ToolTip", "If you don't like tooltips (like this one) turn them off here");
    GetCheckBoxes()[kTooltipsBox] = tooltips;

    Controller::FloatParam* opacity = FindFloatParam(global_, kOpacity);
    auto* slider = new PelluxSliderGroup(frame, this, String("Opacity Slider"), String("Opacity"), 0, opacity);
    slider->AssignUIntProperty(PelluxSliderGroup::kNumDecimalPlaces, 0u);
    slider->UpdateReadoutText();
    slider->AssignStringProperty("ToolTip", "Adjusts the transparency");
    slider->SetVisible(withPlugin);
    slider->SetReadoutVisible(withPlugin);
    GetSliders()[0] = slider;

    auto* overlay = new PelluxCheckBox(frame, this, String("Show Panel Inactive Overlay CheckBox"),
                                       String("Dim controls when\nbypassed"),
                                       FindBoolParam(global_, kShowPanelInactiveOverlay), CheckBoxStyle(true), 0);
    overlay->AssignStringProperty("ToolTip",
                                  "Turns on/off the dimming effect over touchscreens when bypass is enabled");
    GetCheckBoxes()[kOverlayBox] = overlay;

    PelluxComboBox* depth = MakeComboBox(frame, this, String("History Depth ComboBox"), String("History Depth"),
                                         FindEnumParam(global_, kHistoryDepth));
    depth->AssignStringProperty("ToolTip", "Sets how many undo levels are remembered in the History dialog");
    GetComboBoxes()[0] = depth;
    PelluxComboBox* keyboard = MakeComboBox(frame, this, String("Keyboard Support ComboBox"),
                                            String("Keyboard Support"), FindEnumParam(global_, kKeyboardSupport));
    keyboard->AssignStringProperty(
        "ToolTip",
        "Sets the level of keyboard shortcut support to None, Minimal (TAB/Enter/arrow keys only) or Full. "
        "Use Minimal or None to avoid conflicts with your host's keyboard shortcuts");
    keyboard->SetVisible(withPlugin);
    GetComboBoxes()[1] = keyboard;

    hostTitle_ = new Text(frame, this, String("Host Title"), String("Host"));
    hostTitle_->SetVisible(withPlugin);
    GetButtons()[kDelayCompensationButton] =
        MakeButton(frame, this, "Delay Compensation Dialog Button", "Delay Compensation...",
                   "Allows you to enable delay compensation in hosts that support it - compensates for the latency "
                   "introduced by Airstop");
    GetButtons()[kBufferSizeButton] = MakeButton(frame, this, "Buffer Size Dialog Button", "View Buffers...",
                                                 "Lets you inspect your host application's audio interface buffer "
                                                 "sizes");
    GetButtons()[kHostSyncButton] = MakeButton(frame, this, "Host Sync Viewer Dialog Button", "Host Sync...",
                                               "Displays info about your host's current session, transport state, etc");
    for (size_t place : {kDelayCompensationButton, kBufferSizeButton, kHostSyncButton})
        GetButtons()[place]->SetVisible(withPlugin);

    if (withPlugin) {
        BuildHostDialogs();
        if (opacity != nullptr && config.setOpacity) {
            const std::function<void(float)> setOpacity = config.setOpacity;
            const Trackable& tracker = config.opacityTracker != nullptr ? *config.opacityTracker : *this;
            opacity->GetSignal().Connect(tracker, [setOpacity](float& percent) { setOpacity(percent); });
            setOpacity(opacity->GetValue());
        }
    }

    Controller::BoolParam* lowLatency = FindBoolParam(global_, kEnableLowLatencyBuffers);
    auto* lowLatencyBox =
        new PelluxCheckBox(frame, this, String("Enable Low Latency CheckBox"),
                           String("Low latency\nRTAS/AAX processing"), lowLatency, CheckBoxStyle(true), 0);
    lowLatencyBox->AssignStringProperty("ToolTip",
                                        "Helps reduce latency in Pro Tools, but will cause higher CPU usage");
    if (lowLatency != nullptr)
        lowLatency->GetSignal().Connect(*this, [this](bool& on) { OnLowLatencyChanged(on); });
    lowLatencyBox->Hide();
    GetCheckBoxes()[kLowLatencyBox] = lowLatencyBox;

    updateHeading_ = new Text(frame, this, String("Check For Updates Text"), String("Check for Updates:"), std::nullopt,
                              4, std::nullopt, kUpdateHeadingColor);
    PelluxPushButton* download = MakeButton(frame, this, "Download QZ Button", "Download Update Desk");
    PelluxPushButton* check = MakeButton(frame, this, "Check Updates Button", "Check Now");
    PelluxPushButton* update = MakeButton(frame, this, "Get Updates Button", "Update Now");
    GetButtons()[kDownloadButton] = download;
    GetButtons()[kCheckUpdatesButton] = check;
    GetButtons()[kGetUpdatesButton] = update;
    download->GetClickedSignal().Connect(*this, [this] { OnDownloadButtonClicked(); });
    check->GetClickedSignal().Connect(*this, [this] { OnUpdateButtonClicked(); });
    update->GetClickedSignal().Connect(*this, [this] { OnUpdateButtonClicked(); });

    GetCheckBoxes()[kAnalyticsBox] =
        new PelluxCheckBox(frame, this, String("Enabled Analytics CheckBox"), String("Enable Analytics"),
                           analyticsOptIn_.get(), CheckBoxStyle(false), 0);
    analyticsOptIn_->GetSignal().Connect(*this, [this](bool& on) { OnAnalyticsChanged(on); });

    BuildPresetFolderControls();

    SetDesignerMode(kPageDesignEditLevel);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
    if (presetWindow_ == nullptr) {
        HideLayoutChild(String(kPresetFolderLabel));
        HideLayoutChild(String(kPresetFolderDivider));
    }
    OnPaletteChanged();

    options_->UpdateInfoChanged.Connect(*this, [this] { RefreshUpdateControls(); });
    RefreshUpdateControls();
}

General::~General() = default;

template <class D>
D* General::MakeHostDialog(PelluxPushButton* button, unsigned int helpTopic, Signal<>& forwarded)
{
    auto* dialog = new D(GetFrame(), plugin_);
    dialog->GetValueSignal().Connect(*this, [this, helpTopic](unsigned int) {
        unsigned int topic = helpTopic;
        helpRequested.Emit(topic);
    });
    dialog->GetClosedSignal().Connect(*this, [&forwarded] { forwarded.Emit(); });
    button->GetClickedSignal().Connect(*this, [this, dialog] { ToggleHostDialog(dialog); });
    return dialog;
}

void General::BuildHostDialogs()
{
    delayCompensation_ = MakeHostDialog<DelayCompensation>(GetButton(kDelayCompensationButton), kDelayCompensationHelp,
                                                           delayCompensationClosed);
    bufferSize_ = MakeHostDialog<BufferSize>(GetButton(kBufferSizeButton), kBufferSizeHelp, bufferSizeClosed);
    hostSync_ = MakeHostDialog<HostSyncViewer>(GetButton(kHostSyncButton), kHostSyncHelp, hostSyncClosed);
}

void General::BuildPresetFolderControls()
{
    PelluxPushButton* change = MakeButton(GetFrame(), this, "Change Preset Folder Button", "Change Preset Folder");
    GetButtons()[kChangePresetFolderButton] = change;
    presetFolderText_ = new Text(GetFrame(), this, String("Current Preset Folder Text"), String(""));
    presetFolderText_->SetDesignerMode(kPageDesignEditLevel);
    if (presetWindow_ == nullptr) {
        change->Hide();
        presetFolderText_->Hide();
        return;
    }
    UpdatePresetFolderText();
    change->GetClickedSignal().Connect(*this, [this] { OnChangePresetFolderClicked(); });
}

void General::OnPaletteChanged()
{
    Window::OnPaletteChanged();
    const auto entry = [this](const char* name) { return GetPaletteColor(String(name)).value_or(0u); };
    const uint32_t secondary = entry("DialogSecondaryColor");
    for (Window* box : GetCheckBoxes())
        if (box != nullptr)
            box->SetColorProperty(secondary);
    const uint32_t primary = entry("TouchscreenPrimaryColor");
    for (Window* window : {GetSliders()[0], GetCheckBoxes()[kLowLatencyBox]})
        if (window != nullptr)
            window->SetColorProperty(primary);
}

void General::AppendFocusControls(std::vector<Window*>& windows)
{
    const Window* const controls[] = {
        GetCheckBoxes()[kTooltipsBox],
        GetCheckBoxes()[kOverlayBox],
        GetSliders()[0],
        GetButtons()[kDownloadButton],
        GetButtons()[kCheckUpdatesButton],
        GetButtons()[kGetUpdatesButton],
        GetButtons()[kChangePresetFolderButton],
        GetCheckBoxes()[kLowLatencyBox],
        GetCheckBoxes()[kAnalyticsBox],
        GetComboBoxes()[0],
        GetComboBoxes()[1],
        GetButtons()[kHostSyncButton],
        GetButtons()[kBufferSizeButton],
        GetButtons()[kDelayCompensationButton],
    };
    for (const Window* window : controls)
        if (window != nullptr)
            windows.push_back(const_cast<Window*>(window));
}

std::vector<BoundParam> General::GetBoundParams()
{
    std::vector<BoundParam> params;
    const auto add = [&params](auto* param) {
        if (param != nullptr)
            params.emplace_back(param);
    };
    add(FindBoolParam(global_, kEnableTooltips));
    add(FindFloatParam(global_, kOpacity));
    add(FindBoolParam(global_, kShowPanelInactiveOverlay));
    add(FindBoolParam(global_, kEnableLowLatencyBuffers));
    add(FindEnumParam(global_, kHistoryDepth));
    add(FindEnumParam(global_, kKeyboardSupport));
    add(static_cast<Controller::BoolParam*>(analyticsOptIn_.get()));
    return params;
}

void General::ToggleHostDialog(Dialog::Base* dialog)
{
    if (dialog == nullptr)
        return;
    Frame* frame = dialog->GetFrame();
    if (dialog->IsVisible()) {
        dialog->Hide();
        dialog->OnAboutToShow();
        dialog->OnClosed();
        dialog->GetClosedSignal().Emit();
        return;
    }
    // The window's own show: the dialog base's would animate and take the frame's active dialog.
    dialog->Window::Show();
    Window::PlaceAbove(dialog, nullptr);
    if (frame != nullptr)
        FrameFocus::Of(frame)->SetFocusWindow(nullptr);
    dialog->OnAboutToShow();
    std::vector<Window*> chain;
    dialog->GetFocusChain(chain);
    if (frame != nullptr)
        FrameFocus::Of(frame)->SetFocusChain(chain);
    dialog->OnShown();
    dialog->GetShownSignal().Emit();
}

void General::OnLowLatencyChanged(bool on)
{
    if (plugin_ != nullptr)
        plugin_->RequestLowLatencyBuffers(on);
}

void General::RefreshUpdateControls()
{
    if (!options_)
        return;
    const bool installed = options_->LocateUpdateDesk();
    const bool updateAvailable = options_->GetUpdateAvailable().value_or(false);
    GetButtons()[kDownloadButton]->SetVisible(!installed);
    GetButtons()[kCheckUpdatesButton]->SetVisible(installed && !updateAvailable);
    GetButtons()[kGetUpdatesButton]->SetVisible(installed && updateAvailable);
}

void General::OnUpdateButtonClicked()
{
    if (!options_)
        return;
    if (!options_->LocateUpdateDesk()) {
        OnDownloadButtonClicked();
        return;
    }
    if (!options_->GetUpdateAvailable().value_or(false) && options_->GetUpgradeAvailable().value_or(false)) {
        // The address comes from the update service's reply: only a web page goes to the opener.
        const String address = options_->GetUpgradeAddress().value_or(String(""));
        if (IsWebAddress(address))
            Util::OpenURL(address);
        return;
    }
    if (options_->LocateUpdateDesk())
        Util::LaunchProcess(options_->GetUpdateDeskPath(),
                            {String(Controller::CommonOptionsController::kUpdateDeskStartPage)});
}

void General::OnDownloadButtonClicked()
{
    if (options_)
        OpenAddress(options_->GetDownloadPageAddress());
}

void General::OnAnalyticsChanged(bool on)
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    Command::EnableAnalyticsCommand command(this, on);
    canvas->GetCommandManager().Invoke(command);
}

void General::UpdatePresetFolderText()
{
    if (presetWindow_ == nullptr || presetFolderText_ == nullptr)
        return;
    // The native separator stays, as the preset window keeps the folder.
    const FilePath folder = FilePath::FromDirectoryText(presetWindow_->GetFileView()->GetRootFolder().Text());
    const String text = FilePath::AsDirectory(folder.LexicallyNormal());
    presetFolderText_->SetText(presetFolderText_->ElideToWidth(text, kPresetFolderTextWidth));
}

void General::OnChangePresetFolderClicked()
{
    if (presetWindow_ == nullptr)
        return;
    presetWindow_->ChoosePresetFolder();
    UpdatePresetFolderText();
}

void General::HideLayoutChild(const String& name)
{
    if (Window* child = FindChild(name))
        child->Hide();
}

bool General::IsWebAddress(const String& text)
{
    const String lower = text.ToLower();
    for (const char* scheme : {"http://", "https://"}) {
        const String prefix(scheme);
        if (lower.StartsWith(prefix) && lower.Length() > prefix.Length())
            return true;
    }
    return false;
}

PelluxCheckBox* General::GetCheckBox(CheckBoxPlace place) const
{
    return static_cast<PelluxCheckBox*>(GetCheckBoxes()[place]);
}

PelluxPushButton* General::GetButton(ButtonPlace place) const
{
    return static_cast<PelluxPushButton*>(GetButtons()[place]);
}

PelluxSliderGroup* General::GetOpacitySlider() const
{
    return static_cast<PelluxSliderGroup*>(GetSliders()[0]);
}

}  // namespace OptionTab
}  // namespace Dialog
}  // namespace UI
