/*
 * Builds and runs the editor's main window around a flex shell. The constructor sets up what the
 * canvas and shell need (images, palette, control types) and the history tool window; BuildUI then
 * creates the header, options dialog, panel stack, module view and optional I/O windows, and
 * connects them. Commands, toolbar signals and global parameters, looked up by name under one
 * borrowed controller, drive it afterwards. The order in BuildUI matters, since later steps use
 * the members earlier ones fill, and the destructor takes the commands away before the members
 * their slots use.
 */
#include "views/main/ComponentMainWindow.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/RuntimeRandom.h"
#include "context/PelluxContextBase.h"
#include "controller/HistoryDelegate.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "design/Design.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowRef.h"
#include "ui/core/WindowStack.h"
#include "ui/help/HelpManager.h"
#include "views/main/AnalyticsStartupReport.h"
#include "views/modules/ModuleControlTypes.h"
#include "views/options/PelluxKeyboardHandler.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/HostWindowKeyboard.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/proper/CorvelProperMenu.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/IOMainWindows.h"
#include "views/shell/PelluxHistoryWindow.h"
#include "views/shell/PelluxModuleView.h"
#include "views/shell/PluginShell.h"
#include "views/shell/ShellControlsShared.h"
#include "ui/styled/PelluxPushButton.h"

