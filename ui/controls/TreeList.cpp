#include "ui/controls/TreeList.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF888888u;
constexpr uint32_t kHighlight = 0xFFFFFF00u;
constexpr uint8_t kShadeAlpha = 136;
// The label starts this far right of the node's connector line.
constexpr int32_t kLabelInset = 10;
constexpr int32_t kTextTop = 2;
// The gap between the label and the layout key after it.
constexpr int32_t kSecondaryGap = 20;

Font* DefaultFont(const Window& window)
{
    Canvas* const canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetFont() : nullptr;
}

}  // namespace

// --- TreeNode ----------------------------------------------------------------------------------------

TreeNode::TreeNode(TreeList* list, const String& text, Quendle::DesignInterface* nodeKey, TreeNode* parentNode)
    : label(text), key(nodeKey), depth(parentNode != nullptr ? parentNode->depth + 1 : 0), owner(list),
      parent(parentNode)
{
}

std::optional<String> TreeNode::GetPropertyValue(const String& propertyName) const
{
    if (key == nullptr || propertyName.IsEmpty())
        return std::nullopt;
    const Util::PropertyHolder* const holder = key->GetPropertyHolder();
    if (holder == nullptr)
        return std::nullopt;
    const Util::PropertyHolder::Property* const property = holder->FindProperty(propertyName);
    if (property == nullptr)
        return std::nullopt;
    String name;
    String typeName;
    // What an entry that gives no text leaves.
    String value("--");
    Canvas* const canvas = owner != nullptr ? owner->GetCanvas() : nullptr;
    if (canvas != nullptr)
        canvas->GetPropertyTypeRegistry().SerializePropertyEntry(*property, name, typeName, value);
    return value;
}

String TreeNode::GetSecondaryText() const
{
    if (key == nullptr)
        return String();
    return key->GetLayoutKey().value_or(String());
}

const String& TreeNode::GetLowerLabel() const
{
    if (!lowerLabelMade_ || lowerLabelOf_.Bytes() != label.Bytes()) {
        lowerLabelOf_ = label;
        lowerLabel_ = label.ToLower();
        lowerLabelMade_ = true;
    }
    return lowerLabel_;
}

bool TreeNode::Matches(const TreeFilter& filter, bool lineage, bool search, bool labelHit) const
{
    if (lineage)
        return selected;
    if (search && !labelHit)
        return false;
    if (filter.hasProperty) {
        const std::optional<String> value = GetPropertyValue(filter.propertyName);
        if (!value)
            return false;
        // Equality that takes a null text for an empty one.
        if (filter.valueFilterOn && value->Bytes() != filter.value.Bytes())
            return false;
    }
    return true;
}

bool TreeNode::SubtreeMatches(const TreeFilter& filter, bool lineage, bool search, bool labelHit) const
{
    if (Matches(filter, lineage, search, labelHit))
        return true;
    return std::any_of(children.begin(), children.end(), [&](const std::shared_ptr<TreeNode>& child) {
        return child->SubtreeMatches(filter, lineage, search, child->LabelHit(filter, lineage, search));
    });
}

void TreeNode::CollectRows(std::vector<std::shared_ptr<TreeNode>>& out, bool all, const TreeFilter& filter)
{
    VisitRows([&out](const std::shared_ptr<TreeNode>& row) { out.push_back(row); }, all, filter, filter.lineage,
              !filter.search.IsEmpty());
}

template <typename Emit>
void TreeNode::VisitRows(const Emit& emit, bool all, const TreeFilter& filter, bool lineage, bool search)
{
    if (!all && collapsed && !filter.hasProperty)
        return;
    for (const std::shared_ptr<TreeNode>& child : children) {
        const bool labelHit = child->LabelHit(filter, lineage, search);
        if (!child->SubtreeMatches(filter, lineage, search, labelHit))
            continue;
        emit(child);
        // A property filter expands what it lists, and the expansion stays.
        if (filter.hasProperty)
            child->collapsed = false;
        // Below a selected node, or a node whose label matches, everything shows.
        const bool searchBelow = search && !lineage && !labelHit;
        child->VisitRows(emit, all, filter, lineage && !child->selected, searchBelow);
    }
}

