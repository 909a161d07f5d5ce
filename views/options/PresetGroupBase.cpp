/*
 * Opens and closes the preset browser, as a panel inside the editor or as a separate tool window,
 * and keeps the tool window's position between openings. TogglePresetBrowser picks the form and
 * signals the change. For the tool window, SaveToolWindowPlacement stores the position before
 * closing and OpenToolWindow reads it back. The methods share the pointers in parts_ and check
 * each for null before using it.
 */
#include "views/options/PresetGroupBase.h"

#include <cstdio>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/FilePath.h"
#include "platform/win/Window.h"
#include "ui/controls/DialogBase.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/fileview/FileExplorerView.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/KeyForwarding.h"
#include "views/options/PresetWindowBase.h"

namespace UI {

namespace {

// The signal takes a bool by reference, which a literal can't bind to; the parameter supplies a
// variable, and whatever a listener writes into it is dropped.
void Emit(Signal<bool&>& signal, bool value)
{
    signal.Emit(value);
}

}  // namespace

String PresetGroupBase::GetCurrentPresetName() const
{
    if (parts_.window == nullptr)
        return String();
    const std::optional<String> selected = parts_.window->GetFileView()->GetSelectedPath();
    return selected ? FilePath(*selected).BaseName() : String();
}

Native::HostWindowOptions PresetGroupBase::GetToolWindowOptions() const
{
    Native::HostWindowOptions options;
    options.toolWindow = true;
    return options;
}

bool PresetGroupBase::IsToolWindowOpen() const
{
    // The tool window's object can exist without a native window, so the handle decides whether it
    // is open.
    return parts_.toolWindow != nullptr && parts_.toolWindow->GetNativeHandle() != nullptr;
}

std::optional<Rect> PresetGroupBase::ParsePlacement(const String& text)
{
    int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    // The %n is not counted among sscanf's six results. It is stored only once the closing bracket
    // has matched, so a value still at -1 means the text broke off before it.
    int consumed = -1;
    if (std::sscanf(text.CString(), "[(%d,%d)-(%d,%d) %dx%d]%n", &left, &top, &right, &bottom, &width, &height,
                    &consumed) != 6 ||
        consumed < 0)
        return std::nullopt;
    // Right and bottom are inclusive: "[(100,50)-(499,349) 400x300]" passes, since 100 + 400 - 1 =
    // 499 and 50 + 300 - 1 = 349. A width or height of 0 fails because the far edge would lie
    // before the near one. The sums are 64-bit so that extreme numbers can't overflow.
    if (int64_t{right} != int64_t{left} + width - 1 || int64_t{bottom} != int64_t{top} + height - 1 || right < left ||
        bottom < top)
        return std::nullopt;
    // Rect takes both horizontal edges first, then the vertical ones.
    return Rect(left, right, top, bottom);
}

void PresetGroupBase::TogglePresetBrowser()
{
    if (parts_.shownInline && parts_.inlinePanel != nullptr) {
        Dialog::Base& panel = *parts_.inlinePanel;
        // A panel still on its way in counts as shown, so a second toggle closes it.
        if (panel.GetState() == Dialog::Base::kShown || panel.GetState() == Dialog::Base::kShowing) {
            panel.Close();
            Emit(BrowserVisibilityChanged, false);
            return;
        }
        if (parts_.window != nullptr)
            parts_.window->PrepareToShow();
        panel.Show();
        Emit(BrowserVisibilityChanged, true);
        return;
    }
    if (parts_.toolWindow == nullptr)
        return;
    if (IsToolWindowOpen()) {
        // Must precede Close, because the position is read from the open window.
        SaveToolWindowPlacement();
        parts_.toolWindow->Close();
        Emit(BrowserVisibilityChanged, false);
        return;
    }
    OpenToolWindow();
    Emit(BrowserVisibilityChanged, true);
}

void PresetGroupBase::OpenToolWindow()
{
    Native::HostWindow* tool = parts_.toolWindow;
    if (tool == nullptr)
        return;
    String placement;
    int32_t offsetX = kDefaultOffset;
    int32_t offsetY = kDefaultOffset;
    if (parts_.settings != nullptr) {
        placement = parts_.settings->GetString(GetPlacementValueName(), "");
        offsetX = parts_.settings->GetInt(GetOffsetXValueName(), kDefaultOffset);
        offsetY = parts_.settings->GetInt(GetOffsetYValueName(), kDefaultOffset);
    }
    std::optional<Rect> rect = ParsePlacement(placement);
    // Without a usable placement the window goes beside the main one: a client origin of (200,100)
    // with offsets 30 and 40 gives (230,140).
    if (!rect) {
        const Point origin = parts_.mainHost != nullptr ? parts_.mainHost->GetClientOrigin() : Point(0, 0);
        // The window's preferred size in the display's pixels.
        const Size size = tool->PixelSize(parts_.window != nullptr ? parts_.window->GetPreferredSize() : Size(0, 0));
        rect = Rect::FromPointAndSize(Point(origin.x + offsetX, origin.y + offsetY), size);
    }

    Win::HWND target = parts_.mainHost != nullptr ? parts_.mainHost->GetNativeHandle() : nullptr;
    const auto* mainNative = dynamic_cast<Native::HostWindowWindows*>(parts_.mainHost);
    // Climbs one parent per level and stops early at a window without one; with 2 levels the
    // target is the grandparent. A main host of another type gives 0 levels, leaving the main
    // window itself as target.
    for (uint32_t level = mainNative != nullptr ? mainNative->GetUnhandledKeyLevels() : 0; level > 0 && target;
         --level) {
        Win::HWND parent = Win::GetParent(target);
        if (parent == nullptr)
            break;
        target = parent;
    }

    tool->OpenAt(nullptr, parts_.mainHost != nullptr ? parts_.mainHost->GetNativeHandle() : nullptr,
                 GetToolWindowTitle(), *rect, true, GetToolWindowOptions(), true);
    if (tool->GetFrame() != nullptr)
        FrameSurface::Of(tool->GetFrame())->SetPaintEnabled(true);
    if (auto* native = dynamic_cast<Native::HostWindowWindows*>(tool)) {
        native->SetUnhandledKeyForwarding(0, Native::PostsForwardedKeys(hostExecutableName_));
        native->SetUnhandledKeyTarget(target);
    }
    if (parts_.window != nullptr)
        parts_.window->PrepareToShow();
    Emit(ToolWindowVisibilityChanged, true);
    tool->RaiseToTop(true, true);
}

void PresetGroupBase::SaveToolWindowPlacement()
{
    // Sent ahead of the null checks, so listeners hear of the hiding even when nothing can be
    // stored.
    Emit(ToolWindowVisibilityChanged, false);
    Native::HostWindow* tool = parts_.toolWindow;
    if (tool == nullptr || parts_.settings == nullptr)
        return;
    // This text has to stay in the form ParsePlacement reads, or the next opening uses the offsets
    // instead.
    parts_.settings->SetString(GetPlacementValueName(), tool->GetRestoredRect().ToString());
    const Point toolOrigin = tool->GetClientOrigin();
    const Point mainOrigin = parts_.mainHost != nullptr ? parts_.mainHost->GetClientOrigin() : Point(0, 0);
    // Stored relative to the main window, matching the sum in OpenToolWindow: 230 - 200 = 30.
    parts_.settings->SetInt(GetOffsetXValueName(), toolOrigin.x - mainOrigin.x);
    parts_.settings->SetInt(GetOffsetYValueName(), toolOrigin.y - mainOrigin.y);
}

}  // namespace UI
