// Design mode's keyboard: the key dispatch and table, nudging, alignment and spacing, selection
// navigation, no-select marks, deleting, find by name, the window-tree dump, undo and redo and the
// A/B geometry switch.

#include <algorithm>
#include <cctype>
#include <limits>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PixelZoom.h"
#include "design/WindowTree.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Window.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

namespace {

// Virtual-key codes of the table that the platform header does not name.
constexpr uint32_t kKey0 = 48;
constexpr uint32_t kKey1 = 49;
constexpr uint32_t kKey2 = 50;
constexpr uint32_t kKey9 = 57;
// The "=" key (with Shift "+") and the "-" key.
constexpr uint32_t kPlusKey = 187;
constexpr uint32_t kMinusKey = 189;
constexpr uint32_t kSlashKey = 191;

// The platform's virtual-key codes for A to Z equal the capital ASCII letters, so Letter('F')
// gives 70. A lower-case argument would name a different key.
constexpr uint32_t Letter(char c)
{
    return static_cast<uint32_t>(c);
}

// The key's letter, or none for a code beyond the ASCII range.
char LetterOf(uint32_t key)
{
    // The null character matches none of the letters that Align and Space test for, so a key such
    // as 187 ends there as an unknown key instead of being cut down to some other character.
    return key < 128 ? static_cast<char>(key) : '\0';
}

bool IsVirtualKey(uint32_t key, int code)
{
    return key == static_cast<uint32_t>(code);
}

// The name without its spaces.
std::string Squeezed(const String& text)
{
    // Works on a copy of the bytes. std::remove only moves the kept characters forward, and the
    // erase then cuts off the leftover tail.
    std::string squeezed = text.Bytes();
    squeezed.erase(std::remove(squeezed.begin(), squeezed.end(), ' '), squeezed.end());
    return squeezed;
}

// Folds ASCII capitals only and does not depend on the locale; bytes of other characters pass
// through unchanged and so must match exactly.
char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Every character of the search, in order, not necessarily adjacent; A-Z without regard to case.
bool HoldsInOrder(const std::string& name, const std::string& search)
{
    // Takes the earliest match for each wanted character, which is enough to decide the question.
    // In "OkButton" the search "obn" matches at 0, 2 and 7, while "nb" fails because no b follows
    // the n. An empty search matches every name.
    size_t at = 0;
    for (const char wanted : search) {
        while (at < name.size() && Folded(name[at]) != Folded(wanted))
            ++at;
        if (at == name.size())
            return false;
        // Steps past the matched character, so that a doubled letter in the search needs two
        // occurrences in the name.
        ++at;
    }
    return true;
}

// Takes the list by value and returns a sorted copy, so the selection keeps its own order, whose
// first element the navigation and search commands start from. Windows with equal near edges stay
// in selection order.
std::vector<Design::Element*> SortedByNearEdge(std::vector<Design::Element*> windows, int axis)
{
    std::stable_sort(windows.begin(), windows.end(), [axis](const Design::Element* a, const Design::Element* b) {
        return DesignAid::FramePosition(*a, axis) < DesignAid::FramePosition(*b, axis);
    });
    return windows;
}

}  // namespace

// Sorts each key into one of three routes: arrows to Nudge, other keys to the pending command if
// there is one, and the rest to the command table. It returns true on every path, also for events
// that are not key presses.
bool Design::OnKeyDown(uint32_t kind, uint32_t key, bool repeat)
{
    if (kind != Frame::kKeyDown)
        return true;
    // A modifier pressed alone must stop here: a pending alignment would otherwise take it for an
    // unknown key and end before the edge letter arrives.
    if (IsVirtualKey(key, Win::VK_SHIFT) || IsVirtualKey(key, Win::VK_CONTROL) || IsVirtualKey(key, Win::VK_MENU))
        return true;
    // The four arrow codes are adjacent, so a range test covers them. They are handled before the
    // repeat filter and the pending command, so a held arrow keeps moving the selection and a
    // waiting command stays pending.
    if (key >= static_cast<uint32_t>(Win::VK_LEFT) && key <= static_cast<uint32_t>(Win::VK_DOWN)) {
        Nudge(key);
        return true;
    }
    // There is no return here: the first press of Escape still goes on to the pending command or
    // the table. The table has no entry for it and only renews the prompt.
    if (IsVirtualKey(key, Win::VK_ESCAPE))
        ClearSelection();
    // Only the stepping keys repeat: a held L must not reload the layout again and again.
    const bool repeats =
        IsVirtualKey(key, Win::VK_TAB) || key == kKey0 || key == kKey9 || key == Letter('F') || key == Letter('Z');
    if (repeat && !repeats)
        return true;
    // While a command is pending, the letters have its meaning and not the table's: L then picks
    // the left edge for Align, where Ctrl+L in the table reloads the layout.
    if (pendingCommand_)
        OnPendingKey(key);
    else
        OnTableKey(key);
    return true;
}

