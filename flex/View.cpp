/*
 * Keeps three trees in step for one hierarchy of views: the child lists, the backing windows and
 * the Yoga nodes. InsertChild and DetachFromParent change all three, and listeners hear of a
 * change before and after it. For layout, Yoga calculates from the topmost node, ApplyChildLayouts
 * copies the results into the children's frames, and ModifyFrame passes a frame on to the backing
 * window and marks the view for layout when its size changed. Child lists own the views through
 * shared pointers, while the parent link is a raw pointer that has to be cleared when either side
 * goes.
 */
#include "flex/View.h"

#include <algorithm>
#include <stdexcept>

#include "flex/BackingWindow.h"
#include "flex/ViewImpl.h"
#include "flex/YogaLeaf.h"

namespace Brisvel {
namespace {

ViewHierarchyListener* ListenerOf(View* view)
{
    return dynamic_cast<ViewHierarchyListener*>(view);
}

// The pre-order walk behind VisitHierarchy, from a view that need not be owned by a shared pointer
// (the layout step starts at a root it reached through a raw node context).
template <typename F>
VisitHierarchyControl Walk(View& view, const std::shared_ptr<View>* self, F& callback)
{
    // A null self means the start view has no shared pointer to hand over, so the callback skips
    // it and begins with its children.
    if (self != nullptr) {
        if (const VisitHierarchyControl result = callback(*self))
            return result;
    }
    // A copy, so a callback may add or remove children during the walk, and the children listed
    // here stay alive until it ends. A nonzero result travels up through the recursion and stops
    // the whole walk.
    const std::vector<std::shared_ptr<View>> children = view.GetChildren();
    for (const std::shared_ptr<View>& child : children) {
        if (const VisitHierarchyControl result = Walk(*child, &child, callback))
            return result;
    }
    return 0;
}

// Every listener of the subtree, the view itself first, in pre-order.
template <typename F>
void ForEachListener(View& view, F call)
{
    // The start view is served here because Walk, given no shared pointer for it, passes it over.
    if (ViewHierarchyListener* listener = ListenerOf(&view))
        call(*listener);
    auto visit = [&call](const std::shared_ptr<View>& visited) {
        if (ViewHierarchyListener* listener = ListenerOf(visited.get()))
            call(*listener);
        return VisitHierarchyControl{0};
    };
    Walk(view, nullptr, visit);
}

// The same text Yoga's own assertion prints, as an error instead of the abort that a fatal report
// ends in: a measured leaf that is given children keeps working as a leaf.
constexpr const char* kMeasuredNodeTakesNoChildren =
    "Cannot add child: Nodes with measure functions cannot have children.\n";
constexpr const char* kNodeWithChildrenTakesNoMeasure =
    "Cannot set measure function: Nodes with measure functions cannot have children.\n";

// Joins the child's node to the parent's, or logs an error and returns false when the parent is a
// measured leaf. The child then stays in the view tree without a Yoga owner and gets no frame from
// layout. The child's node must have no owner yet, as Yoga asserts on that.
bool ConnectNode(YGNodeRef parent, YGNodeRef child, uint32_t index)
{
    if (YGNodeGetMeasureFunc(parent) != nullptr) {
        YGLog(parent, YGLogLevelError, kMeasuredNodeTakesNoChildren);
        return false;
    }
    // The index counts child views; should Yoga hold fewer nodes than that, the child is appended
    // instead of inserted past the end.
    YGNodeInsertChild(parent, child, std::min(index, YGNodeGetChildCount(parent)));
    return true;
}

void DetachWindow(UI::Window* window)
{
    UI::Window::SetParent(window, nullptr);
    UI::Window::SetFrame(window, nullptr);
}

}  // namespace

View::Impl::Impl(View& view) : owner(view), identifier(Util::QxUUID::Create()), flex(view)
{
    identifierText = identifier.ToString();
    backingWindow = Private::CreateBackingWindow(view, identifierText);
    // Web defaults: an unstyled node lays its children out in a row and stretches its lines.
    YGConfigSetUseWebDefaults(YGConfigGetDefault(), true);
    // A node takes its defaults from the config as it is created, so the web defaults have to be
    // set before this.
    node = YGNodeNewWithConfig(YGConfigGetDefault());
    // Layout climbs from node to node and uses this pointer to get back from the topmost node to
    // its view.
    YGNodeSetContext(node, &view);
}

View::Impl::~Impl()
{
    // Children may have other owners and outlive this view, so their raw parent pointers are
    // cleared before it goes.
    for (const std::shared_ptr<View>& child : children) {
        child->impl_->parent = nullptr;
        // A child that lives on elsewhere must not turn up as a top-level window of the frame.
        DetachWindow(child->impl_->backingWindow.get());
    }
    // Freeing the node also unlinks it from its owner and its children, so a surviving child's
    // node can join another parent.
    YGNodeFree(node);
    backingWindow.reset();
    children.clear();
}

View::View(const Rect& frame) : impl_(std::make_unique<Impl>(*this))
{
    impl_->backingWindow->SetHostedViewCallback([this] { Layout(); });
    ModifyFrame([&frame](Rect& edited) { edited = frame; });
    // ModifyFrame raises this flag just for a size change, so it is set here for a view whose
    // first frame equals its initial one.
    impl_->needsLayout = true;
}

// Adopts an existing window as the backing window, replacing the one that the delegated
// constructor made; with null that one stays.
View::View(UI::Window* classic, const Rect& frame) : View(frame)
{
    if (classic == nullptr)
        return;
    DetachWindow(classic);
    classic->SetOwnedByParent(false);
    classic->SetHostedViewCallback([this] { Layout(); });
    // From here the view owns the window, which is why it was taken from its parent first.
    impl_->backingWindow.reset(classic);
    // The delegated constructor set the bounds on the replaced window, so they are applied again
    // to this one.
    const Rect integral = Geometry::IntegralRect(frame_);
    classic->SetBounds(static_cast<int32_t>(integral.x), static_cast<int32_t>(integral.y),
                       static_cast<int32_t>(integral.width), static_cast<int32_t>(integral.height));
}

View::~View() = default;

void View::Draw(const Rect&, DrawContext&)
{
}

std::weak_ptr<View> View::GetParent() const
{
    return impl_->parent != nullptr ? impl_->parent->weak_from_this() : std::weak_ptr<View>();
}

const std::vector<std::shared_ptr<View>>& View::GetChildren() const
{
    return impl_->children;
}

std::shared_ptr<Window> View::GetRoot() const
{
    // The nearest window wins, looking at the view itself first and then up the parents.
    if (std::shared_ptr<Window> window = impl_->window.lock())
        return window;
    return impl_->parent != nullptr ? impl_->parent->GetRoot() : nullptr;
}

void View::SetWindow(std::shared_ptr<Window> window)
{
    if (impl_->window.lock() == window)
        return;
    // Told before the window is stored, so GetRoot still gives the old window inside
    // OnViewWillAttach and the new one inside OnViewAttached.
    ForEachListener(*this, [&window](ViewHierarchyListener& listener) { listener.OnViewWillAttach(window); });
    impl_->window = window;
    ForEachListener(*this, [](ViewHierarchyListener& listener) { listener.OnViewAttached(); });
}

// Adds the child here, taking it from its old parent first. The index counts places after that
// removal: with children A, B, C, moving A to 1 gives B, A, C, while 3 exceeds the two that are
// left and appends. Notices that announce a change go out before the trees are touched, the others
// once child list, windows and nodes agree again.
void View::InsertChild(std::shared_ptr<View> child, std::optional<int> index)
{
    if (child == nullptr)
        return;
    // A view inside its own subtree would make a cycle that no walk ends (and no owner frees).
    for (View* ancestor = this; ancestor != nullptr; ancestor = ancestor->impl_->parent) {
        // The walk starts at this view, so inserting a view into itself is turned down too.
        if (ancestor == child.get())
            return;
    }
    Impl& state = *impl_;
    Impl& childState = *child->impl_;
    // -1 appends: no index, or one outside the children.
    int at = index && *index >= 0 && *index <= static_cast<int>(state.children.size()) ? *index : -1;

    if (auto* measured = dynamic_cast<HasYogaIntrinsicSizeFn*>(child.get())) {
        measured->SetMeasuredYogaNode(childState.node);
        if (YGNodeGetChildCount(childState.node) == 0)
            YGNodeSetMeasureFunc(childState.node, measured->GetYogaMeasureFunc());
        else
            YGLog(childState.node, YGLogLevelError, kNodeWithChildrenTakesNoMeasure);
    }
    if (auto* baseline = dynamic_cast<HasYogaBaselineFn*>(child.get())) {
        baseline->SetBaselineYogaNode(childState.node);
        YGNodeSetBaselineFunc(childState.node, baseline->GetYogaBaselineFunc());
    }

    // Both roots are read before any link changes, because GetRoot follows the parent pointers
    // that are about to be rewritten.
    const std::shared_ptr<Window> newWindow = GetRoot();
    const std::shared_ptr<Window> oldWindow = child->GetRoot();
    ViewHierarchyListener* const childListener = ListenerOf(child.get());
    ViewHierarchyListener* const selfListener = ListenerOf(this);
    const bool windowChanges = newWindow != oldWindow;
    if (windowChanges)
        ForEachListener(*child,
                        [&newWindow](ViewHierarchyListener& listener) { listener.OnViewWillAttach(newWindow); });
    if (childListener != nullptr)
        childListener->OnParentWillChange(shared_from_this());
    // The child leaves its old place quietly as far as its own subtree goes: only the old parent
    // hears of it, and attach notices come only when the window really changes.
    child->RemoveFromParentForInsertion();
    // Leaving this same parent shortened the children: an index at the old end now appends.
    if (at > static_cast<int>(state.children.size()))
        at = -1;

    childState.parent = this;
    if (at >= 0)
        state.children.insert(state.children.begin() + at, child);
    else
        state.children.push_back(child);

    UI::Window* const childWindow = childState.backingWindow.get();
    UI::Window::SetParent(childWindow, state.backingWindow.get());
    if (at >= 0) {
        // Window order follows child order, with a later child above an earlier one. A child at 0
        // goes to the back; one at 2 is placed above the window of child 1.
        const std::vector<UI::Window*>& siblings = state.backingWindow->GetChildren();
        const auto found = std::find(siblings.begin(), siblings.end(), childWindow);
        const int position = found != siblings.end() ? static_cast<int>(found - siblings.begin()) : 0;
        if (position != at) {
            if (at == 0)
                UI::Window::SendToBack(childWindow);
            else
                UI::Window::PlaceAbove(childWindow, state.children[at - 1]->impl_->backingWindow.get());
        }
    }

    // With flex off the node stays without an owner, and SetFlexEnabled joins it later. An
    // appended child is already in the list, so its own index is the size less one.
    if (state.flexEnabled) {
        ConnectNode(state.node, childState.node,
                    static_cast<uint32_t>(at >= 0 ? at : static_cast<int>(state.children.size()) - 1));
    }

    if (selfListener != nullptr)
        selfListener->OnChildAdded(child);
    if (childListener != nullptr)
        childListener->OnParentChanged();
    if (windowChanges)
        ForEachListener(*child, [](ViewHierarchyListener& listener) { listener.OnViewAttached(); });

    state.needsLayout = true;
    child->Invalidate();
}

void View::RemoveFromParentForInsertion()
{
    View* const parent = impl_->parent;
    if (parent == nullptr)
        return;
    if (ViewHierarchyListener* parentListener = ListenerOf(parent))
        parentListener->OnChildWillBeRemoved(shared_from_this());
    DetachFromParent();
}

// Takes the view out of its parent and tells its subtree that it leaves the window, which the
// removal inside InsertChild does not do. The closing notices mirror the opening ones in reverse
// order; the attach notices are left out when there was no window.
void View::RemoveFromParent()
{
    View* const parent = impl_->parent;
    if (parent == nullptr)
        return;
    // Holds the view past DetachFromParent, which drops the parent's reference, since listeners
    // are still called afterwards.
    const std::shared_ptr<View> self = shared_from_this();
    const std::shared_ptr<Window> window = GetRoot();
    if (window)
        ForEachListener(*this, [](ViewHierarchyListener& listener) { listener.OnViewWillAttach(nullptr); });
    ViewHierarchyListener* const listener = ListenerOf(this);
    if (listener != nullptr)
        listener->OnParentWillChange(nullptr);
    if (ViewHierarchyListener* parentListener = ListenerOf(parent))
        parentListener->OnChildWillBeRemoved(self);
    DetachFromParent();
    if (listener != nullptr)
        listener->OnParentChanged();
    if (window)
        ForEachListener(*this, [](ViewHierarchyListener& each) { each.OnViewAttached(); });
}

// Undoes the links in all three trees without telling listeners. A caller that goes on using the
// view must hold its own reference, because the one kept here ends with the call.
void View::DetachFromParent()
{
    View* const parent = impl_->parent;
    if (parent == nullptr)
        return;
    std::vector<std::shared_ptr<View>>& siblings = parent->impl_->children;
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [this](const std::shared_ptr<View>& sibling) { return sibling.get() == this; });
    // The parent's entry may be the last owner: it keeps this view alive to the end of the call.
    std::shared_ptr<View> keep;
    if (found != siblings.end()) {
        keep = *found;
        siblings.erase(found);
    }
    // The node has no owner when the parent's flex is off or the parent is a measured leaf, so
    // Yoga is asked instead of assuming the parent's node.
    if (YGNodeRef owner = YGNodeGetParent(impl_->node))
        YGNodeRemoveChild(owner, impl_->node);
    // Leaving the frame also ends a mouse capture that the backing window or one below it holds.
    DetachWindow(impl_->backingWindow.get());
    impl_->parent = nullptr;
    parent->impl_->needsLayout = true;
    parent->impl_->backingWindow->Invalidate(Geometry::ToClassicRect(frame_));
}

