#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "dsp/layouts/ChannelConfig.h"
#include "platform/win/Window.h"
#include "protocol/HostProtocol.h"
#include "views/shell/EditorPlugin.h"

class HostParameters;
class InstanceDiagnostics;
class PluginDefinition;
class Trackable;

namespace Analytics {
class AnalyticsManager;
}

namespace Atomic {
class CriticalSection;
}

namespace UI {
class Canvas;
class MainPluginWindow;
class UIGuard;
struct MainPluginWindowNativeState;
}  // namespace UI

// The instance as its editor sees it: what the main window reads (UI::EditorPlugin), and what the
// editor host needs to open, build and close the editor in the host's window, and nothing more.
// The instance's protocol side already uses some of the editor interface's names (its format
// name, its context, the host's resize calls) for other answers, so the instance fills in the
// protected names below instead.
// [ui-thread] for every operation unless its line says otherwise.
class PluginEditorSide : public UI::EditorPlugin {
public:
    String GetFormatName() const final { return GetEditorFormatName(); }
    bool HostCanResizeWindow() final { return EditorHostCanResize(); }
    void HostResizeWindow(int32_t width, int32_t height) final { EditorHostResize(width, height); }
    Context::PelluxContextBase* GetContext() final { return GetEditorContext(); }

    // ---- what the editor host asks of its instance ----
    // [any-thread] The product's definition: the editor's size limits, names and layout folder.
    virtual const PluginDefinition& GetProductDefinition() const = 0;
    // [any-thread] The instance's UI critical section: an opening and a closing run inside it.
    virtual Atomic::CriticalSection& GetUICriticalSection() const = 0;
    // The guard over that section that the canvas's ticks and the idle work take.
    virtual const std::shared_ptr<UI::UIGuard>& GetUIGuard() const = 0;
    // The instance's usage analytics, which the editor's events go to.
    virtual Analytics::AnalyticsManager& GetAnalytics() const = 0;
    // The allocation record, which an opening with tracking on marks with its caller.
    virtual InstanceDiagnostics& GetDiagnostics() = 0;
    // Null while the instance has no transform.
    virtual const HostParameters* GetHostParameters() const = 0;
    // [any-thread] The lifetime that the canvas's commands and settings are connected under.
    virtual const Trackable& GetEditorTracker() const = 0;

    // The host's name and version for the editor's analytics: the host is asked for its name when
    // it has not told its version.
    struct HostIdentity {
        String name;
        std::optional<float> version;
    };
    virtual HostIdentity IdentifyHost() = 0;
    // The layout the instance is prepared for, as the editor's analytics name it.
    virtual DSP::ChannelConfig GetChannelConfig() const = 0;
    virtual unsigned GetChannelCount() const = 0;

    // The main window that an opening puts in the parent.
    virtual UI::MainPluginWindow* MakeMainWindow(
        Win::HWND parent, uint32_t firstValue, uint32_t secondValue,
        const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState) = 0;
    // The open editor's native window, or null when it goes.
    virtual void SetEditorWindow(Win::HWND window) = 0;
    // The instance context takes the editor's canvas at its first opening, and lets go of it when
    // the instance goes.
    virtual void AttachEditorCanvas(UI::Canvas& canvas) = 0;
    virtual void DetachEditorCanvas() = 0;
    // After the editor has gone: the DSP set takes in what the editor changed, and no command the
    // editor started is answered any more.
    virtual void AfterEditorClosed() = 0;
    // The settings-kept element parameters: written back when the editor closes with saving,
    // read again before it reopens in place.
    virtual void SaveRegistryParams() = 0;
    virtual void LoadRegistryParams() = 0;
    // Watches the files that the canvas's resource-override folder lists for re-instantiation.
    virtual void WatchReinstantiateFiles() = 0;
    // Runs the step once the host's call on this thread has left its locks (at once outside one).
    virtual void RunOutsideLocks(std::function<void()> step) = 0;
    // Host selector 15 on the UI thread's index with the filled notice; the host's answer.
    virtual int32_t SendParameterGroupNotice(HostProtocol::ParameterGroupNoticeBlock& notice) = 0;

protected:
    virtual String GetEditorFormatName() const = 0;
    virtual bool EditorHostCanResize() = 0;
    virtual void EditorHostResize(int32_t width, int32_t height) = 0;
    virtual Context::PelluxContextBase* GetEditorContext() = 0;
};