// Runs the one command that belongs to the key. Each branch decides whether the message line keeps
// what the command wrote there or goes back to the prompt, so a new branch that shows a message
// must leave keepMessage true.
void Design::OnTableKey(uint32_t key)
{
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    const bool shift = platform.IsShiftDown();
    const bool ctrl = platform.IsControlDown();
    const bool alt = platform.IsAltDown();
    // Commands whose own message stays; the others end with the prompt.
    bool keepMessage = true;
    // The search field runs a message loop, in which the host may close the editor and this with it.
    const bool framed = frame_ != nullptr;
    const std::weak_ptr<void> alive = FrameLife();
    if (IsVirtualKey(key, Win::VK_BACK) || IsVirtualKey(key, Win::VK_DELETE)) {
        DeleteSelectedWindows();
        DeleteSelectedGuides();
        keepMessage = false;
    } else if (IsVirtualKey(key, Win::VK_TAB) || key == Letter('N')) {
        SelectSibling(shift);
        keepMessage = false;
    } else if (key == kKey1) {
        ToggleNoSelect();
    } else if (key == kKey2) {
        ClearNoSelect();
    } else if (key == Letter('A')) {
        // Says itself why it did not start, or prompts for the edge.
        BeginAlign(shift ? kAlignMaximum : kAlignMinimum);
    } else if (key == Letter('B')) {
        ToggleOriginalGeometry(ctrl);
        keepMessage = false;
    } else if (key == Letter('C')) {
        SelectChild();
        keepMessage = false;
    } else if (key == Letter('D')) {
        if (ctrl)
            DeselectAll();
        else if (designAid_ != nullptr && designAid_->GetHostWindow() != nullptr &&
                 designAid_->GetHostWindow()->IsVisible())
            designAid_->ToggleForceDesign();
        keepMessage = false;
    } else if (key == Letter('E')) {
        if (designAid_ != nullptr)
            designAid_->TogglePropertyEditor();
        keepMessage = false;
    } else if (key == Letter('F')) {
        // Alt+F works the zoom's freeze, if there is a zoom; F without Alt opens the search field,
        // which returns only once its message loop has ended.
        if (alt) {
            if (PixelZoom* const zoom = designAid_ != nullptr ? designAid_->GetPixelZoom() : nullptr)
                zoom->ToggleFreeze();
            keepMessage = false;
        } else {
            BeginSearch();
        }
    } else if (key == Letter('G')) {
        if (designAid_ != nullptr) {
            designAid_->ToggleSnapToGuides();
            ShowMessage(designAid_->IsSnapToGuidesOn() ? "Snap to guides turned on" : "Snap to guides turned off");
        }
    } else if (key == Letter('H')) {
        ShowDesignAid();
    } else if (key == Letter('I')) {
        ToggleCursorGuides();
    } else if (key == Letter('J')) {
        DumpWindowTree();
    } else if (key == Letter('L')) {
        if (ctrl)
            LoadLayout();
    } else if (key == Letter('M')) {
        if (designAid_ != nullptr)
            designAid_->ShowWindowMaker();
        keepMessage = false;
    } else if (key == Letter('P')) {
        SelectParent();
        keepMessage = false;
    } else if (key == Letter('R')) {
        // The test for an empty selection is needed, because all_of is true for an empty list. A
        // single selected window that the layout did not create is enough to refuse the command.
        const bool dynamic =
            !selection_.empty() &&
            std::all_of(selection_.begin(), selection_.end(), [](const Element* e) { return e->IsCreatedByLayout(); });
        if (dynamic)
            BeginReparent(selection_);
        else
            ShowMessage("Select one or more dynamically created windows to allow reparenting");
    } else if (key == Letter('S')) {
        // Shift+S saves to the nearest window with a layout key and Alt+Shift+S to the outermost
        // one, as SaveLayout reads modes 1 and 0. Without Shift the key starts even spacing.
        if (shift)
            SaveLayout(alt ? 0 : 1);
        else
            BeginSpaceEvenly();
    } else if (key == Letter('T')) {
        if (designAid_ != nullptr)
            designAid_->ShowWindowTree();
        keepMessage = false;
    } else if (key == Letter('Z')) {
        // Ctrl with Shift has to be tested first, since the plain Ctrl test is true for it as well
        // and would turn a redo into an undo.
        if (ctrl && shift)
            Redo();
        else if (ctrl)
            Undo();
        keepMessage = false;
    } else if (key == kSlashKey) {
        ToggleSelectionFrames();
    } else if (key == kCenterGuidesKey) {
        ToggleCenterGuides();
        keepMessage = false;
    } else if (key == kEdgeGuidesKey) {
        ToggleEdgeGuides();
        keepMessage = false;
    } else if (WindowTree* const tree = designAid_ != nullptr ? designAid_->GetWindowTree() : nullptr;
               tree != nullptr && (key == kKey0 || key == kKey9 || key == kPlusKey || key == kMinusKey)) {
        // Step and fold the window tree tool's rows, once the tool is open.
        if (key == kKey0)
            tree->SelectNext();
        else if (key == kKey9)
            tree->SelectPrevious();
        else
            tree->SetSelectionExpanded(key == kPlusKey);
        keepMessage = false;
    } else {
        // Keys without a command end here, and so do 0, 9, plus and minus while there is no window
        // tree tool.
        keepMessage = false;
    }
    // A weak pointer that never had a frame also reads as expired, so framed tells the two cases
    // apart. Without a frame the prompt is still updated; once a frame has died under the command,
    // no member may be touched.
    if (!keepMessage && (!framed || !alive.expired()))
        UpdatePrompt();
}