// Runs the edit on a copy and applies the normalised result; an unchanged frame ends the call
// without a repaint or a layout request.
void View::ModifyFrame(const std::function<void(Rect&)>& edit)
{
    if (!edit)
        throw std::bad_function_call();
    const Rect old = frame_;
    Rect edited = frame_;
    edit(edited);
    edited = edited.Normalized();
    if (edited == old)
        return;
    frame_ = edited;
    bounds_ = Rect{0.0f, 0.0f, edited.width, edited.height};
    // The window gets whole pixels while frame_ keeps its fractions, so rounding does not build up
    // over repeated edits.
    const Rect integral = Geometry::IntegralRect(edited);
    impl_->backingWindow->SetBounds(static_cast<int32_t>(integral.x), static_cast<int32_t>(integral.y),
                                    static_cast<int32_t>(integral.width), static_cast<int32_t>(integral.height));
    // Children are placed relative to this view, so a mere move needs no new layout.
    if (edited.width != old.width || edited.height != old.height)
        impl_->needsLayout = true;
    if (View* parent = impl_->parent) {
        // Both areas are repainted in the parent: the one left behind and the one now covered.
        parent->impl_->backingWindow->Invalidate(Geometry::ToClassicRect(old));
        parent->impl_->backingWindow->Invalidate(Geometry::ToClassicRect(edited));
    }
}