namespace UI {

namespace {

using Brisvel::FlexEdge;
using Brisvel::FlexPosition;

// Zero on every edge makes the view fill its parent. Call it before setting single edges:
// BuildIOWindows overrides the top or bottom inset afterwards, and a later call here would set
// those back to 0.
void PlaceAbsolute(Brisvel::View& view)
{
    view.GetFlex().SetPositionType(FlexPosition::Absolute);
    view.GetFlex().SetPosition(FlexEdge::All, 0.0f);
}

// The frame's main window: the window becomes it, at the frame's whole size, unless another one is.
void BecomeMainWindow(Frame* frame, Window* window)
{
    if (frame == nullptr || window == nullptr)
        return;
    if (frame->GetRootWindow() == nullptr || frame->GetRootWindow() == window)
        frame->SetRootWindow(window);
}

// Flips the bool parameter the button is bound to; false for a button bound to none.
bool FlipBoundParam(Window* button)
{
    // A dynamic_cast of a null pointer gives null, so a null button ends in the same false as a
    // button that is no bool parameter view or has no parameter.
    auto* view = dynamic_cast<ParamView<bool>*>(button);
    Controller::BoolParam* param = view != nullptr ? view->GetParam() : nullptr;
    if (param == nullptr)
        return false;
    param->SetValue(!param->GetValue());
    return true;
}

}  // namespace

bool ComponentMainWindow::SetShellImage(Brisvel::PluginShell& shell, const char* property, const char* path)
{
    std::optional<Brisvel::Image> image = Brisvel::PluginShellProperties::LoadShellImage(path);
    if (!image)
        return false;
    shell.SetProperty(property, std::move(image));
    return true;
}

float ComponentMainWindow::DirtyRandom::Next()
{
    // The generator works on `state`, while `seed` keeps the starting value. The scale of 1/32767
    // maps the raw number to a fraction: 0 gives 0, 16384 gives about 0.50002 and 32767 gives 1.
    return static_cast<float>(Util::NextRuntimeRandom(state)) * scale;
}

void ComponentMainWindow::RegisterControlTypes(WindowFactory& factory)
{
    RegisterCorvelControlTypes(factory);
    RegisterLayoutWidgetTypes(factory);
    RegisterProductWindowTypes(factory);
    RegisterModuleControlTypes(factory);
}

int32_t ComponentMainWindow::TickIntervalOf(float fps)
{
    // Clamping first keeps zero and negative rates out of the division: 0 fps is held to 5 and
    // gives 200 ms. Adding 0.5 before truncating rounds to nearest: 60 fps is 16.67 ms, 17.17
    // after the addition, so 17; 24 fps gives 42. A rate of 120 is held to 60 and also gives 17.
    const float held = std::clamp(fps, kMinFPS, kMaxFPS);
    return static_cast<int32_t>(std::trunc(1000.0f / held + 0.5f));
}

ComponentMainWindow::ComponentMainWindow(std::shared_ptr<Canvas> canvas, Win::HWND parentWindow, int32_t x, int32_t y,
                                         EditorPlugin* plugin,
                                         const std::shared_ptr<MainPluginWindowNativeState>& nativeState,
                                         Controller::BoolParam* globalBypass, const Options& options,
                                         std::optional<uint32_t> dirtySeed)
    : Brisvel::MainPluginWindow(std::move(canvas), parentWindow, x, y, plugin, nativeState), options_(options),
      globalBypass_(globalBypass)
{
    // The `canvas` parameter was moved into the base class above and is empty by now, so the
    // canvas has to be fetched from the base here and in the rest of the constructor.
    Canvas* const canvasRef = GetCanvas();
    DSPFrame* const frame = GetDSPFrame();
    // The root of each FindGlobal lookup. It is borrowed from the plug-in's controller tree, and
    // the destructor does not delete it.
    globalControllers_ = Controller::KeyValueCoding::FindByKeyPath<Controller::KeyValueCoding>(
        plugin != nullptr ? plugin->GetRootController() : nullptr, String(kGlobalElement));

    // A given seed makes the dirty-flag values repeatable. Without one the start is the time in
    // whole seconds, so two windows constructed within the same second begin with the same state.
    dirtyRandom_ = std::make_unique<DirtyRandom>(dirtySeed ? *dirtySeed : static_cast<uint32_t>(std::time(nullptr)));

    // The shell exists from here on but becomes the flex window's root view only in BuildUI, so
    // controls can be put into it between the two. The 100 by 100 rectangle is just a starting
    // size: BuildUI pins the shell to all four edges.
    shell_ = std::make_shared<Brisvel::PluginShell>(Brisvel::View::Rect{0.0f, 0.0f, 100.0f, 100.0f});
    shell_->Setup();
    shell_->SetProperty(Brisvel::PluginShellProperties::PluginBackgroundColor::kName,
                        Brisvel::Color::FromRgb(49, 58, 66));
    // The results are dropped on purpose of no one image being required: if one does not load, its
    // property stays as it was and construction goes on.
    SetShellImage(*shell_, Brisvel::PluginShellProperties::CompanyLogoImage::kName, kCompanyLogoImage);
    SetShellImage(*shell_, Brisvel::PluginShellProperties::ProductLogoImage::kName, kProductLogoImage);
    SetShellImage(*shell_, Brisvel::PluginShellProperties::ProductNameImage::kName, kProductNameImage);

    canvasRef->InstallDefaultFonts();
    // The canvas's previous palette goes with its last reference.
    canvasRef->SetPalette(std::make_shared<PelluxPalette>());
    RegisterControlTypes(canvasRef->GetWindowFactory());

    frame->SetSharedContextMenu(new CorvelProperMenu(frame, nullptr, String(kSharedMenuName)));

    Context::PelluxContextBase* context = plugin != nullptr ? plugin->GetContext() : nullptr;
    Util::ConfigFile* settings = GetSettings();
    // The override is made only when the setting holds a non-empty folder; otherwise the help
    // manager keeps the folder it has.
    if (settings != nullptr && context != nullptr && context->GetHelpManager()) {
        const String folder = settings->GetString(String(kHelpDocPathSetting), String(""));
        if (!folder.IsEmpty())
            context->GetHelpManager()->SetHelpFolderOverride(folder);
    }

    delete historyHostWindow_;
    historyHostWindow_ = Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvasRef, String(kHistoryHostName),
                                                                                    nullptr, settings);
    historyHostWindow_->SetMinimumSize(kHistoryMinWidth, kHistoryMinHeight);
    Frame* const historyFrame = historyHostWindow_->GetFrame();
    historyFrame->SetPaintEnabled(true);
    auto* dspSet = plugin != nullptr ? dynamic_cast<DSP::DSPSetBase*>(plugin->GetRootController()) : nullptr;
    // Owned here through a raw pointer and deleted in the destructor. Without a plug-in, or with a
    // root controller that is no DSP set, the adaptor is built on a null element.
    historyAdaptor_ =
        new PelluxHistoryAdaptor(dspSet != nullptr ? dspSet->FindElement(String(kGlobalElement)) : nullptr);
    // The plug-in keeps the instance's state: it is the history's delegate.
    auto* delegate = dynamic_cast<Util::HistoryDelegate*>(plugin);
    // Stays null when there is no context. The first value in the braces passed to the history
    // window below tells it whether a controller was found.
    std::shared_ptr<Controller::HistoryStateController> controller =
        context != nullptr ? context->GetHistoryStateController() : nullptr;
    historyWindow_ = new PelluxHistoryWindow(frame, delegate, historyAdaptor_, controller,
                                             {controller != nullptr, globalControllers_, std::nullopt});
    // The window was constructed against the editor's own frame; this moves it under the tool
    // window's frame, where it then becomes the root window unless another one already is.
    Window::SetParent(historyWindow_, nullptr, historyFrame);
    BecomeMainWindow(historyFrame, historyWindow_);
    // Keys pressed in the history tool window arrive at this object's HandleKey too. That can
    // happen before BuildUI has made the keyboard handler, which is why HandleKey tests for it.
    Native::SetKeyboardMessageHandler(historyHostWindow_, this);
}

