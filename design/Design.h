#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FrameHost.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/Geometry.h"
#include "ui/core/HostWindow.h"

namespace Controller {
class BoolParam;
}

namespace Quendle {
class DesignInterface;
}

namespace Util {
class ConfigFile;
}

namespace UI {

class DesignAid;
class DrawContext;
class Frame;
class Image;
class SimpleTimer;
class Window;

namespace Native {
class HostWindow;
}

// The run-time design object of one frame. It decides, on every canvas tick, whether design mode
// is on for its frame; while it is, the frame hands it every mouse and key event before its windows
// see them and lets it paint over the finished picture. It keeps the selection, the guides, the
// pending command, the undo history and the capture area, and writes its results into the Design
// Aid's message line. Windows are reached only through their design interfaces, which it holds
// without owning; every window that leaves the frame is dropped from all of them.
//
// UI thread only.
class Design {
public:
    // Under the canvas's settings key.
    static constexpr const char* kPreventRuntimeDesignValue = "PreventRuntimeDesign";
    static constexpr const char* kRuntimeDesignEnableValue = "RuntimeDesignEnable";
    static constexpr const char* kDesignAidVisibleValue = "DesignAidVisible";
    static constexpr const char* kMouseProxyWindowName = "Runtime Design Mouse Proxy Window";
    static constexpr const char* kDesignHostWindowName = "Runtime Design Host Window";
    // The designer mode of windows that no layout file saves, design mode's own helpers among them.
    static constexpr uint32_t kNoSaveMode = 4;
    static constexpr const char* kDesignHostWindowTitle = "Dynamic Layout";
    static constexpr uint32_t kHoverIntervalMs = 100;
    // Key codes of the overlay switches.
    static constexpr uint32_t kCenterGuidesKey = 219;  // [
    static constexpr uint32_t kEdgeGuidesKey = 221;    // ]
    // The inline text field of spacing by a value and of find by name.
    static constexpr int32_t kInlineFieldWidth = 200;
    static constexpr int32_t kInlineFieldX = 100;
    static constexpr int32_t kInlineFieldAboveBottom = 50;
    // The extents a placed new window gets where its type makes it without one (a pixel or less),
    // so that the developer sees it and can take hold of it.
    static constexpr int32_t kNewWindowWidth = 100;
    static constexpr int32_t kNewWindowHeight = 25;

    // The commands that wait for a key or a click.
    enum PendingKind : int {
        kAlignMinimum = 0,
        kAlignMaximum = 1,
        kSpaceEvenly = 2,
        kSpaceHorizontally = 3,
        kSpaceVertically = 4,
        kPlaceNewWindow = 5,
        kChooseParent = 6,
    };

    using Element = Quendle::DesignInterface;
    // A window's bounds and whether it was selected.
    struct SnapshotEntry {
        Rect bounds;
        bool selected = false;
    };
    using Snapshot = std::map<Element*, SnapshotEntry>;

    // [ui-thread] Makes the hidden mouse proxy window, reads the switches and decides once.
    explicit Design(Frame* frame);
    Design(const Design&) = delete;
    Design& operator=(const Design&) = delete;
    virtual ~Design();

    // Emitted after every handled design event while a window is selected, and by the selection
    // commands.
    Signal<>& GetSelectionChangedSignal() { return selectionChanged_; }

    // --- The switches and the decision -----------------------------------------------------------

    // [ui-thread] Reads "PreventRuntimeDesign" and "RuntimeDesignEnable"; absent values read false.
    // Only at construction and after the console changed them: the tick never reads the registry.
    void ReadRuntimeDesignSwitches();
    bool IsPreventRuntimeDesign() const { return preventRuntimeDesign_; }
    bool IsRuntimeDesignDisabled() const { return runtimeDesignDisabled_; }
    bool IsDesignOn() const { return designOn_; }
    // Frames that show design tools keep design mode off on themselves; they call
    // UpdateDesignModeState afterwards.
    void SetDesignExcluded(bool excluded) { designExcluded_ = excluded; }
    bool IsDesignExcluded() const { return designExcluded_; }
    // [ui-thread, canvas tick] Decides whether design mode is on and switches when that changed;
    // without a change it only reads a few flags. The common case of a tick, switches that keep
    // design mode off, is decided here without a call.
    void UpdateDesignModeState()
    {
        if (!designOn_ && (preventRuntimeDesign_ || runtimeDesignDisabled_ || designExcluded_))
            return;
        if (Decide() != designOn_)
            Switch(!designOn_);
    }

