#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"
#include "console/ConsoleCommand.h"
#include "controller/Object.h"
#include "controller/Signal.h"
#include "platform/win/Window.h"
#include "protocol/HostProtocol.h"
#include "ui/core/KeyboardMessageHandler.h"
#include "views/shell/EditorPlugin.h"

namespace UI {

class Canvas;
class DSPFrame;
class Frame;
class PulseOverlayTimer;
namespace Native {
class HostWindow;
}

// The owner of the editor's native host window. Its last owner deletes the host window, which
// closes the native window: whoever keeps a reference keeps the native window open across the
// deletion of a main window (the plug-in does so while it rebuilds the editor). UI thread only.
struct MainPluginWindowNativeState {
    MainPluginWindowNativeState() = default;
    MainPluginWindowNativeState(const MainPluginWindowNativeState&) = delete;
    MainPluginWindowNativeState& operator=(const MainPluginWindowNativeState&) = delete;
    ~MainPluginWindowNativeState();

    Native::HostWindow* hostWindow = nullptr;
    // Given to a host window that the main window makes for this state before its native window
    // exists (HostWindow::SetAnimationMode); the host window's own mode without one.
    std::optional<int32_t> animationMode;
};

// The editor while the host shows it. Not a window itself: it opens the native host window inside
// the host's parent window, puts the root frame into it, hooks the canvas tick, hears the host
// window's keys and the plug-in's cross-thread editor notifications, and serves the developer
// console. Every layer of the editor's main window derives from it. UI thread only; other
// threads reach it only by posting the registered message to its host window.
class MainPluginWindow : public Object, public KeyboardMessageHandler, public ConsoleCommand::Delegate {
public:
    // The registered message through which the plug-in's other threads reach the editor.
    static constexpr const char* kAudioMessageName = "RiDurir_WM_QX_AUDIO_CUSTOM";
    // The registered message through which a headless host of this process asks for the editor's
    // picture, and its requests (see the protocol's header).
    static constexpr const char* kPictureMessageName = HostProtocol::kPictureMessageName;
    using PictureRequest = HostProtocol::PictureRequest;
    using enum HostProtocol::PictureRequest;
    enum NotificationType : uint32_t { kEditorNotification = 0, kByteNotification = 3 };
    // The host's forwarded window messages.
    static constexpr uint32_t kHostPaintMessage = Win::WM_PAINT;
    static constexpr uint32_t kHostEraseMessage = Win::WM_ERASEBKGND;
    static constexpr uint32_t kHostSetCursorMessage = Win::WM_SETCURSOR;
    // The shortest time between two calls of Update, in milliseconds.
    static constexpr uint32_t kUpdateIntervalMs = 33;
    // The flags of the parent window's one redraw at the first tick.
    static constexpr uint32_t kParentRedrawFlags = 0x0001 | 0x0020 | 0x0080 | 0x0100;
    // Below this layered alpha the editor would be too faint to find again.
    static constexpr uint8_t kMinimumLayeredAlpha = 51;

    // [ui-thread] Builds the root frame and, unless the state holds one already, a host window
    // opened as a child of the parent (unparented without one) at (x, y). An empty state is
    // replaced by a new one of this window's; the caller's reference stays as it is.
    MainPluginWindow(std::shared_ptr<Canvas> canvas, Win::HWND parentWindow, int32_t x, int32_t y, EditorPlugin* plugin,
                     const std::shared_ptr<MainPluginWindowNativeState>& nativeState);
    // [ui-thread] Leaves the native window open while someone else holds the state.
    ~MainPluginWindow() override;

    Signal<ConsoleCommand::ConsoleCommandPresetMessage&, bool> presetMessageSignal;
    Signal<String&> textSignal;