ComponentMainWindow::~ComponentMainWindow()
{
    // The commands go first because their slots capture this object and use members released
    // below, such as the random source and the I/O views. All three names are removed regardless
    // of which were added: the two audio commands are registered only under conditions.
    for (const char* command : {kBypassCommand, kAutoGainCommand, kDirtyFlagCommand})
        Commands().RemoveCommand(String(command));
    dirtyRandom_.reset();
    ioMiddleView_.reset();
    ioTopView_.reset();
    moduleView_.reset();
    shell_.reset();
    keyboardHandler_.reset();
    delete historyAdaptor_;
    historyAdaptor_ = nullptr;
    panelStackView_.reset();
    headerView_.reset();
    // Both tool windows stop sending keys here before they are destroyed.
    Native::SetKeyboardMessageHandler(optionsHostWindow_, nullptr);
    Native::SetKeyboardMessageHandler(historyHostWindow_, nullptr);
    delete optionsHostWindow_;
    optionsHostWindow_ = nullptr;
    // The dialog is not deleted separately. It sits in the frame of the host window just deleted,
    // so only the pointer is cleared; the history window below is handled the same way.
    optionsDialog_ = nullptr;
    delete historyHostWindow_;
    historyHostWindow_ = nullptr;
    // The undo hooks on the editor's windows test this pointer before pushing a state. Those
    // windows can outlive the tool window, so the pointer must not be left dangling.
    historyWindow_ = nullptr;
    // The canvas must not keep a pointer to the tip deleted next. A different tip window that has
    // been installed meanwhile is left in place.
    if (toolTip_ != nullptr && GetCanvas()->GetToolTipState().toolTipWindow == toolTip_)
        GetCanvas()->SetToolTipWindow(nullptr);
    delete toolTip_;
    toolTip_ = nullptr;
    ioBottomView_.reset();
    mainLayoutView_.reset();
}

Command::CommandManager& ComponentMainWindow::Commands() const
{
    return GetCanvas()->GetCommandManager();
}

template <class P>
P* ComponentMainWindow::FindGlobal(const char* name) const
{
    // The lookup depends on the requested type as well as the name, so the same name can be asked
    // for as two types, as OnUpdateDirtyFlag does. Callers must check for null.
    return Controller::KeyValueCoding::FindByKeyPath<P>(globalControllers_, String(name));
}

void ComponentMainWindow::ShowHelpTopic(int32_t topic)
{
    Context::PelluxContextBase* context = GetPlugin() != nullptr ? GetPlugin()->GetContext() : nullptr;
    if (context != nullptr && context->GetHelpManager())
        context->GetHelpManager()->OpenHelp(static_cast<uint32_t>(topic));
}

Dialog::OptionConfig ComponentMainWindow::GetOptionsDialogSettings()
{
    return {};
}

int32_t ComponentMainWindow::GetTickInterval()
{
    // The rate is read at each call, so a changed parameter counts from the next call on;
    // ApplyTickRate passes the result to the canvas.
    const Controller::FloatParam* fps = FindGlobal<Controller::FloatParam>(kFPSParam);
    return fps != nullptr ? TickIntervalOf(fps->GetValue()) : Brisvel::MainPluginWindow::GetTickInterval();
}

