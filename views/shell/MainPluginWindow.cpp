#include "views/shell/MainPluginWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "QxBase/Util/SystemInfo.h"
#include "QxBase/Util/SystemName.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "platform/system/TickCount.h"
#include "platform/win/WindowMessage.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/X11Backend.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/PulseOverlayTimer.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowKeyboard.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"

namespace UI {

namespace {

const EditorProductDefinition& DefinitionOf(const EditorPlugin* plugin)
{
    static const EditorProductDefinition none;
    return plugin != nullptr ? plugin->GetEditorProductDefinition() : none;
}

uint32_t AudioMessage()
{
    // Registered once per process; the plug-in registers the same name when the library loads.
    static const uint32_t message = Win::RegisterWindowMessageA(MainPluginWindow::kAudioMessageName);
    return message;
}

uint32_t PictureMessage()
{
    static const uint32_t message = Win::RegisterWindowMessageA(MainPluginWindow::kPictureMessageName);
    return message;
}

}  // namespace

MainPluginWindowNativeState::~MainPluginWindowNativeState()
{
    delete hostWindow;
}

MainPluginWindow::MainPluginWindow(std::shared_ptr<Canvas> canvas, Win::HWND parentWindow, int32_t x, int32_t y,
                                   EditorPlugin* plugin,
                                   const std::shared_ptr<MainPluginWindowNativeState>& nativeState)
    : Object("Main Window"), productDefinition_(DefinitionOf(plugin)), canvas_(std::move(canvas)),
      parentWindow_(parentWindow), plugin_(plugin), nativeState_(nativeState)
{
    const int32_t width = productDefinition_.editorWidth;
    const int32_t height = productDefinition_.editorHeight;
    rootFrame_ = new DSPFrame(canvas_.get(), Point(x, y), Rect(0, width - 1, 0, height - 1),
                              String("MainPluginWindow Frame"), plugin_, this);

    if (nativeState_ != nullptr && nativeState_->hostWindow != nullptr) {
        // A rebuild: the new frame moves into the open native window, which keeps its size and place.
        nativeState_->hostWindow->SetFrame(rootFrame_);
    } else {
        const std::optional<int32_t> animationMode =
            nativeState_ != nullptr ? nativeState_->animationMode : std::optional<int32_t>();
        nativeState_ = std::make_shared<MainPluginWindowNativeState>();
        nativeState_->animationMode = animationMode;
        nativeState_->hostWindow = Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
            canvas_.get(), String("Main Window HostWindow"), rootFrame_, nullptr);
        // The overlay service is chosen when the native window is made.
        if (animationMode)
            nativeState_->hostWindow->SetAnimationMode(*animationMode);
        nativeState_->hostWindow->OpenAt(
            parentWindow_, nullptr, String("%1 HostWindow").Arg(productDefinition_.productCode),
            Rect(x, x + width - 1, y, y + height - 1), true, Native::HostWindowOptions{}, false);
    }
    hostWindow_ = nativeState_->hostWindow;

    canvas_->preTickHook = [this] { OnTick(); };

    Native::SetKeyboardMessageHandler(hostWindow_, this);

    // Each limit on its own, as the host window announces each change.
    Native::HostWindow::SizeLimits limits;
    limits.minWidth = productDefinition_.minEditorWidth;
    hostWindow_->SetSizeLimits(limits);
    limits.minHeight = productDefinition_.minEditorHeight;
    hostWindow_->SetSizeLimits(limits);
    limits.maxWidth = productDefinition_.maxEditorWidth;
    hostWindow_->SetSizeLimits(limits);
    limits.maxHeight = productDefinition_.maxEditorHeight;
    hostWindow_->SetSizeLimits(limits);

    canvas_->SetMainFrame(rootFrame_);
    canvas_->SetKeyFrame(rootFrame_);
    if (canvas_->GetKeyValueCodingChildren().count(String("dsp")) == 0 && plugin_ != nullptr &&
        plugin_->GetRootController() != nullptr)
        canvas_->AddKeyValueCodingChild(String("dsp"), boost::any(plugin_->GetRootController()));

    pulseOverlayTimer_ = new PulseOverlayTimer(rootFrame_, nullptr, String("MainPluginWindow Pulse Overlay Timer"));

    hostWindow_->SetMessageHandler(
        [this](Win::HWND, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
            return message == PictureMessage() ? OnPictureRequest(wParam, lParam)
                                               : OnEditorNotification(wParam, lParam);
        },
        std::vector<unsigned>{AudioMessage(), PictureMessage()});

    if (plugin_ != nullptr)
        plugin_->OnEditorCreated();
    consoleManager_ = std::make_unique<ConsoleCommand::Manager>(this);
}