// --- TreeListItem ------------------------------------------------------------------------------------

TreeListItem::TreeListItem(Frame* frame, Window* scrollView, const std::shared_ptr<TreeNode>& node)
    : Window(frame, scrollView, String("Tree List Item '%1' (ID %2)").Arg(node->label).Arg(node->id)), node_(node)
{
    SetSize(kWidth, kHeight);
}

std::shared_ptr<TreeNode> TreeListItem::LockedNode() const
{
    std::shared_ptr<TreeNode> node = node_.lock();
    if (!node)
        throw std::logic_error("a tree list row outlived its node");
    return node;
}

Rect TreeListItem::GetExpanderRect() const
{
    const std::shared_ptr<TreeNode> node = LockedNode();
    const int32_t d = node->depth * TreeList::kIndent;
    const int32_t c = GetHeight() / 2;
    return Rect(d - 4, d + 4, c - 4, c + 4);
}

bool TreeListItem::OnLeftDown(const Point& point, uint32_t)
{
    const std::shared_ptr<TreeNode> node = LockedNode();
    const Rect box = GetExpanderRect();
    if (!node->children.empty() && point.x >= box.x1 && point.x <= box.x2 && point.y >= box.y1 && point.y <= box.y2)
        toggleRequested.Emit();
    else
        clicked.Emit();
    return true;
}

void TreeListItem::Paint(DrawContext& dc)
{
    const std::shared_ptr<TreeNode> node = LockedNode();
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t d = node->depth * TreeList::kIndent;
    if (node->selected)
        dc.FillRect(Rect(0, w - 1, 0, h - 1), DrawContext::kFill, kGrey, kShadeAlpha);

    const bool parent = !node->children.empty();
    Rect box = GetExpanderRect();
    if (!parent)
        box = Rect(box.x1 + 2, box.x2 - 2, box.y1 + 2, box.y2 - 2);
    dc.DrawRect(box, DrawContext::kFrame, parent ? kBlack : kGrey, 255);
    dc.FillRect(Rect(box.x1 + 1, box.x2 - 1, box.y1 + 1, box.y2 - 1), DrawContext::kFill, kWhite, 255);
    if (parent) {
        const int32_t m = box.y1 + (box.y2 - box.y1 + 1) / 2;
        dc.DrawLine(Point(box.x1 + 2, m), Point(box.x2 - 2, m), kBlack, false, 255, 1.0f);
        if (node->collapsed) {
            const int32_t x = box.x1 + (box.x2 - box.x1 + 1) / 2;
            dc.DrawLine(Point(x, box.y1 + 2), Point(x, box.y2 - 2), kBlack, false, 255, 1.0f);
        }
    }

    Font* const font = DefaultFont(*this);
    if (font == nullptr)
        return;
    const float scale = dc.GetScale();
    const int32_t labelX = d + kLabelInset;
    const String& search = node->owner != nullptr ? node->owner->GetSearchText() : String();
    if (!search.IsEmpty()) {
        if (const std::optional<uint32_t> p = node->GetLowerLabel().IndexOf(search.CString())) {
            const int32_t a = font->GetStringWidth(node->label.Left(*p + 1), scale);
            const int32_t b = font->GetStringWidth(node->label.Mid(*p, 1), scale);
            const int32_t m = font->GetStringWidth(node->label.Mid(*p, search.Length()), scale);
            const int32_t x = labelX + (a - b) - 1;
            dc.FillRect(Rect(x, x + m + 1, 0, h - 1), DrawContext::kFill, kHighlight, kShadeAlpha);
        }
    }

    const uint32_t color = GetColor();
    if (labelBits_ == nullptr || labelFont_ != font || !(labelText_ == node->label) || labelColor_ != color ||
        labelScale_ != scale) {
        labelFont_ = font;
        labelText_ = node->label;
        labelColor_ = color;
        labelScale_ = scale;
        const int32_t width = font->GetStringWidth(node->label, scale);
        labelBits_ =
            width > 0 && font->GetHeight() > 0
                ? Text::RenderText(node->label, *font, Size(width, font->GetHeight()), color, std::nullopt, scale)
                : nullptr;
    }
    int32_t labelWidth = 0;
    if (labelBits_ != nullptr && labelBits_->pixels != nullptr) {
        const auto logicalWidth = static_cast<int32_t>(static_cast<float>(labelBits_->width) / labelBits_->scale);
        const auto logicalHeight = static_cast<int32_t>(static_cast<float>(labelBits_->height) / labelBits_->scale);
        dc.DrawBits(*labelBits_, Rect(0, logicalWidth - 1, 0, logicalHeight - 1), Point(labelX, kTextTop), 255);
        labelWidth = font->GetStringWidth(node->label, scale);
    }
    const String secondary = node->GetSecondaryText();
    if (!secondary.IsEmpty())
        dc.DrawText(*font, Point(labelX + kSecondaryGap + labelWidth, kTextTop), secondary, color, 255);
    if (node->owner != nullptr) {
        const std::optional<String> value = node->GetPropertyValue(node->owner->GetPropertyName());
        if (value && !value->IsEmpty())
            dc.DrawText(*font, Point(w - 1 - labelX - font->GetStringWidth(*value, scale), kTextTop), *value, color,
                        255);
    }
}