void ComponentMainWindow::Update()
{
    Brisvel::MainPluginWindow::Update();
    // A module view of another type is skipped here, as is an empty one before BuildUI has made
    // it.
    if (auto* page = dynamic_cast<PelluxModuleView*>(moduleView_.get()))
        page->Update();
    if (options_.showIOWindows && ioMiddleView_)
        ioMiddleView_->GetWindow()->UpdateLevels();
}

void ComponentMainWindow::OnHostResized(int32_t width, int32_t height)
{
    if (!ioMiddleView_)
        return;
    Window* middle = ioMiddleView_->GetWindow();
    const Rect& bounds = middle->GetBounds();
    // Height and width are applied in two steps, with the top left corner kept. The second call
    // reads the height back from the window, so it keeps whatever height the first one settled on.
    // A 900 by 500 window in a host resized to 1000 by 700 goes to 900 by 700, then to 1000 by
    // 700.
    middle->SetBounds(bounds.x1, bounds.y1, bounds.Width(), height);
    middle->SetBounds(bounds.x1, bounds.y1, width, middle->GetHeight());
}

bool ComponentMainWindow::HandleKey(uint32_t, uint32_t kind, uint32_t key, uint8_t, uint32_t modifiers, bool,
                                    bool& forwardToParent)
{
    Frame* frame = GetRootFrame();
    // While the design mode is on, keys are reported as unhandled, so no editor shortcut acts on
    // them.
    if (frame != nullptr && GetDesign(*frame).IsDesignOn())
        return false;
    if (kind != 0 || !keyboardHandler_)
        return false;
    return keyboardHandler_->HandleKey(key, modifiers, forwardToParent);
}

void ComponentMainWindow::ShowPanel(unsigned int panel)
{
    if (!panelStackView_)
        return;
    WindowStack* stack = panelStackView_->GetWindow();
    // An identifier that is not in the stack's map leads to a null window being shown, not to the
    // previous panel staying up.
    const auto found = stack->GetWindows().find(panel);
    stack->ShowWindow(found != stack->GetWindows().end() ? found->second : nullptr);
}

bool ComponentMainWindow::OnUpdateDirtyFlag()
{
    const std::shared_ptr<Command::CommandManager::command_struct> command =
        Commands().FindCommand(String(kDirtyFlagCommand));
    // BuildUI disables the command while the screens are built. Testing it here makes that hold
    // for direct calls of this public method as well. The result is still true, so the command
    // counts as handled. If the command is not registered at all, the flag is written.
    if (command != nullptr && !command->enabled.GetValue())
        return true;
    // Element holders hand their float parameters out as FloatParam.
    Controller::Param<float>* flag = FindGlobal<Controller::FloatParam>(kDirtyFlagParam);
    if (flag == nullptr)
        flag = FindGlobal<Controller::Param<float>>(kDirtyFlagParam);
    // The sequence advances only when a parameter was found to take the value.
    if (flag != nullptr)
        flag->SetValue(dirtyRandom_->Next());
    return true;
}

void ComponentMainWindow::ApplyToolTipSetting()
{
    const Controller::BoolParam* enabled = FindGlobal<Controller::BoolParam>(kTooltipsParam);
    if (enabled == nullptr)
        return;
    // A null tip window switches the tips off without destroying `toolTip_`, so turning the
    // parameter on again can reinstall the same object. If the parameter is missing, the canvas's
    // current state is left alone.
    GetCanvas()->SetToolTipWindow(enabled->GetValue() ? toolTip_ : nullptr);
}

void ComponentMainWindow::ApplyTickRate()
{
    // The parameter can change while there is no host window or frame; there is nothing to tick
    // then.
    if (GetHostWindow() == nullptr || GetHostWindow()->GetFrame() == nullptr)
        return;
    GetCanvas()->SetTickInterval(static_cast<uint32_t>(GetTickInterval()), true);
    GetCanvas()->StartTickTimer();
}

