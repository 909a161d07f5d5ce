#pragma once

// The instance's editor host side: the editor selector's operations, opening, building and
// closing the editor in the host's window, the canvas, the editor's analytics events, and the
// host's keys, mouse and parameter lookup on the open editor.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/win/Window.h"
#include "plugin/PluginEditorSide.h"
#include "views/shell/EditorPlugin.h"

class PluginDefinition;

namespace UI {
class Canvas;
class DSPFrame;
class MainPluginWindow;
class SimpleTimer;
struct MainPluginWindowNativeState;
namespace Native {
class HostWindow;
}  // namespace Native
}  // namespace UI

namespace Brisvel {
class FontFace;
}

namespace IPC {
class ThreadInbox;
}

// Owned by its instance, which it asks through the instance's editor side (PluginEditorSide) for
// the locks, the settings, the analytics and the host's answers; it lives and goes with the
// instance.
class PluginEditorHost {
public:
    static constexpr const char* kLayoutFolder = "UI/Layouts";
    static constexpr uint32_t kDisplayPollMs = 10;

    // What the editor was opened with, for opening it again in place.
    struct OpenValues {
        Win::HWND parent = nullptr;
        uint32_t firstValue = 0;
        uint32_t secondValue = 0;
        uint32_t hostWindowValue = 0;
        uint32_t frameFlag = 0;
    };

    explicit PluginEditorHost(PluginEditorSide& instance);
    ~PluginEditorHost();
    PluginEditorHost(const PluginEditorHost&) = delete;
    PluginEditorHost& operator=(const PluginEditorHost&) = delete;

    // [ui-thread] At the instance's end: the editor (under the UI lock), then the canvas.
    void Teardown();
    // [ui-thread] The first half of Teardown: the editor alone, without saving.
    void TeardownEditor();

    // ---- the host's selectors ----
    int32_t EditorCommand(void* args);
    void EditorKeyEvent(void* args);
    void EditorMouseEvent(void* args);
    int32_t FindParameterAtPoint(void* args);

    // [ui-thread] Opens the editor in the parent (a top-level window of its own for null). False,
    // with the instance as it was, when an editor is open or the main window cannot be built.
    bool OpenEditor(Win::HWND parent, uint32_t firstValue, uint32_t secondValue, uint32_t hostWindowValue,
                    uint32_t frameFlag, const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState,
                    bool trackAllocations);
    // [ui-thread] Closes the open editor; with `save` the settings-kept parameters are written back.
    void CloseEditor(bool save);
    // [ui-thread] Closes the editor without saving and opens it again in the same parent with the
    // same values and canvas; nothing without an editor.
    void RestorePendingState();
    // [ui-thread, under the UI lock] Before the transform is rebuilt: the editor's controls hold
    // the elements being rebuilt, so an editor of this thread closes now (its host's parent kept)
    // and its values are returned for Reopen; one of another thread is opened anew by the idle
    // tick.
    std::optional<OpenValues> CloseForRebuild();
    // [ui-thread] Opens the editor again with what it was opened with, in a new main window.
    void Reopen(const OpenValues& values);
    // [ui-thread] The idle tick's part: an editor of another thread that a rebuild left open.
    void RunPendingRebuild();
    bool IsRebuildPending() const { return reopenEditor_; }

    bool IsOpen() const { return editor_ != nullptr; }
    // [any-thread] The editor when it is open and this is the thread that opened it; null otherwise.
    UI::MainPluginWindow* EditorOfThisThread() const;
    UI::MainPluginWindow* GetEditor() const { return editor_.get(); }
    const std::shared_ptr<UI::Canvas>& GetCanvas() const { return canvas_; }
    // The editor's host window while it is open; null without an editor.
    Win::HWND GetHostWindowHandle() const { return hostWindow_; }
    bool IsHostEventPosted() const { return hostEventPosted_; }
    const UI::EditorProductDefinition& GetEditorProductDefinition() const { return editorDefinition_; }

    // [any-thread] Hands the call to the thread that made the editor's windows (the thread of the
    // first opening, whose canvas keeps windows of its own), which runs it when it next pumps its
    // messages. False when there is none, it is the calling thread, or it has ended.
    bool PostToEditorThread(std::function<void()> call);

    bool NotifyParameterGroup(uint32_t kind, uint32_t flags, const std::vector<UI::ControllerRecord>& controllers);

private:
    // The editor's canvas, made at the first opening with what it needs of the instance.
    void MakeCanvas();
    // The analytics events of the first opening and of every closing after it.
    void PostOpeningEvents();
    void PostClosingEvents();
    // The work of OpenEditor once it is inside UI code; throws what the main window throws.
    void BuildEditor(Win::HWND parent, uint32_t firstValue, uint32_t secondValue, uint32_t hostWindowValue,
                     uint32_t frameFlag, const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState);
    // [ui-thread] The keys the editor's window does not use go on to the window it opened in.
    static void ForwardUnusedKeysTo(UI::Native::HostWindow* host, Win::HWND parent);
    void DestroyEditor();
    // [ui-thread] A message box over the new editor when the settings store found its file damaged,
    // once the host's call has left the UI lock: the host's other calls go on while it is open.
    void TellSettingsDamage();
    // [any-thread] The frame that the host's input and lookups reach: EditorOfThisThread's.
    UI::DSPFrame* FrameOfThisThread() const;
    // [any-thread, under the UI lock] An editor is open on another thread than the caller's: the
    // editor selectors then touch nothing (its windows answer only their own thread, and a send to
    // them under the UI lock would wait for a thread that waits for the lock).
    bool EditorElsewhere() const;
    static UI::EditorProductDefinition MakeEditorDefinition(const PluginDefinition& definition);

    PluginEditorSide& instance_;
    UI::EditorProductDefinition editorDefinition_;
    // Made at the first opening, kept until the instance goes.
    std::shared_ptr<UI::Canvas> canvas_;
    // Made with the canvas on the editor's thread, gone after it: what only that thread may do to
    // the editor and the canvas reaches it here.
    std::unique_ptr<IPC::ThreadInbox> editorInbox_;
    // The faces open when the editor last closed, kept for the next opening: it finds them (and
    // cairo the fonts it scaled from them) instead of opening another set.
    std::vector<std::shared_ptr<const Brisvel::FontFace>> closedEditorFaces_;
    std::unique_ptr<UI::MainPluginWindow> editor_;
    Win::HWND hostWindow_ = nullptr;
    // The system's record of the host's X11 parent window while the editor is in it.
    Win::HWND adoptedParent_ = nullptr;
    // Set while the editor closes to open again in the same parent.
    bool reopening_ = false;
    std::unique_ptr<UI::SimpleTimer> displayPoll_;
    bool hostEventPosted_ = false;
    bool reopenEditor_ = false;
    // The thread that opened the editor, while the open runs and after.
    std::atomic<std::thread::id> editorThread_{};
    bool insideEditorOpen_ = false;
    OpenValues openValues_;
};
