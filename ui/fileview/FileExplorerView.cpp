/*
 * Presents a scanned folder tree as a flat list of rows, with a selection, marked paths and a
 * scroll bar. Refresh drives it: SetRootFolder scans the disk into the context's root node, the
 * expansion follows from the selection, and RebuildRows flattens the result into rows_. A change
 * in the nodes shows only after RebuildRows, which also updates the scroll bar and invalidates the
 * view. Selection changes are announced through changed_, to which accessibility listeners
 * connect.
 */
#include "ui/fileview/FileExplorerView.h"

#include <algorithm>

#include "QxBase/Util/FileIdentity.h"
#include "QxBase/Util/FilePath.h"
#include "ui/controls/SimpleScrollBar.h"
#include "ui/core/ScopedCursor.h"
#include "ui/platform/AccessibilityServerRoot.h"

namespace UI {

FileExplorerView::FileExplorerView(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), scrollBar_(new SimpleScrollBar(frame, this, name + " Scroll Bar", kVertical))
{
    scrollBar_->Hide();
    Native::AnnounceControl(this);
}

String FileExplorerView::GetAccessibleValueText() const
{
    const std::optional<String> name = GetSelectedItemName();
    return name ? FilePath(*name).BaseName() : String("No selection");
}

void FileExplorerView::ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot)
{
    changed_.Connect(tracker, std::move(slot));
}

std::optional<String> FileExplorerView::GetSelectedItemName() const
{
    const std::optional<String> path = GetSelectedPath();
    if (!path)
        return std::nullopt;
    return FilePath(*path).FileName();
}

void FileExplorerView::SetSelectedPath(const std::optional<String>& path)
{
    std::vector<String> selection;
    if (path)
        selection.push_back(*path);
    // With a and b selected, setting b is still a change, since it leaves b alone. The signal
    // comes last, so its slots read the new selection.
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    Invalidate();
    changed_.Emit();
}

void FileExplorerView::AddSelectedPath(const String& path)
{
    // A path already selected keeps its place: adding a, b and a again leaves b as the one
    // GetSelectedPath returns.
    if (std::find(selection_.begin(), selection_.end(), path) != selection_.end())
        return;
    selection_.push_back(path);
    Invalidate();
    changed_.Emit();
}

void FileExplorerView::ClearSelection()
{
    SetSelectedPath(std::nullopt);
}

std::optional<String> FileExplorerView::GetSelectedPath() const
{
    if (selection_.empty())
        return std::nullopt;
    return selection_.back();
}

void FileExplorerView::AddMarkedPath(const String& path)
{
    // Marks neither repaint nor signal, unlike the selection.
    if (std::find(marked_.begin(), marked_.end(), path) == marked_.end())
        marked_.push_back(path);
}

void FileExplorerView::ClearMarked()
{
    marked_.clear();
}

std::optional<String> FileExplorerView::GetLastMarkedPath() const
{
    if (marked_.empty())
        return std::nullopt;
    return marked_.back();
}

String FileExplorerView::StripTrailingBackslash(const String& text)
{
    // A lone root separator is the root itself.
    if (text.Length() > 1 && (text.EndsWith("\\") || text.EndsWith("/")))
        return text.Left(text.Length() - 1);
    return text;
}

void FileExplorerView::SetRootFolder(const String& folder)
{
    const String stripped = StripTrailingBackslash(folder);
    const FilePath path(stripped);
    // Both sides are put in directory form, so that a trailing separator does not make one folder
    // look like two. The same root again is not rescanned, which keeps the nodes' expansion.
    if (context_.rootSet &&
        FilePath(FilePath::AsDirectory(path.Text())) == FilePath(FilePath::AsDirectory(context_.rootFolder.Text())))
        return;
    // Without the reset, entries of the former scan would count against the limit of this one.
    context_.entryCount = 0;
    const std::optional<String> scanned = path.IsEmpty() ? std::nullopt : std::optional<String>(path.Text());
    context_.root.SetPath(scanned, path.DisplayName(), context_.skipHidden, context_.noFiles,
                          context_.noRootSubfolders);
    context_.rootFolder = path;
    context_.rootSet = true;
}