void View::Invalidate(std::optional<Rect> rect)
{
    if (rect)
        impl_->backingWindow->Invalidate(Geometry::ToClassicRect(*rect));
    else
        impl_->backingWindow->Invalidate();
}

// Recalculates when Yoga holds the node dirty, then applies results to the direct children. A
// child whose size changes gets its own needsLayout flag and places its children in its own Layout
// call, so frames settle one level at a time.
void View::Layout()
{
    Impl& state = *impl_;
    // A root is also recalculated on needsLayout alone: its size is passed to Yoga as the
    // available space, and changing that does not mark the node dirty.
    if (state.flexEnabled &&
        (YGNodeIsDirty(state.node) || (YGNodeGetParent(state.node) == nullptr && state.needsLayout))) {
        YGNodeRef root = state.node;
        while (YGNodeRef owner = YGNodeGetParent(root))
            root = owner;
        View& rootView = *static_cast<View*>(YGNodeGetContext(root));
        YGNodeCalculateLayout(root, rootView.bounds_.width, rootView.bounds_.height, YGDirectionLTR);
        if (&rootView != this) {
            // The views before this one in the walk would otherwise apply the new layout only
            // after this one, which then would see stale frames above it.
            auto layoutUntilThis = [this](const std::shared_ptr<View>& visited) -> VisitHierarchyControl {
                if (visited.get() == this)
                    return 1;
                visited->Layout();
                return 0;
            };
            // Called directly because Walk passes over a start view without a shared pointer.
            rootView.Layout();
            Walk(rootView, nullptr, layoutUntilThis);
        }
    }
    if (state.needsLayout) {
        // Cleared first, so that a request raised while the frames are applied is not lost.
        state.needsLayout = false;
        ApplyChildLayouts();
    } else if (state.flexEnabled) {
        // A calculation started from another view leaves this view's flag alone, so new results
        // are found by asking the children. One hit is enough, as ApplyChildLayouts goes through
        // them all.
        for (const std::shared_ptr<View>& child : state.children) {
            if (YGNodeGetParent(child->impl_->node) == state.node && YGNodeGetHasNewLayout(child->impl_->node)) {
                ApplyChildLayouts();
                break;
            }
        }
    }
}