void ComponentMainWindow::BuildOptionsToolWindow()
{
    Canvas* const canvas = GetCanvas();
    // A host window from an earlier call is replaced. `optionsDialog_` is assigned afresh below,
    // after the new host and its frame exist.
    delete optionsHostWindow_;
    optionsHostWindow_ = Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas, String(kOptionsHostName),
                                                                                    nullptr, GetSettings());
    Frame* const frame = optionsHostWindow_->GetFrame();
    EditorPlugin* const plugin = GetPlugin();
    // The product's answer comes first: the key and the context are filled in below only where
    // GetOptionsDialogSettings left them unset. An override can therefore supply its own.
    Dialog::OptionConfig config = GetOptionsDialogSettings();
    // The General page writes the opt-in under the key the instance reads it from.
    if (!config.analyticsKeyGiven) {
        config.analyticsKey = GetProductDefinition().analyticsSettingsKey;
        config.analyticsKeyGiven = true;
    }
    if (config.context == nullptr && plugin != nullptr)
        config.context = plugin->GetContext();
    // The callback and the tracker both refer to this window, so the dialog must not outlive it;
    // the destructor deletes the dialog's host window for that reason.
    config.setOpacity = [this](float percent) { SetOpacity(percent); };
    config.opacityTracker = this;
    auto* const dspSet = plugin != nullptr ? dynamic_cast<DSP::DSPSetBase*>(plugin->GetRootController()) : nullptr;
    optionsDialog_ =
        new Dialog::Option(frame, nullptr, dspSet, GetSettings(),
                           plugin != nullptr ? plugin->GetPluginVersionText() : String(""), config, plugin);
    optionsDialog_->BuildLayout();
    optionsDialog_->SetHostWindow(optionsHostWindow_,
                                  GetHostWindow() != nullptr ? GetHostWindow()->GetNativeHandle() : nullptr);
    Native::SetKeyboardMessageHandler(optionsHostWindow_, this);
    BecomeMainWindow(frame, optionsDialog_);
    frame->SetPaintEnabled(true);
}

void ComponentMainWindow::ConnectGlobalParams()
{
    // Whatever page asked: the options' own help topic.
    optionsDialog_->HelpRequested().Connect(*this, [this](unsigned int) { ShowHelpTopic(kOptionsHelpTopic); });
    // The signals cover later changes only. The tool tip's first state comes from the
    // ApplyToolTipSetting call in BuildUI. A parameter that is not found is simply not connected.
    if (Controller::BoolParam* tooltips = FindGlobal<Controller::BoolParam>(kTooltipsParam))
        tooltips->GetSignal().Connect(*this, [this](bool&) { ApplyToolTipSetting(); });
    if (Controller::FloatParam* fps = FindGlobal<Controller::FloatParam>(kFPSParam))
        fps->GetSignal().Connect(*this, [this](float&) { ApplyTickRate(); });
}

void ComponentMainWindow::ConnectToolbar()
{
    // Needs the header view, the history window and the options dialog, none of which is tested
    // for null here, so BuildUI calls it after all three exist.
    ShellControlsShared* toolbar = headerView_->GetWindow();
    toolbar->helpRequested.Connect(*this, [this] { ShowHelpTopic(options_.headerHelpTopic); });
    toolbar->undoRequested.Connect(*this, [this] { historyWindow_->Undo(); });
    toolbar->historyRequested.Connect(*this, [this] { historyWindow_->ToggleToolWindow(); });
    // The dialog is reached through its launch command rather than a direct call. The button's
    // look is not changed here but follows the visibility signal connected below.
    toolbar->optionsRequested.Connect(*this, [this] {
        Command::LaunchOptionsCommand launch(String(Dialog::Option::kLaunchCommand), nullptr, 0);
        Commands().Invoke(launch);
    });

    const auto historyLook = [this](bool pressed) {
        ShowPressedLook(headerView_->GetWindow()->GetHistoryButton(), pressed);
    };
    // The button's pressed look follows the tool window and not the click. Both the window's own
    // closing signal and the host window's are connected, so either way of closing releases the
    // button.
    historyWindow_->toolWindowOpening.Connect(*this, [historyLook] { historyLook(true); });
    historyWindow_->toolWindowClosing.Connect(*this, [historyLook] { historyLook(false); });
    historyHostWindow_->Closing.Connect(*this, [historyLook](Native::HostWindow*) { historyLook(false); });
    optionsDialog_->GetVisibilitySignal().Connect(
        *this, [this](bool shown) { ShowPressedLook(headerView_->GetWindow()->GetOptionsButton(), shown); });
}