// --- Pending commands --------------------------------------------------------------------------------

void Design::OnPendingKey(uint32_t key)
{
    // Needs a pending command, which OnKeyDown checks before calling. Align and Space end the
    // command themselves, so their cases just return.
    switch (*pendingCommand_) {
    case kAlignMinimum:
    case kAlignMaximum:
        // Waits on while a click has taken the selection below two windows.
        if (selection_.size() >= 2)
            Align(key);
        return;
    case kSpaceEvenly:
        if (selection_.size() >= 2)
            Space(key);
        return;
    case kSpaceHorizontally:
    case kSpaceVertically:
        EndPendingCommand();
        return;
    default:
        // Placing a window and choosing a parent wait for a click.
        return;
    }
}

// Common ending of Align, Space and SpaceByValue. The rectangles saved by the A/B switch are
// dropped because they describe the geometry before the change; the next B press then saves the
// new geometry instead of bringing back the old. It ends by updating the prompt, so callers show
// their own message afterwards.
void Design::GeometryChanged()
{
    for (auto& saved : abSavedRects_)
        saved.clear();
    RefreshDesignAidStatus();
    InvalidateAlignmentMarks(true);
    InvalidateSelection();
    UpdatePrompt();
}

// Needs at least two selected windows and the pending command still set, because the command tells
// whether the smallest or the largest value is the target. That is why the command is ended only
// on the last line.
void Design::Align(uint32_t key)
{
    InvalidateSelection();
    const bool maximum = pendingCommand_ == kAlignMaximum;
    const auto better = [maximum](int64_t candidate, int64_t target) {
        return maximum ? candidate > target : candidate < target;
    };
    // Finds the smallest or largest result of the given function over the selection. For near
    // edges at 10, 40 and 25 the target is 10 with kAlignMinimum and 40 with kAlignMaximum.
    // Starting from the first window is valid only because the selection is not empty.
    const auto extreme = [&](auto value) {
        int64_t target = value(*selection_.front());
        for (const Element* element : selection_)
            if (better(value(*element), target))
                target = value(*element);
        return target;
    };
    const char letter = LetterOf(key);
    const char* message = nullptr;
    if (letter == 'L' || letter == 'R' || letter == 'T' || letter == 'B') {
        const int axis = letter == 'L' || letter == 'R' ? 0 : 1;
        const bool nearEdge = letter == 'L' || letter == 'T';
        // The target is fixed before any window moves. Shift+A followed by L therefore brings the
        // left edges to the rightmost left edge, and plain A followed by R brings the right edges
        // to the leftmost right edge.
        const int64_t target = extreme([&](const Element& e) {
            return nearEdge ? DesignAid::FramePosition(e, axis) : DesignAid::FrameFarEdge(e, axis);
        });
        for (Element* element : selection_) {
            if (nearEdge)
                DesignAid::SetFrameNearEdge(*element, Saturated(target), axis);
            else
                DesignAid::SetFrameFarEdge(*element, Saturated(target), axis);
        }
        message = letter == 'L'   ? "Aligned left"
                  : letter == 'R' ? "Aligned right"
                  : letter == 'T' ? "Aligned top"
                                  : "Aligned bottom";
    } else if (letter == 'C' || letter == 'V') {
        const int axis = letter == 'C' ? 0 : 1;
        const int64_t target = extreme([axis](const Element& e) {
            return int64_t{DesignAid::FramePosition(e, axis)} + DesignAid::Extent(e, axis) / 2;
        });
        // Subtracts the same rounded-down half that the centre was computed with, so the window
        // that supplied the target stays where it is. With a target of 30, a window 21 wide goes
        // to 30 - 10 = 20.
        for (Element* element : selection_)
            DesignAid::SetFrameNearEdge(*element, Saturated(target - DesignAid::Extent(*element, axis) / 2), axis);
        message = letter == 'C' ? "Aligned horizontal centers" : "Aligned vertical centers";
    } else if (letter == 'W' || letter == 'H') {
        const int axis = letter == 'W' ? 0 : 1;
        // Widths and heights follow the same rule as edges: plain A matches the smallest window,
        // Shift+A the largest.
        const int64_t target = extreme([axis](const Element& e) { return DesignAid::Extent(e, axis); });
        for (Element* element : selection_)
            DesignAid::SetExtent(*element, Saturated(target), axis);
        message = letter == 'W' ? "Matched widths" : "Matched heights";
    }
    // The message doubles as the sign that the letter was known. For an unknown one no window has
    // changed, so the saved A/B rectangles are kept.
    if (message != nullptr) {
        GeometryChanged();
        ShowMessage(message);
    } else {
        ShowMessage("Unknown key");
    }
    // The command ends after an unknown key too, so another attempt has to begin with A again.
    EndPendingCommand();
}

