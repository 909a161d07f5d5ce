/*
 * Runs design mode for one frame: switching it on and off, the selection, guides, placing and
 * sizing of windows, undo snapshots and the prompt line in the Design Aid. Switch drops all
 * transient state before it lets SwitchOn or SwitchOff handle the host window, the panel and the
 * hover timer. Changes of the selection pass through NotifySelectionChanged, which informs the
 * panel, repaints and may complete a waiting reparent. Elements are held as plain pointers in many
 * containers, so ForgetWindow has to run while a departing window can still return its design
 * interface.
 */
#include "design/Design.h"

#include <algorithm>
#include <limits>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamConfigFileStorage.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "platform/win/Cursor.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

namespace {

// The layout save mode that keeps a window out of every layout file.
// How far a selection frame's repaint reaches beyond the window.
constexpr int32_t kSelectionFrameMargin = 5;

// The walk starts at the parent, so an element is not its own ancestor.
bool IsAncestorOf(const Design::Element* ancestor, const Design::Element& element)
{
    for (const Design::Element* up = element.GetParent(); up != nullptr; up = up->GetParent()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

template <typename Map>
void EraseKey(Map& map, Design::Element* element)
{
    map.erase(element);
}

void EraseValue(std::vector<Design::Element*>& list, Design::Element* element)
{
    list.erase(std::remove(list.begin(), list.end(), element), list.end());
}

}  // namespace

Design::Design(Frame* frame)
    : frame_(frame), frameHost_(frame != nullptr ? &frame->GetHostState() : nullptr), surface_(FrameSurface::Of(frame))
{
    Canvas* const canvas = frame_ != nullptr ? frame_->GetCanvas() : nullptr;
    // settings_ has to be set before the switches are read, because ReadRuntimeDesignSwitches uses
    // it without a check. Without a canvas, or when the canvas has no store, this object opens its
    // own store under the canvas's key.
    settings_ = canvas != nullptr && canvas->GetSettingsStore()
                    ? canvas->GetSettingsStore()
                    : std::make_shared<Util::ConfigFile>(Canvas::kSettingsKey);
    ReadRuntimeDesignSwitches();
    UpdateDesignModeState();
}

// The timer goes first because its callback runs HoverCheck on this object.
Design::~Design()
{
    // The windows belong to the frame; only what this object made goes.
    hoverTimer_.reset();
    if (designHostWindow_ != nullptr)
        designHostWindow_->Close();
    designHostWindow_.reset();
}

// With neither value stored, nothing is prevented but runtime design counts as disabled, since the
// enable value is kept inverted and defaults to false.
void Design::ReadRuntimeDesignSwitches()
{
    preventRuntimeDesign_ = settings_->GetBool(kPreventRuntimeDesignValue, false);
    runtimeDesignDisabled_ = !settings_->GetBool(kRuntimeDesignEnableValue, false);
}

bool Design::IsForceBoxChecked() const
{
    return designAid_ != nullptr && designAid_->IsForceDesignOn();
}

// The canvas's permission is a veto: without it neither the canvas's design mode nor the panel's
// force box counts.
bool Design::IsRequested() const
{
    const Canvas* const canvas = frame_ != nullptr ? frame_->GetCanvas() : nullptr;
    return canvas != nullptr && canvas->IsDesignAllowed() && (canvas->IsDesignMode() || IsForceBoxChecked());
}

void Design::Switch(bool on)
{
    designOn_ = on;
    // The band has to be repainted before its corners are reset, and the selection before its list
    // is cleared; afterwards the old areas are no longer known.
    InvalidateRubberBand();
    rubberBandStart_ = Point();
    rubberBandEnd_ = Point();
    rubberBandActive_ = false;
    rubberBandEndSet_ = false;
    rubberBandContainer_ = nullptr;
    InvalidateSelection();
    selection_.clear();
    // pendingCommand_ may still be kChooseParent here, but the selection is empty, so this call
    // starts no reparent. EndPendingCommand then drops the command.
    NotifySelectionChanged();
    dragStart_ = Point();
    dragging_ = false;
    dragHandle_ = 0;
    dragStartRects_.clear();
    soloWindow_ = nullptr;
    EndPendingCommand();
    if (on) {
        SwitchOn();
    } else {
        // Put away only when nobody asks for design mode any more; a switch or an exclusion, or a
        // host window that went, leaves the panel as it is.
        const bool switchedOff = preventRuntimeDesign_ || runtimeDesignDisabled_ || designExcluded_;
        SwitchOff(!switchedOff && !IsRequested());
    }
    // The capture is released only when the proxy holds it, so another window's capture survives
    // the switch.
    if (!designOn_ && mouseProxyWindow_ != nullptr && frame_->GetInput().GetCaptureWindow() == mouseProxyWindow_)
        frame_->ReleaseMouseCapture(mouseProxyWindow_);
    InvalidateWhole();
}

void Design::SwitchOn()
{
    Canvas* const canvas = frame_->GetCanvas();
    // The proxy is kept when design mode goes off and used again on the next switch. ForgetWindow
    // nulls the pointer if the window goes, and a new one is then made here.
    if (mouseProxyWindow_ == nullptr) {
        // Made on the first switch, not with every frame: only a designed frame needs it.
        mouseProxyWindow_ = new Window(frame_, nullptr, kMouseProxyWindowName);
        mouseProxyWindow_->Hide();
        mouseProxyWindow_->SetDesignerMode(kNoSaveMode);
    }
    // ShowDesignAid makes the same parameter with the same default, so it does not matter which of
    // the two runs first.
    if (designAidVisible_ == nullptr)
        designAidVisible_ = std::make_unique<Controller::BoolParamConfigFile>(
            true, settings_, kDesignAidVisibleValue, Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);

    // The host window's own frame must not switch on while it is being made.
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    // The old permission is saved and put back rather than set to true, so a canvas that had it
    // off keeps it off.
    const bool allowed = canvas->IsDesignAllowed();
    canvas->SetDesignAllowed(false);
    designHostWindow_.reset(platform.CreateHostWindow(canvas, kDesignHostWindowName, nullptr, nullptr));
    if (Frame* const hostFrame = designHostWindow_ != nullptr ? designHostWindow_->GetFrame() : nullptr) {
        designHostWindow_->OpenAt(nullptr, nullptr, kDesignHostWindowTitle, Rect(1, 1, 1, 1), false,
                                  Native::HostWindowOptions(), true);
        // The exclusion has to be in place before the permission is restored below, because from
        // then on only the exclusion speaks against designing the host window's frame.
        GetDesign(*hostFrame).SetDesignExcluded(true);
        GetDesign(*hostFrame).UpdateDesignModeState();
    }
    canvas->SetDesignAllowed(allowed);
    if (designHostWindow_ != nullptr) {
        // The host window goes directly below the frame and keeps its own size: a frame at (100,
        // 50) with a height of 600 puts it at (100, 650). The sum is made in 64 bits and
        // saturated, so it cannot overflow.
        const Point origin = platform.GetFrameScreenOrigin(frame_);
        const Rect own = designHostWindow_->GetWindowRect();
        designHostWindow_->SetBounds(origin.x, Saturated(int64_t{origin.y} + frame_->GetHeight()),
                                     static_cast<int32_t>(own.Width()), static_cast<int32_t>(own.Height()));
        designHostWindow_->Show(false);
        designHostWindow_->SetTopmost(true, false);
    }

    UpdatePrompt();
    // The canvas is asked for the panel only until this object has it. The grid settings are
    // connected here because they belong to the panel's loupe.
    if (designAid_ == nullptr) {
        canvas->ShowDesignAid();
        designAid_ = canvas->GetDesignAid();
        ConnectGridSettings();
    }
    if (designAid_ != nullptr) {
        designAid_->SetLiveDesignFrame(frame_);
        // The stored choice decides, so a panel the user put away with ShowDesignAid stays away on
        // the next switch.
        if (designAidVisible_->GetValue())
            designAid_->Show();
        else
            designAid_->HidePanel();
        designAid_->SyncPropertyEditor();
    }
    hoverTimer_ = std::make_unique<SimpleTimer>([this] { HoverCheck(); }, kHoverIntervalMs, false, nullptr, 0);
}

void Design::SwitchOff(bool noLongerRequested)
{
    if (designHostWindow_ != nullptr)
        designHostWindow_->Close();
    designHostWindow_.reset();
    if (noLongerRequested && designAid_ != nullptr) {
        designAid_->HidePanel();
        designAid_->HideToolWindows();
    }
    // The timer stops before hoverWindow_ is cleared, so no further check can fill it again.
    hoverTimer_.reset();
    hoverWindow_ = nullptr;
    Win::SetCursor(Cursor(Cursor::Arrow).GetHandle());
}

// The flag keeps a second call from connecting every handler twice. It stays false while there is
// no loupe, so a later call can still connect.
void Design::ConnectGridSettings()
{
    PixelZoom* const zoom = designAid_ != nullptr ? designAid_->GetPixelZoom() : nullptr;
    if (zoom == nullptr || gridSettingsConnected_)
        return;
    gridSettingsConnected_ = true;
    // The grids drawn over the live window follow the loupe's settings.
    for (size_t grid = 0; grid < PixelZoom::kGridCount; ++grid) {
        zoom->GetShowDesignGrid(grid).GetSignal().Connect(tracker_, [this](bool&) { InvalidateWhole(); });
        for (size_t dimension = 0; dimension < 2; ++dimension)
            zoom->GetGridSize(grid, dimension).GetSignal().Connect(tracker_, [this](float&) { InvalidateWhole(); });
    }
    zoom->GetGridsOnWindow().GetSignal().Connect(tracker_, [this](bool&) { InvalidateWhole(); });
    zoom->GetGridOpacity().GetSignal().Connect(tracker_, [this](float&) { InvalidateWhole(); });
}

// Compares the window under the cursor with the last one and repaints only on a change. Letting go
// of Ctrl or leaving the frame makes it null, which takes the same path and so removes the old
// frame and marks.
void Design::HoverCheck()
{
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    // While Ctrl is held the window under the cursor shows its frame and alignment marks.
    const bool tracking = platform.IsControlDown() && frame_->GetInput().IsMouseInside();
    Element* const under = tracking ? HitTest(platform.GetCursorPosInFrame(frame_)) : nullptr;
    if (under == hoverWindow_)
        return;
    if (hoverWindow_ != nullptr)
        InvalidateSelectionFrame(hoverWindow_);
    // Called on both sides of the assignment, so that the marks of the old window and those of the
    // new one are both repainted.
    InvalidateAlignmentMarks(false);
    hoverWindow_ = under;
    if (hoverWindow_ != nullptr)
        InvalidateSelectionFrame(hoverWindow_);
    InvalidateAlignmentMarks(false);
    UpdatePrompt();
}

void Design::ForgetWindow(Window* window)
{
    if (window == nullptr)
        return;
    // Handled before the interface is asked for, so the proxy is forgotten even if it has none.
    if (window == mouseProxyWindow_)
        mouseProxyWindow_ = nullptr;
    Element* const element = window->GetDesignInterface();
    if (element == nullptr)
        return;
    EraseValue(selection_, element);
    EraseValue(noSelect_, element);
    EraseValue(windowsToReparent_, element);
    EraseValue(windowsToDelete_, element);
    EraseKey(dragStartRects_, element);
    EraseKey(initialRects_, element);
    for (auto& saved : abSavedRects_)
        EraseKey(saved, element);
    // Snapshots on both stacks are keyed by element, so a pointer left in one would be met again
    // when that state is used.
    for (auto* stack : {&undoStack_, &redoStack_}) {
        for (Snapshot& snapshot : *stack)
            EraseKey(snapshot, element);
    }
    for (Element** held : {&rubberBandContainer_, &soloWindow_, &hoverWindow_, &newWindowParent_}) {
        if (*held == element)
            *held = nullptr;
    }
}

// --- Selection ---------------------------------------------------------------------------------

void Design::ClearSelection(bool quiet)
{
    // The repaint walks selection_, so it has to come before the clear.
    InvalidateSelection();
    selection_.clear();
    if (!quiet)
        NotifySelectionChanged();
}

// Null and an element already selected are ignored, without a notification.
void Design::AddToSelection(Element* element, bool quiet)
{
    if (element == nullptr || std::find(selection_.begin(), selection_.end(), element) != selection_.end())
        return;
    selection_.push_back(element);
    // try_emplace keeps the first bounds: a window picked, moved and picked again still has the
    // rectangle of its first pick. The keys of this map also decide which windows TakeSnapshot
    // records.
    initialRects_.try_emplace(element, element->GetBounds());
    if (!quiet)
        NotifySelectionChanged();
}

// Emits selectionChanged_ even when the element was already the only one selected.
void Design::SelectOnly(Element* element)
{
    InvalidateSelection();
    selection_.clear();
    AddToSelection(element, false);
    selectionChanged_.Emit();
}

void Design::NotifySelectionChanged()
{
    if (designAid_ != nullptr)
        designAid_->SetSelection(selection_);
    InvalidateSelection();
    // A single pick while a reparent waits chooses the new parent.
    if (pendingCommand_ == kChooseParent && selection_.size() == 1)
        ReparentSelection();
}

void Design::InvalidateSelection()
{
    for (Element* element : selection_)
        InvalidateSelectionFrame(element);
}

void Design::InvalidateSelectionFrame(Element* element)
{
    if (element == nullptr || frame_ == nullptr)
        return;
    // The margin is added on all four sides: a window from x 10 to 50 repaints 5 to 55.
    const Rect rect = FrameRect(*element);
    RepaintFrameRect(Rect(rect.x1 - kSelectionFrameMargin, rect.x2 + kSelectionFrameMargin,
                          rect.y1 - kSelectionFrameMargin, rect.y2 + kSelectionFrameMargin));
    const int32_t right = frame_->GetWidth() - 1;
    const int32_t bottom = frame_->GetHeight() - 1;
    // The guides cross the whole frame, far beyond the margin, so each gets its own strip one
    // pixel wide or high.
    if (showCenterGuides_) {
        const int32_t y = rect.y1 + static_cast<int32_t>(rect.Height()) / 2;
        const int32_t x = rect.x1 + static_cast<int32_t>(rect.Width()) / 2;
        RepaintFrameRect(Rect(0, right, y, y));
        RepaintFrameRect(Rect(x, x, 0, bottom));
    }
    if (showEdgeGuides_) {
        RepaintFrameRect(Rect(0, right, rect.y1, rect.y1));
        RepaintFrameRect(Rect(0, right, rect.y2, rect.y2));
        RepaintFrameRect(Rect(rect.x1, rect.x1, 0, bottom));
        RepaintFrameRect(Rect(rect.x2, rect.x2, 0, bottom));
    }
}

void Design::AddNoSelect(Element* element)
{
    if (element != nullptr && std::find(noSelect_.begin(), noSelect_.end(), element) == noSelect_.end())
        noSelect_.push_back(element);
}

// --- Guides ----------------------------------------------------------------------------------------

size_t Design::AddGuide(int orientation, int32_t position, bool selected)
{
    std::vector<int32_t>& list = guides_[Index(orientation)];
    list.push_back(position);
    // Has to follow the push_back, because SelectGuide ignores an index that is not yet in the
    // list.
    if (selected)
        SelectGuide(orientation, list.size() - 1);
    InvalidateGuides();
    return list.size() - 1;
}

void Design::SelectGuide(int orientation, size_t index)
{
    if (index < guides_[Index(orientation)].size())
        selectedGuides_[Index(orientation)].insert(index);
}

// The result is ordered by position, not by index. MoveSelectedGuides relies on that to find the
// lowest guide at the front.
std::vector<int32_t> Design::GetSelectedGuidePositions(int orientation) const
{
    std::vector<int32_t> positions;
    const std::vector<int32_t>& list = guides_[Index(orientation)];
    for (const size_t index : selectedGuides_[Index(orientation)]) {
        if (index < list.size())
            positions.push_back(list[index]);
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

// Shifts the selected guides together so that the lowest lands on position: guides at 40 and 100
// moved to 60 get a delta of 20 and end at 60 and 120. Needs a frame, which is used unchecked.
void Design::MoveSelectedGuides(int32_t position, int orientation)
{
    const std::vector<int32_t> selected = GetSelectedGuidePositions(orientation);
    if (selected.empty())
        return;
    InvalidateGuides();
    const int64_t delta = int64_t{position} - selected.front();
    const int64_t limit = orientation == 0 ? frame_->GetWidth() : frame_->GetHeight();
    std::vector<int32_t>& list = guides_[Index(orientation)];
    for (const size_t index : selectedGuides_[Index(orientation)]) {
        // Each guide is clamped by itself, so at the border the group closes up: with a limit of
        // 110 the guides above end at 60 and 110.
        if (index < list.size())
            list[index] = static_cast<int32_t>(std::clamp<int64_t>(list[index] + delta, 0, limit));
    }
    InvalidateGuides();
    RefreshDesignAidStatus();
}

// --- Geometry ----------------------------------------------------------------------------------------

Rect Design::FrameRect(const Element& element)
{
    return DesignAid::FrameRect(element);
}

// Handle 0 moves the window and any other handle sizes it; the corners are inclusive and relative
// to the parent. Handles 1, 2 and 3 drag the left edge and 1, 7 and 8 the top edge, so 1 drags
// both.
void Design::SetWindowRect(Element* element, Point topLeft, Point bottomRight, int handle)
{
    if (element == nullptr || frame_ == nullptr)
        return;
    InvalidateSelectionFrame(element);
    const bool movesLeft = handle == 1 || handle == 2 || handle == 3;
    const bool movesTop = handle == 1 || handle == 7 || handle == 8;
    int64_t left = topLeft.x;
    int64_t top = topLeft.y;
    int64_t right = bottomRight.x;
    int64_t bottom = bottomRight.y;
    // An edge dragged past the opposite one stops there.
    if (right < left)
        (movesLeft ? left : right) = movesLeft ? right : left;
    // With handle 1, a top of 50 and a bottom of 30 give a top of 30 and so a height of 1; the
    // size never drops below one pixel here.
    if (bottom < top)
        (movesTop ? top : bottom) = movesTop ? bottom : top;
    // Computed in 64 bits because the inclusive size can exceed 32 bits for extreme corners; the
    // result is saturated when the bounds are set.
    int64_t width = right - left + 1;
    int64_t height = bottom - top + 1;

    const bool alt = Native::PlatformSupportFactoryImpl::Get().IsAltDown();
    const Element* const parent = element->GetParent();
    int64_t limitWidth = frame_->GetWidth();
    int64_t limitHeight = frame_->GetHeight();
    int64_t lowestX = 0;
    int64_t lowestY = 0;
    if (parent != nullptr && !alt) {
        limitWidth = DesignAid::Extent(*parent, 0);
        limitHeight = DesignAid::Extent(*parent, 1);
    } else if (parent != nullptr) {
        // With Alt a window may leave its parent, as far as the frame reaches.
        lowestX = -int64_t{parent->GetFramePosition().x};
        // A parent at y 40 in the frame gives -40, which is the frame's top edge in the parent's
        // coordinates.
        lowestY = -int64_t{parent->GetFramePosition().y};
    }
    // Sizing holds the position and cuts the size, while moving holds the size and shifts the
    // position. In a parent 200 wide, left 150 with width 100 becomes width 50 when sized, but
    // left 100 when moved.
    if (handle != 0) {
        left = std::clamp(left, lowestX, std::max(lowestX, limitWidth - 1));
        top = std::clamp(top, lowestY, std::max(lowestY, limitHeight - 1));
        width = std::min(width, limitWidth - left);
        height = std::min(height, limitHeight - top);
    } else {
        width = std::min(width, limitWidth);
        height = std::min(height, limitHeight);
        left = left < lowestX ? lowestX : std::min(left, limitWidth - width);
        top = top < lowestY ? lowestY : std::min(top, limitHeight - height);
    }
    const uint32_t placement = parent != nullptr ? parent->GetKind() : Window::DesignInterface::kClassicWindowKind;
    // Any other placement means the parent arranges its children itself.
    if (placement == 0 || placement == Window::DesignInterface::kClassicWindowKind)
        element->SetBounds(
            Rect(Saturated(left), Saturated(left + width - 1), Saturated(top), Saturated(top + height - 1)));
    for (auto& saved : abSavedRects_)
        saved.clear();
    RefreshDesignAidStatus();
    InvalidateSelection();
    // The element need not be in the selection, so its new place is repainted separately.
    InvalidateSelectionFrame(element);
    UpdatePrompt();
}

// Records every window in initialRects_, not just the current selection, so windows picked earlier
// are covered as well. Each entry also notes whether the window was selected.
Design::Snapshot Design::TakeSnapshot() const
{
    Snapshot snapshot;
    for (const auto& [element, rect] : initialRects_) {
        (void)rect;
        snapshot.emplace(element, SnapshotEntry{element->GetBounds(), IsSelected(element)});
    }
    return snapshot;
}

// Has to run before the change it is meant to undo, as it records the bounds as they are now. A
// new step makes the redo states obsolete, so they are dropped.
void Design::PushUndoSnapshot()
{
    undoStack_.push_back(TakeSnapshot());
    redoStack_.clear();
}

// --- Commands and messages -------------------------------------------------------------------------

void Design::BeginPlacement(const String& typeName, const String& windowName, Element* parent)
{
    // A parent in another frame is refused and leaves any waiting command as it was; a null parent
    // is accepted.
    if (parent != nullptr && parent->GetFrame() != frame_)
        return;
    pendingCommand_ = kPlaceNewWindow;
    newWindowType_ = typeName;
    newWindowName_ = windowName;
    newWindowParent_ = parent;
    UpdatePrompt();
}

// Only a placement is announced to the panel; other commands end silently. The signal goes out
// while pendingCommand_ is still set.
void Design::EndPendingCommand()
{
    if (pendingCommand_ == kPlaceNewWindow && designAid_ != nullptr)
        designAid_->NewWindowPlacementEnded.Emit();
    pendingCommand_.reset();
}

String Design::DescribeOne(const Element& element) const
{
    const Rect bounds = element.GetBounds();
    // A window named "OK" at (10, 20) with extents 80 and 25 reads "OK [10,20 80x25]".
    return String("%1 [%2,%3 %4x%5]")
        .Arg(element.GetName())
        .Arg(bounds.x1)
        .Arg(bounds.y1)
        .Arg(DesignAid::Extent(element, 0))
        .Arg(DesignAid::Extent(element, 1));
}

// The selection must not be empty, since front() is used unchecked; UpdatePrompt makes sure of
// that.
String Design::DescribeSeveral() const
{
    // The nearest window that holds them all, if any.
    const Element* ancestor = selection_.front()->GetParent();
    while (ancestor != nullptr && !std::all_of(selection_.begin(), selection_.end(),
                                               [ancestor](const Element* e) { return IsAncestorOf(ancestor, *e); }))
        ancestor = ancestor->GetParent();
    // Starting from the first window's rectangle, not an empty one, keeps the origin from being
    // drawn into the union.
    Rect area = FrameRect(*selection_.front());
    for (const Element* element : selection_) {
        const Rect rect = FrameRect(*element);
        area = Rect(std::min(area.x1, rect.x1), std::max(area.x2, rect.x2), std::min(area.y1, rect.y1),
                    std::max(area.y2, rect.y2));
    }
    // The position is given relative to the shared ancestor: an area starting at x 110 in the
    // frame, with the ancestor at 100, reads 10. Without a shared ancestor the offset is zero and
    // frame coordinates are shown.
    const Point offset = ancestor != nullptr ? ancestor->GetFramePosition() : Point();
    return String("%1 windows [%2,%3 %4x%5]")
        .Arg(static_cast<uint32_t>(selection_.size()))
        .Arg(area.x1 - offset.x)
        .Arg(area.y1 - offset.y)
        .Arg(static_cast<int32_t>(area.Width()))
        .Arg(static_cast<int32_t>(area.Height()));
}

// A waiting command's question comes first, then the hovered window, then the selection. When
// hovering ends, HoverCheck calls this again and the selection's text returns.
void Design::UpdatePrompt()
{
    if (pendingCommand_) {
        switch (*pendingCommand_) {
        case kAlignMinimum:
            ShowMessage(
                "Align to minimum (L)eft, (R)ight, (T)op, (B)ottom, (W)idth, (H)eight, (V)ertical center, or "
                "horizontal (C)enter?");
            return;
        case kAlignMaximum:
            ShowMessage(
                "Align to maximum (L)eft, (R)ight, (T)op, (B)ottom, (W)idth, (H)eight, (V)ertical center, or "
                "horizontal (C)enter?");
            return;
        case kSpaceEvenly:
            ShowMessage(
                "Space windows evenly (H)orizontally, evenly (V)ertically, by a specific (X) value, or by a "
                "specific (Y) value?");
            return;
        case kSpaceHorizontally:
            ShowMessage("Enter the desired horizontal space between windows.");
            return;
        case kSpaceVertically:
            ShowMessage("Enter the desired vertical space between windows.");
            return;
        case kPlaceNewWindow:
            ShowMessage(String("Click to place the new %1 '%2'").Arg(newWindowType_).Arg(newWindowName_));
            return;
        case kChooseParent:
            ShowMessage(
                String("Select a window to use as the new parent of %1").Arg(JoinWindowNames(windowsToReparent_)));
            return;
        // A command without a question of its own falls through to the hover and selection texts.
        default:
            break;
        }
    }
    if (hoverWindow_ != nullptr)
        ShowMessage(DescribeOne(*hoverWindow_));
    else if (selection_.size() == 1)
        ShowMessage(DescribeOne(*selection_.front()));
    else if (!selection_.empty())
        ShowMessage(DescribeSeveral());
    else
        ShowMessage("No windows selected");
}

// Without a panel, or without its message line, the text is dropped.
void Design::ShowMessage(const String& text)
{
    if (Text* const line = designAid_ != nullptr ? designAid_->GetMessageText() : nullptr)
        line->SetText(text);
}

// Each call flips the stored visibility, so this hides a visible panel as well as showing a hidden
// one. The panel appears at once only while design mode is on.
void Design::ShowDesignAid()
{
    if (designAidVisible_ == nullptr)
        designAidVisible_ = std::make_unique<Controller::BoolParamConfigFile>(
            true, settings_, kDesignAidVisibleValue, Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);
    designAidVisible_->SetValue(!designAidVisible_->GetValue());
    if (designAidVisible_->GetValue() && designOn_ && designAid_ != nullptr) {
        designAid_->Show();
        ShowMessage("Design Aid shown");
        return;
    }
    if (designAid_ != nullptr)
        designAid_->HidePanel();
    ShowMessage("Design Aid hidden (press H to show)");
}

// --- Repaints -----------------------------------------------------------------------------------------

void Design::RepaintFrameRect(const Rect& rect)
{
    // The edges are inclusive, so equal ones still mean one pixel, as the guide strips need; only
    // inverted rectangles are dropped.
    if (frame_ != nullptr && rect.x2 >= rect.x1 && rect.y2 >= rect.y1)
        frame_->InvalidateRect(nullptr, rect, false);
}

void Design::InvalidateWhole()
{
    // Needs its own check, because GetRect is called before RepaintFrameRect can test the frame.
    if (frame_ != nullptr)
        RepaintFrameRect(frame_->GetRect());
}

void Design::RefreshDesignAidStatus()
{
    if (designAid_ != nullptr)
        designAid_->UpdateStatusText();
}

}  // namespace UI