    // --- Called by the frame while design mode is on ---------------------------------------------

    // [ui-thread] Always true: design mode takes every mouse event while it is on.
    bool OnMouseEvent(uint32_t kind, const Point& framePoint);
    // [ui-thread] Always true: design mode takes every key event while it is on. The kind is the
    // frame's (press, release, character); the key a virtual-key code.
    bool OnKeyDown(uint32_t kind, uint32_t key, bool repeat);
    void PaintOverlay(DrawContext& dc);
    // [ui-thread, called by the frame] The window left the frame: nothing here refers to it any more.
    void ForgetWindow(Window* window);

    // --- Selection ----------------------------------------------------------------------------------

    const std::vector<Element*>& GetSelection() const { return selection_; }
    bool HasSelection() const { return !selection_.empty(); }
    // [ui-thread] Quiet: no one hears of it, for a caller that notifies once after refilling.
    void ClearSelection(bool quiet = false);
    // [ui-thread] Nothing for none or a window already selected.
    void AddToSelection(Element* element, bool quiet = false);
    void SelectOnly(Element* element);
    void NotifySelectionChanged();
    void InvalidateSelection();
    void InvalidateSelectionFrame(Element* element);
    // Windows that clicks pass through.
    const std::vector<Element*>& GetNoSelect() const { return noSelect_; }
    void AddNoSelect(Element* element);

    // --- Guides ----------------------------------------------------------------------------------------

    // Orientation 0: vertical guides at x; 1: horizontal guides at y (frame coordinates).
    const std::vector<int32_t>& GetGuides(int orientation) const { return guides_[Index(orientation)]; }
    // [ui-thread] Appends a guide; selected when asked. Its index.
    size_t AddGuide(int orientation, int32_t position, bool selected);
    void SelectGuide(int orientation, size_t index);
    const std::set<size_t>& GetSelectedGuides(int orientation) const { return selectedGuides_[Index(orientation)]; }
    // Sorted ascending.
    std::vector<int32_t> GetSelectedGuidePositions(int orientation) const;
    // [ui-thread] Moves the selected guides of the orientation so that the smallest lands on the
    // position, each held to the frame.
    void MoveSelectedGuides(int32_t position, int orientation);

    // --- Mouse editing ---------------------------------------------------------------------------------

    // Handle kinds: 0 moves, 1 to 8 the corners and edges clockwise from the top left, 9 none.
    static constexpr int kMoveHandle = 0;
    static constexpr int kNoHandle = 9;
    // [ui-thread] The window a click at the frame point picks: the topmost visible one, never the
    // focus indicator, never inside a no-select window or an atomic control.
    Element* HitTest(const Point& framePoint) const;
    Element* HitTestWindow(const Point& framePoint, Element* element) const;
    // The handle of the first selected window that holds the point; nothing outside them all.
    std::optional<int> HitTestHandles(const Point& framePoint) const;
    static int HandleKindAt(const Point& framePoint, const Element& element);
    // [ui-thread] One step of a running drag, the delta from its start (frame coordinates).
    void ApplyDrag(Point delta, bool shift);
    int GetDragHandle() const { return dragHandle_; }
    Element* GetSoloWindow() const { return soloWindow_; }
    Point GetRubberBandStart() const { return rubberBandStart_; }
    Point GetRubberBandEnd() const { return rubberBandEnd_; }

    // --- Overlay ---------------------------------------------------------------------------------------