// Handles the second key of the spacing command. H and V spread the windows between their
// outermost edges; X and Y ask for a fixed distance. The caller guarantees two windows, without
// which the division by the count less one would fail.
void Design::Space(uint32_t key)
{
    InvalidateSelection();
    const char letter = LetterOf(key);
    if (letter == 'H' || letter == 'V') {
        const int axis = letter == 'H' ? 0 : 1;
        int64_t low = DesignAid::FramePosition(*selection_.front(), axis);
        int64_t high = DesignAid::FrameFarEdge(*selection_.front(), axis);
        int64_t sum = 0;
        for (const Element* element : selection_) {
            low = std::min<int64_t>(low, DesignAid::FramePosition(*element, axis));
            high = std::max<int64_t>(high, DesignAid::FrameFarEdge(*element, axis));
            sum += DesignAid::Extent(*element, axis);
        }
        // The free room is shared among the spaces between the windows. Widths 20, 30 and 10
        // between 0 and 100 leave 40, so the gap is 20 and the windows start at 0, 40 and 90.
        // Overlapping windows give a negative gap and stay overlapped evenly. The division drops
        // its remainder, so the last window may end a few pixels short of the old far edge.
        const int64_t gap = (high - sum - low) / static_cast<int64_t>(selection_.size() - 1);
        int64_t position = low;
        // The windows are placed in the order they stand on screen, not in the order they were
        // selected. The sorted copy is made once, so moving them does not disturb the loop.
        for (Element* element : SortedByNearEdge(selection_, axis)) {
            DesignAid::SetFrameNearEdge(*element, Saturated(position), axis);
            position += DesignAid::Extent(*element, axis) + gap;
        }
        GeometryChanged();
        ShowMessage(axis == 0 ? "Spaced windows evenly horizontally" : "Spaced windows evenly vertically");
    } else if (letter == 'X' || letter == 'Y') {
        SpaceByValue(letter == 'X' ? 0 : 1);
    } else {
        ShowMessage("Unknown key");
    }
    EndPendingCommand();
}

