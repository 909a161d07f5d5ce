// Design mode's mouse editing: picking, selecting, the rubber band, the handles, dragging with
// snapping, placing new windows and the guides.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/Cursor.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

namespace {

// A guide within this distance of a click is hit.
constexpr int32_t kGuideHitDistance = 5;
// A dragged guide jumps onto a selected window's edge or centre within this distance.
constexpr int32_t kGuideSnapDistance = 4;
// A dragged edge or centre jumps onto a candidate within this distance.
constexpr int64_t kEdgeSnapDistance = 5;

// Rectangles are inclusive at both ends: x2 and y2 are the last pixels inside, so a point on the
// far edge still counts and a width is x2 - x1 + 1.
bool Contains(const Rect& rect, const Point& point)
{
    return point.x >= rect.x1 && point.x <= rect.x2 && point.y >= rect.y1 && point.y <= rect.y2;
}

bool Within(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// Sharing one row or column of pixels is enough: 10..20 and 20..30 overlap, 10..19 and 20..30 do
// not.
bool Overlap(const Rect& a, const Rect& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Axis 0 reads x and axis 1 reads y. The edge is widened to 64 bits so that ApplyDrag can add
// deltas and double distances without overflowing.
int64_t Near(const Rect& rect, int axis)
{
    return axis == 0 ? rect.x1 : rect.y1;
}

int64_t Far(const Rect& rect, int axis)
{
    return axis == 0 ? rect.x2 : rect.y2;
}

// The climb starts at the parent, so an element does not count as inside itself.
bool IsInside(const Design::Element& element, const Design::Element* container)
{
    for (const Design::Element* up = element.GetParent(); up != nullptr; up = up->GetParent()) {
        if (up == container)
            return true;
    }
    return false;
}

}  // namespace

// --- Hit test ----------------------------------------------------------------------------------------

Design::Element* Design::HitTest(const Point& framePoint) const
{
    if (frame_ == nullptr)
        return nullptr;
    const std::vector<Window*>& windows = surface_->GetTopLevelWindows();
    const Window* const indicator = FrameFocus::Of(frame_)->GetFocusIndicatorWindow();
    // Walked from the end, so where two windows cover the point the later one in the list wins.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* const window = *it;
        // The indicator stays on top and is never picked.
        if (window == indicator || !window->IsVisible())
            continue;
        if (Element* const hit = HitTestWindow(framePoint, window->GetDesignInterface()))
            return hit;
    }
    return nullptr;
}

// Returns the deepest element under the point, or null. Visibility is tested by the caller before
// the call. An element rejected here takes its whole subtree with it, so a child that reaches
// beyond its parent's rectangle cannot be picked out there.
Design::Element* Design::HitTestWindow(const Point& framePoint, Element* element) const
{
    if (element == nullptr || !Contains(FrameRect(*element), framePoint))
        return nullptr;
    // Null rather than the parent: the caller's loop then goes on to the next sibling, so a window
    // behind an unselectable one can still be picked.
    if (std::find(noSelect_.begin(), noSelect_.end(), element) != noSelect_.end())
        return nullptr;
    // A control is picked as a whole; the search does not go down into its children.
    if (element->IsControl())
        return element;
    const std::vector<Element*> children = element->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it == nullptr || !(*it)->IsVisible())
            continue;
        if (Element* const hit = HitTestWindow(framePoint, *it))
            return hit;
    }
    // The point lies in this element but no child took it, so the element itself is the hit.
    return element;
}

// The first selected element that contains the point decides. No value means that the point is on
// no selected element, while kNoHandle means that it is on one that can be neither moved nor
// resized there.
std::optional<int> Design::HitTestHandles(const Point& framePoint) const
{
    for (const Element* element : selection_) {
        if (Contains(FrameRect(*element), framePoint))
            return HandleKindAt(framePoint, *element);
    }
    return std::nullopt;
}

