#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "ui/core/Window.h"

namespace Quendle {
class DesignInterface;
}

namespace UI {

struct DIBits;
class Font;
class ScrollView;
class TreeList;
class TreeListItem;

// The filters a row collection applies, as the list holds them. Below a selected node the lineage
// filter, and below a node whose label matches the search, no longer apply: the collection passes
// on whether they still do.
struct TreeFilter {
    bool lineage = false;
    String search;
    bool hasProperty = false;
    bool valueFilterOn = false;
    String value;
    // The list's property name, read when hasProperty is set.
    String propertyName;
};

// One node of a tree list's data. Every key is the design interface of the window the row stands
// for; the list reads the layout key and the property table through it. UI thread only.
class TreeNode : public Trackable {
public:
    TreeNode(TreeList* owner, const String& label, Quendle::DesignInterface* key, TreeNode* parent);

    bool Matches(const TreeFilter& filter) const
    {
        const bool search = !filter.search.IsEmpty();
        return Matches(filter, filter.lineage, search, LabelHit(filter, filter.lineage, search));
    }
    bool SubtreeMatches(const TreeFilter& filter) const
    {
        const bool search = !filter.search.IsEmpty();
        return SubtreeMatches(filter, filter.lineage, search, LabelHit(filter, filter.lineage, search));
    }
    // The rows below this node (not the node itself), in display order; with all, every node
    // regardless of collapse and filters.
    void CollectRows(std::vector<std::shared_ptr<TreeNode>>& out, bool all, const TreeFilter& filter);
    // The property's text as the layout writer saves it; none when the window has no property of
    // the list's property name.
    std::optional<String> GetPropertyValue(const String& propertyName) const;
    // The window's layout key, or an empty text.
    String GetSecondaryText() const;
    // The label lower-cased, kept while the label stays.
    const String& GetLowerLabel() const;
    bool LabelContains(const String& lowerSearch) const
    {
        return GetLowerLabel().Bytes().find(lowerSearch.Bytes()) != std::string::npos;
    }

    String label;
    Quendle::DesignInterface* key = nullptr;
    int32_t depth = 0;
    uint32_t id = 0;
    TreeList* owner = nullptr;
    TreeNode* parent = nullptr;
    std::vector<std::shared_ptr<TreeNode>> children;
    TreeListItem* item = nullptr;
    bool selected = false;
    bool collapsed = true;

private:
    // Whether the search still applies here and the label holds it: tested once per node and
    // visit, for the match and for what shows below.
    bool LabelHit(const TreeFilter& filter, bool lineage, bool search) const
    {
        return search && !lineage && LabelContains(filter.search);
    }
    bool Matches(const TreeFilter& filter, bool lineage, bool search, bool labelHit) const;
    bool SubtreeMatches(const TreeFilter& filter, bool lineage, bool search, bool labelHit) const;
    // Hands every collected row to emit, as the child entry of its parent that holds it.
    template <typename Emit>
    void VisitRows(const Emit& emit, bool all, const TreeFilter& filter, bool lineage, bool search);

    friend class TreeList;
    // The refresh that last placed the node's row.
    uint64_t listedIn_ = 0;
    mutable String lowerLabel_;
    mutable String lowerLabelOf_;
    mutable bool lowerLabelMade_ = false;
};

// The window of one row, 600 x 18, a child of the list's scroll view: the expander box, the label
// from a cached pre-rendered bitmap, the layout key beside it and the filtered property's text at
// the right. UI thread only.
class TreeListItem : public Window {
public:
    static constexpr int32_t kWidth = 600;
    static constexpr int32_t kHeight = 18;

    TreeListItem(Frame* frame, Window* scrollView, const std::shared_ptr<TreeNode>& node);

    Signal<> clicked;
    Signal<> toggleRequested;

    // Inclusive, 9 x 9 pixels centred on the depth's connector line.
    Rect GetExpanderRect() const;
    std::shared_ptr<TreeNode> GetNode() const { return node_.lock(); }
    // The label's cached bitmap, null before the first paint.
    const std::shared_ptr<DIBits>& GetLabelBitmap() const { return labelBits_; }

    String GetTypeName() const override { return "TreeListItem"; }
    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;

private:
    // Throws when the node has expired, which the list never lets happen while the row lives.
    std::shared_ptr<TreeNode> LockedNode() const;

    std::weak_ptr<TreeNode> node_;
    Font* labelFont_ = nullptr;
    String labelText_;
    uint32_t labelColor_ = 0;
    float labelScale_ = 0.0f;
    std::shared_ptr<DIBits> labelBits_;
};

// Draws the dotted connector lines of the shown rows, under them in the content. UI thread only.
class TreeListLineOverlay : public Window {
public:
    TreeListLineOverlay(Frame* frame, Window* scrollView, const String& name) : Window(frame, scrollView, name) {}

