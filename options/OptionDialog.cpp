#include "options/OptionDialog.h"

#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"

namespace UI::Dialog {

OptionBase::OptionBase(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
}

OptionBase::~OptionBase() = default;

void OptionBase::BuildLayout()
{
}

Option::Option(Frame* frame, Window* parent, Controller::KeyValueCoding* dspSet, Util::ConfigFile* settings,
               const String& versionText, const OptionSettings& optionSettings)
    : OptionBase(frame, parent, String("Options Dialog")), dspSet_(dspSet), settings_(settings),
      versionText_(versionText), optionSettings_(optionSettings)
{
    if (Canvas* canvas = frame != nullptr ? frame->GetCanvas() : nullptr) {
        Command::CommandManager& commands = canvas->GetCommandManager();
        ConnectAdaptedSlot(commands.AddCommand(String(kLaunchCommand)), *this,
                           [this](Command::CommandInvocation& invocation) {
                               const auto* launch = dynamic_cast<Command::LaunchOptionsCommand*>(&invocation);
                               if (IsOpen())
                                   CloseDialog();
                               else
                                   Open(launch != nullptr ? launch->tab : 0);
                               return true;
                           });
    }
}

Option::~Option()
{
    if (Frame* frame = GetFrame(); frame != nullptr && frame->GetCanvas() != nullptr)
        frame->GetCanvas()->GetCommandManager().RemoveCommand(String(kLaunchCommand));
}

void Option::BuildLayout()
{
    SetBounds(0, 0, kWidth, kHeight);
    if (helpButton_ == nullptr) {
        helpButton_ = new PushButton(GetFrame(), this, String(kHelpButtonName), String("Help"));
        helpButton_->GetClickedSignal().Connect(*this, [this] { helpRequested.Emit(); });
    }
    helpButton_->SetBounds(10, kHeight - 30, 100, 20);
}

void Option::SetHostWindow(Native::HostWindow* host)
{
    hostWindow_ = host;
    if (host == nullptr)
        return;
    host->Closing.Connect(*this, [this](Native::HostWindow*) { SetShown(false); });
}

bool Option::IsOpen() const
{
    return hostWindow_ != nullptr && hostWindow_->GetNativeHandle() != nullptr && !hostWindow_->IsClosePending();
}

void Option::Open(int32_t tab)
{
    currentTab_ = tab;
    if (hostWindow_ == nullptr || IsOpen())
        return;
    // Owned by the editor's window, so that it stays above it.
    Canvas* canvas = GetFrame() != nullptr ? GetFrame()->GetCanvas() : nullptr;
    Frame* editor = canvas != nullptr ? canvas->GetMainFrame() : nullptr;
    Native::HostWindow* editorHost = editor != nullptr ? editor->GetHostWindow() : nullptr;
    const Win::HWND owner = editorHost != nullptr ? editorHost->GetNativeHandle() : nullptr;
    Win::RECT outer{};
    if (owner != nullptr)
        Win::GetWindowRect(owner, &outer);
    Native::HostWindowOptions options;
    options.toolWindow = true;
    options.minimizeBox = false;
    options.maximizeBox = false;
    const Rect client(outer.left, outer.left + kWidth - 1, outer.top, outer.top + kHeight - 1);
    const Rect rect = Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, false, options,
                                                                                   String("OptionsToolWindow"));
    hostWindow_->Open(nullptr, String("Options"), rect, true, options, false, owner);
    if (hostWindow_->GetFrame() != nullptr)
        hostWindow_->GetFrame()->SetPaintEnabled(true);
    SetShown(IsOpen());
}

void Option::CloseDialog()
{
    if (!IsOpen())
        return;
    hostWindow_->RequestClose();
    SetShown(false);
}

void Option::SetShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    visibilityChanged.Emit(shown);
}

}  // namespace UI::Dialog
