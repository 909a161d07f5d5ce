#pragma once

#include <cstdint>
#include <optional>
#include <typeinfo>

#include "QxBase/Util/String.h"
#include "controller/PropertyHolder.h"
#include "ui/core/Geometry.h"
#include "ui/core/WindowDesignInterface.h"

namespace Brisvel {

class View;

// What the designer and the layout writer see of a flex view through its backing window: the
// view's name, frame, properties and flex layout rather than the bare window. The backing window
// owns it and the view owns the backing window, so the view outlives it. It keeps no state: every
// answer is worked out from the view and its parent at the call.
//
// "The parent" is the design interface of the backing window's parent window; what it answers to
// GetKind decides what the designer may move and what a layout saves: a view that a flex layout
// places is fixed and saves no geometry, one that its parent places freely saves all four values,
// and one without a parent is fixed.
//
// Everything runs on the UI thread.
class ViewDesignInterface : public UI::WindowDesignInterface {
public:
    // How a view places its children, as GetKind answers; a classic window answers
    // UI::Window::DesignInterface::kClassicWindowKind.
    static constexpr uint32_t kPlacesChildrenFreely = 0;
    static constexpr uint32_t kLaysOutChildrenByFlex = 1;

    ViewDesignInterface(UI::Window* backing, View& view);

    // The view's own holder when it has properties; none otherwise.
    Util::PropertyHolder* GetPropertyHolder() const override;
    bool GetSaveXPosition() const override { return ParentPlacesFreely(); }
    bool GetSaveYPosition() const override { return ParentPlacesFreely(); }
    bool GetSaveWidth() const override { return ParentPlacesFreely(); }
    bool GetSaveHeight() const override { return ParentPlacesFreely(); }
    bool GetSaveProperties() const override { return GetPropertyHolder() != nullptr; }
    const std::type_info& GetTypeInfo() const override;
    UI::Window* GetWindow() const override { return designed_; }
    String GetName() const override;
    // The name, the description in quotes beside it, or the view's class when it has neither.
    String GetDisplayName() const override;
    // The frame made integral, inclusive corners, in the parent view's coordinates.
    UI::Rect GetBounds() const override;
    // The view's origin in the tree's window, each coordinate rounded half away from zero.
    UI::Point GetFramePosition() const override;
    // Without a parent nothing: a root's frame belongs to whoever hosts the tree.
    void SetBounds(const UI::Rect& bounds) override;
    void SetLayoutRect(const UI::Rect&) override {}
    bool IsPositionFixed() const override;
    bool IsFixedWidth() const override { return IsPositionFixed(); }
    bool IsFixedHeight() const override { return IsPositionFixed(); }
    // Another view's interface: that view becomes the last child of this one. A classic window's:
    // the window moves under this view's backing window.
    void Reparent(Quendle::DesignInterface* child) override;
    // Records the design state that a key implies, then keeps the key in the backing window.
    void SetLayoutKey(const String& key) override;
    // 4 without a name (never saved), 2 with a layout file of its own, else 3 at the top of a
    // tree and 0 below it.
    uint32_t GetDesignerMode() const override;
    void SetDesignerMode(uint32_t) override {}
    // Whether the view has a name the designer can find it by.
    bool GetSaveFlag() const override;
    uint32_t GetKind() const override;
    void SetFlexEnabled(bool enabled) override;
    bool IsControl() const override { return false; }
    bool IsDialog() const override { return false; }
    // Takes the view out of its parent; the last owner's going deletes the view, its backing
    // window and this interface with it, so nothing of it may be touched afterwards.
    void DeleteWindow() override;

    View& GetView() const { return view_; }

protected:
    // The parent's GetKind; none at the top of a tree.
    std::optional<uint32_t> ParentKind() const;
    bool ParentLaysOutByFlex() const { return ParentKind() == kLaysOutChildrenByFlex; }

private:
    bool ParentPlacesFreely() const { return ParentKind() == kPlacesChildrenFreely; }

    View& view_;
};

}  // namespace Brisvel

namespace Quendle::internal {

// The design interface of a view that wraps a classic window: where the layout does not decide,
// the wrapped window's own answers (its save options, fixed sizes, design state, flags and
// control kind) stand.
class ViewDesignInterface : public Brisvel::ViewDesignInterface {
public:
    using Brisvel::ViewDesignInterface::ViewDesignInterface;

    bool GetSaveXPosition() const override { return WindowSaves("SaveXPosition"); }
    bool GetSaveYPosition() const override { return WindowSaves("SaveYPosition"); }
    bool GetSaveWidth() const override { return WindowSaves("SaveWidth"); }
    bool GetSaveHeight() const override { return WindowSaves("SaveHeight"); }
    void SetLayoutRect(const UI::Rect& rect) override { UI::WindowDesignInterface::SetLayoutRect(rect); }
    bool IsFixedWidth() const override;
    bool IsFixedHeight() const override;
    // The window's own state while the view has no name.
    uint32_t GetDesignerMode() const override;
    void SetDesignerMode(uint32_t mode) override { UI::WindowDesignInterface::SetDesignerMode(mode); }
    bool GetSaveFlag() const override { return UI::WindowDesignInterface::GetSaveFlag(); }
    bool IsControl() const override { return UI::WindowDesignInterface::IsControl(); }
    bool IsDialog() const override { return UI::WindowDesignInterface::IsDialog(); }

private:
    // False under a flex layout, which computes the value; else the window's bool property.
    bool WindowSaves(const char* property) const;
};

}  // namespace Quendle::internal