bool View::NeedsLayout() const
{
    return impl_->needsLayout;
}

void View::ApplyChildLayouts()
{
    Impl& state = *impl_;
    if (!state.flexEnabled)
        return;
    // A topmost node has no parent that would take its result and clear the mark.
    if (YGNodeGetParent(state.node) == nullptr)
        YGNodeSetHasNewLayout(state.node, false);
    const std::vector<std::shared_ptr<View>> children = state.children;
    for (const std::shared_ptr<View>& child : children) {
        const YGNodeRef node = child->impl_->node;
        // A child whose node could not join this one (a measured leaf's) has no layout to take.
        if (YGNodeGetParent(node) != state.node || !YGNodeGetHasNewLayout(node))
            continue;
        // Marks the result as taken, so the next pass skips this child until Yoga calculates it
        // anew.
        YGNodeSetHasNewLayout(node, false);
        child->ModifyFrame([node](Rect& frame) {
            frame = Rect{YGNodeLayoutGetLeft(node), YGNodeLayoutGetTop(node), YGNodeLayoutGetWidth(node),
                         YGNodeLayoutGetHeight(node)};
        });
    }
}

// Lists the parents from the nearest to the topmost, without the view itself.
std::vector<std::weak_ptr<View>> View::Impl::Ancestors() const
{
    std::vector<std::weak_ptr<View>> ancestors;
    for (View* ancestor = parent; ancestor != nullptr; ancestor = ancestor->impl_->parent)
        ancestors.push_back(ancestor->weak_from_this());
    return ancestors;
}

