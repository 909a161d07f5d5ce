/*
 * Reads a folder tree from disk into nested nodes and flattens its expanded part into rows for a
 * view. SetPath fills a node through Scan, which calls SetPath on each child in turn, so one call
 * on the root reads the whole tree. All nodes count into the shared context, which bounds the
 * scan; nothing here resets that counter, so the caller does it before a new scan. Rebuilding the
 * children loses their expansion, which can be carried across as a list of paths.
 */
#include "ui/fileview/FileExplorerNode.h"

#include <algorithm>
#include <utility>

#include "QxBase/Util/DirectoryListing.h"
#include "ui/fileview/NaturalLess.h"

namespace UI {

namespace {

// Collapses every doubled backslash, again and again, until a single one is left of each run.
String CollapseDoubledBackslashes(const String& text)
{
    std::string bytes = text.Bytes();
    // Each pass starts at the front and takes out one character: a run of four backslashes needs
    // three passes to become one.
    for (size_t at = bytes.find("\\\\"); at != std::string::npos; at = bytes.find("\\\\"))
        bytes.erase(at, 1);
    return String(bytes.c_str());
}

// The file name's text after its last '.'; none without a '.'.
std::optional<std::string> ExtensionOf(const String& fileName)
{
    const size_t dot = fileName.Bytes().rfind('.');
    // "a.tar.gz" gives "gz", while "name." gives an empty extension, which is not the same as
    // none.
    if (dot == std::string::npos)
        return std::nullopt;
    return fileName.Bytes().substr(dot + 1);
}

}  // namespace

FileExplorerNode::FileExplorerNode(bool isRoot, FileExplorerTreeContext* context, int depth,
                                   std::vector<String> filters)
    : isRoot_(isRoot), context_(context), depth_(depth), filters_(std::move(filters)), expanded_(isRoot)
{
}

String FileExplorerNode::Join(const String& folder, const String& name)
{
    // The root "/" and "a" give "/a", not "//a".
    if (folder.EndsWith("/"))
        return folder + name;
    return folder + "/" + name;
}

void FileExplorerNode::SetPath(const std::optional<String>& path, const String& name, bool skipHidden, bool noFiles,
                               bool noSubfolders)
{
    path_ = path ? std::optional<String>(CollapseDoubledBackslashes(*path)) : std::nullopt;
    name_ = name;
    Scan(skipHidden, noFiles, noSubfolders);
}

bool FileExplorerNode::CountEntry() const
{
    // The entry that brings the count to 9999 still passes and the next is refused. A refused
    // entry is counted too, so from then on every loop in the tree stops at its first entry.
    // Without a context there is no limit.
    return context_ == nullptr || ++context_->entryCount <= kMaxEntries;
}

void FileExplorerNode::Scan(bool skipHidden, bool noFiles, bool noSubfolders)
{
    // Lists from an earlier scan stay in place here; AppendRows holds them back as long as there
    // is no path.
    if (!path_)
        return;
    // One pass over the folder gives both lists.
    std::vector<String> folders;
    std::vector<String> files;
    Util::ListDirectoryEntries(FilePath(*path_), folders, files);
    const uint32_t depthLimit = context_ != nullptr ? context_->depthLimit : 0;
    // The sign is tested before the cast, which would turn a negative depth into a huge one. With
    // a limit of 16, nodes at depths 0 to 16 list their sub-folders, so the deepest nodes are at
    // 17.
    if (depth_ >= 0 && static_cast<uint32_t>(depth_) <= depthLimit && !noSubfolders) {
        children_.clear();
        std::sort(folders.begin(), folders.end(), NaturalLess);
        for (const String& name : folders) {
            if (!CountEntry())
                break;
            // The child is put in the vector first and scanned there. Nodes keep no pointer to
            // their parent, so they may be relocated when the vector grows.
            children_.emplace_back(false, context_, depth_ + 1, filters_);
            // The last argument is false because noSubfolders holds for this node alone; the other
            // two settings go down the whole tree.
            children_.back().SetPath(Join(*path_, name), name, skipHidden, noFiles, false);
        }
    }
    // Files come after the complete scan of the sub-folders, so when the limit is reached deep in
    // the tree, this folder's own files are the ones left out.
    if (!noFiles)
        TakeFiles(std::move(files), skipHidden);
}

bool FileExplorerNode::Accepts(const String& fileName) const
{
    if (filters_.empty())
        return true;
    const std::optional<std::string> extension = ExtensionOf(fileName);
    if (!extension)
        return false;
    const std::string dotted = "." + *extension;
    return std::any_of(filters_.begin(), filters_.end(),
                       [&dotted](const String& filter) { return filter.Bytes() == dotted; });
}

void FileExplorerNode::ScanFiles(bool skipHidden)
{
    if (!path_)
        return;
    // The folder list is dropped: children_ and their expansion stay as they are, and the shared
    // counter runs on.
    std::vector<String> folders;
    std::vector<String> files;
    Util::ListDirectoryEntries(FilePath(*path_), folders, files);
    TakeFiles(std::move(files), skipHidden);
}

void FileExplorerNode::TakeFiles(std::vector<String> names, bool skipHidden)
{
    // Hidden files leave before the count and use up none of the limit; files that the filters
    // reject do use it.
    if (skipHidden)
        names.erase(std::remove_if(names.begin(), names.end(), [](const String& name) { return name.StartsWith("."); }),
                    names.end());
    files_.clear();
    for (const String& name : names) {
        if (!CountEntry())
            break;
        if (Accepts(name))
            files_.push_back({Join(*path_, name), name});
    }
    if (context_ != nullptr && context_->fileSorter) {
        context_->fileSorter(files_);
        return;
    }
    // Sorted through indices, so that the entries move once.
    std::vector<String> keys;
    keys.reserve(files_.size());
    for (const FileEntry& entry : files_)
        keys.push_back(entry.name.ToLower());
    // keys and files_ share their indices: the names b, A, c give the keys b, a, c and the order
    // 1, 0, 2. Names that differ only in case keep their listed order, as the sort is stable.
    std::vector<uint32_t> order(files_.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&keys](uint32_t a, uint32_t b) { return NaturalLess(keys[a], keys[b]); });
    std::vector<FileEntry> sorted;
    sorted.reserve(files_.size());
    for (uint32_t i : order)
        sorted.push_back(std::move(files_[i]));
    files_ = std::move(sorted);
}

