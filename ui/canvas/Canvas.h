#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Geometry.h"

namespace UI {

class DesignAid;
class FocusIndicatorBase;
class Frame;
class Palette;
class SimpleTimer;
class UIGuard;
class Window;

// What the frames' mouse handling keeps up to date for the tool tips, and what the tick reads.
struct ToolTipState {
    // The window under the mouse that may show a tip, and the one whose tip is shown.
    Window* candidate = nullptr;
    Window* shownFor = nullptr;
    // The window that displays the tips.
    Window* toolTipWindow = nullptr;
    Point lastMousePoint;
    bool hasLastMousePoint = false;
    uint32_t lastActivityTick = 0;
    bool hasLastActivity = false;
    // When a shown tip was last hidden: the next one then shows without the hover delay.
    uint32_t hideTick = 0;
    bool recentlyHidden = false;
};

// The editor's shared state behind every frame: the style sheet and property types its windows
// read, the palette, the layout folder, the frames and the windows being painted. UI thread only.
class Canvas {
public:
    // [ui-thread] Registers the canvas's property types; the layout folder is where the windows'
    // .layout files live inside the resource archive.
    explicit Canvas(const String& layoutFolder);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    // Attached to every new window's property holder.
    const std::shared_ptr<Util::StyleSheet>& GetStyleSheet() const { return styleSheet_; }
    Util::PropertySerializer& GetPropertyTypeRegistry() { return serializer_; }

    // May be null: windows then have no palette colours.
    Palette* GetPalette() const { return palette_.get(); }
    void SetPalette(std::shared_ptr<Palette> palette) { palette_ = std::move(palette); }

    const String& GetLayoutFolder() const { return layoutFolder_; }

    // Lives as long as the canvas; the frames hand their windows' commands to it.
    Command::CommandManager& GetCommandManager() { return commandManager_; }

    // [ui-thread] The windows being painted, innermost last; drawing code asks which one it is.
    void PushPaintWindow(Window* window) { paintStack_.push_back(window); }
    // [ui-thread] Pops only when the window is on top.
    void PopPaintWindow(Window* window);
    const std::vector<Window*>& GetPaintStack() const { return paintStack_; }

    // [ui-thread] Frames add themselves when made and remove themselves when destroyed; removing
    // clears the active and key frame when they are that frame.
    void AddFrame(Frame* frame);
    void RemoveFrame(Frame* frame);
    const std::vector<Frame*>& GetFrames() const { return frames_; }
    Frame* GetActiveFrame() const { return activeFrame_; }
    void SetActiveFrame(Frame* frame) { activeFrame_ = frame; }
    Frame* GetKeyFrame() const { return keyFrame_; }
    void SetKeyFrame(Frame* frame) { keyFrame_ = frame; }

    // Whether the editor may give its host windows the system focus (a click does so then).
    bool GetTakeFocus() const { return takeFocus_; }
    void SetTakeFocus(bool take) { takeFocus_ = take; }
    // The run-time design mode, toggled by Ctrl+Shift+Alt+D in any frame.
    bool IsDesignMode() const { return designMode_; }
    void SetDesignMode(bool on) { designMode_ = on; }

    // --- Focus indicator, tick, tool-tip state, design aid ---

    // Makes a frame's focus indicator (a UI::FocusIndicator by default); an empty factory makes
    // none.
    using FocusIndicatorFactory = std::function<FocusIndicatorBase*(Frame*)>;
    const FocusIndicatorFactory& GetFocusIndicatorFactory() const { return focusIndicatorFactory_; }
    void SetFocusIndicatorFactory(FocusIndicatorFactory factory) { focusIndicatorFactory_ = std::move(factory); }

    // Shared with the design tools; may be null.
    const std::shared_ptr<DesignAid>& GetDesignAid() const { return designAid_; }
    void SetDesignAid(std::shared_ptr<DesignAid> aid) { designAid_ = std::move(aid); }