void ComponentMainWindow::BuildIOWindows()
{
    Canvas& canvas = *GetCanvas();
    Context::PelluxContextBase* context = GetPlugin() != nullptr ? GetPlugin()->GetContext() : nullptr;
    Controller::KeyValueCoding* dspSet = GetRootController();
    // The input gain stage, which the I/O windows bind to, stays alive until they are all built
    // and in the shell, whatever the set does with its element map meanwhile.
    auto* const set = dynamic_cast<DSP::DSPSetBase*>(dspSet);
    std::shared_ptr<DSP::ElementDispatcher> gainInput =
        set != nullptr ? set->GetElement(String(kGainInputElement)) : nullptr;

    ioTopView_ = Quendle::MakeView<IOMainWindow_Top>(canvas, String(""), context, GetPlugin());
    PlaceAbsolute(*ioTopView_);
    // Set after PlaceAbsolute, which zeroed all edges: the view starts 50 below the shell's top
    // and still reaches the other three edges. The middle view also stops 35 above the bottom, so
    // in a shell 600 high it is 515 high.
    ioTopView_->GetFlex().SetPosition(FlexEdge::Top, 50.0f);
    ioTopView_->GetWindow()->SetLayoutKey(String(IOMainWindow_Top::kLayoutKey));

    ioMiddleView_ = Quendle::MakeView<IOMainWindow_Middle>(canvas, String(""), dspSet, context, GetSettings());
    ioMiddleView_->GetWindow()->ApplyCompactMetrics();
    PlaceAbsolute(*ioMiddleView_);
    ioMiddleView_->GetFlex().SetPosition(FlexEdge::Top, 50.0f);
    ioMiddleView_->GetFlex().SetPosition(FlexEdge::Bottom, 35.0f);

    ioBottomView_ = Quendle::MakeView<IOMainWindow_Bottom>(canvas, String(""), dspSet, context, GetPlugin());
    PlaceAbsolute(*ioBottomView_);
    ioBottomView_->GetWindow()->SetLayoutKey(String(IOMainWindow_Bottom::kLayoutKey));

    // The order of insertion matters because the three views overlap: the bottom one spans the
    // whole shell, and the other two share most of their area.
    shell_->InsertChild(ioBottomView_);
    shell_->InsertChild(ioMiddleView_);
    shell_->InsertChild(ioTopView_);
    gainInput.reset();
}

void ComponentMainWindow::RegisterAudioCommands()
{
    // The presence of the bottom view decides which set of commands is registered, so
    // BuildIOWindows must have run before this.
    if (!ioBottomView_) {
        RegisterHeaderAudioCommands();
        return;
    }
    Window* bottom = ioBottomView_->GetWindow();
    const String container("Auditioning View Container");
    Window* first = bottom->FindChild(container);
    Window* bypass = first != nullptr ? first->FindChild(String("Bypass Button")) : nullptr;
    Window* second = bottom->FindChild(container);
    Window* autoGain = second != nullptr ? second->FindChild(String("AutoGain Button")) : nullptr;
    // Both buttons must be found: if one is missing, neither command is added.
    if (bypass == nullptr || autoGain == nullptr)
        return;
    const struct {
        const char* name;
        const char* label;
        Window* button;
    } commands[] = {{kBypassCommand, "Bypass", bypass}, {kAutoGainCommand, "Auto Match Effective Gain", autoGain}};
    for (const auto& command : commands) {
        // The slot holds a window reference instead of the raw pointer, because the button may be
        // gone when the key arrives. The command then does nothing but still counts as handled, as
        // it does for a button bound to no parameter.
        WindowRef button(command.button);
        ConnectAdaptedSlot(Commands().AddCommand(String(command.name), {String(command.label), true}), *this,
                           [button](Command::CommandInvocation&) {
                               if (Window* shown = button.Get())
                                   FlipBoundParam(shown);
                               return true;
                           });
    }
}