// --- TreeListLineOverlay -----------------------------------------------------------------------------

void TreeListLineOverlay::Paint(DrawContext& dc)
{
    const auto centre = [](size_t row) { return 9 + TreeList::kRowHeight * static_cast<int32_t>(row); };
    for (size_t i = 1; i < rows.size(); ++i) {
        const int32_t p = rows[i - 1]->depth;
        if (rows[i]->depth <= p)
            continue;
        const int32_t x = p * TreeList::kIndent;
        int32_t last = centre(i - 1);
        for (size_t j = i; j < rows.size(); ++j) {
            if (rows[j]->depth == p + 1) {
                dc.DrawDottedLine(false, centre(j), x, x + TreeList::kIndent, kBlack, 255);
                last = centre(j);
            }
            if (rows[j]->depth <= p || j + 1 == rows.size())
                break;
        }
        dc.DrawDottedLine(true, x, centre(i - 1), last, kBlack, 255);
    }
    Window::Paint(dc);
}

// --- TreeList ----------------------------------------------------------------------------------------

TreeList::TreeList(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), root_(std::make_shared<TreeNode>(this, String(kRootLabel), nullptr, nullptr))
{
    root_->collapsed = false;
    // The list places its rows itself; a stacking view would stack the line overlay above them.
    scrollView_ = new ScrollView(frame, this, "Scroll View", ScrollView::kOwnerPlaced);
    scrollView_->SetBorderColor(kBlack);
    lineOverlay_ = new TreeListLineOverlay(frame, scrollView_, "Line Overlay");
    scrollView_->InvalidateWhole();
}

TreeList::~TreeList()
{
    // The rows go after the nodes: their signals must no longer reach the list.
    ResetTracking();
}

TreeFilter TreeList::Filter() const
{
    return TreeFilter{lineageOnly_,           searchText_,          hasPropertyName_,
                      propertyValueFilterOn_, propertyValueFilter_, propertyName_};
}

TreeNode* TreeList::FindNode(const Quendle::DesignInterface* key) const
{
    const auto found = nodesByKey_.find(key);
    return found != nodesByKey_.end() ? found->second : nullptr;
}

TreeListItem* TreeList::FindItem(uint32_t id) const
{
    const auto found = itemsById_.find(id);
    return found != itemsById_.end() ? found->second : nullptr;
}

TreeList::AddResult TreeList::AddItem(const String& label, Quendle::DesignInterface* parentKey,
                                      Quendle::DesignInterface* key)
{
    TreeNode* parent = root_.get();
    if (parentKey != nullptr) {
        parent = FindNode(parentKey);
        if (parent == nullptr)
            return {};
    }
    auto node = std::make_shared<TreeNode>(this, label, key, parent);
    node->id = ++lastId_;
    nodesByKey_[key] = node.get();
    parent->children.push_back(node);
    auto* const item = new TreeListItem(GetFrame(), scrollView_, node);
    node->item = item;
    itemsById_[node->id] = item;
    unplaced_.push_back(node);
    const std::weak_ptr<TreeNode> weak = node;
    item->clicked.Connect(*this, [this, weak] {
        if (std::shared_ptr<TreeNode> locked = weak.lock())
            OnItemClicked(locked);
    });
    item->toggleRequested.Connect(*this, [this, weak] {
        if (std::shared_ptr<TreeNode> locked = weak.lock())
            OnItemToggled(locked);
    });
    return {node->id, true};
}