// Handles are numbered counter-clockwise from the top left corner: 1 top left, 2 left, 3 bottom
// left, 4 bottom, 5 bottom right, 6 right, 7 top right, 8 top. ApplyDrag picks the edges to move
// by these numbers, so both must change together.
int Design::HandleKindAt(const Point& p, const Element& element)
{
    const Rect r = FrameRect(element);
    const bool widthFixed = element.IsFixedWidth();
    const bool heightFixed = element.IsFixedHeight();
    const bool locked = element.IsPositionFixed();
    if (widthFixed && heightFixed && locked)
        return kNoHandle;
    // Each handle band is five pixels deep, measured inwards: for x from 10 to 50 the left band is
    // 10..14 and the right band 46..50. On an element narrower than ten pixels the bands meet, and
    // the earlier test below wins.
    const bool left = Within(p.x, r.x1, r.x1 + 4);
    const bool right = Within(p.x, r.x2 - 4, r.x2);
    const bool top = Within(p.y, r.y1, r.y1 + 4);
    const bool bottom = Within(p.y, r.y2 - 4, r.y2);
    // Corners are tested before sides because the side bands run the full length of the element
    // and would otherwise swallow them.
    if (left && top)
        return 1;
    if (left && bottom)
        return 3;
    if (right && bottom && !(widthFixed && heightFixed))
        return 5;
    if (right && top)
        return 7;
    // The left and top sides also need an unlocked position, since dragging them moves the
    // element's origin. The right and bottom sides leave the origin in place and need only a size
    // that is not fixed.
    if (left && Within(p.y, r.y1, r.y2 + 1) && !widthFixed && !locked)
        return 2;
    if (right && Within(p.y, r.y1, r.y2 + 1) && !widthFixed)
        return 6;
    if (Within(p.x, r.x1, r.x2 + 1) && top && !heightFixed && !locked)
        return 8;
    if (Within(p.x, r.x1, r.x2 + 1) && bottom && !heightFixed)
        return 4;
    return locked ? kNoHandle : kMoveHandle;
}

bool Design::IsSelected(const Element* element) const
{
    return std::find(selection_.begin(), selection_.end(), element) != selection_.end();
}

// --- Events --------------------------------------------------------------------------------------------

bool Design::OnMouseEvent(uint32_t kind, const Point& framePoint)
{
    // Every kind of event is reported as handled, including those that only refresh the prompt.
    switch (kind) {
    case FrameCodes::kLeftDown:
        OnLeftDown(framePoint);
        break;
    case FrameCodes::kLeftUp:
        OnLeftUp();
        break;
    case FrameCodes::kLeftDoubleClick:
        OnDoubleClick();
        break;
    case FrameCodes::kRightDown:
        ClearSelection();
        EndPendingCommand();
        UpdatePrompt();
        break;
    case FrameCodes::kMouseMove:
        OnMove(framePoint);
        break;
    default:
        UpdatePrompt();
        break;
    }
    return true;
}

// Creates the pending window at the clicked frame point, selects it and ends the command. On a
// false return nothing was created and the command stays pending, so the next click tries again.
bool Design::PlaceNewWindow(const Point& point)
{
    Canvas* const canvas = surface_->GetCanvas();
    if (canvas == nullptr)
        return false;
    WindowFactory& factory = canvas->GetWindowFactory();
    // A parent that the click misses would hold the new window at its own edge, or shrink it to
    // its own size: the window goes where the developer clicked instead.
    Element* parent = newWindowParent_;
    if (parent != nullptr && !DesignAid::FrameRect(*parent).Contains(point))
        parent = nullptr;
    Element* created = factory.CreateWindow(newWindowType_, frame_, parent, newWindowName_);
    // The chosen parent, or no parent, was refused: the root window is tried as the parent before
    // giving up.
    if (created == nullptr && surface_->GetRootWindow() != nullptr) {
        parent = surface_->GetRootWindow()->GetDesignInterface();
        created = factory.CreateWindow(newWindowType_, frame_, parent, newWindowName_);
    }
    if (created == nullptr)
        return false;
    // Saved as a layout file's new child is read back, whatever its type keeps by default (a
    // decoration is never saved): else its file would make it again without its place.
    created->SetDesignerMode(0);
    // Relative to the parent it was made under (none: the frame's own coordinates).
    const Element* const holder = created->GetParent();
    const Point offset = holder != nullptr ? holder->GetFramePosition() : Point();
    // A click at (120, 80) under a holder at (100, 50) gives (20, 30). The subtraction is done in
    // 64 bits and then clamped back, so extreme coordinates cannot wrap.
    const Point topLeft(Saturated(int64_t{point.x} - offset.x), Saturated(int64_t{point.y} - offset.y));
    // An extent of a pixel or none is one the type left unset.
    int64_t width = DesignAid::Extent(*created, 0);
    int64_t height = DesignAid::Extent(*created, 1);
    if (width <= 1)
        width = kNewWindowWidth;
    if (height <= 1)
        height = kNewWindowHeight;
    // The far corner is inclusive, hence the minus one: a left of 20 and a width of 100 end at
    // 119.
    const Point bottomRight(Saturated(int64_t{topLeft.x} + width - 1), Saturated(int64_t{topLeft.y} + height - 1));
    SetWindowRect(created, topLeft, bottomRight, kMoveHandle);
    SelectOnly(created);
    created->OnLayoutLoaded();
    EndPendingCommand();
    UpdatePrompt();
    return true;
}