    std::vector<std::shared_ptr<TreeNode>> rows;

    String GetTypeName() const override { return "TreeListLineOverlay"; }
    void Paint(DrawContext& dc) override;
};

// A tree of labelled rows in a scroll view: expand and collapse, plain, Ctrl and Shift clicks,
// next and previous, and filters by text, by the lineage of the selected rows and by a named
// property and its value. Rows are added in batches and shown by Refresh. UI thread only.
class TreeList : public Window {
public:
    static constexpr int32_t kRowHeight = 18;
    static constexpr int32_t kIndent = 16;
    static constexpr const char* kRootLabel = "----TreeList Root Node----";

    struct AddResult {
        uint32_t id = 0;
        bool added = false;
    };

    TreeList(Frame* frame, Window* parent, const String& name);
    ~TreeList() override;

    // Emitted after a user's click or step with the selected ids in pre-order.
    Signal<std::vector<uint32_t>&> selectionChanged;

    // [ui-thread] Under the root for a null parent key; nothing for a parent key without a node.
    // Shown by the next Refresh.
    AddResult AddItem(const String& label, Quendle::DesignInterface* parentKey, Quendle::DesignInterface* key);
    // [ui-thread] The row and its subtree's rows; the rows below move up.
    void RemoveItem(uint32_t id);
    // [ui-thread] Every row goes; ids are never given again.
    void Clear();
    void SetSelection(const std::vector<uint32_t>& ids);
    void DeselectItems(const std::vector<uint32_t>& ids);
    // [ui-thread] Expands the selected rows' ancestors and scrolls to the current row, which
    // follows the selection.
    void RevealSelection();
    void SelectAdjacent(bool down);
    void SetSearchText(const String& text);
    // [ui-thread] Whether the name changed (and the rows were refreshed).
    bool SetPropertyNameFilter(const String& name);
    void SetPropertyValueFilter(bool enabled, const String& value);
    // [ui-thread] The caller refreshes and reveals.
    void SetLineageOnly(bool on) { lineageOnly_ = on; }
    std::vector<std::shared_ptr<TreeNode>> GetAllNodes() const;
    std::vector<std::shared_ptr<TreeNode>> GetVisibleNodes() const;
    void Refresh();
    void OnItemClicked(const std::shared_ptr<TreeNode>& node);
    void OnItemToggled(const std::shared_ptr<TreeNode>& node);

    ScrollView* GetScrollView() const { return scrollView_; }
    TreeListLineOverlay* GetLineOverlay() const { return lineOverlay_; }
    const std::shared_ptr<TreeNode>& GetRoot() const { return root_; }
    TreeNode* FindNode(const Quendle::DesignInterface* key) const;
    TreeListItem* FindItem(uint32_t id) const;
    const String& GetSearchText() const { return searchText_; }
    const String& GetPropertyName() const { return propertyName_; }
    bool IsLineageOnly() const { return lineageOnly_; }
    const std::shared_ptr<TreeNode>& GetAnchor() const { return anchor_; }
    const std::shared_ptr<TreeNode>& GetCurrent() const { return current_; }

    String GetTypeName() const override { return "TreeList"; }
    void Layout() override;

private:
    TreeFilter Filter() const;
    std::vector<uint32_t> SelectedIds() const;
    void InvalidateRow(const TreeNode& node) const;
    // Deletes the rows' windows below the node, deepest last, and drops the nodes.
    void ReleaseBelow(TreeNode& node);
    // Hands the rows to display to emit, in display order.
    template <typename Emit>
    void VisitVisibleRows(const Emit& emit) const;

    std::shared_ptr<TreeNode> root_;
    ScrollView* scrollView_ = nullptr;
    TreeListLineOverlay* lineOverlay_ = nullptr;
    uint32_t lastId_ = 0;
    bool lineageOnly_ = false;
    String searchText_;
    String propertyValueFilter_;
    String propertyName_;
    bool propertyValueFilterOn_ = false;
    bool hasPropertyName_ = false;
    std::map<uint32_t, TreeListItem*> itemsById_;
    std::map<const Quendle::DesignInterface*, TreeNode*> nodesByKey_;
    std::shared_ptr<TreeNode> anchor_;
    std::shared_ptr<TreeNode> current_;
    // Rows added since the last refresh: shown windows that no refresh has placed yet.
    std::vector<std::weak_ptr<TreeNode>> unplaced_;
    uint64_t refreshCount_ = 0;
    // The rows a refresh shows, kept between refreshes so that a refresh allocates nothing.
    std::vector<const std::shared_ptr<TreeNode>*> shownRows_;
    // The overlay's rows of the refresh before the last, their storage reused by the next one.
    std::vector<std::shared_ptr<TreeNode>> previousRows_;
};

}  // namespace UI