void ComponentMainWindow::RegisterHeaderAudioCommands()
{
    // Without the I/O area the keys act on what the editor shows instead: the header's Bypass
    // (bound to "Global Bypass") and the instance's one auto-gain switch, which the auto-gain
    // controller ties every "Auto Gain Enable" to. The controller is asked at each key: the
    // context makes a new one whenever it is refreshed.
    Controller::BoolParam* bypass = globalBypass_;
    Context::PelluxContextBase* context = GetPlugin() != nullptr ? GetPlugin()->GetContext() : nullptr;
    // Unlike the commands bound to the I/O buttons, these return false when there is no parameter
    // to flip, so the command is not reported as handled.
    const auto flip = [](Controller::BoolParam* param) {
        if (param == nullptr)
            return false;
        param->SetValue(!param->GetValue());
        return true;
    };
    if (bypass != nullptr)
        ConnectAdaptedSlot(Commands().AddCommand(String(kBypassCommand), {String("Bypass"), true}), *this,
                           [bypass, flip](Command::CommandInvocation&) { return flip(bypass); });
    if (context != nullptr)
        ConnectAdaptedSlot(Commands().AddCommand(String(kAutoGainCommand), {String("Auto Match Effective Gain"), true}),
                           *this, [context, flip](Command::CommandInvocation&) {
                               const auto& controller = context->GetBypassAutoGainController();
                               return flip(controller ? &controller->GetAutoGainFlag() : nullptr);
                           });
}

void ComponentMainWindow::HookUndoHistory()
{
    // A page with the recorder connected its own windows when it was attached: hooked here too,
    // each of their changes would be stored twice.
    auto* const page = dynamic_cast<PelluxModuleView*>(moduleView_.get());
    const Window* const hookedByPage =
        page != nullptr && page->AreWindowHooksConnected() ? page->GetBackingWindow() : nullptr;
    // A std::function is used because the walk calls itself. It captures locals by reference,
    // which holds only because it is not kept after this method; the slots it connects capture
    // just `this`. Returning at the page's backing window skips its whole subtree, and with no
    // such window the pointer is null and nothing is skipped.
    const std::function<void(Window*)> hook = [&](Window* window) {
        if (window == hookedByPage)
            return;
        window->GetUndoTextSignal().Connect(*this, [this](String& name) {
            // The tool window goes before the root frame's windows do.
            if (historyWindow_ != nullptr)
                historyWindow_->PushState(name);
        });
        for (Window* child : window->GetChildren())
            if (child != nullptr)
                hook(child);
    };
    // Only windows that exist now are hooked, so this has to run after the screens are built. A
    // second run would connect each window again and store its changes twice.
    for (Window* window : GetDSPFrame()->GetTopLevelWindows())
        hook(window);
}