MainPluginWindow::~MainPluginWindow()
{
    hostWindow_->SetMessageHandler(Native::HostWindow::RawFunction(), std::vector<unsigned>{});
    Native::SetKeyboardMessageHandler(hostWindow_, nullptr);
    canvas_->preTickHook = nullptr;
    // The frame takes every window in it along, the pulse timer among them; the native window stays.
    hostWindow_->SetFrame(nullptr);
    rootFrame_ = nullptr;
    pulseOverlayTimer_ = nullptr;
    consoleManager_.reset();
    // The last owner of the state closes the native window.
    hostWindow_ = nullptr;
    nativeState_.reset();
}

bool MainPluginWindow::HandleHostVendorRequest(int32_t, intptr_t, void*)
{
    return false;
}

void MainPluginWindow::ExecuteConsoleCommand(const String& text)
{
    // A command's failure must not unwind through the frame's event handling or the host's
    // message loop: it is told, and the next line runs as usual.
    try {
        consoleManager_->ExecuteCommandLine(String(text));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "console: the line \"%s\" failed: %s\n", text.CString(), error.what());
    } catch (...) {
        std::fprintf(stderr, "console: the line \"%s\" failed\n", text.CString());
    }
}

void MainPluginWindow::ShowHelpTopic(int32_t)
{
}

uint8_t MainPluginWindow::OpacityAlpha(float percent)
{
    const double scaled = static_cast<double>(percent) / 100.0 * 255.0;
    const double rounded = scaled >= 0.0 ? std::trunc(scaled + 0.5) : std::trunc(scaled - 0.5);
    if (!(rounded >= 0.0) || rounded > 255.0)
        return 255;
    return static_cast<uint8_t>(rounded);
}

Win::HWND MainPluginWindow::FindEditorNativeWindow() const
{
    // A host window that is a child stands for the window it is embedded in.
    const auto nativeOf = [](const Native::HostWindow* host) -> Win::HWND {
        const Win::HWND handle = host->GetNativeHandle();
        const auto style = static_cast<uint32_t>(Win::GetWindowLongPtrW(handle, Win::GWL_STYLE));
        return (style & Win::WS_CHILD) != 0 ? Win::GetParent(handle) : handle;
    };
    // A tool window of the editor (options, history: a top-level another window owns) is not
    // what the opacity is for; while one is active, the main frame's window stands.
    const auto isToolWindow = [](Win::HWND handle) {
        const auto style = static_cast<uint32_t>(Win::GetWindowLongPtrW(handle, Win::GWL_STYLE));
        return (style & Win::WS_CHILD) == 0 && Win::GetOwner(handle) != nullptr;
    };
    if (const Win::HWND current = Native::PlatformSupportFactoryImpl::Get().GetActiveNativeWindow()) {
        for (const Frame* frame : canvas_->GetFrames()) {
            const Native::HostWindow* host = frame->GetHostWindow();
            if (host == nullptr || host->GetNativeHandle() == nullptr || isToolWindow(host->GetNativeHandle()))
                continue;
            if (host->GetNativeHandle() == current || Win::GetParent(host->GetNativeHandle()) == current)
                return nativeOf(host);
        }
    }
    const Frame* main = canvas_->GetMainFrame();
    const Native::HostWindow* host = main != nullptr ? main->GetHostWindow() : nullptr;
    return host != nullptr && host->GetNativeHandle() != nullptr ? nativeOf(host) : nullptr;
}

void MainPluginWindow::SetOpacity(float percent)
{
    const uint8_t alpha = OpacityAlpha(percent);
    if (alpha == opacity_)
        return;
    if (const Win::HWND window = FindEditorNativeWindow()) {
        const Win::HWND root = Win::GetAncestor(window, Win::GA_ROOT);
        const Win::HWND owner = Win::GetAncestor(window, Win::GA_ROOTOWNER);
        Win::RECT client{};
        const bool owned = owner != nullptr && owner != root && Win::GetClientRect(owner, &client) &&
                           client.right - client.left >= 1 && client.bottom - client.top >= 1;
        // An X11 host gives the editor a top-level of its own (pellux-host's window, a host's
        // plug-in window) whose owner, if any, the window system cannot know: on a display the
        // top-level that holds the editor takes the opacity, owned or not.
        if (owned || Win::X11WindowOf(root) != 0) {
            const auto style = static_cast<uint32_t>(Win::GetWindowLongPtrW(root, Win::GWL_EXSTYLE));
            // The native calls' failures change nothing here: the opacity is recorded all the same.
            if (alpha == 255) {
                Win::SetWindowLongPtrW(root, Win::GWL_EXSTYLE, static_cast<intptr_t>(style & ~Win::WS_EX_LAYERED));
            } else {
                Win::SetWindowLongPtrW(root, Win::GWL_EXSTYLE, static_cast<intptr_t>(style | Win::WS_EX_LAYERED));
                Win::SetLayeredWindowAttributes(root, 0, std::max(alpha, kMinimumLayeredAlpha), Win::LWA_ALPHA);
            }
        }
    }
    opacity_ = alpha;
}