// Orientation 0 holds vertical guides, stored as x positions, and orientation 1 horizontal ones,
// stored as y. Selection and dragging refer to a guide by its index in that list, so these indices
// go stale if the list is reordered or shortened. Returns whether the click belonged to a guide.
bool Design::HitGuides(const Point& point, bool shift, bool ctrl)
{
    bool any = false;
    for (int orientation = 0; orientation < 2; ++orientation) {
        const std::vector<int32_t>& list = guides_[Index(orientation)];
        const int32_t at = orientation == 0 ? point.x : point.y;
        const auto hit = std::find_if(list.begin(), list.end(), [at](int32_t position) {
            // The comparison is strict, so a guide 4 pixels away is hit and one 5 away is not. The
            // first match in list order is taken, not the nearest.
            return std::llabs(int64_t{position} - at) < kGuideHitDistance;
        });
        if (hit == list.end())
            continue;
        any = true;
        const size_t index = static_cast<size_t>(hit - list.begin());
        if (!shift && !ctrl) {
            ClearSelection();
            InvalidateGuides();
            selectedGuides_[0].clear();
            selectedGuides_[1].clear();
        }
        std::set<size_t>& selected = selectedGuides_[Index(orientation)];
        // Ctrl on a selected guide takes it out of the selection and starts no drag; otherwise the
        // guide is selected and also becomes the one that DragGuide moves.
        if (ctrl && selected.count(index) != 0) {
            selected.erase(index);
        } else {
            selected.insert(index);
            draggedGuide_[Index(orientation)] = index;
        }
        RefreshDesignAidStatus();
        InvalidateGuides();
    }
    return any;
}

