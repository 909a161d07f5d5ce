#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/fileview/FileExplorerNode.h"
#include "ui/core/Window.h"

namespace UI {

class ScrollBar;

// The rows of a scanned preset folder: a tree of folders and files flattened into lines, with a
// selection, a second (marked) list, the expanded folders and a vertical scroll position. The
// accessibility tree reads its selected item and follows its changes. The view scans once; its
// owner clears the scanned flag when the folder changes. [ui-thread]
class FileExplorerView : public Window {
public:
    using TreeContext = FileExplorerTreeContext;
    using Row = FileExplorerRow;
    static constexpr int32_t kDefaultRowHeight = 18;

    FileExplorerView(Frame* frame, Window* parent, const String& name);

    // The last component of the last selected path; none without a selection.
    std::optional<String> GetSelectedItemName() const;
    // The selection becomes this one path, or empty.
    void SetSelectedPath(const std::optional<String>& path);
    // Emitted whenever the selection list changes.
    Signal<>& GetChangeSignal() { return changed_; }

    // Appends the path unless the same text is selected already.
    void AddSelectedPath(const String& path);
    void ClearSelection();
    std::optional<String> GetSelectedPath() const;
    const std::vector<String>& GetSelectedPaths() const { return selection_; }
    void AddMarkedPath(const String& path);
    void ClearMarked();
    std::optional<String> GetLastMarkedPath() const;
    const std::vector<String>& GetMarkedPaths() const { return marked_; }

    // One trailing separator is dropped; the same folder again (as paths) rescans nothing.
    void SetRootFolder(const String& folder);
    // The folder the tree was scanned from.
    virtual FilePath GetRootFolder() const { return context_.rootFolder; }
    void RebuildRows();
    void UpdateScrollBar();
    void RevealSelection();
    void ScrollToPath(const String& path);
    // Scans the root-folder text, opens the folders on the way to the selection and rebuilds the
    // rows, under the wait cursor; nothing once scanned.
    void Refresh();

    TreeContext& GetTreeContext() { return context_; }
    const TreeContext& GetTreeContext() const { return context_; }
    const std::vector<Row>& GetRows() const { return rows_; }
    const std::vector<String>& GetExpandedPaths() const { return expandedPaths_; }
    int32_t GetRowHeight() const { return rowHeight_; }
    void SetRowHeight(int32_t height) { rowHeight_ = height > 0 ? height : 1; }
    int32_t GetFirstVisibleRow() const { return firstVisibleRow_; }
    void SetFirstVisibleRow(int32_t row) { firstVisibleRow_ = row; }
    ScrollBar* GetScrollBar() const { return scrollBar_; }
    const String& GetRootFolderText() const { return rootFolderText_; }
    void SetRootFolderText(const String& text) { rootFolderText_ = text; }
    bool IsScanned() const { return scanned_; }
    void SetScanned(bool scanned) { scanned_ = scanned; }
    // The row of the current preset while it has unsaved changes.
    const std::optional<String>& GetModifiedEntry() const { return modifiedEntry_; }
    void SetModifiedEntry(const std::optional<String>& path) { modifiedEntry_ = path; }

    // Removes one trailing separator.
    static String StripTrailingBackslash(const String& text);

    Signal<> Refreshed;

    String GetTypeName() const override { return "FileExplorerView"; }
    // A control: the accessibility tree mirrors it but not its children.
    ControlKind GetControlKind() const override { return ControlKind::kControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kList; }
    // The selected item's file name without its extension, or "No selection".
    String GetAccessibleValueText() const override;
    void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot) override;

private:
    Signal<> changed_;
    TreeContext context_;
    std::optional<String> modifiedEntry_;
    std::vector<String> selection_;
    std::vector<String> marked_;
    std::vector<Row> rows_;
    int32_t rowHeight_ = kDefaultRowHeight;
    ScrollBar* scrollBar_ = nullptr;
    int32_t firstVisibleRow_ = 0;
    std::vector<String> expandedPaths_;
    String rootFolderText_;
    bool scanned_ = false;
};

}  // namespace UI