void FileExplorerView::RebuildRows()
{
    rows_.clear();
    for (const TreeContext::BuiltInEntry& entry : context_.builtInEntries) {
        Row row;
        row.kind = Row::kBuiltInEntry;
        // The same depth as the top folders of the tree, whose root takes up depth 0 without a
        // row.
        row.depth = 1;
        row.name = entry.text;
        row.path = entry.text;
        row.hasContent = true;
        rows_.push_back(std::move(row));
    }
    context_.root.AppendRows(rows_, 0);
    UpdateScrollBar();
    Invalidate();
}

void FileExplorerView::UpdateScrollBar()
{
    // In pixels, multiplied in 64 bits: 20 rows of 18 in a height of 300 leave 60 to scroll. 10
    // such rows give -120, which hides the bar and returns the list to the top.
    const int64_t overflow = static_cast<int64_t>(rows_.size()) * rowHeight_ - GetHeight();
    if (overflow < 0) {
        firstVisibleRow_ = 0;
        scrollBar_->Hide();
    } else {
        scrollBar_->Show();
    }
    // The bar works in pixels while firstVisibleRow_ counts rows: row 5 at a height of 18 is
    // position 90.
    scrollBar_->SetRange(0, static_cast<int32_t>(overflow), firstVisibleRow_ * rowHeight_, GetHeight());
}

void FileExplorerView::RevealSelection()
{
    std::optional<String> path = GetSelectedPath();
    if (!path)
        path = GetLastMarkedPath();
    if (!path)
        return;
    const FilePath parent = FilePath(*path).Parent();
    // ExpandSubtreeOf opens everything below its match, so for an item directly in the root it
    // would open the whole tree.
    if (!Util::IsSameFileSystemObject(parent, GetRootFolder()))
        context_.root.ExpandSubtreeOf(FilePath::AsDirectory(parent.Text()), true, expandedPaths_);
    // ScrollToPath searches rows_, so the newly opened folders need their rows first.
    RebuildRows();
    ScrollToPath(*path);
}

void FileExplorerView::ScrollToPath(const String& path)
{
    const bool absolute = !FilePath::IsRelative(path);
    const FilePath target(path);
    const auto names = [&](const Row& row) {
        // Two absolute paths match when they lead to the same object on disk, however they are
        // spelled; otherwise, as for a built-in entry's plain text, the strings must be equal.
        if (absolute && !FilePath::IsRelative(row.path))
            return Util::IsSameFileSystemObject(FilePath(row.path), target);
        return row.path == path;
    };
    const auto found = std::find_if(rows_.begin(), rows_.end(), names);
    if (found == rows_.end() || scrollBar_->IsRangeEmpty() || GetHeight() < rowHeight_)
        return;
    const int32_t row = static_cast<int32_t>(found - rows_.begin());
    int32_t first = firstVisibleRow_;
    // The last row that fits completely. With a height of 100, rows of 20 and first at 3, it is 7:
    // row 10 moves first to 6, and row 1 moves it to 1.
    const int32_t last = first + GetHeight() / rowHeight_ - 1;
    if (row > last)
        first += row - last;
    else if (row < first)
        first -= first - row;
    // The row was found, so rows_ is not empty and the upper bound is at least 0.
    firstVisibleRow_ = std::clamp(first, 0, static_cast<int32_t>(rows_.size()) - 1);
    RebuildRows();
}

void FileExplorerView::Refresh()
{
    if (scanned_)
        return;
    ScopedCursor wait;
    SetRootFolder(rootFolderText_);
    firstVisibleRow_ = 0;
    RebuildRows();
    // Needs the scanned nodes, so it cannot run before SetRootFolder.
    context_.root.ExpandAncestorsOf(selection_);
    expandedPaths_.clear();
    context_.root.CollectExpandedPaths(expandedPaths_);
    context_.root.RestoreExpandedState(expandedPaths_);
    // CollectExpandedPaths only appends, so the list is emptied before each collection.
    expandedPaths_.clear();
    context_.root.CollectExpandedPaths(expandedPaths_);
    // The expansion has changed since the rows were last built.
    RebuildRows();
    // Set before the signal, so that a slot calling Refresh returns at once.
    scanned_ = true;
    Refreshed.Emit();
}

}  // namespace UI