// Turns a press into one of several gestures, tried in order: placing a new window, the rubber
// band with Alt, a guide, then a window. It only records the gesture's state; OnMove carries the
// gesture out and OnLeftUp ends it.
void Design::OnLeftDown(const Point& point)
{
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    if (pendingCommand_ == kPlaceNewWindow) {
        PlaceNewWindow(point);
        return;
    }
    // Choosing a parent has to survive this press, because the press itself picks the parent when
    // the target is added to the selection below.
    if (pendingCommand_ && *pendingCommand_ != kChooseParent)
        EndPendingCommand();
    const bool shift = platform.IsShiftDown();
    const bool ctrl = platform.IsControlDown();
    const bool alt = platform.IsAltDown();

    if (alt) {
        rubberBandStart_ = point;
        rubberBandEnd_ = point;
        rubberBandEndSet_ = true;
        // Must be set before the invalidation below, which does nothing while the band is
        // inactive.
        rubberBandActive_ = true;
        Element* container = HitTest(point);
        // The band selects among one container's children, so the climb goes from the hit element
        // to the nearest one that has children. If none has, the container stays null and the
        // top-level windows become the candidates.
        while (container != nullptr && container->GetChildren().empty())
            container = container->GetParent();
        rubberBandContainer_ = container;
        InvalidateRubberBand();
    } else {
        // Guides come before windows, so a guide that crosses a window can still be grabbed there.
        if (HitGuides(point, shift, ctrl)) {
            InvalidateGuides();
            UpdatePrompt();
            return;
        }
        if (!shift && !ctrl) {
            InvalidateGuides();
            selectedGuides_[0].clear();
            selectedGuides_[1].clear();
            RefreshDesignAidStatus();
        }
        Element* target = nullptr;
        const std::optional<int> onHandle = HitTestHandles(point);
        // On a resize handle the press belongs to the selected element, even if a child or another
        // window covers that spot; a plain hit test would return that one instead. In the middle
        // of an element the hit test decides, so a child of a selected window can be picked.
        if (onHandle && *onHandle != kMoveHandle) {
            for (auto it = selection_.rbegin(); it != selection_.rend() && target == nullptr; ++it) {
                if (Contains(FrameRect(**it), point))
                    target = *it;
            }
        } else {
            target = HitTest(point);
        }
        if (target == nullptr) {
            // A press on empty space drops the selection, with Shift too; only Ctrl keeps it.
            if (!ctrl)
                ClearSelection();
            UpdatePrompt();
            return;
        }
        int handle = kMoveHandle;
        bool drag = true;
        // A target that was not selected replaces the selection, or joins it with Ctrl or Shift,
        // and can be moved at once. A target already selected leaves the group as it is, so that
        // the whole group can be dragged, and takes its handle from the point.
        if (!IsSelected(target)) {
            if (!ctrl && !shift) {
                InvalidateSelection();
                selection_.clear();
            }
            // Read before the call, because adding the target can complete the command and change
            // pendingCommand_.
            const bool choosingParent = pendingCommand_ == kChooseParent;
            AddToSelection(target);
            // The click chose the new parent: it drags nothing, and the result's message stays.
            if (choosingParent && pendingCommand_ != kChooseParent) {
                parentChosenByClick_ = true;
                return;
            }
            soloWasSelected_ = false;
        } else {
            const std::optional<int> kind = HitTestHandles(point);
            soloWasSelected_ = true;
            drag = kind.has_value();
            handle = kind.value_or(kMoveHandle);
        }
        if (drag) {
            // Taken once at the press, before ApplyDrag changes a rectangle, so the snapshot holds
            // the places from before the drag.
            PushUndoSnapshot();
            // With Ctrl only the target moves, and the rest of the selection serves as its
            // alignment reference. Whether the press ends as a drag or as a deselecting click is
            // settled in OnLeftUp.
            if (ctrl) {
                soloWindow_ = target;
                soloMoved_ = false;
                InvalidateAlignmentMarks(true);
            }
            // ApplyDrag works each move out from these rectangles and the total distance since the
            // press, not from the last position, so snapped or rounded steps do not add up.
            dragStartRects_.clear();
            for (Element* element : selection_)
                dragStartRects_[element] = FrameRect(*element);
            dragStart_ = point;
            dragging_ = true;
            dragHandle_ = handle;
        }
    }
    // With the capture the moves and the release keep arriving when the pointer leaves the window.
    // OnLeftUp gives it back.
    if (mouseProxyWindow_ != nullptr)
        FrameInput::Of(frame_)->SetMouseCapture(mouseProxyWindow_);
    UpdatePrompt();
}

// Ends whichever gesture is running. It also runs after presses that started none, so each step
// has to tolerate state that is already clear.
void Design::OnLeftUp()
{
    draggedGuide_ = {};
    if (rubberBandActive_) {
        // The band's area has to be repainted while it is still active and its corners are known;
        // after the reset below its last picture would stay on screen.
        InvalidateRubberBand();
        rubberBandActive_ = false;
        rubberBandEndSet_ = false;
        rubberBandStart_ = Point();
        rubberBandEnd_ = Point();
        rubberBandContainer_ = nullptr;
    }
    dragStart_ = Point();
    dragging_ = false;
    dragHandle_ = kMoveHandle;
    InvalidateAlignmentMarks(true);
    // A Ctrl click on a window that was already selected and did not move takes it out of the
    // selection. A window that this same press selected has soloWasSelected_ false and stays.
    if (soloWindow_ != nullptr && soloWasSelected_ && !soloMoved_ && IsSelected(soloWindow_)) {
        InvalidateSelectionFrame(soloWindow_);
        selection_.erase(std::remove(selection_.begin(), selection_.end(), soloWindow_), selection_.end());
        NotifySelectionChanged();
    }
    soloWindow_ = nullptr;
    // The capture is released only if the proxy still holds it, since something else may have
    // taken it during the gesture.
    if (mouseProxyWindow_ != nullptr && FrameInput::Of(frame_)->GetCaptureWindow() == mouseProxyWindow_)
        FrameInput::Of(frame_)->ReleaseMouseCapture(mouseProxyWindow_);
    // The flag is cleared whichever way this goes. When it was set, the prompt is left alone so
    // that the message about the chosen parent survives the release.
    if (std::exchange(parentChosenByClick_, false))
        return;
    UpdatePrompt();
}