void TreeList::RemoveItem(uint32_t id)
{
    TreeListItem* const item = FindItem(id);
    if (item == nullptr)
        return;
    const std::shared_ptr<TreeNode> node = item->GetNode();
    if (!node)
        return;
    // Each child's removal takes it out of node->children, so walk a copy; by id, since a key may
    // name another node.
    const std::vector<std::shared_ptr<TreeNode>> children = node->children;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        RemoveItem((*child)->id);
    DeselectItems({id});
    itemsById_.erase(id);
    if (node->parent != nullptr) {
        auto& siblings = node->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    }
    node->item = nullptr;
    if (const auto found = nodesByKey_.find(node->key); found != nodesByKey_.end() && found->second == node.get())
        nodesByKey_.erase(found);
    scrollView_->RemoveContent(item);
    delete item;
    // The placed rows less the removed ones, as the scroll view has just closed them up; the
    // next refresh hides the rows that the overlay still lists and no longer shows.
    for (std::vector<std::shared_ptr<TreeNode>>* placed : {&lineOverlay_->rows, &previousRows_}) {
        placed->erase(std::remove_if(placed->begin(), placed->end(),
                                     [](const std::shared_ptr<TreeNode>& row) { return row->item == nullptr; }),
                      placed->end());
    }
    lineOverlay_->InvalidateWhole();
}

void TreeList::ReleaseBelow(TreeNode& node)
{
    for (const std::shared_ptr<TreeNode>& child : node.children) {
        ReleaseBelow(*child);
        delete child->item;
        // A kept anchor or current node must not lead to a deleted row.
        child->item = nullptr;
    }
    node.children.clear();
}

void TreeList::Clear()
{
    scrollView_->SuspendLayout();
    ReleaseBelow(*root_);
    itemsById_.clear();
    nodesByKey_.clear();
    lineOverlay_->rows.clear();
    previousRows_.clear();
    unplaced_.clear();
    lineOverlay_->InvalidateWhole();
    scrollView_->ForgetAllContent();
    scrollView_->Relayout();
}

std::vector<std::shared_ptr<TreeNode>> TreeList::GetAllNodes() const
{
    std::vector<std::shared_ptr<TreeNode>> nodes;
    nodes.reserve(itemsById_.size());
    root_->CollectRows(nodes, true, TreeFilter{});
    return nodes;
}

template <typename Emit>
void TreeList::VisitVisibleRows(const Emit& emit) const
{
    const TreeFilter filter = Filter();
    if (root_->SubtreeMatches(filter))
        root_->VisitRows(emit, false, filter, filter.lineage, !filter.search.IsEmpty());
}

std::vector<std::shared_ptr<TreeNode>> TreeList::GetVisibleNodes() const
{
    std::vector<std::shared_ptr<TreeNode>> nodes;
    nodes.reserve(itemsById_.size());
    VisitVisibleRows([&nodes](const std::shared_ptr<TreeNode>& row) { nodes.push_back(row); });
    return nodes;
}

std::vector<uint32_t> TreeList::SelectedIds() const
{
    std::vector<uint32_t> ids;
    for (const std::shared_ptr<TreeNode>& node : GetAllNodes()) {
        if (node->selected)
            ids.push_back(node->id);
    }
    return ids;
}

void TreeList::InvalidateRow(const TreeNode& node) const
{
    if (node.item != nullptr)
        node.item->InvalidateWhole();
}