void View::NotifyFocusGained()
{
    // Weak references taken first: a listener may move the focus or take views out of the tree.
    for (const std::weak_ptr<View>& weak : impl_->Ancestors()) {
        // Asked again before each ancestor: once a listener moves the focus elsewhere, the
        // remaining ones are not told of a gain that no longer holds. NotifyFocusLost has no such
        // check and tells them all.
        if (!impl_->backingWindow->IsFocused())
            return;
        if (const std::shared_ptr<View> ancestor = weak.lock()) {
            if (auto* listener = dynamic_cast<FocusListener*>(ancestor.get()))
                listener->OnDescendantFocusGained(this);
        }
    }
}

void View::NotifyFocusLost()
{
    for (const std::weak_ptr<View>& weak : impl_->Ancestors()) {
        if (const std::shared_ptr<View> ancestor = weak.lock()) {
            if (auto* listener = dynamic_cast<FocusListener*>(ancestor.get()))
                listener->OnDescendantFocusLost(this);
        }
    }
}

VisitHierarchyControl View::VisitHierarchy(const std::shared_ptr<View>& view, const Visitor& callback)
{
    if (view == nullptr)
        return 0;
    // Walk needs a callback it may modify, so it gets a copy, and state that the callback keeps
    // inside itself does not reach the caller's object.
    Visitor copy = callback;
    return Walk(*view, &view, copy);
}

void View::SetFlexEnabled(bool enabled)
{
    Impl& state = *impl_;
    if (state.flexEnabled == enabled)
        return;
    if (enabled) {
        for (std::size_t i = 0; i < state.children.size(); ++i) {
            const YGNodeRef node = state.children[i]->impl_->node;
            // ConnectNode refuses on account of this view's own measure function, which would hold
            // for the other children too, so the loop stops after one logged error. Nodes that
            // already have an owner are passed over.
            if (YGNodeGetParent(node) == nullptr && !ConnectNode(state.node, node, static_cast<uint32_t>(i)))
                break;
        }
    } else {
        // The child views stay and keep their frames; their nodes lose their owner and can be
        // joined again later.
        YGNodeRemoveAllChildren(state.node);
    }
    state.flexEnabled = enabled;
    // The frame lays out only in a paint pass, and it paints only what is dirty.
    Invalidate();
}

bool View::IsFlexEnabled() const
{
    return impl_->flexEnabled;
}

Flex& View::GetFlex()
{
    return impl_->flex;
}

UI::Window* View::GetBackingWindow() const
{
    return impl_->backingWindow.get();
}

YGNodeRef View::GetYogaNode() const
{
    return impl_->node;
}

const String& View::GetIdentifierText() const
{
    return impl_->identifierText;
}

const std::string& View::GetName() const
{
    return impl_->name;
}

void View::SetName(std::string name)
{
    impl_->name = std::move(name);
}

const std::string& View::GetDescription() const
{
    return impl_->description;
}

void View::SetDescription(std::string description)
{
    impl_->description = std::move(description);
}

int View::GetPropertySyncDepth() const
{
    return impl_->propertySyncDepth;
}

void View::Impl::ReleasePropertySyncGuard()
{
    if (propertySyncDepth > 0)
        --propertySyncDepth;
}

// Guards nest: two alive at once give a depth of 2, and it returns to 0 when both are gone. The
// guard holds a reference, so the view must outlive it.
View::PropertySyncGuard::PropertySyncGuard(View& view) : view_(view)
{
    ++view_.impl_->propertySyncDepth;
}

View::PropertySyncGuard::~PropertySyncGuard()
{
    view_.impl_->ReleasePropertySyncGuard();
}

}  // namespace Brisvel