void MainPluginWindow::BuildUI()
{
}

void MainPluginWindow::Update()
{
}

void MainPluginWindow::OnHostResized(int32_t, int32_t)
{
}

bool MainPluginWindow::HandleKey(uint32_t, uint32_t, uint32_t, uint8_t, uint32_t, bool, bool&)
{
    return false;
}

int32_t MainPluginWindow::GetTickInterval()
{
    return static_cast<int32_t>(kUpdateIntervalMs);
}

bool MainPluginWindow::HandleHostMessage(uint32_t message)
{
    switch (message) {
    case kHostPaintMessage: {
        const Win::HWND native = hostWindow_ != nullptr ? hostWindow_->GetNativeHandle() : nullptr;
        Win::PAINTSTRUCT paint{};
        // Answered as painted also when painting cannot begin: the host must not paint there.
        if (native == nullptr || rootFrame_ == nullptr || Win::BeginPaint(native, &paint) == nullptr)
            return true;
        const int32_t width = rootFrame_->GetWidth();
        const int32_t height = rootFrame_->GetHeight();
        const Win::RECT& part = paint.rcPaint;
        // The region is in the window's pixels and the frame in points: every point the region
        // touches, as inclusive corners. An empty region stands for the whole frame.
        const float scale = hostWindow_->GetDisplayScale() > 0.0f ? hostWindow_->GetDisplayScale() : 1.0f;
        const auto points = [scale](int32_t pixels, bool up) {
            const float value = static_cast<float>(pixels) / scale;
            return static_cast<int32_t>(up ? std::ceil(value) : std::floor(value));
        };
        Rect rect = part.right <= part.left || part.bottom <= part.top
                        ? Rect(0, width - 1, 0, height - 1)
                        : Rect(points(part.left, false), points(part.right, true) - 1, points(part.top, false),
                               points(part.bottom, true) - 1);
        rect = Rect(std::max(rect.x1, 0), std::min(rect.x2, width - 1), std::max(rect.y1, 0),
                    std::min(rect.y2, height - 1));
        if (rect.x1 <= rect.x2 && rect.y1 <= rect.y2) {
            rootFrame_->InvalidateRect(nullptr, rect, false);
            rootFrame_->Paint(false);
        }
        // The region was taken from the window: what of it lies beyond the frame (a window larger
        // than the editor's limits) is shown here or never.
        if (auto* shown = dynamic_cast<Native::HostWindowWindows*>(hostWindow_)) {
            Win::RECT client{};
            Win::GetClientRect(native, &client);
            shown->FillBeyondFrame(
                Native::FromNative(part.right <= part.left || part.bottom <= part.top ? client : part));
        }
        Win::EndPaint(native, &paint);
        return true;
    }
    case kHostEraseMessage:
    case kHostSetCursorMessage:
        return true;
    default:
        return false;
    }
}

bool MainPluginWindow::HandleKeyboardMessage(uint32_t phase, uint32_t kind, uint32_t key, uint8_t keyByte,
                                             uint32_t modifiers, bool repeat, bool& forwardToParent)
{
    return HandleKey(phase, kind, key, keyByte, modifiers, repeat, forwardToParent);
}

Frame* MainPluginWindow::GetEditorFrame() const
{
    return rootFrame_;
}

Frame* MainPluginWindow::GetRootFrame()
{
    return hostWindow_ != nullptr ? hostWindow_->GetFrame() : nullptr;
}

Util::ConfigFile* MainPluginWindow::GetSettings()
{
    return plugin_ != nullptr ? plugin_->GetSettings() : nullptr;
}

void MainPluginWindow::EmitText(String& text)
{
    textSignal.Emit(text);
}

void MainPluginWindow::ShowPaletteEditor()
{
    if (Frame* frame = GetRootFrame(); frame != nullptr && frame->GetCanvas() != nullptr)
        frame->GetCanvas()->ShowPaletteEditor(nullptr);
}

void MainPluginWindow::SetResourceOverrideFolder(const std::optional<String>& folder)
{
    if (Controller::StringParamConfigFile* setting = canvas_->GetResourceOverrideSetting())
        setting->SetValue(Canvas::ResourceOverrideFolderText(folder));
}

