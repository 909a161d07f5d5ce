#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "design/DesignTools.h"

namespace Quendle {
class DesignInterface;
}

namespace UI {

class CheckBox;
class Legend;
class SimpleEdit;
class Text;
class TreeList;

// The design tool that lists every window of the live design frame as a tree, coloured by
// category, filters it by text, by the lineage of the selection and by a named property and its
// value, and keeps its selection and design mode's equal in both directions. The root window of
// its own tool frame, built once by the Design Aid, whose notifications it follows. UI thread only.
class WindowTree : public DesignToolWindow {
public:
    using Element = Quendle::DesignInterface;

    static constexpr const char* kWindowName = "WindowTree";
    static constexpr const char* kTitle = "Window Tree";
    static constexpr const char* kShowSelectionOnlyValue = "WindowTreeShowSelectionOnly";
    // The width the bottom rows take: the property filters end at the value edit, 160 pixels
    // right of its check box.
    static constexpr int32_t kClientWidth = 840;
    static constexpr int32_t kClientHeight = 400;
    static constexpr int32_t kMinimumWidth = 320;
    static constexpr int32_t kMinimumHeight = 200;
    static constexpr uint32_t kHasLayoutColor = 0xFF00BB00u;
    static constexpr uint32_t kHiddenColor = 0xFF777777u;
    static constexpr uint32_t kDisabledColor = 0xFFBB0000u;
    static constexpr uint32_t kDynamicColor = 0xFF0000BBu;

    // [ui-thread] Opens the frame's host window and becomes the frame's root.
    WindowTree(Frame* frame, DesignAid* designAid);
    ~WindowTree() override;

    // [ui-thread] All rows again from the live design frame; the user's expansion is forgotten.
    void Rebuild();
    void SyncSelectionFromDesign();
    void OnTreeSelectionChanged(const std::vector<uint32_t>& ids);
    // [ui-thread] The window's rows and its subtree's, without a rebuild.
    void RemoveWindow(Element* window);
    void RepaintSelectedRows();
    void SetSelectionExpanded(bool expand);
    void SelectNext();
    void SelectPrevious();
    void OnSearchEdited();
    void OnPropertyNameEdited();
    void OnPropertyValueFilterChanged();
    void OnLineageOnlyChanged(bool on);

    // The row colour of a window's category; none for a plain window.
    static std::optional<uint32_t> CategoryColor(const Element& window);

    TreeList* GetTreeList() const { return treeList_; }
    Legend* GetLegend() const { return legend_; }
    SimpleEdit* GetSearchEdit() const { return searchEdit_; }
    SimpleEdit* GetPropertyEdit() const { return propertyEdit_; }
    SimpleEdit* GetValueFilterEdit() const { return valueFilterEdit_; }
    CheckBox* GetLineageCheckBox() const { return lineageCheckBox_; }
    CheckBox* GetValueFilterCheckBox() const { return valueFilterCheckBox_; }
    Controller::BoolParam& GetShowSelectionOnlyParam() { return *showSelectionOnly_; }
    uint32_t FindId(const Element* window) const;
    Element* FindWindow(uint32_t id) const;

    String GetTypeName() const override { return "WindowTree"; }
    void Layout() override;

private:
    TreeList* treeList_ = nullptr;
    Legend* legend_ = nullptr;
    Text* searchLabel_ = nullptr;
    SimpleEdit* searchEdit_ = nullptr;
    Text* propertyLabel_ = nullptr;
    SimpleEdit* propertyEdit_ = nullptr;
    CheckBox* lineageCheckBox_ = nullptr;
    String lastPropertyName_;
    CheckBox* valueFilterCheckBox_ = nullptr;
    SimpleEdit* valueFilterEdit_ = nullptr;
    std::shared_ptr<Controller::BoolParam> showSelectionOnly_;
    std::map<uint32_t, Element*> windowsById_;
    std::map<const Element*, uint32_t> idsByWindow_;
};

}  // namespace UI