// Adds a guide through the cursor: vertical at its x, or horizontal at its y with Alt. Shift keeps
// the present selection of guides and windows.
void Design::OnDoubleClick()
{
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    if (!platform.IsShiftDown()) {
        InvalidateGuides();
        selectedGuides_[0].clear();
        selectedGuides_[1].clear();
        ClearSelection();
    }
    const Point cursor = platform.GetCursorPosInFrame(frame_);
    const bool horizontal = platform.IsAltDown();
    AddGuide(horizontal ? 1 : 0, horizontal ? cursor.y : cursor.x, true);
    RefreshDesignAidStatus();
    InvalidateGuides();
    UpdatePrompt();
}

// Needs a guide in draggedGuide_, since the index is read without a check; OnMove tests this
// first. If both orientations hold one, the vertical guide moves.
void Design::DragGuide(const Point& point)
{
    const int orientation = draggedGuide_[0] ? 0 : 1;
    const size_t index = *draggedGuide_[Index(orientation)];
    std::vector<int32_t>& list = guides_[Index(orientation)];
    // The list may have become shorter since the press stored the index.
    if (index >= list.size())
        return;
    InvalidateGuides();
    int64_t h = orientation == 0 ? point.x : point.y;
    if (designAid_ != nullptr && designAid_->IsSnapToGuidesOn()) {
        // Within one element the near edge is preferred to the centre and the centre to the far
        // edge. The next element is compared with the position already snapped: from 100, an edge
        // at 103 pulls the guide to 103, and then an edge at 106 pulls it on to 106.
        for (const Element* element : selection_) {
            const int64_t nearEdge = DesignAid::FramePosition(*element, orientation);
            const int64_t centre = nearEdge + DesignAid::Extent(*element, orientation) / 2;
            const int64_t farEdge = DesignAid::FrameFarEdge(*element, orientation);
            if (std::llabs(nearEdge - h) <= kGuideSnapDistance)
                h = nearEdge;
            else if (std::llabs(centre - h) <= kGuideSnapDistance)
                h = centre;
            else if (std::llabs(farEdge - h) <= kGuideSnapDistance)
                h = farEdge;
        }
    }
    const int64_t limit = (orientation == 0 ? surface_->GetWidth() : surface_->GetHeight()) - 1;
    // The guide stays on the surface, from 0 to its size minus one. The inner max keeps the upper
    // bound at 0 for an empty surface, because std::clamp needs its bounds in order.
    list[index] = static_cast<int32_t>(std::clamp<int64_t>(h, 0, std::max<int64_t>(limit, 0)));
    RefreshDesignAidStatus();
    InvalidateGuides();
}

// Rebuilds the selection from nothing on each move, so a window that the band no longer touches
// drops out again. Touching is enough; the band need not enclose the window.
void Design::UpdateRubberBandSelection()
{
    const Rect band = RubberBandRect();
    // Done before the clearing, while the old selection still tells which areas to repaint.
    InvalidateSelection();
    selection_.clear();
    std::vector<Element*> candidates;
    if (rubberBandContainer_ != nullptr) {
        candidates = rubberBandContainer_->GetChildren();
    } else {
        for (Window* window : surface_->GetTopLevelWindows())
            candidates.push_back(window->GetDesignInterface());
    }
    for (Element* candidate : candidates) {
        if (candidate != nullptr && candidate->GetDesignerMode() != Design::kNoSaveMode &&
            Overlap(FrameRect(*candidate), band))
            AddToSelection(candidate, true);
    }
    NotifySelectionChanged();
}

