// The Design Aid's command menu: every design command with the key that runs it in design mode,
// disabled where it cannot run now.

#include <algorithm>
#include <functional>
#include <memory>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/WindowTree.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/platform/Menu.h"

namespace UI {

namespace {

// Substituted for %1 in the entries of a control-key combination.
constexpr const char* kControlPrefix = "ctrl+";

}  // namespace

// Reads the state of the live frame's design once, turns it into enabled and checked flags, and
// lets a picked entry do no more than store its command in a local. That command runs last, after
// the menu object is destroyed, and only if the live design is still the one the menu was built
// from. The check matters because most commands hold a raw pointer to that design, which would
// dangle if its frame went away while the menu was open.
void DesignAid::ShowCommandMenu()
{
    Design* const design = LiveDesign();
    if (design == nullptr)
        return;
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    std::unique_ptr<Native::PopupMenu> menu(platform.CreatePopupMenu());
    if (menu == nullptr)
        return;

    const std::vector<Element*>& selection = design->GetSelection();
    const Element* const first = selection.empty() ? nullptr : selection.front();
    // The parent, sibling and child entries go by the first selected element alone, however many
    // are selected.
    const Element* const parent = first != nullptr ? first->GetParent() : nullptr;
    // One selected guide in either list is enough, even with no window selected.
    const bool anySelected =
        !selection.empty() || !design->GetSelectedGuides(0).empty() || !design->GetSelectedGuides(1).empty();
    // The children include the selected element itself, so a count of 1 means it has no sibling
    // and a count of 2 means it has one.
    const bool hasSiblings = parent != nullptr && parent->GetChildren().size() > 1;
    const bool several = selection.size() >= 2;
    // Tests the panel's own selection rather than the design's. The empty check is needed because
    // all_of is true for an empty range, which would enable reparenting with nothing selected.
    const bool allDynamic = !selection_.empty() && std::all_of(selection_.begin(), selection_.end(),
                                                               [](const Element* e) { return e->IsCreatedByLayout(); });

    // The chosen entry's command, run after the menu is gone.
    std::function<void()> chosen;
    const auto add = [&](const String& text, bool enabled, bool checked, std::function<void()> command) {
        // Taken before the item is added, so it is the new entry's own index: with 5 items
        // present, the new one is number 5.
        const size_t index = menu->GetItems().size();
        const std::shared_ptr<Signal<>> signal =
            menu->AddItem(false, text, checked, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr);
        menu->SetItemEnabled(index, enabled);
        // The slot copies the command, since the parameter is gone when this lambda returns, but
        // refers to the local that receives it, so the slot must not fire after this method ends.
        if (signal != nullptr)
            signal->Connect(*menu, [&chosen, command] { chosen = command; });
    };
    const auto separator = [&] {
        menu->AddItem(true, String(""), false, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr);
    };
    // "Deselect (%1D)" becomes "Deselect (ctrl+D)", and "shift+%1Z" becomes "shift+ctrl+Z".
    const auto withControl = [](const char* text) { return String(text).Arg(kControlPrefix); };

    add(withControl("Deselect (%1D)"), anySelected, false, [design] { design->DeselectAll(); });
    add("Select parent (P)", parent != nullptr, false, [design] { design->SelectParent(); });
    add("Select next sibling (N, tab)", hasSiblings, false, [design] { design->SelectSibling(false); });
    add("Select previous sibling (shift+N, shift+tab)", hasSiblings, false, [design] { design->SelectSibling(true); });
    add("Select child (C)", first != nullptr && !first->GetChildren().empty(), false,
        [design] { design->SelectChild(); });
    // The check mark shows the flag as it is while the menu is built; the command flips it.
    add("Show selection frames (\\)", true, design->GetShowSelectionFrames(),
        [design] { design->ToggleSelectionFrames(); });
    add("Show guides at the centers of selected windows ([)", true, design->GetShowCenterGuides(),
        [design] { design->ToggleCenterGuides(); });
    add("Show guides at the edges of selected windows (])", true, design->GetShowEdgeGuides(),
        [design] { design->ToggleEdgeGuides(); });
    add("Show guides projecting from cursor (I)", true, design->GetShowCursorGuides(),
        [design] { design->ToggleCursorGuides(); });
    add("Mark selected windows as no-select (1)", !selection.empty(), false, [design] { design->ToggleNoSelect(); });
    add("Clear no-select state for all windows. Allows all windows to be selected (2)", !design->GetNoSelect().empty(),
        false, [design] { design->ClearNoSelect(); });
    // Windows or guides alone enable this entry, so the command makes both calls whichever kind is
    // selected.
    add("Delete selected windows and guides (delete)", anySelected, false, [design] {
        design->DeleteSelectedWindows();
        design->DeleteSelectedGuides();
    });
    separator();
    add("Make new window (M)", true, false, [this] { ShowWindowMaker(); });
    separator();
    // The selection is copied when the command runs, so the callee gets a list separate from the
    // design's own.
    add("Reparent selected windows (R)", allDynamic, false,
        [design] { design->BeginReparent(std::vector<Element*>(design->GetSelection())); });
    separator();
    add("Find window by name (F)", true, false, [design] { design->BeginSearch(); });
    add("Dump window tree to debug console (J)", true, false, [design] { design->DumpWindowTree(); });
    add("Show window tree tool (T)", true, false, [this] { ShowWindowTree(); });
    separator();
    add("Align objects to min X or Y (A)", several, false, [design] { design->BeginAlign(Design::kAlignMinimum); });
    add("Align objects to max X or Y (shift+A)", several, false,
        [design] { design->BeginAlign(Design::kAlignMaximum); });
    add("Space objects evenly (S)", several, false, [design] { design->BeginSpaceEvenly(); });
    separator();
    add(withControl("Undo most recent geometry change (%1Z)"), !design->GetUndoStack().empty(), false,
        [design] { design->Undo(); });
    add(withControl("Redo most recent geometry change (shift+%1Z)"), !design->GetRedoStack().empty(), false,
        [design] { design->Redo(); });
    // False limits the switch to the selected windows; true, in the next entry, covers all of
    // them.
    add("A/B selected windows between original and current geometries (B)", true, false,
        [design] { design->ToggleOriginalGeometry(false); });
    add(withControl("A/B all windows between original and current geometries (%1B)"), true, false,
        [design] { design->ToggleOriginalGeometry(true); });
    add(withControl("Reload layout from layout file (%1L)"), true, false, [design] { design->LoadLayout(); });
    separator();
    // The four act on the window tree tool once it is open.
    const auto onTree = [this](void (*command)(WindowTree&)) {
        // The tool pointer is read when the command runs, not when the menu is built, so these
        // entries stay enabled and do nothing while there is no tree. A plain function pointer
        // suffices because the lambdas passed in capture nothing.
        return [this, command] {
            if (windowTree_ != nullptr)
                command(*windowTree_);
        };
    };
    add("Show children of selected windows in Window Tree (+)", true, false,
        onTree([](WindowTree& tree) { tree.SetSelectionExpanded(true); }));
    add("Hide children of selected windows in Window Tree (-)", true, false,
        onTree([](WindowTree& tree) { tree.SetSelectionExpanded(false); }));
    add("Select previous window in Window Tree (9)", true, false,
        onTree([](WindowTree& tree) { tree.SelectPrevious(); }));
    add("Select next window in Window Tree (0)", true, false, onTree([](WindowTree& tree) { tree.SelectNext(); }));
    separator();
    add("Show palette editor (console: 'editpalette')", true, false, [this] {
        if (Canvas* const canvas = GetCanvas())
            canvas->ShowPaletteEditor(this);
    });

    // Zeroed first, so the menu would open at 0, 0 if the cursor position could not be read.
    Win::POINT cursor{};
    Win::GetCursorPos(&cursor);
    // Returns once the menu has closed; if it was dismissed without a choice, no command is stored
    // and nothing runs.
    menu->Track(OwnerWindow(), Point(cursor.x, cursor.y));
    menu.reset();
    // The menu's own loop may have taken the frame away meanwhile.
    if (chosen && LiveDesign() == design)
        chosen();
}

}  // namespace UI