void Design::SpaceByValue(int axis)
{
    // Replaces kSpaceEvenly before the field opens, so that the prompt and OnPendingKey work with
    // the stage in which the distance is typed.
    pendingCommand_ = axis == 0 ? kSpaceHorizontally : kSpaceVertically;
    UpdatePrompt();
    String text("");
    const std::weak_ptr<void> alive = FrameLife();
    if (!EditInline(text)) {
        // Cancelled, or the editor closed while the field was open.
        if (!alive.expired())
            UpdatePrompt();
        return;
    }
    // Text that does not convert to an unsigned number gives no value, and the windows then stay
    // where they are.
    const std::optional<uint32_t> space = text.ToUInt();
    // The field's own message loop may have changed the selection meanwhile.
    if (!space || selection_.size() < 2)
        return;
    InvalidateSelection();
    // In 64 bits: a space near the top of the unsigned range would wrap a 32-bit position to the
    // left of the parent.
    int64_t position = DesignAid::FramePosition(*SortedByNearEdge(selection_, axis).front(), axis);
    for (Element* element : SortedByNearEdge(selection_, axis)) {
        const int64_t extent = DesignAid::Extent(*element, axis);
        const Element* const parent = element->GetParent();
        const int64_t low = parent != nullptr ? DesignAid::FramePosition(*parent, axis) : 0;
        const int64_t reach = parent != nullptr ? DesignAid::Extent(*parent, axis)
                                                : (axis == 0 ? frame_->GetWidth() : frame_->GetHeight());
        // The window's far edge at most on the parent's last column or row.
        const int64_t high = std::max(low, low + reach - extent);
        // Only the placed position is limited to the parent; the running position is not. With a
        // parent from 0 to 100, windows 30 wide, a first position of 10 and a space of 40, the
        // second would start at 80 and is held at 70, and later ones gather there too. A window
        // larger than its parent starts at the parent's near edge.
        DesignAid::SetFrameNearEdge(*element, Saturated(std::clamp(position, low, high)), axis);
        position += extent + *space;
    }
    GeometryChanged();
    ShowMessage(String("Spaced windows %1 by %2 pixels").Arg(axis == 0 ? "horizontally" : "vertically").Arg(*space));
}

std::weak_ptr<void> Design::FrameLife() const
{
    // The weak pointer watches the frame without keeping it alive. Code that runs a message loop
    // takes it beforehand and tests it afterwards, before touching any member.
    return frame_ != nullptr ? std::weak_ptr<void>(frame_->GetTrackableInternals()) : std::weak_ptr<void>();
}

// Needs a frame. The text goes in as the field's first content and comes back edited; a false
// result means that the caller must not use it. The call runs a message loop, so the selection,
// and even the editor, can be different when it returns.
bool Design::EditInline(String& text)
{
    const Point centre(kInlineFieldX, frame_->GetHeight() - kInlineFieldAboveBottom);
    return Frame::EditTextInline(frame_, centre, text, kInlineFieldWidth, {}, 0);
}

void Design::BeginAlign(int kind)
{
    if (selection_.size() < 2) {
        ShowMessage("Select two or more windows to align them");
        return;
    }
    // Any kind other than kAlignMaximum counts as the minimum, so only the two values that
    // OnPendingKey passes on to Align can be stored.
    pendingCommand_ = kind == kAlignMaximum ? kAlignMaximum : kAlignMinimum;
    UpdatePrompt();
}

void Design::BeginSpaceEvenly()
{
    if (selection_.size() < 2) {
        ShowMessage("Select two or more windows to space them evenly");
        return;
    }
    pendingCommand_ = kSpaceEvenly;
    UpdatePrompt();
}

// --- Nudging -----------------------------------------------------------------------------------------------