    virtual bool HandleHostVendorRequest(int32_t request, intptr_t value, void* data);
    // [ui-thread] Runs a typed console line; what a command throws is written to stderr and goes
    // no further.
    virtual void ExecuteConsoleCommand(const String& text);
    virtual void ShowHelpTopic(int32_t topic);
    virtual void SetOpacity(float percent);
    virtual void BuildUI();
    // Called by the tick hook at most once every kUpdateIntervalMs.
    virtual void Update();
    virtual void OnHostResized(int32_t width, int32_t height);
    virtual bool HandleKey(uint32_t phase, uint32_t kind, uint32_t key, uint8_t keyByte, uint32_t modifiers,
                           bool repeat, bool& forwardToParent);
    virtual int32_t GetTickInterval();
    // [ui-thread] A window message the host forwards (editor selector, sub-operation 7): 15 paints
    // the frame's part of the update region, 20 and 32 are taken as they are; any other is not.
    virtual bool HandleHostMessage(uint32_t message);

    // [ui-thread] Forwards to HandleKey unchanged.
    bool HandleKeyboardMessage(uint32_t phase, uint32_t kind, uint32_t key, uint8_t keyByte, uint32_t modifiers,
                               bool repeat, bool& forwardToParent) override;

    // The console's delegate operations.
    Frame* GetRootFrame() override;
    Util::ConfigFile* GetSettings() override;
    void EmitText(String& text) override;
    void ShowPaletteEditor() override;
    void SetResourceOverrideFolder(const std::optional<String>& folder) override;
    String GetVersionText() override;
    Controller::KeyValueCoding* GetRootController() override;
    void SendPresetMessage(ConsoleCommand::ConsoleCommandPresetMessage& message, bool flag) override;
    void FillBuildInfo(std::map<String, String>& info) override;

    // [ui-thread] The canvas tick's first step.
    void OnTick();
    // [ui-thread] The registered message: its type and pointer-sized value; answers 0.
    Win::LRESULT OnEditorNotification(Win::WPARAM type, Win::LPARAM value);
    // [ui-thread] The picture message (kPictureMessageName).
    Win::LRESULT OnPictureRequest(Win::WPARAM request, Win::LPARAM value);

    // [any-thread] The alpha of an opacity percent: nearest, halves away from zero; above 255 or
    // negative gives 255.
    static uint8_t OpacityAlpha(float percent);

    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    DSPFrame* GetDSPFrame() const { return rootFrame_; }
    // The same frame as a plain one, for a caller that asks only what every frame answers and so
    // needs neither header.
    Frame* GetEditorFrame() const;
    Canvas* GetCanvas() const { return canvas_.get(); }
    EditorPlugin* GetPlugin() const { return plugin_; }
    Win::HWND GetParentWindow() const { return parentWindow_; }
    const std::shared_ptr<MainPluginWindowNativeState>& GetNativeState() const { return nativeState_; }
    PulseOverlayTimer* GetPulseOverlayTimer() const { return pulseOverlayTimer_; }
    ConsoleCommand::Manager* GetConsoleManager() const { return consoleManager_.get(); }
    uint8_t GetOpacity() const { return opacity_; }
    uint32_t GetLastUpdateTime() const { return lastUpdateTime_; }
    const EditorProductDefinition& GetProductDefinition() const { return productDefinition_; }

protected:
    // Hooks of the editor notifications; empty here.
    virtual void OnEditorNotificationHook() {}
    virtual void OnByteNotification(uint8_t) {}
    virtual Win::LRESULT OnOtherNotification(Win::WPARAM, Win::LPARAM) { return 0; }

private:
    // The native window SetOpacity works on: the one of the frame that holds the platform's
    // active window, unless that is a tool window, else the main frame's.
    Win::HWND FindEditorNativeWindow() const;

    EditorProductDefinition productDefinition_;
    std::shared_ptr<Canvas> canvas_;
    Win::HWND parentWindow_ = nullptr;
    EditorPlugin* plugin_ = nullptr;
    PulseOverlayTimer* pulseOverlayTimer_ = nullptr;
    std::shared_ptr<MainPluginWindowNativeState> nativeState_;
    Native::HostWindow* hostWindow_ = nullptr;
    DSPFrame* rootFrame_ = nullptr;
    bool parentRedrawn_ = false;
    uint8_t opacity_ = 255;
    uint32_t lastUpdateTime_ = 0;
    std::unique_ptr<ConsoleCommand::Manager> consoleManager_;
};

}  // namespace UI
