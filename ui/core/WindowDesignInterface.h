#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/PropertyHolder.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace UI {
class Frame;
}

namespace Quendle {

// What the layout reader and writer and the designer reach a designable element through: its
// geometry, visibility, names, layout key and place in the tree. Classic windows and flex views
// each implement it. UI thread only.
class DesignInterface {
public:
    virtual ~DesignInterface() = default;
    virtual Util::PropertyHolder* GetPropertyHolder() const = 0;
    virtual bool GetSaveXPosition() const = 0;
    virtual bool GetSaveYPosition() const = 0;
    virtual bool GetSaveWidth() const = 0;
    virtual bool GetSaveHeight() const = 0;
    virtual bool GetSaveProperties() const = 0;
    virtual const std::type_info& GetTypeInfo() const = 0;
    virtual UI::Window* GetWindow() const = 0;
    virtual String GetName() const = 0;
    virtual String GetDisplayName() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool GetDesignerFlag() const = 0;
    virtual void SetDesignerFlag(bool flag) = 0;
    virtual UI::Rect GetBounds() const = 0;
    virtual UI::Point GetFramePosition() const = 0;
    virtual void SetBounds(const UI::Rect& bounds) = 0;
    virtual void SetLayoutRect(const UI::Rect& rect) = 0;
    // Whether the designer may move the element: not where a layout places it.
    virtual bool IsPositionFixed() const = 0;
    virtual bool IsFixedWidth() const = 0;
    virtual bool IsFixedHeight() const = 0;
    virtual UI::Frame* GetFrame() const = 0;
    virtual DesignInterface* GetParent() const = 0;
    virtual std::vector<DesignInterface*> GetChildren() const = 0;
    virtual void Reparent(DesignInterface* child) = 0;
    virtual std::optional<String> GetLayoutKey() const = 0;
    virtual void SetLayoutKey(const String& key) = 0;
    virtual void ReloadLayout() = 0;
    virtual uint32_t GetDesignerMode() const = 0;
    virtual void SetDesignerMode(uint32_t mode) = 0;
    virtual bool IsCreatedByLayout() const = 0;
    virtual void SetCreatedByLayout(bool created) = 0;
    virtual bool GetSaveFlag() const = 0;
    virtual bool SaveLayout(bool flag) = 0;
    virtual void OnLayoutLoaded() = 0;
    // How the element places its children: 0 freely, 1 by flex rules, 2 as a classic window.
    virtual uint32_t GetKind() const = 0;
    // Turns the flex layout of the element's children on or off, where it has one.
    virtual void SetFlexEnabled(bool enabled) = 0;
    virtual bool IsControl() const = 0;
    virtual bool IsDialog() const = 0;
    virtual void DeleteWindow() = 0;
};

// The readable (demangled) name of an element's run-time class; the compiler's own name where it
// cannot be demangled.
std::string ReadableTypeName(const std::type_info& type);

}  // namespace Quendle

namespace UI {

// The part of a window's design interface that flex views' interfaces share with classic windows.
class WindowDesignInterface : public Quendle::DesignInterface {
public:
    explicit WindowDesignInterface(Window* window) : designed_(window) {}

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return designed_ != nullptr && designed_->IsVisible(); }
    bool IsEnabled() const override { return designed_ != nullptr && designed_->IsEnabled(); }
    bool GetDesignerFlag() const override { return designed_ != nullptr && designed_->GetDesignerFlag(); }
    void SetDesignerFlag(bool flag) override;
    void SetLayoutRect(const Rect& rect) override;
    Frame* GetFrame() const override { return designed_ != nullptr ? designed_->GetFrame() : nullptr; }
    Quendle::DesignInterface* GetParent() const override;
    std::vector<Quendle::DesignInterface*> GetChildren() const override;
    std::optional<String> GetLayoutKey() const override;
    // Deletes the layout-made children, then reads the window's layout again when it has a key.
    void ReloadLayout() override;
    void SetDesignerMode(uint32_t mode) override;
    bool IsCreatedByLayout() const override { return designed_ != nullptr && designed_->IsCreatedByLayout(); }
    void SetCreatedByLayout(bool created) override;
    bool GetSaveFlag() const override { return designed_ != nullptr && designed_->GetSaveFlag(); }
    // The window's SaveLayout with the flag inverted.
    bool SaveLayout(bool flag) override;
    void OnLayoutLoaded() override;
    // Whether the window is a control the designer picks whole, never its inner windows: the
    // window's own answer (Window::IsPickedWhole).
    bool IsControl() const override;
    // An in-window dialog (UI::Dialog::Base) or one derived from it.
    bool IsDialog() const override;

protected:
    Window* designed_;
};

// The design interface of a classic window, owned by the window.
class Window::DesignInterface : public WindowDesignInterface {
public:
    explicit DesignInterface(Window* window) : WindowDesignInterface(window), window_(window) {}

    Util::PropertyHolder* GetPropertyHolder() const override { return window_; }
    bool GetSaveXPosition() const override { return SaveOption("SaveXPosition"); }
    bool GetSaveYPosition() const override { return SaveOption("SaveYPosition"); }
    bool GetSaveWidth() const override { return SaveOption("SaveWidth"); }
    bool GetSaveHeight() const override { return SaveOption("SaveHeight"); }
    bool GetSaveProperties() const override { return SaveOption("SaveProperties"); }
    const std::type_info& GetTypeInfo() const override;
    Window* GetWindow() const override { return window_; }
    String GetName() const override { return window_ != nullptr ? window_->GetName() : String(); }
    String GetDisplayName() const override { return GetName(); }
    Rect GetBounds() const override { return window_ != nullptr ? window_->GetBounds() : Rect(); }
    Point GetFramePosition() const override { return window_ != nullptr ? window_->GetFramePosition() : Point(); }
    void SetBounds(const Rect& bounds) override;
    bool IsPositionFixed() const override { return false; }
    bool IsFixedWidth() const override { return window_ != nullptr && window_->IsFixedWidth(); }
    bool IsFixedHeight() const override { return window_ != nullptr && window_->IsFixedHeight(); }
    // A window design interface's window becomes a child of this one; anything else is ignored.
    void Reparent(Quendle::DesignInterface* child) override;
    void SetLayoutKey(const String& key) override;
    uint32_t GetDesignerMode() const override { return window_ != nullptr ? window_->GetDesignerMode() : 0; }
    static constexpr uint32_t kClassicWindowKind = 2;
    uint32_t GetKind() const override { return kClassicWindowKind; }
    void SetFlexEnabled(bool) override {}
    // Deletes the window, and with it this interface: nothing of it may be touched afterwards.
    void DeleteWindow() override;

private:
    bool SaveOption(const char* name) const;

    Window* window_;
};

}  // namespace UI
