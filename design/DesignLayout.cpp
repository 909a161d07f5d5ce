// Design mode's layout files and reparenting: which window's file is written or read, what the
// message line says, and moving dynamically created windows under a new parent. The files
// themselves are the window core's.

#include <algorithm>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/Cursor.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/WindowDesignInterface.h"

namespace UI {

namespace {

// The layout save mode "Save with root geometry".
constexpr uint32_t kSaveWithRootGeometryMode = 1;

std::optional<String> KeyOf(const Design::Element& element)
{
    std::optional<String> key = element.GetLayoutKey();
    if (key && key->IsEmpty())
        return std::nullopt;
    return key;
}

// The wait cursor while it lives, the previous one afterwards.
class WaitCursor {
public:
    WaitCursor() : previous_(Win::GetCursor()) { Cursor::SetSystemCursor(Cursor(Cursor::Hourglass)); }
    ~WaitCursor() { Win::SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Win::HCURSOR previous_;
};

}  // namespace

void Design::SaveLayout(int mode)
{
    if (frame_ == nullptr)
        return;
    const bool dialogShowing = frame_->VisibleActiveDialog() != nullptr;
    Element* start = !selection_.empty() ? selection_.front() : nullptr;
    if (start == nullptr && frame_->GetRootWindow() != nullptr)
        start = frame_->GetRootWindow()->GetDesignInterface();
    // Mode 1 the nearest keyed window, mode 0 the outermost: its file holds the ones inside it.
    Element* target = nullptr;
    for (Element* up = start; up != nullptr; up = up->GetParent()) {
        if (!KeyOf(*up))
            continue;
        target = up;
        if (mode == 1)
            break;
    }
    const WaitCursor wait;
    if (target != nullptr) {
        const bool flag = !dialogShowing && target->GetDesignerMode() != kSaveWithRootGeometryMode;
        if (target->SaveLayout(flag))
            ShowMessage(String("Saved layout to '%1.layout'").Arg(KeyOf(*target).value_or("[Unknown layout file]")));
        else
            ShowMessage("SaveLayout failed");
        return;
    }
    if (frame_->GetLayoutKey().IsEmpty()) {
        ShowMessage("SaveLayout failed - frame has no layout key");
        return;
    }
    if (frame_->SaveLayout())
        ShowMessage(String("Saved layout to %1.layout").Arg(frame_->GetLayoutKey()));
    else
        ShowMessage("SaveLayout failed");
}

void Design::LoadLayout()
{
    if (frame_ == nullptr)
        return;
    InvalidateSelection();
    String key;
    bool loaded = false;
    if (Window* const root = frame_->GetRootWindow()) {
        // The windows the reload deletes are forgotten one by one as they leave the frame.
        root->DeleteLayoutChildren();
        loaded = root->ReloadLayout();
        key = root->GetLayoutKey();
    } else {
        loaded = frame_->LoadLayout();
        key = frame_->GetLayoutKey();
    }
    if (!loaded) {
        ShowMessage("LoadLayout failed");
        return;
    }
    ShowMessage(String("Loaded layout from %1.layout").Arg(key));
    if (designAid_ != nullptr)
        designAid_->LayoutReloaded.Emit();
    InvalidateSelection();
}

void Design::BeginReparent(const std::vector<Element*>& windows)
{
    if (windows.empty())
        return;
    windowsToReparent_ = windows;
    pendingCommand_ = kChooseParent;
    UpdatePrompt();
}

void Design::ReparentSelection()
{
    Element* const parent = selection_.front();
    InvalidateSelection();
    // Ended first: the moves below must not choose a parent again.
    EndPendingCommand();
    // A copy: the window core reports a moved window as leaving the frame, and design mode
    // forgets it everywhere, though it lives on under its new parent.
    const std::vector<Element*> windows = windowsToReparent_;
    bool moved = false;
    for (Element* window : windows) {
        if (!window->IsCreatedByLayout())
            continue;
        const Element* const before = window->GetParent();
        parent->Reparent(window);
        // The window core refuses a parent inside the moved window's own tree.
        if (window->GetParent() == before)
            continue;
        moved = true;
        const Rect bounds = window->GetBounds();
        SetWindowRect(window, Point(bounds.x1, bounds.y1), Point(bounds.x2, bounds.y2), kMoveHandle);
    }
    windowsToReparent_.clear();
    if (!moved) {
        UpdatePrompt();
        return;
    }
    ShowMessage("Reparented " + JoinWindowNames(windows));
    if (designAid_ != nullptr)
        designAid_->WindowsReparented.Emit();
}

String Design::JoinWindowNames(const std::vector<Element*>& windows)
{
    String joined("");
    for (size_t i = 0; i < windows.size(); ++i) {
        if (i > 0)
            joined += windows.size() == 2 ? " and " : i + 1 == windows.size() ? ", and " : ", ";
        joined += windows[i]->GetName();
    }
    return joined;
}

}  // namespace UI