    // [ui-thread] One canvas tick: every frame's animations, design-mode state and focus-indicator
    // time-out, then the dynamic help.
    void Tick();
    // [ui-thread] The tick timer's interval and whether it may run; StartTickTimer replaces the
    // running timer and does nothing while the tick is disabled.
    void SetTickInterval(uint32_t intervalMs, bool enabled)
    {
        tickIntervalMs_ = intervalMs;
        tickEnabled_ = enabled;
    }
    void SetUIGuard(std::shared_ptr<UIGuard> guard) { uiGuard_ = std::move(guard); }
    void StartTickTimer();
    bool IsTickTimerRunning() const;
    // Run before each tick of the timer, never re-entered.
    std::function<void()> preTickHook;

    static constexpr const char* kDynamicHelpCommand = "Set Dynamic Help Layout Key";
    // [ui-thread, canvas tick] Sends the help layout key of the window under the mouse once, when
    // that window changed and a handler for the command is registered.
    void UpdateDynamicHelp();

    // The tool-tip state the frames' mouse handling writes. The frame the tips are shown in comes
    // with the tool-tip windows; until then there is none and the frames keep no state.
    ToolTipState& GetToolTipState() { return toolTip_; }
    Frame* GetToolTipHostFrame() const { return toolTipHostFrame_; }
    void SetToolTipHostFrame(Frame* frame) { toolTipHostFrame_ = frame; }
    // [ui-thread] Hides the shown tip, remembering when.
    void CancelToolTip();
    // [ui-thread] The window that displays the tips; the state starts over.
    void SetToolTipWindow(Window* window);
    // [ui-thread, called by the frame] A window left its frame: no tool-tip or help reference to it
    // stays.
    void ForgetWindow(Window* window);

    // [ui-thread] Where the frames' key paths resolve (the plug-in's controller tree); not owned.
    // Property bindings ("$react(...)") resolve from it too.
    void SetKeyValueRoot(Controller::KeyValueCoding* root);
    Controller::KeyValueCoding* GetKeyValueRoot() const { return keyValueRoot_; }
    // [ui-thread] Empty without a root.
    boost::any ValueForKey(const String& key);

    // [ui-thread] The reader and writer of .layout files; a replacement is not owned and must
    // outlive its use (null restores the real one).
    LayoutFileAccess& GetLayoutFiles() { return layoutFiles_ != nullptr ? *layoutFiles_ : defaultLayoutFiles_; }
    void SetLayoutFiles(LayoutFileAccess* files) { layoutFiles_ = files; }
    // The archive whose override folder decides where layouts are read first and written.
    Util::ResourceArchive& GetResourceArchive() const { return *archive_; }
    void SetResourceArchive(Util::ResourceArchive& archive) { archive_ = &archive; }

private:
    Util::PropertySerializer serializer_;
    std::shared_ptr<Util::StyleSheet> styleSheet_;
    std::shared_ptr<Palette> palette_;
    String layoutFolder_;
    Command::CommandManager commandManager_;
    std::vector<Window*> paintStack_;
    std::vector<Frame*> frames_;
    Frame* activeFrame_ = nullptr;
    Frame* keyFrame_ = nullptr;
    bool takeFocus_ = false;
    bool designMode_ = false;
    Controller::KeyValueCoding* keyValueRoot_ = nullptr;
    // --- Focus indicator, tick, tool-tip state, design aid ---
    FocusIndicatorFactory focusIndicatorFactory_;
    std::shared_ptr<DesignAid> designAid_;
    std::shared_ptr<UIGuard> uiGuard_;
    std::unique_ptr<SimpleTimer> tickTimer_;
    uint32_t tickIntervalMs_ = 33;
    bool tickEnabled_ = false;
    bool inPreTickHook_ = false;
    ToolTipState toolTip_;
    Frame* toolTipHostFrame_ = nullptr;
    Window* lastHelpWindow_ = nullptr;
    LayoutFileAccess defaultLayoutFiles_;
    LayoutFileAccess* layoutFiles_ = nullptr;
    Util::ResourceArchive* archive_ = &Util::ResourceArchive::Instance();
};

}  // namespace UI