void Design::Nudge(uint32_t key)
{
    // Moves the selected guides and windows together by one pixel, or by ten with Shift. Only one
    // key arrives per call, so at most one of dx and dy is not zero.
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    const int32_t scale = platform.IsShiftDown() ? 10 : 1;
    const int32_t dx = (IsVirtualKey(key, Win::VK_LEFT) ? -1 : IsVirtualKey(key, Win::VK_RIGHT) ? 1 : 0) * scale;
    const int32_t dy = (IsVirtualKey(key, Win::VK_UP) ? -1 : IsVirtualKey(key, Win::VK_DOWN) ? 1 : 0) * scale;
    // The guides are invalidated before and after the move, so that both the places they leave and
    // the places they reach are repainted.
    InvalidateGuides();
    for (int orientation = 0; orientation < 2; ++orientation) {
        std::vector<int32_t>& list = guides_[Index(orientation)];
        const int64_t limit = (orientation == 0 ? frame_->GetWidth() : frame_->GetHeight()) - 1;
        for (const size_t index : selectedGuides_[Index(orientation)]) {
            // Skips an index that no longer names a guide. The others are kept inside the frame:
            // at a width of 800, a guide at 795 moved right by ten stops at 799. The inner max
            // keeps the limits in order when the frame has no size.
            if (index < list.size())
                list[index] = static_cast<int32_t>(std::clamp<int64_t>(
                    int64_t{list[index]} + (orientation == 0 ? dx : dy), 0, std::max<int64_t>(limit, 0)));
        }
    }
    RefreshDesignAidStatus();
    InvalidateGuides();
    // With Control the near corner stays and only the far corner moves, so the arrows change the
    // size. Otherwise both corners move by the same amount and the size is kept.
    const bool resize = platform.IsControlDown();
    // Loops over a copy, so that a change to the selection while a window is being set cannot
    // invalidate the loop.
    for (Element* element : std::vector<Element*>(selection_)) {
        const Rect bounds = element->GetBounds();
        const Point farCorner(Saturated(int64_t{bounds.x2} + dx), Saturated(int64_t{bounds.y2} + dy));
        if (resize)
            SetWindowRect(element, Point(bounds.x1, bounds.y1), farCorner, 5);
        else
            SetWindowRect(element, Point(Saturated(int64_t{bounds.x1} + dx), Saturated(int64_t{bounds.y1} + dy)),
                          farCorner, kMoveHandle);
    }
    UpdatePrompt();
}

// --- Selection navigation ----------------------------------------------------------------------------------

std::vector<Design::Element*> Design::TopLevelElements() const
{
    std::vector<Element*> elements;
    const Window* const indicator = frame_->GetFocusIndicatorWindow();
    for (Window* window : frame_->GetTopLevelWindows()) {
        // Design mode's own proxy and the focus marks are no windows of the design.
        if (window == mouseProxyWindow_ || window == indicator)
            continue;
        // A window without a design interface cannot be selected or edited, so it is left out of
        // the list.
        if (Element* const element = window->GetDesignInterface())
            elements.push_back(element);
    }
    return elements;
}

void Design::SelectParent()
{
    if (!selection_.empty() && selection_.front()->GetParent() != nullptr)
        SelectOnly(selection_.front()->GetParent());
}

void Design::SelectChild()
{
    // With nothing selected, the first top-level window is taken, which gives the keyboard a way
    // into the tree. A window without children leaves the selection unchanged.
    Element* child = nullptr;
    if (selection_.empty()) {
        const std::vector<Element*> top = TopLevelElements();
        child = top.empty() ? nullptr : top.front();
    } else {
        const std::vector<Element*> children = selection_.front()->GetChildren();
        child = children.empty() ? nullptr : children.front();
    }
    if (child != nullptr)
        SelectOnly(child);
}

void Design::SelectSibling(bool previous)
{
    const Element* const first = selection_.empty() ? nullptr : selection_.front();
    // Top-level windows have no parent to list them, so they count as siblings of one another.
    const std::vector<Element*> siblings =
        first != nullptr && first->GetParent() != nullptr ? first->GetParent()->GetChildren() : TopLevelElements();
    if (siblings.empty())
        return;
    const size_t n = siblings.size();
    // Adding n before taking one away keeps the unsigned index from passing below zero. Among
    // three siblings, the previous of index 0 is (0 + 3 - 1) % 3 = 2, and the next of index 2 is
    // 0.
    const size_t i = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), first) - siblings.begin());
    // Counted within 0..n-1, so that the first one's previous is the last.
    const size_t next = previous ? (i % n + n - 1) % n : (i + 1) % n;
    SelectOnly(siblings[next]);
}

void Design::DeselectAll()
{
    InvalidateGuides();
    ClearSelection();
    selectedGuides_[0].clear();
    selectedGuides_[1].clear();
    RefreshDesignAidStatus();
    InvalidateGuides();
    UpdatePrompt();
}

// --- No-select marks and deleting ----------------------------------------------------------------------