    // [ui-thread] Repaints the union of the old and the new image's area.
    void SetGuideImage(std::shared_ptr<Image> image);
    void SetGuideImageAlpha(uint8_t alpha) { guideImageAlpha_ = alpha; }
    void InvalidateGuides();
    void InvalidateCursorGuides();
    // [ui-thread] The cursor guides' column and row from the cursor.
    void UpdateCursorGuides();
    const std::array<Rect, 2>& GetCursorGuideRects() const { return cursorGuideRects_; }
    void InvalidateAlignmentMarks(bool force);
    void InvalidateRubberBand();
    // The rubber band's label under the band, for a text of the width.
    Rect RubberBandLabelRect(int32_t textWidth) const;

    // --- Geometry ------------------------------------------------------------------------------------

    // [ui-thread] Corners in the window's parent's coordinates, inclusive; held within the parent
    // (the frame with Alt held). Handle 0 moves, 1 to 8 resize from a corner or an edge.
    void SetWindowRect(Element* element, Point topLeft, Point bottomRight, int handle);
    // [ui-thread] Records every window ever selected for undo; the redo history goes.
    void PushUndoSnapshot();
    const std::vector<Snapshot>& GetUndoStack() const { return undoStack_; }
    const std::vector<Snapshot>& GetRedoStack() const { return redoStack_; }
    const std::map<Element*, Rect>& GetInitialRects() const { return initialRects_; }

    // --- Commands and messages -----------------------------------------------------------------------

    // [ui-thread] The new window waits for a click that places it; the prompt says so. The click
    // decides where it goes: under the parent when the click lies on it, else on its own (a
    // top-level window of the frame), as without a parent.
    void BeginPlacement(const String& typeName, const String& windowName, Element* parent);
    // [ui-thread] Ends the waiting command; a placement tells the Design Aid first.
    void EndPendingCommand();
    std::optional<int> GetPendingCommand() const { return pendingCommand_; }
    // [ui-thread] The Design Aid's message line from the pending command or the selection.
    void UpdatePrompt();
    // [ui-thread] Dropped while there is no Design Aid.
    void ShowMessage(const String& text);
    // [ui-thread] Flips "DesignAidVisible" and shows or hides the panel.
    void ShowDesignAid();

    // --- The keyboard's commands (the command menu runs them too) ------------------------------------

    // [ui-thread] Each replaces the selection with the window it finds; nothing without one.
    void SelectParent();
    void SelectChild();
    void SelectSibling(bool previous);
    // [ui-thread] Windows and guides.
    void DeselectAll();
    void ToggleNoSelect();
    void ClearNoSelect();
    // [ui-thread] Only the dynamically created windows go; the others stay selected.
    void DeleteSelectedWindows();
    void DeleteSelectedGuides();
    // [ui-thread] Waits for the edge key; needs two selected windows, else says so.
    void BeginAlign(int kind);
    void BeginSpaceEvenly();
    // [ui-thread] The selection (or every window ever selected) between its first and its current
    // bounds.
    void ToggleOriginalGeometry(bool all);
    void ToggleCenterGuides();
    void ToggleEdgeGuides();
    void ToggleSelectionFrames();
    void ToggleCursorGuides();
    // [ui-thread] Runs the inline text field, then selects the next window whose name holds the text.
    void BeginSearch();
    // [ui-thread] The depth-first window list to the debug output.
    void DumpWindowTree();
    void Undo();
    void Redo();

    // --- Layout files and reparenting ----------------------------------------------------------------

    // [ui-thread] Mode 1 the nearest keyed window's file from the first selected window (or the
    // root) up, mode 0 the outermost one's.
    void SaveLayout(int mode);
    // [ui-thread] The root window's layout again, or the frame's without a root.
    void LoadLayout();
    // [ui-thread] The next single selection becomes the windows' new parent.
    void BeginReparent(const std::vector<Element*>& windows);
    const std::vector<Element*>& GetWindowsToReparent() const { return windowsToReparent_; }
    // "A", "A and B", "A, B, and C".
    static String JoinWindowNames(const std::vector<Element*>& windows);

    // --- What the tools read -------------------------------------------------------------------------