void Design::SetHandleCursor(const Point& point)
{
    const std::optional<int> handle = HitTestHandles(point);
    Cursor::SetSystemCursor(handle ? Cursor::ForResizeHandle(*handle) : Cursor(Cursor::Arrow));
}

void Design::OnMove(const Point& point)
{
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    // The first call repaints the place the lines are leaving and the second the place they have
    // moved to.
    if (showCursorGuides_) {
        InvalidateCursorGuides();
        UpdateCursorGuides();
        InvalidateCursorGuides();
    }
    // The order decides which gesture owns the move: guide, rubber band, window drag, placing, and
    // last plain hovering.
    if (draggedGuide_[0] || draggedGuide_[1]) {
        DragGuide(point);
    } else if (rubberBandActive_) {
        InvalidateRubberBand();
        rubberBandEnd_ = point;
        rubberBandEndSet_ = true;
        InvalidateRubberBand();
        // Holding Shift freezes the selection while the band itself goes on following the mouse.
        if (!platform.IsShiftDown())
            UpdateRubberBandSelection();
    } else if (dragging_) {
        // Invalidated on both sides of the change, so that the old place is cleaned and the new
        // one drawn.
        InvalidateSelection();
        ApplyDrag(Point(Saturated(int64_t{point.x} - dragStart_.x), Saturated(int64_t{point.y} - dragStart_.y)),
                  platform.IsShiftDown());
        InvalidateSelection();
    } else if (pendingCommand_ == kPlaceNewWindow) {
        Cursor::SetSystemCursor(Cursor(Cursor::Hand));
    } else {
        HoverCheck();
        SetHandleCursor(point);
    }
}

// --- Dragging --------------------------------------------------------------------------------------------