void Design::ToggleNoSelect()
{
    // Each window flips on its own, so in a mixed selection the marked windows lose the mark and
    // the others gain it.
    for (Element* element : selection_) {
        const auto found = std::find(noSelect_.begin(), noSelect_.end(), element);
        if (found != noSelect_.end())
            noSelect_.erase(found);
        else
            noSelect_.push_back(element);
    }
    ClearSelection();
    ShowMessage("Toggled no-select state for selected windows");
}

void Design::ClearNoSelect()
{
    noSelect_.clear();
    ShowMessage("Cleared no-select state for all windows");
}

void Design::DeleteSelectedWindows()
{
    InvalidateSelection();
    std::vector<Element*> kept;
    windowsToDelete_.clear();
    // Only windows created by the layout are deleted. The others stay selected, and the selection
    // is replaced before the first deletion so that it holds none of the windows about to go.
    for (Element* element : selection_)
        (element->IsCreatedByLayout() ? windowsToDelete_ : kept).push_back(element);
    selection_ = kept;
    // A deleted window takes its children with it; those leave the list as they are forgotten.
    while (!windowsToDelete_.empty()) {
        // Takes the front element and removes it from the list before deleting it, because the
        // deletion can take further entries out of the same list. A loop holding an iterator
        // across DeleteWindow would break.
        Element* const element = windowsToDelete_.front();
        windowsToDelete_.erase(windowsToDelete_.begin());
        initialRects_.erase(element);
        for (auto& saved : abSavedRects_)
            saved.erase(element);
        element->DeleteWindow();
        // Snapshots refer to windows by pointer, and restoring one would set the bounds of a
        // deleted window. Both histories are therefore dropped, but only when a window really is
        // deleted.
        undoStack_.clear();
        redoStack_.clear();
    }
    NotifySelectionChanged();
}

void Design::DeleteSelectedGuides()
{
    InvalidateGuides();
    for (size_t orientation = 0; orientation < 2; ++orientation) {
        std::vector<int32_t>& list = guides_[orientation];
        const std::set<size_t>& selected = selectedGuides_[orientation];
        // Highest index first, so that the lower indices still name their guides.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            // With guides at 10, 20 and 30 and indices 0 and 2 selected, 30 goes first and then
            // 10, leaving 20. In rising order index 2 would be out of range after the first
            // removal, and 30 would stay.
            if (*it < list.size())
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        // The remaining guides have new indices after the removal, so neither the selected indices
        // nor a dragged one may be kept.
        selectedGuides_[orientation].clear();
        draggedGuide_[orientation].reset();
    }
    RefreshDesignAidStatus();
    InvalidateGuides();
}

// --- Display switches ----------------------------------------------------------------------------------

void Design::FlipSelectionGuides(bool& flag)
{
    // Invalidated on both sides of the flip, so that the repaint covers the selection with the
    // guides shown as well as without them.
    InvalidateSelection();
    flag = !flag;
    InvalidateSelection();
}

void Design::ToggleCenterGuides()
{
    FlipSelectionGuides(showCenterGuides_);
}

void Design::ToggleEdgeGuides()
{
    FlipSelectionGuides(showEdgeGuides_);
}

void Design::ToggleSelectionFrames()
{
    showSelectionFrames_ = !showSelectionFrames_;
    InvalidateSelection();
}

void Design::ToggleCursorGuides()
{
    InvalidateCursorGuides();
    showCursorGuides_ = !showCursorGuides_;
    UpdateCursorGuides();
    InvalidateCursorGuides();
}

// --- Find by name and the tree dump ----------------------------------------------------------------------

std::vector<std::pair<Design::Element*, int>> Design::WindowList() const
{
    std::vector<std::pair<Element*, int>> list;
    // A lambda cannot name itself, so it receives itself as an argument to recurse. Each window
    // comes before its children, with its depth beside it.
    const auto visit = [&list](const auto& self, Element* element, int depth) -> void {
        list.emplace_back(element, depth);
        for (Element* child : element->GetChildren()) {
            if (child != nullptr)
                self(self, child, depth + 1);
        }
    };
    const std::vector<Element*> top = TopLevelElements();
    // Top-level windows are listed in the reverse of the frame's order, children in their parent's
    // order. For A with child C, followed by B, the list is B at 0, A at 0 and C at 1.
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        visit(visit, *it, 0);
    return list;
}

