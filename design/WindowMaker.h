#pragma once

#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "design/DesignTools.h"
#include "ui/core/Window.h"

namespace Quendle {
class DesignInterface;
}

namespace UI {

class ComboBox;
class ScrollView;
class SimpleEdit;
class SimplePushButton;
class Text;

// One entry of the window maker's list: the type's name and, at its right, a real window of the
// type shrunk to at most 100 x 25; grey while its type is the chosen one. UI thread only.
class ExampleWindowItem : public Window {
public:
    static constexpr int32_t kMaxExampleWidth = 100;
    static constexpr int32_t kMaxExampleHeight = 25;
    static constexpr int32_t kMinimumHeight = 20;
    static constexpr int32_t kMargin = 5;

    // [ui-thread] The example comes from the canvas's window factory; a creator that makes nothing
    // leaves the item without one.
    ExampleWindowItem(Frame* frame, Window* scrollView, const String& name, const String& typeName);

    Signal<ExampleWindowItem*> Clicked;

    const String& GetWindowTypeName() const { return typeName_; }
    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected) { selected_ = selected; }
    Window* GetExampleWindow() const { return exampleWindow_; }
    Text* GetTypeText() const { return typeText_; }

    String GetTypeName() const override { return "ExampleWindowItem"; }
    void Paint(DrawContext& dc) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;

private:
    void ForwardMouseToItem(Window* window);

    String typeName_;
    bool selected_ = false;
    Window* exampleWindow_ = nullptr;
    Text* typeText_ = nullptr;
};

// The design tool that adds windows to a live editor: it lists the canvas's registered window
// types in a combo box and as examples, takes a name, and on Create hands type, name and the one
// selected window (the parent) to design mode, which places the new window at the next click.
// The root window of its own tool frame, built once by the Design Aid. UI thread only.
class WindowMaker : public DesignToolWindow {
public:
    static constexpr const char* kWindowName = "WindowMaker";
    static constexpr const char* kTitle = "Window Maker";
    static constexpr const char* kHostWindowName = "Window Maker Host Window";
    static constexpr const char* kNoTypesText = "No window factory classes have been registered.";
    static constexpr const char* kNoTypesToolTip =
        "To create windows dynamically, you must register their classes with the window factory.\n"
        "See Canvas/UI/WindowFactoryRegistration for an example of how to do this.";
    static constexpr const char* kSeveralSelectedText = "No parent (select one window to use it as a parent)";
    static constexpr const char* kNoneSelectedText = "No parent (select a window to use it as a parent)";
    static constexpr int32_t kClientWidth = 300;
    static constexpr int32_t kClientHeight = 150;
    static constexpr uint32_t kBackgroundColor = 0xFFCCCCCDu;

    // [ui-thread] Builds the tool on the frame and opens the frame's host window without showing
    // it (the Design Aid shows it).
    WindowMaker(Frame* frame, DesignAid* designAid);

    // [ui-thread] The parent from the Design Aid's selection, and the status line.
    void UpdateParentText();
    void OnTypeSelected();
    void OnExampleItemClicked(ExampleWindowItem* item);
    // [ui-thread] Highlights the chosen type's items, scrolls to them and selects it in the combo.
    void SyncSelection();
    void OnNameEdited();
    // [ui-thread] Design mode waits for the click that places the new window.
    void OnCreateClicked();
    void OnPlacementEnded();

    const String& GetSelectedType() const { return selectedType_; }
    Quendle::DesignInterface* GetParentElement() const { return parent_; }
    Text* GetParentText() const { return parentText_; }
    ComboBox* GetTypeComboBox() const { return typeCombo_; }
    SimpleEdit* GetNameEdit() const { return nameEdit_; }
    SimplePushButton* GetCreateButton() const { return createButton_; }
    ScrollView* GetScrollView() const { return scrollView_; }
    const std::vector<ExampleWindowItem*>& GetItems() const { return items_; }

    String GetTypeName() const override { return "WindowMaker"; }
    void Layout() override;

private:
    void OpenHostWindow();

    Text* parentText_ = nullptr;
    ComboBox* typeCombo_ = nullptr;
    SimpleEdit* nameEdit_ = nullptr;
    SimplePushButton* createButton_ = nullptr;
    Quendle::DesignInterface* parent_ = nullptr;
    ScrollView* scrollView_ = nullptr;
    std::vector<ExampleWindowItem*> items_;
    String selectedType_;
};

}  // namespace UI