String MainPluginWindow::GetVersionText()
{
    const int32_t format = plugin_ != nullptr ? plugin_->GetFormatNumber() : -1;
    String text = String("%1%2 %3\n")
                      .Arg(productDefinition_.productCode)
                      .Arg(plugin_ != nullptr ? plugin_->GetEditionSuffix() : String(""))
                      .Arg(plugin_ != nullptr ? plugin_->GetPluginVersionText() : String(""));
    text += String("%1%2 %3\n")
                .Arg(Util::HostDescription())
                .Arg(format == EditorPlugin::kStandaloneHookFormat ? " SA Hook" : "")
                .Arg(Util::HostVersion());
    text += Util::WindowsVersionName(false) + String("\n");
    return text.Replace(String("\n"), String("\r\n"));
}

Controller::KeyValueCoding* MainPluginWindow::GetRootController()
{
    return plugin_ != nullptr ? plugin_->GetRootController() : nullptr;
}

void MainPluginWindow::SendPresetMessage(ConsoleCommand::ConsoleCommandPresetMessage& message, bool flag)
{
    presetMessageSignal.Emit(message, flag);
}

void MainPluginWindow::FillBuildInfo(std::map<String, String>& info)
{
    info[String("build")] = String::Number(productDefinition_.buildNumber);
    info[String("format")] = plugin_ != nullptr ? plugin_->GetFormatName() : String("");
    info[String("host")] = Util::HostDescription();
    info[String("refcon")] = String::Number(productDefinition_.productId);
    info[String("version")] = productDefinition_.versionText;
}

void MainPluginWindow::OnTick()
{
    if (plugin_ != nullptr && plugin_->IsEditorRebuildPending())
        return;
    if (!parentRedrawn_ && parentWindow_ != nullptr) {
        parentRedrawn_ = true;
        Win::RedrawWindow(parentWindow_, nullptr, kParentRedrawFlags);
    }
    if (plugin_ != nullptr)
        plugin_->OnEditorTick();
    // Elapsed time, not a sum of stamps: a sum stays near 2^32 once the count has wrapped, and
    // Update would stop until the count came round again.
    const uint32_t now = Win::GetTickCount();
    if (!Win::TickWithin(lastUpdateTime_, now, kUpdateIntervalMs)) {
        lastUpdateTime_ = now;
        Update();
    }
}

Win::LRESULT MainPluginWindow::OnPictureRequest(Win::WPARAM request, Win::LPARAM value)
{
    auto* host = dynamic_cast<Native::HostWindowWindows*>(hostWindow_);
    if (host == nullptr || rootFrame_ == nullptr)
        return 0;
    switch (request) {
    case kPictureScale: {
        const float scale = static_cast<float>(value) / 100.0f;
        if (!(scale >= 1.0f && scale <= 4.0f))
            return 0;
        const int32_t width = rootFrame_->GetWidth();
        const int32_t height = rootFrame_->GetHeight();
        // The editor's windows all follow: its tool windows, tips and lists are the canvas's.
        canvas_->SetDisplayScale(scale);
        const int32_t pixelWidth = static_cast<int32_t>(static_cast<float>(width) * scale);
        const int32_t pixelHeight = static_cast<int32_t>(static_cast<float>(height) * scale);
        // The bounds include the window's frame, if it has one: the client area is to get the size.
        const Win::HWND native = host->GetNativeHandle();
        Win::RECT outer{};
        Win::RECT client{};
        int32_t frameWidth = 0;
        int32_t frameHeight = 0;
        if (native != nullptr && Win::GetWindowRect(native, &outer) && Win::GetClientRect(native, &client)) {
            frameWidth = (outer.right - outer.left) - (client.right - client.left);
            frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
        }
        host->SetBounds(0, 0, pixelWidth + frameWidth, pixelHeight + frameHeight);
        return 1;
    }
    case kPictureWrite: {
        const auto* path = reinterpret_cast<const char*>(value);
        if (path == nullptr || *path == '\0')
            return 0;
        rootFrame_->InvalidateRect(nullptr, Rect(0, rootFrame_->GetWidth() - 1, 0, rootFrame_->GetHeight() - 1), false);
        rootFrame_->Paint(false);
        const std::optional<String> failure = host->WritePresentedImage(String(path));
        if (failure)
            std::fprintf(stderr, "pellux-host: the editor's picture: %s\n", failure->Bytes().c_str());
        return failure ? 0 : 1;
    }
    default:
        return 0;
    }
}

Win::LRESULT MainPluginWindow::OnEditorNotification(Win::WPARAM type, Win::LPARAM value)
{
    switch (type) {
    case kEditorNotification:
        if (plugin_ != nullptr)
            plugin_->ClearEditorNotificationPending();
        OnEditorNotificationHook();
        return 0;
    case kByteNotification:
        if (auto* byte = reinterpret_cast<uint8_t*>(value)) {
            OnByteNotification(*byte);
            // The plug-in allocated it with new on another thread; this side frees it.
            delete byte;
        }
        return 0;
    default:
        OnOtherNotification(type, value);
        return 0;
    }
}

}  // namespace UI