void TreeList::SetSelection(const std::vector<uint32_t>& ids)
{
    for (const std::shared_ptr<TreeNode>& node : GetAllNodes()) {
        node->selected = std::find(ids.begin(), ids.end(), node->id) != ids.end();
        InvalidateRow(*node);
    }
    if (lineageOnly_)
        Refresh();
}

void TreeList::DeselectItems(const std::vector<uint32_t>& ids)
{
    bool listed = false;
    for (const std::shared_ptr<TreeNode>& node : GetAllNodes()) {
        if (std::find(ids.begin(), ids.end(), node->id) == ids.end())
            continue;
        listed = true;
        if (node->selected) {
            node->selected = false;
            InvalidateRow(*node);
        }
    }
    if (lineageOnly_ && listed)
        Refresh();
}

void TreeList::RevealSelection()
{
    const std::vector<std::shared_ptr<TreeNode>> all = GetAllNodes();
    // The current row follows the selection: a row that was clicked once must not keep later
    // reveals from scrolling to what design mode has selected since, nor may a released one.
    const bool currentHolds =
        current_ && current_->selected && std::find(all.begin(), all.end(), current_) != all.end();
    if (!currentHolds)
        current_.reset();
    for (const std::shared_ptr<TreeNode>& node : all) {
        if (!node->selected)
            continue;
        if (!current_)
            current_ = node;
        for (TreeNode* ancestor = node->parent; ancestor != nullptr; ancestor = ancestor->parent)
            ancestor->collapsed = false;
    }
    if (!current_)
        return;
    Refresh();
    const std::vector<std::shared_ptr<TreeNode>> shown = GetVisibleNodes();
    if (current_->item != nullptr && std::find(shown.begin(), shown.end(), current_) != shown.end())
        scrollView_->ScrollContentIntoView(current_->item);
}

void TreeList::SelectAdjacent(bool down)
{
    const std::vector<std::shared_ptr<TreeNode>> rows = GetVisibleNodes();
    if (rows.empty())
        return;
    const auto select = [this](TreeNode& node, bool selected) {
        node.selected = selected;
        InvalidateRow(node);
    };
    std::shared_ptr<TreeNode> target;
    bool anySelected = false;
    const auto visit = [&](const std::shared_ptr<TreeNode>& row) {
        if (!row->selected) {
            if (!anySelected)
                target = row;
            return;
        }
        anySelected = true;
        select(*row, false);
        select(target ? *target : *row, true);
    };
    if (down)
        std::for_each(rows.rbegin(), rows.rend(), visit);
    else
        std::for_each(rows.begin(), rows.end(), visit);
    if (!anySelected)
        select(down ? *rows.front() : *rows.back(), true);
    if (lineageOnly_)
        Refresh();
    std::vector<uint32_t> ids;
    for (const std::shared_ptr<TreeNode>& row : GetVisibleNodes()) {
        if (row->selected) {
            ids.push_back(row->id);
            break;
        }
    }
    selectionChanged.Emit(ids);
}

void TreeList::SetSearchText(const String& text)
{
    searchText_ = text.ToLower().Trimmed();
    Refresh();
}

bool TreeList::SetPropertyNameFilter(const String& name)
{
    if (name == propertyName_)
        return false;
    propertyName_ = name;
    hasPropertyName_ = !name.IsEmpty();
    Refresh();
    return true;
}

void TreeList::SetPropertyValueFilter(bool enabled, const String& value)
{
    const bool changed = !(value == propertyValueFilter_) || enabled != propertyValueFilterOn_;
    propertyValueFilter_ = value;
    propertyValueFilterOn_ = enabled;
    if (changed)
        Refresh();
}