    Frame* GetFrame() const { return frame_; }
    const std::shared_ptr<DesignAid>& GetDesignAid() const { return designAid_; }
    Native::HostWindow* GetDesignHostWindow() const { return designHostWindow_.get(); }
    Window* GetMouseProxyWindow() const { return mouseProxyWindow_; }
    bool HasHoverTimer() const { return hoverTimer_ != nullptr; }
    Element* GetHoverWindow() const { return hoverWindow_; }
    bool IsRubberBandActive() const { return rubberBandActive_; }
    bool IsDragging() const { return dragging_; }
    bool GetShowCenterGuides() const { return showCenterGuides_; }
    bool GetShowEdgeGuides() const { return showEdgeGuides_; }
    bool GetShowSelectionFrames() const { return showSelectionFrames_; }
    bool GetShowCursorGuides() const { return showCursorGuides_; }
    // Set by the pixel zoom before it copies its area; unset means the whole frame.
    const std::optional<Rect>& GetCaptureArea() const { return captureArea_; }
    void SetCaptureArea(std::optional<Rect> area) { captureArea_ = area; }
    const std::shared_ptr<Image>& GetGuideImage() const { return guideImage_; }
    uint8_t GetGuideImageAlpha() const { return guideImageAlpha_; }
    const String& GetSearchText() const { return searchText_; }

