#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <yoga/Yoga.h>

#include "QxBase/Util/String.h"
#include "flex/Geometry.h"
#include "flex/ViewListeners.h"

namespace UI {
class Window;
}

namespace Brisvel {

class DrawContext;
class Flex;

// The node of the flex view framework: a tree of views held by shared pointers, laid out by Yoga
// and mirrored view for view into the classic window tree. Each view owns one classic backing
// window, which the classic frame positions, orders, clips, paints and feeds with input; the
// backing window's pre-paint callback runs the view's layout step, so style changes made since the
// last paint take effect before anything is drawn.
//
// Views are made by std::make_shared and then set up (Setup); children go in only after that.
// Everything runs on the UI thread.
class View : public std::enable_shared_from_this<View> {
public:
    class Impl;
    using Rect = Geometry::RectType<float>;
    using Visitor = std::function<VisitHierarchyControl(const std::shared_ptr<View>&)>;

    // [ui-thread] A view with a backing window of its own, named by the view's identifier.
    explicit View(const Rect& frame);
    // [ui-thread] A view that a classic window backs: the window leaves its parent and frame, and
    // from now on the view owns it.
    View(UI::Window* classic, const Rect& frame);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    // [ui-thread] Paints the view's own content into its bounds; the base draws nothing.
    virtual void Draw(const Rect& bounds, DrawContext& context);
    // [ui-thread] Second-phase construction, once a shared pointer owns the view: composite views
    // make and insert their children here.
    virtual void Setup() {}
    // [ui-thread] Copies the children's computed layout into their frames.
    virtual void ApplyChildLayouts();
    // [ui-thread] Tell the ancestors that this view's backing window gained or lost the focus.
    virtual void NotifyFocusGained();
    virtual void NotifyFocusLost();

    // [ui-thread] Inserts at the index, or at the end without one or for one beyond the children.
    // A child of another parent leaves that parent first.
    void InsertChild(std::shared_ptr<View> child, std::optional<int> index = std::nullopt);
    // [ui-thread] Removal with every notification; nothing without a parent.
    void RemoveFromParent();
    // [ui-thread] The quiet part of removal: no listener hears of it.
    void DetachFromParent();
    std::weak_ptr<View> GetParent() const;
    const std::vector<std::shared_ptr<View>>& GetChildren() const;
    // [ui-thread] The window of the tree: this view's own link while it lives, else the parent's.
    std::shared_ptr<Window> GetRoot() const;
    // [ui-thread] Makes this view the root of the window (empty: of none).
    void SetWindow(std::shared_ptr<Window> window);

    // [ui-thread] Lets the function edit the frame, then resizes the backing window and repaints
    // the parent over the old and new frames; an unchanged frame does nothing.
    void ModifyFrame(const std::function<void(Rect&)>& edit);
    const Rect& GetFrame() const { return frame_; }
    const Rect& GetBounds() const { return bounds_; }
    // [ui-thread] A rectangle in this view's coordinates, or the whole view.
    void Invalidate(std::optional<Rect> rect = std::nullopt);

    // [ui-thread] The layout step, run by the backing window before every paint.
    void Layout();
    bool NeedsLayout() const;

    // [ui-thread] Pre-order walk of the view's subtree over copies of the children lists, so the
    // callback may change the tree; the first non-zero answer ends the walk and is returned.
    static VisitHierarchyControl VisitHierarchy(const std::shared_ptr<View>& view, const Visitor& callback);
    template <typename F>
    requires std::is_void_v < std::invoke_result_t < F&, const std::shared_ptr<View>
    & >> static void VisitHierarchy(const std::shared_ptr<View>& view, F callback)
    {
        VisitHierarchy(view, Visitor([&callback](const std::shared_ptr<View>& visited) {
                           callback(visited);
                           return VisitHierarchyControl{0};
                       }));
    }

    // [ui-thread] Whether the children's Yoga nodes hang under this view's node; off, the
    // children keep the frames their owner gives them.
    void SetFlexEnabled(bool enabled);
    bool IsFlexEnabled() const;
    Flex& GetFlex();

    bool AcceptsInput() const { return acceptsInput_; }
    void SetAcceptsInput(bool accepts) { acceptsInput_ = accepts; }

    UI::Window* GetBackingWindow() const;
    YGNodeRef GetYogaNode() const;
    // The identifier's text: 36 upper-case characters with dashes.
    const String& GetIdentifierText() const;
    const std::string& GetName() const;
    void SetName(std::string name);
    const std::string& GetDescription() const;
    void SetDescription(std::string description);
    // Non-zero while the property system writes a value into the view.
    int GetPropertySyncDepth() const;

    // Held by a property handler while it writes the layout style: with the depth raised the
    // Flex setters write Yoga directly instead of going back through the property.
    class PropertySyncGuard {
    public:
        explicit PropertySyncGuard(View& view);
        PropertySyncGuard(const PropertySyncGuard&) = delete;
        PropertySyncGuard& operator=(const PropertySyncGuard&) = delete;
        ~PropertySyncGuard();

    private:
        View& view_;
    };

private:
    void RemoveFromParentForInsertion();

    std::unique_ptr<Impl> impl_;
    Rect frame_;
    Rect bounds_;
    bool acceptsInput_ = true;
};

}  // namespace Brisvel