// Must run once, after construction. The steps build on each other: the shell becomes the root
// before views enter it, the options dialog exists before its signals are connected, and the undo
// hooks come when the window tree is filled.
void ComponentMainWindow::BuildUI()
{
    Canvas& canvas = *GetCanvas();
    DSPFrame* const frame = GetDSPFrame();
    Context::PelluxContextBase* context = GetPlugin() != nullptr ? GetPlugin()->GetContext() : nullptr;

    mainLayoutView_ = Quendle::MakeView<Window>(canvas, String(""));
    if (GetResizeOverlay() != nullptr)
        GetResizeOverlay()->Show();
    PlaceAbsolute(*shell_);
    GetFlexWindow()->SetRootView(shell_);
    shell_->InsertChild(mainLayoutView_);

    headerView_ = Quendle::MakeView<ShellControlsShared>(frame, String(""), context);
    PlaceAbsolute(*headerView_);
    // Beneath the header controls the product put there first (its Bypass, say): the toolbar
    // spans the whole slot, and a window over a control hides the control's tool tip.
    shell_->GetHeaderContentView()->InsertChild(headerView_, 0);

    const EditorProductDefinition& definition = GetProductDefinition();
    // A product whose definition has no analytics key posts no startup report.
    if (!definition.analyticsSettingsKey.IsEmpty()) {
        const Util::ConfigFile analytics(definition.analyticsSettingsKey);
        AnalyticsStartupReport::Post(analytics, AnalyticsStartupReport::InstallerType(analytics), &canvas,
                                     definition.productId);
    }

    // Same rule as in the destructor: the canvas lets go of the tip before it is deleted. If the
    // canvas has no tip host window, `toolTip_` stays null.
    if (toolTip_ != nullptr && canvas.GetToolTipState().toolTipWindow == toolTip_)
        canvas.SetToolTipWindow(nullptr);
    delete toolTip_;
    toolTip_ = nullptr;
    if (Frame* tips = canvas.GetToolTipHostWindow()) {
        toolTip_ = new CorvelToolTip(tips);
        ApplyToolTipSetting();
    }

    // Comes before ConnectGlobalParams, which uses the dialog without a null test.
    BuildOptionsToolWindow();
    ConnectGlobalParams();

    ConnectAdaptedSlot(Commands().AddCommand(String(kDirtyFlagCommand), {String("Update Global Dirty Flag"), true}),
                       *this, [this](Command::CommandInvocation&) { return OnUpdateDirtyFlag(); });
    // Nothing the screens do while they are built marks the state as modified.
    Commands().SetCommandEnabled(String(kDirtyFlagCommand), false);

    panelStackView_ = Quendle::MakeView<WindowStack>(frame, String(kPanelStackName));
    // Fills the main pane except for a strip of 230 at the right: in a pane 1000 wide, the view is
    // 770 wide. The panel stack and the module view get the same area.
    const auto placeInMainPane = [](Brisvel::View& view) {
        view.GetFlex().SetPositionType(FlexPosition::Absolute);
        view.GetFlex().SetPosition(FlexEdge::Top, 0.0f);
        view.GetFlex().SetPosition(FlexEdge::Bottom, 0.0f);
        view.GetFlex().SetPosition(FlexEdge::Left, 0.0f);
        view.GetFlex().SetPosition(FlexEdge::Right, kMainPaneRightInset);
    };
    placeInMainPane(*panelStackView_);
    shell_->GetMainPane()->InsertChild(panelStackView_);
    // An empty result is allowed: the pane then holds just the panel stack.
    moduleView_ = CreateModuleView();
    if (moduleView_) {
        // Before the page enters the window tree: its attach connects every control under it to
        // the recorder, the flex controls (which have no undo-description signal) included.
        if (auto* page = dynamic_cast<PelluxModuleView*>(moduleView_.get()))
            page->SetHistoryRecorder(historyWindow_);
        placeInMainPane(*moduleView_);
        shell_->GetMainPane()->InsertChild(moduleView_);
    }

    ShellControlsShared* toolbar = headerView_->GetWindow();
    toolbar->SetLayoutKey(options_.headerLayoutKey);
    toolbar->LoadLayout(options_.headerLayoutKey);
    ConnectToolbar();

    if (options_.showIOWindows)
        BuildIOWindows();

    mainLayoutView_->GetWindow()->SetLayoutKey(GetMainLayoutName());
    mainLayoutView_->GetWindow()->ReloadLayout();

    Controller::EnumParam* support = FindGlobal<Controller::EnumParam>(kKeyboardSupportParam);
    // From here on HandleKey can consume keys. `support` may be null if the parameter was not
    // found; it is passed on as it is.
    keyboardHandler_ = std::make_unique<Command::PelluxKeyboardHandler>(GetHostWindow(), support);
    // After the I/O windows and the layouts, because it looks for the buttons by name in the
    // bottom window.
    RegisterAudioCommands();
    keyboardHandler_->keyPassedToHost.Connect(*this, [this] {
        if (Frame* root = GetRootFrame())
            root->SetFocusWindow(nullptr);
    });

    HookUndoHistory();
    // Goes through every frame of the canvas, not just the editor's own, now that the windows of
    // the build are in place.
    for (Frame* each : canvas.GetFrames())
        for (Window* window : each->GetTopLevelWindows())
            Window::UpdatePaletteColors(window);

    // The current panel is read once here to choose the first one shown. Without a context or the
    // parameter, ShowPanel is not called.
    Controller::EnumParam* panel =
        context != nullptr ? Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(
                                 &context->GetParamsHolder(), String(Context::PelluxContextBase::kCurrentPanel))
                           : nullptr;
    if (panel != nullptr)
        ShowPanel(panel->GetValue());

    // Kept as the last step, after ShowPanel, so that showing the first panel does not write the
    // dirty flag either.
    Commands().SetCommandEnabled(String(kDirtyFlagCommand), true);
}

}  // namespace UI