void FileExplorerNode::AppendRows(std::vector<FileExplorerRow>& rows, int depth) const
{
    // Tested once per node, so the folder that crosses the limit still adds all its files.
    if (rows.size() > kMaxRows)
        return;
    // The root has no row of its own: called with depth 0, it gives its folders and files depth 1.
    if (!isRoot_) {
        FileExplorerRow row;
        row.kind = FileExplorerRow::kTreeRow;
        row.depth = depth;
        row.isFolder = true;
        row.expanded = expanded_;
        row.name = name_;
        row.path = path_.value_or(String());
        // Asks the disk for every folder row, at each rebuild.
        row.hasContent = path_ && Util::HasSubdirectory(FilePath(*path_));
        rows.push_back(std::move(row));
    }
    if (!expanded_ || !path_)
        return;
    for (const FileExplorerNode& child : children_)
        child.AppendRows(rows, depth + 1);
    for (const FileEntry& file : files_) {
        FileExplorerRow row;
        row.kind = FileExplorerRow::kTreeRow;
        row.depth = depth + 1;
        row.path = file.path;
        row.name = file.name;
        // With filters set, "kick.wav" is shown as "kick"; the path keeps the extension.
        if (!filters_.empty()) {
            const size_t dot = file.name.Bytes().rfind('.');
            if (dot != std::string::npos)
                row.name = String(file.name.Bytes().substr(0, dot).c_str());
        }
        rows.push_back(std::move(row));
    }
}

void FileExplorerNode::CollectExpandedPaths(std::vector<String>& paths) const
{
    if (expanded_ && path_)
        paths.push_back(*path_);
    // Goes below collapsed folders too, so that their inner state is kept for when they open
    // again.
    for (const FileExplorerNode& child : children_)
        child.CollectExpandedPaths(paths);
}

void FileExplorerNode::RestoreExpandedState(const std::vector<String>& paths)
{
    // Paths are compared as exact text here, and a folder missing from the list is collapsed.
    expanded_ = isRoot_ || (path_ && std::find(paths.begin(), paths.end(), *path_) != paths.end());
    for (FileExplorerNode& child : children_)
        child.RestoreExpandedState(paths);
}

bool FileExplorerNode::ExpandAncestorsOf(const std::vector<String>& paths)
{
    bool found = false;
    // The call stands before found, so that every child is visited; the other way round, the first
    // hit would short-circuit the rest.
    for (FileExplorerNode& child : children_)
        found = child.ExpandAncestorsOf(paths) || found;
    if (found) {
        expanded_ = true;
        return true;
    }
    for (const FileEntry& file : files_) {
        if (std::find(paths.begin(), paths.end(), file.path) != paths.end()) {
            expanded_ = true;
            return true;
        }
    }
    // The root stays expanded: it has no row through which it could be opened again.
    expanded_ = isRoot_ || !children_.empty();
    return false;
}

bool FileExplorerNode::ExpandSubtreeOf(const String& path, bool expand, std::vector<String>& expandedPaths)
{
    if (path_ && FilePath(*path_) == FilePath(path)) {
        // A std::function, because the lambda has to call itself by name.
        const std::function<void(FileExplorerNode&)> apply = [&](FileExplorerNode& node) {
            node.expanded_ = expand;
            if (node.path_)
                expandedPaths.push_back(*node.path_);
            for (FileExplorerNode& child : node.children_)
                apply(child);
        };
        apply(*this);
        return true;
    }
    for (FileExplorerNode& child : children_) {
        if (child.ExpandSubtreeOf(path, expand, expandedPaths))
            return true;
    }
    return false;
}

String FileExplorerNode::GetChildName(size_t index) const
{
    return index < children_.size() ? children_[index].name_ : String("");
}

}  // namespace UI
