#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"

namespace UI {

struct FileExplorerTreeContext;

// One visible line of a file explorer view.
struct FileExplorerRow {
    // Tree rows, and the owner's built-in entries above the tree.
    static constexpr int kTreeRow = 0;
    static constexpr int kBuiltInEntry = 1;

    int kind = kTreeRow;
    int depth = 0;
    bool isFolder = false;
    bool expanded = false;
    String name;
    String path;
    // For a folder: whether it has sub-folders on disk at the moment the rows were built; true for
    // files and built-in entries.
    bool hasContent = true;
};

// One folder of a scanned tree: its sub-folders (sorted, held by value) and its files. Scanning
// is bounded by the tree context's entry counter, so that a huge or looping preset folder (a
// symbolic link back up the tree) costs at most a fixed number of entries. [ui-thread]
class FileExplorerNode {
public:
    // A scan of a whole tree stops after this many folders and files, counted before filtering.
    static constexpr uint32_t kMaxEntries = 9999;
    // Nodes reached once the rows hold more than this many add none.
    static constexpr size_t kMaxRows = 3000;

    struct FileEntry {
        // The folder's path and the name joined with the native separator.
        String path;
        // With its extension.
        String name;
    };

    // Filters are extensions with their leading dot, matched exactly; none lists every file.
    FileExplorerNode(bool isRoot, FileExplorerTreeContext* context, int depth, std::vector<String> filters = {});
    FileExplorerNode(const FileExplorerNode&) = default;
    FileExplorerNode& operator=(const FileExplorerNode&) = default;
    virtual ~FileExplorerNode() = default;

    // Stores the path (doubled backslashes collapsed) and the name, then scans. Without a path the
    // node scans nothing and adds no rows below it.
    void SetPath(const std::optional<String>& path, const String& name, bool skipHidden, bool noFiles,
                 bool noSubfolders);
    void Scan(bool skipHidden, bool noFiles, bool noSubfolders);
    // Hidden files are those whose name starts with '.'.
    void ScanFiles(bool skipHidden);

    void AppendRows(std::vector<FileExplorerRow>& rows, int depth) const;
    void CollectExpandedPaths(std::vector<String>& paths) const;
    void RestoreExpandedState(const std::vector<String>& paths);
    // Expands every folder on the way to a file of the list; answers whether one was found below.
    bool ExpandAncestorsOf(const std::vector<String>& paths);
    // Finds the folder equal to path (as paths: case and separators ignored), expands (or
    // collapses) it and everything below, appending their paths; answers whether it was found.
    bool ExpandSubtreeOf(const String& path, bool expand, std::vector<String>& expandedPaths);
    // Empty for an index out of range.
    String GetChildName(size_t index) const;

    const std::vector<FileExplorerNode>& GetChildren() const { return children_; }
    const std::vector<FileEntry>& GetFiles() const { return files_; }
    const std::optional<String>& GetPath() const { return path_; }
    const String& GetName() const { return name_; }
    int GetDepth() const { return depth_; }
    bool IsRoot() const { return isRoot_; }
    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded) { expanded_ = expanded; }

    // The folder and the name joined with one native separator.
    static String Join(const String& folder, const String& name);

private:
    // Counts one scanned entry; false once the tree's limit is passed.
    bool CountEntry() const;
    bool Accepts(const String& fileName) const;
    // The folder's listed file names become its entries, counted, filtered and sorted.
    void TakeFiles(std::vector<String> names, bool skipHidden);

    std::vector<FileExplorerNode> children_;
    std::vector<FileEntry> files_;
    bool isRoot_ = false;
    FileExplorerTreeContext* context_ = nullptr;
    int depth_ = 0;
    std::vector<String> filters_;
    std::optional<String> path_;
    String name_;
    bool expanded_ = false;
};

// What a view shares with every node of its tree. The root node points back at it, so it stays
// where it was made.
struct FileExplorerTreeContext {
    using FileSorter = std::function<void(std::vector<FileExplorerNode::FileEntry>&)>;
    struct BuiltInEntry {
        String text;
    };

    FileExplorerTreeContext() : root(true, this, 0) {}
    FileExplorerTreeContext(const FileExplorerTreeContext&) = delete;
    FileExplorerTreeContext& operator=(const FileExplorerTreeContext&) = delete;

    // Orders each folder's files; without one they sort naturally by lower-cased name.
    FileSorter fileSorter;
    FilePath rootFolder;
    bool rootSet = false;
    FileExplorerNode root;
    std::vector<BuiltInEntry> builtInEntries;
    bool skipHidden = false;
    bool noRootSubfolders = false;
    bool noFiles = false;
    uint32_t entryCount = 0;
    // Nodes deeper than this list no sub-folders.
    uint32_t depthLimit = 16;
};

}  // namespace UI