void Design::BeginSearch()
{
    ShowMessage("Enter search text to find a window by name");
    String text = searchText_;
    if (!EditInline(text))
        return;
    // Spaces are removed here and from each name, so they never affect a match. The stored text
    // fills the field at the next search; a cancelled search leaves the earlier text in place.
    searchText_ = String(Squeezed(text));
    // Collected only after the field has closed, since windows may come and go while its message
    // loop runs.
    const std::vector<std::pair<Element*, int>> list = WindowList();
    if (list.empty())
        return;
    size_t start = 0;
    if (!selection_.empty()) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].first == selection_.front()) {
                start = i;
                break;
            }
        }
    }
    // From just after the first selected window round to it, so that a second search moves on.
    for (size_t step = 1; step <= list.size(); ++step) {
        // With five windows and the selected one at index 3, the order is 4, 0, 1, 2, 3. The
        // selected window comes last, so it is found again if it is the only match. Without a
        // match the selection stays as it was.
        Element* const candidate = list[(start + step) % list.size()].first;
        if (HoldsInOrder(Squeezed(candidate->GetName()), searchText_.Bytes())) {
            ClearSelection();
            AddToSelection(candidate);
            return;
        }
    }
}

void Design::DumpWindowTree()
{
    const std::vector<std::pair<Element*, int>> list = WindowList();
    for (size_t i = 0; i < list.size(); ++i) {
        // A line is the window's index, one tab more than its depth, and its name, so the names
        // are indented like the tree: index 3 at depth 2 gives "3", three tabs and the name.
        const std::string line = std::to_string(i) + std::string(static_cast<size_t>(list[i].second) + 1, '\t') +
                                 list[i].first->GetName().Bytes() + "\n";
        Win::OutputDebugStringA(line.c_str());
    }
    ShowMessage("Window tree dumped to debug console");
}

// --- Undo, redo and the A/B switch ------------------------------------------------------------------------

void Design::Undo()
{
    RestoreSnapshot(undoStack_, redoStack_);
}

void Design::Redo()
{
    RestoreSnapshot(redoStack_, undoStack_);
}

// Serves undo and redo alike; the two differ only in which stack is read and which receives the
// present state. An empty source stack changes nothing.
void Design::RestoreSnapshot(std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    if (from.empty())
        return;
    // The present state must be recorded before any bounds change, or the opposite command could
    // not return to it.
    to.push_back(TakeSnapshot());
    const Snapshot snapshot = std::move(from.back());
    from.pop_back();
    InvalidateSelection();
    selection_.clear();
    for (const auto& [element, entry] : snapshot) {
        // Invalidated while the window still has its old bounds, so that the frame drawn there is
        // cleared.
        InvalidateSelectionFrame(element);
        element->SetBounds(entry.bounds);
        if (entry.selected)
            AddToSelection(element, true);
    }
    NotifySelectionChanged();
}

void Design::ToggleOriginalGeometry(bool all)
{
    // Taken before anything moves, so that the switch itself can be undone.
    PushUndoSnapshot();
    std::vector<Element*> windows;
    if (all) {
        for (const auto& [element, rect] : initialRects_) {
            (void)rect;
            windows.push_back(element);
        }
    } else {
        windows = selection_;
    }
    // Selected windows and all windows have separate stores, so B and Ctrl+B each keep their own
    // state.
    std::map<Element*, Rect>& saved = abSavedRects_[all ? 1 : 0];
    InvalidateSelection();
    // An empty store means that the current geometry is showing. For a window moved from x 10 to x
    // 50, the first press saves 50 and sets 10; the second sets 50 again and empties the store.
    // Windows without a recorded initial rectangle are passed over.
    if (saved.empty()) {
        for (Element* element : windows) {
            const auto initial = initialRects_.find(element);
            if (initial == initialRects_.end())
                continue;
            saved[element] = element->GetBounds();
            element->SetBounds(initial->second);
        }
    } else {
        for (Element* element : windows) {
            const auto stored = saved.find(element);
            if (stored != saved.end())
                element->SetBounds(stored->second);
        }
        saved.clear();
    }
    // These steps repeat GeometryChanged except for clearing the saved rectangles, which the next
    // press needs in order to switch back.
    RefreshDesignAidStatus();
    InvalidateAlignmentMarks(true);
    InvalidateSelection();
    UpdatePrompt();
}

}  // namespace UI