void Design::ApplyDrag(Point delta, bool shift)
{
    // If an element joined the selection after the press, it has no start rectangle and nothing is
    // moved at all, rather than just part of the group.
    for (const Element* element : selection_) {
        if (dragStartRects_.count(const_cast<Element*>(element)) == 0)
            return;
    }
    const int handle = dragHandle_;
    int64_t dx = delta.x;
    int64_t dy = delta.y;
    // Shift keeps a move on the axis with the larger distance: (10, -3) becomes (10, 0). On a tie
    // the horizontal part is kept.
    if (shift && handle == kMoveHandle) {
        if (std::llabs(dx) < std::llabs(dy))
            dx = 0;
        else
            dy = 0;
    }
    std::vector<Element*> moved = selection_;
    if (soloWindow_ != nullptr) {
        moved = {soloWindow_};
        soloMoved_ = true;
        InvalidateAlignmentMarks(true);
    }
    // An edge may snap only if the handle moves it: the right-hand handles 5, 6 and 7 leave the
    // left edge alone, and 3, 4 and 5 the top. A move shifts both edges, so both may snap.
    const bool snapNear[2] = {handle != 5 && handle != 6 && handle != 7, handle != 3 && handle != 4 && handle != 5};
    const bool snapFar[2] = {handle != 1 && handle != 2 && handle != 3, handle != 1 && handle != 7 && handle != 8};
    const bool snapping = designAid_ != nullptr && designAid_->IsSnapToGuidesOn();

    // The candidates other selected windows add while one is dragged alone.
    std::array<std::array<std::vector<int64_t>, 3>, 2> extra;
    if (snapping && soloWindow_ != nullptr) {
        for (const Element* other : selection_) {
            // Elements inside the dragged window travel with it, so they give no fixed place to
            // align to.
            if (other == soloWindow_ || IsInside(*other, soloWindow_))
                continue;
            for (int axis = 0; axis < 2; ++axis) {
                const int64_t nearEdge = DesignAid::FramePosition(*other, axis);
                // The middle index is 0 for near edges, 1 for centres and 2 for far edges. Like
                // snaps to like here, while a guide attracts all three.
                extra[Index(axis)][0].push_back(nearEdge);
                extra[Index(axis)][1].push_back(nearEdge + DesignAid::Extent(*other, axis) / 2);
                extra[Index(axis)][2].push_back(DesignAid::FrameFarEdge(*other, axis));
            }
        }
    }

    for (Element* element : moved) {
        const auto found = dragStartRects_.find(element);
        if (found == dragStartRects_.end())
            continue;
        const Rect start = found->second;
        const Element* const parent = element->GetParent();
        const Point offset = parent != nullptr ? parent->GetFramePosition() : Point();
        // Each element starts from the same mouse distance and snaps by its own edges, so one
        // element's snap does not carry over to the next.
        int64_t d[2] = {dx, dy};
        for (int axis = 0; axis < 2 && snapping; ++axis) {
            const std::vector<int32_t>& guides = guides_[Index(axis)];
            const int64_t nearStart = Near(start, axis);
            const int64_t farStart = Far(start, axis);
            const int64_t centre = nearStart + (farStart - nearStart + 1) / 2;
            // When one edge is dragged the centre moves half as far, so distances count double.
            // With 100..199 and a guide at 160, the centre is 150 and the right edge snaps once
            // its delta is within 5 of 20; at 219 the width is 120 and the centre 160.
            const int64_t m = handle == kMoveHandle ? 1 : 2;
            int64_t& value = d[axis];
            // Candidates run in the order guides, then other windows, and each is tested against
            // the value as already snapped. Centre, far edge and near edge are tried in that
            // order, so a near edge that matches has the last word.
            const auto each = [&](size_t list, auto&& test) {
                for (const int32_t c : guides)
                    test(int64_t{c});
                for (const int64_t c : extra[Index(axis)][list])
                    test(c);
            };
            each(1, [&](int64_t c) {
                if (std::llabs(value + m * (centre - c)) <= kEdgeSnapDistance)
                    value = m * (c - centre);
            });
            if (snapFar[axis])
                each(2, [&](int64_t c) {
                    if (std::llabs(farStart + value - c) <= kEdgeSnapDistance)
                        value = c - farStart;
                });
            if (snapNear[axis])
                each(0, [&](int64_t c) {
                    if (std::llabs(nearStart + value - c) <= kEdgeSnapDistance)
                        value = c - nearStart;
                });
        }
        // Runs after snapping and so overrides it. For a right or bottom handle the size is
        // rounded to tens: an extent of 97 dragged by 8 gives a numerator of 110, 11 tens and a
        // delta of 13, which makes 110.
        if (shift && handle != kMoveHandle) {
            for (int axis = 0; axis < 2; ++axis) {
                const int64_t extent = Far(start, axis) - Near(start, axis) + 1;
                // Floor division, so that a size shrunk below zero rounds the same way.
                const int64_t numerator = d[axis] + extent - 1 + 6;
                const int64_t tens = numerator >= 0 ? numerator / 10 : -((-numerator + 9) / 10);
                d[axis] = tens * 10 - (extent - 1) - 1;
            }
        }
        // The start rectangle is in frame coordinates and SetWindowRect takes parent-relative
        // ones, so the parent's frame position is taken off first.
        int64_t left = int64_t{start.x1} - offset.x;
        int64_t top = int64_t{start.y1} - offset.y;
        int64_t right = int64_t{start.x2} - offset.x;
        int64_t bottom = int64_t{start.y2} - offset.y;
        // A side handle moves one edge, a corner handle two, and a plain move all four, which
        // keeps the size.
        const bool movesLeft = handle == 0 || handle == 1 || handle == 2 || handle == 3;
        const bool movesRight = handle == 0 || handle == 5 || handle == 6 || handle == 7;
        const bool movesTop = handle == 0 || handle == 1 || handle == 7 || handle == 8;
        const bool movesBottom = handle == 0 || handle == 3 || handle == 4 || handle == 5;
        // A drag can start on a locked element, because OnLeftDown accepts this kind too; here it
        // changes nothing.
        if (handle == kNoHandle)
            continue;
        if (movesLeft)
            left += d[0];
        if (movesRight)
            right += d[0];
        if (movesTop)
            top += d[1];
        if (movesBottom)
            bottom += d[1];
        SetWindowRect(element, Point(Saturated(left), Saturated(top)), Point(Saturated(right), Saturated(bottom)),
                      handle);
    }
}

}  // namespace UI