void TreeList::Refresh()
{
    ScrollView& view = *scrollView_;
    view.SuspendLayout();
    const Point remembered = view.GetScrollOffset();
    view.ForgetAllContent();
    const uint64_t refresh = ++refreshCount_;
    // Placed under the rows.
    view.AddContent(lineOverlay_, Point(0, 0));
    // Collected as the tree's own entries: no node changes hands until the overlay takes the rows.
    shownRows_.clear();
    VisitVisibleRows([this](const std::shared_ptr<TreeNode>& row) { shownRows_.push_back(&row); });
    int32_t y = 0;
    for (const std::shared_ptr<TreeNode>* row : shownRows_) {
        TreeNode& node = **row;
        if (node.item == nullptr)
            continue;
        node.listedIn_ = refresh;
        view.AddContent(node.item, Point(0, y));
        y += kRowHeight;
    }
    const Size content(view.GetWidth(), kRowHeight * static_cast<int32_t>(shownRows_.size()));
    if (view.GetContentSize() != content)
        view.SetContentSize(content.width, content.height);
    // The overlay takes the rows into the copy it held two refreshes ago, changing only the
    // entries that differ; the last refresh's rows stay aside for the hiding below.
    std::vector<std::shared_ptr<TreeNode>>& placed = lineOverlay_->rows;
    std::swap(placed, previousRows_);
    placed.resize(shownRows_.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        if (placed[i] != *shownRows_[i])
            placed[i] = *shownRows_[i];
    }
    // Hiding can run other code, which may change the tree: the collected entries end here.
    shownRows_.clear();
    // Only rows that the last refresh placed, and rows added since, can be showing: those left out
    // now are hidden. The listed ones are shown by the layout below as far as they are in view, so
    // a refresh that changes little shows and hides little.
    const auto hideUnlisted = [refresh](TreeNode& node) {
        if (node.listedIn_ != refresh && node.item != nullptr)
            node.item->Hide();
    };
    for (const std::shared_ptr<TreeNode>& before : previousRows_)
        hideUnlisted(*before);
    for (const std::weak_ptr<TreeNode>& added : unplaced_) {
        if (const std::shared_ptr<TreeNode> node = added.lock())
            hideUnlisted(*node);
    }
    unplaced_.clear();
    lineOverlay_->InvalidateWhole();
    lineOverlay_->SetBounds(0, 0, content.width, content.height);
    // Scrolls back where it was, as far as the new content reaches; the hover follows a change.
    view.ScrollTo(remembered.x, remembered.y);
    view.Relayout();
}

void TreeList::OnItemClicked(const std::shared_ptr<TreeNode>& node)
{
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    const bool ctrl = platform.IsControlDown();
    const bool shift = platform.IsShiftDown();
    const auto select = [this](TreeNode& row, bool selected) {
        row.selected = selected;
        InvalidateRow(row);
    };
    if (!ctrl && !shift) {
        for (const std::shared_ptr<TreeNode>& other : GetAllNodes()) {
            if (other == node)
                continue;
            other->selected = false;
            InvalidateRow(*other);
        }
    }
    if (shift) {
        const std::vector<std::shared_ptr<TreeNode>> rows = GetVisibleNodes();
        const auto at = std::find(rows.begin(), rows.end(), node);
        if (at == rows.end())
            return;
        const auto a = static_cast<size_t>(at - rows.begin());
        size_t c = 0;
        if (anchor_ && anchor_->selected) {
            if (const auto found = std::find(rows.begin(), rows.end(), anchor_); found != rows.end())
                c = static_cast<size_t>(found - rows.begin());
        }
        if (c <= a) {
            for (size_t k = c; k <= a; ++k)
                select(*rows[k], true);
        } else {
            for (size_t k = a; k < c; ++k)
                select(*rows[k], true);
        }
        // The run selected before on the anchor's far side gives way to the new range.
        if (c != 0 && c + 1 < rows.size()) {
            if (c > a) {
                for (size_t k = c + 1; k < rows.size() && rows[k]->selected; ++k)
                    select(*rows[k], false);
            } else {
                for (size_t k = c; k-- > 0 && rows[k]->selected;)
                    select(*rows[k], false);
            }
        }
    } else {
        select(*node, ctrl ? !node->selected : true);
        if (node->selected)
            anchor_ = node;
    }
    current_ = node;
    std::vector<uint32_t> ids = SelectedIds();
    selectionChanged.Emit(ids);
}

void TreeList::OnItemToggled(const std::shared_ptr<TreeNode>& node)
{
    node->collapsed = !node->collapsed;
    Refresh();
}

void TreeList::Layout()
{
    scrollView_->SetBounds(0, 0, GetWidth(), GetHeight());
}

}  // namespace UI