    // The bounds in frame coordinates.
    static Rect FrameRect(const Element& element);

private:
    static size_t Index(int orientation) { return orientation == 0 ? 0u : 1u; }
    // Positions are worked out in 64 bits and held to the 32-bit range when applied.
    static int32_t Saturated(int64_t value)
    {
        return static_cast<int32_t>(
            std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    // The five steps of the decision, inline: the tick runs them for every frame.
    bool Decide() const
    {
        if (preventRuntimeDesign_ || runtimeDesignDisabled_ || designExcluded_ || frameHost_ == nullptr)
            return false;
        const Canvas* const canvas = frameHost_->canvas;
        if (canvas == nullptr || !canvas->IsDesignAllowed() || !(canvas->IsDesignMode() || IsForceBoxChecked()))
            return false;
        // The editor inside its host's window is designed; a hidden window of our own is not.
        const Native::HostWindow* const host = frameHost_->hostWindow;
        return host != nullptr && frameHost_->nativeHandle != nullptr &&
               (host->IsVisible() || !host->OwnsNativeWindow());
    }
    // Whether the canvas or the force box asks for design mode.
    bool IsRequested() const;
    // The Design Aid's "Force design mode on (D) [?]" box, once there is a Design Aid.
    bool IsForceBoxChecked() const;
    // Kept out of the decision's own call, which the tick runs.
    [[gnu::noinline]] void Switch(bool on);
    void SwitchOn();
    void SwitchOff(bool noLongerRequested);
    void HoverCheck();
    void InvalidateWhole();
    Rect RubberBandRect() const;
    void OnLeftDown(const Point& point);
    void OnLeftUp();
    void OnDoubleClick();
    void OnMove(const Point& point);
    bool PlaceNewWindow(const Point& point);
    bool HitGuides(const Point& point, bool shift, bool ctrl);
    void UpdateRubberBandSelection();
    void DragGuide(const Point& point);
    void SetHandleCursor(const Point& point);
    void PaintGuides(DrawContext& dc) const;
    void PaintDesignGrids(DrawContext& dc) const;
    void PaintSelection(DrawContext& dc) const;
    void PaintAlignmentMarks(DrawContext& dc) const;
    void PaintRubberBand(DrawContext& dc) const;
    bool IsSelected(const Element* element) const;
    void RepaintFrameRect(const Rect& rect);
    void ConnectGridSettings();
    String DescribeOne(const Element& element) const;
    String DescribeSeveral() const;
    void RefreshDesignAidStatus();
    // Keys.
    void OnTableKey(uint32_t key);
    void OnPendingKey(uint32_t key);
    void Nudge(uint32_t key);
    // Flips a switch of the guide lines drawn with the selection frames, repainting them around it.
    void FlipSelectionGuides(bool& flag);
    void Align(uint32_t key);
    void Space(uint32_t key);
    void SpaceByValue(int axis);
    void GeometryChanged();
    void RestoreSnapshot(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    Snapshot TakeSnapshot() const;
    // Top-level windows, bottom first, without design mode's own proxy and the focus indicator.
    std::vector<Element*> TopLevelElements() const;
    // Depth first from the topmost top-level window, with each window's depth.
    std::vector<std::pair<Element*, int>> WindowList() const;
    // The frame's inline text field at its place; whether the text was accepted.
    // False when cancelled, also when the editor closed while the field was open: the design
    // object went with its frame then, which FrameLife (taken before) tells.
    bool EditInline(String& text);
    std::weak_ptr<void> FrameLife() const;
    void ReparentSelection();

    Signal<> selectionChanged_;
    Frame* frame_;
    // The frame's canvas, host window and native handle, which the decision reads.
    const FrameHost* frameHost_;
    // The frame's area, windows and host, for the tools that ask only these (null without a frame).
    FrameSurface* surface_;
    bool designOn_ = false;
    bool designExcluded_ = false;
    bool preventRuntimeDesign_ = false;
    bool runtimeDesignDisabled_ = true;
    Window* mouseProxyWindow_ = nullptr;
    std::shared_ptr<Util::ConfigFile> settings_;
    std::unique_ptr<Native::HostWindow> designHostWindow_;
    std::shared_ptr<DesignAid> designAid_;
    std::unique_ptr<Controller::BoolParam> designAidVisible_;
    std::vector<Element*> noSelect_;
    Point rubberBandStart_;
    bool rubberBandActive_ = false;
    Point rubberBandEnd_;
    bool rubberBandEndSet_ = false;
    Element* rubberBandContainer_ = nullptr;
    std::vector<Element*> selection_;
    Point dragStart_;
    bool dragging_ = false;
    int dragHandle_ = 0;
    std::map<Element*, Rect> dragStartRects_;
    Element* soloWindow_ = nullptr;
    Element* hoverWindow_ = nullptr;
    bool soloMoved_ = false;
    bool soloWasSelected_ = false;
    std::unique_ptr<SimpleTimer> hoverTimer_;
    std::optional<int> pendingCommand_;
    String newWindowType_;
    String newWindowName_;
    Element* newWindowParent_ = nullptr;
    std::vector<Element*> windowsToReparent_;
    // The last press chose a reparent's parent: its release keeps the result's message.
    bool parentChosenByClick_ = false;
    // The dynamically created windows a delete still has to take.
    std::vector<Element*> windowsToDelete_;
    bool showSelectionFrames_ = true;
    bool showCenterGuides_ = false;
    bool showEdgeGuides_ = false;
    bool showCursorGuides_ = false;
    std::array<Rect, 2> cursorGuideRects_{Rect(0, -1, 0, -1), Rect(0, -1, 0, -1)};
    std::array<std::vector<int32_t>, 2> guides_;
    std::array<std::optional<size_t>, 2> draggedGuide_;
    std::array<std::set<size_t>, 2> selectedGuides_;
    std::map<Element*, Rect> initialRects_;
    std::array<std::map<Element*, Rect>, 2> abSavedRects_;
    std::vector<Snapshot> undoStack_;
    std::vector<Snapshot> redoStack_;
    String searchText_;
    std::shared_ptr<Image> guideImage_;
    uint8_t guideImageAlpha_ = 51;
    std::optional<Rect> captureArea_;
    bool gridSettingsConnected_ = false;
    // Last: the connections go before anything they reach.
    Trackable tracker_;
};

// [ui-thread] The design tools' process-wide part, with the classic controls' under it
// (InstallClassicControls): every frame made from now on holds its own design object as its tool,
// and every canvas makes its palette editor and its Design Aid through them. The editor installs
// it before it makes its canvas, so every frame of the canvas has its tool from its start.
void InstallDesignTool();
// [ui-thread] The frame's design object; a frame made before the tool was installed is given
// one now.
Design& GetDesign(Frame& frame);

}  // namespace UI
