#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "controller/PropertyHolder.h"
#include "design/DesignTools.h"
#include "platform/win/Window.h"

namespace Controller {
class KeyValueCoding;
}

namespace Util {
class PropertySerializer;
}

namespace Quendle {
class DesignInterface;
}

namespace UI {

class ColorPicker;
class ComboBox;
class Design;
class PushButton;
class ScrollView;
class SimpleEdit;
class SimplePushButton;
class Text;

namespace Native {
class HostWindow;
class PopupMenu;
}  // namespace Native

// The design tool that shows and edits the typed properties that all edited windows share: per
// property the text the layout file stores (the serialized column) beside the value the window
// uses now (the live column), each editable through the canvas's property-type registry, with a
// style-sheet variable choice, a Clear button and per type a drop-down, colour swatch, key-path
// and value-reporter menus or an image browse. Its upper part shows and sets the layout key and
// save mode, reloads and saves layout files, selects the parent and starts reparenting.
//
// The 96 rows are made once: a refresh only changes texts, items, states and places, so changing
// the selection creates and deletes no window. UI thread only.
class PropertyEditor : public DesignToolWindow {
public:
    using Element = Quendle::DesignInterface;

    static constexpr const char* kWindowName = "PropertyEditor";
    static constexpr const char* kTitle = "Property Editor";
    static constexpr unsigned kRowCount = 96;
    static constexpr int32_t kRowHeight = 19;
    // The smallest client size; the window opens larger, with room for the layout row and a
    // property table with its live column.
    static constexpr int32_t kMinimumClientSize = 200;
    static constexpr int32_t kDefaultClientWidth = 600;
    static constexpr int32_t kDefaultClientHeight = 500;
    static constexpr uint32_t kBackgroundColor = 0xFFDDDDDDu;
    // "[", U+2026, "]": the edited windows disagree; never applied.
    static constexpr const char* kMixedText = "[\xE2\x80\xA6]";
    static constexpr const char* kNoVariableText = "[NONE]";
    static constexpr const char* kNoValueText = "--";
    static constexpr const char* kNoSelectionText = "No windows selected";
    static constexpr const char* kNoFolderToolTip =
        "Set Resource Override Folder to specify where to save layout files";

    enum Column : int { Serialized = 0, Live = 1 };

    struct PropertyRow {
        // The type under which text is converted: the property's, or "Class".
        String type;
        // The declared type when there is one, else type; shown and tested for "KeyPath"/"Image".
        String displayType;
        String text = String(kNoValueText);
        // The stored "var(" name ")" text (serialized column), or the mixed marker.
        String variableRef;
        bool saved = false;
        unsigned count = 0;
    };
    using PropertyMap = std::map<String, PropertyRow>;

    // The controls of one row, children of the scroll view.
    struct RowControls {
        SimpleEdit* label = nullptr;
        SimpleEdit* edit = nullptr;
        ComboBox* combo = nullptr;
        SimplePushButton* clear = nullptr;
        ComboBox* variable = nullptr;
        PushButton* swatch = nullptr;
        SimplePushButton* keyPath = nullptr;
        SimplePushButton* reporter = nullptr;
        SimplePushButton* browse = nullptr;
        SimpleEdit* liveEdit = nullptr;
        ComboBox* liveCombo = nullptr;
    };

    // [ui-thread] Builds the controls and the row pool, opens the frame's host window, becomes the
    // frame's root, listens to the Design Aid and shows its selection.
    PropertyEditor(Frame* frame, DesignAid* designAid);
    ~PropertyEditor() override;

    // --- Rows ------------------------------------------------------------------------------------------

    void OnSelectionChanged();
    std::vector<Element*> GetEditedWindows() const;
    PropertyMap BuildPropertyMap(Column column) const;
    void RefreshColumn(Column column);
    // [ui-thread] Without text, the column's edit or drop-down of the row gives the value.
    void ApplyValue(unsigned row, std::optional<String> text, Column column);
    void ApplyValueAndRefreshLive(unsigned row, std::optional<String> text);
    void ApplyVariable(unsigned row, std::optional<String> name);
    void ClearProperty(unsigned row);
    void LayoutRows(unsigned count);
    void Layout() override;

    // --- Value choosers ----------------------------------------------------------------------------------

    using AcceptTest = std::function<bool(const boost::any&)>;
    using TextFormat = std::function<String(const String&)>;
    void StartColorPicking(unsigned row);
    void OnPickerColorChanged();
    void OnPickerAccepted();
    void OnPickerRejected();
    void ShowKeyPathMenu(unsigned row);
    void ShowValueReporterMenu(unsigned row);
    std::shared_ptr<Native::PopupMenu> BuildKeyValueMenu(Controller::KeyValueCoding* object, unsigned row,
                                                         const String& prefix, const AcceptTest& accept,
                                                         const TextFormat& format);
    void BrowseImage(unsigned row);

    // --- Layout section ----------------------------------------------------------------------------------

    void UpdateLayoutSection();
    void UpdateSaveButton();
    void OnOverrideFolderChanged(const String& path);
    void CommitLayoutKey();
    void BrowseLayoutFile();
    void ReloadLayouts();
    void SaveLayoutFile();
    void SelectParent();
    void Reparent();

    // A chosen file's path made relative to the override folder, the image root and (for layout
    // keys) the layout folder, as the two browse buttons turn files into names.
    static String ResourceNameFromPath(const String& path, const String& overrideFolder, const String& root);
    static String LayoutKeyFromPath(const String& path, const String& overrideFolder, const String& root,
                                    const String& layoutFolder);

    // --- Parts ------------------------------------------------------------------------------------------

    Text* GetSelectedWindowText() const { return selectedWindowText_; }
    Text* GetDynamicLayoutText() const { return dynamicLayoutText_; }
    SimpleEdit* GetLayoutKeyEdit() const { return layoutKeyEdit_; }
    SimplePushButton* GetBrowseLayoutButton() const { return browseLayoutButton_; }
    SimplePushButton* GetLoadLayoutButton() const { return loadLayoutButton_; }
    SimplePushButton* GetSaveLayoutButton() const { return saveLayoutButton_; }
    SimplePushButton* GetReparentButton() const { return reparentButton_; }
    SimplePushButton* GetParentButton() const { return parentButton_; }
    Text* GetNoPropertiesText() const { return noPropertiesText_; }
    ComboBox* GetWindowsComboBox() const { return windowsCombo_; }
    ScrollView* GetScrollView() const { return scrollView_; }
    Text* GetSerializedTitle() const { return serializedTitle_; }
    Text* GetLiveTitle() const { return liveTitle_; }
    const RowControls& GetRow(unsigned row) const { return rows_[row]; }
    const std::vector<String>& GetRowNames() const { return rowNames_; }
    const std::vector<String>& GetRowTypes() const { return rowTypes_; }
    bool HasValueButtons() const { return hasValueButtons_; }
    ColorPicker* GetColorPicker() const { return colorPicker_; }
    Native::HostWindow* GetColorPickerHost() const { return colorPickerHost_.get(); }
    bool IsPicking() const { return picking_; }
    bool IsSaveAllowed() const { return saveAllowed_; }
    bool IsOverrideFolderSet() const { return overrideFolderSet_; }
    const String& GetSaveToolTip() const { return saveToolTip_; }

    String GetTypeName() const override { return "PropertyEditor"; }

private:
    void CreateTopControls(Frame* frame);
    void CreateRow(Frame* frame, unsigned row);
    void RememberEditStart() { editStartWindows_ = GetEditedWindows(); }
    Design* LiveDesign() const;
    Win::HWND OwnerWindow() const;
    // The row's colour into the swatch, its text into the serialized edit, then applied.
    void ApplyPickedColor(uint32_t color);
    // The picker shows the colour without its reports reaching the windows.
    void ShowInPicker(uint32_t color);
    // (registry, property entry, candidate value): whether one window's property takes the value.
    using PropertyTest =
        std::function<bool(const Util::PropertySerializer&, const Util::PropertyHolder::Entry&, const boost::any&)>;
    // The key-value menu of the canvas for the row's property, shown at the cursor.
    void ShowSelectionMenu(unsigned row, const PropertyTest& accepts, const TextFormat& format);
    // Text width in the canvas's default font at the frame's display scale.
    int32_t TextWidth(const String& text) const;
    String OverrideFolderText() const;
    FilePath BrowseStartFolder() const;

    Text* selectedWindowText_ = nullptr;
    Text* dynamicLayoutText_ = nullptr;
    Text* layoutKeyLabel_ = nullptr;
    SimpleEdit* layoutKeyEdit_ = nullptr;
    SimplePushButton* browseLayoutButton_ = nullptr;
    SimplePushButton* loadLayoutButton_ = nullptr;
    SimplePushButton* saveLayoutButton_ = nullptr;
    SimplePushButton* reparentButton_ = nullptr;
    SimplePushButton* parentButton_ = nullptr;
    Text* noPropertiesText_ = nullptr;
    ComboBox* windowsCombo_ = nullptr;
    ScrollView* scrollView_ = nullptr;
    Text* serializedTitle_ = nullptr;
    Text* liveTitle_ = nullptr;
    std::array<RowControls, kRowCount> rows_{};
    bool hasValueButtons_ = false;
    std::vector<String> rowNames_;
    std::vector<String> rowTypes_;
    std::vector<Element*> editStartWindows_;
    std::unique_ptr<Native::HostWindow> colorPickerHost_;
    ColorPicker* colorPicker_ = nullptr;
    unsigned pickingRow_ = 0;
    bool picking_ = false;
    uint32_t startColor_ = 0;
    // What each edited window's serialized column held at the click, for a cancel on a row whose
    // windows disagreed: their colours differ, so no single colour gives them back.
    struct PickStart {
        Element* window;
        String text;
        bool saved;
    };
    std::vector<PickStart> pickStarts_;
    // The user changed the colour in the picker since the click.
    bool userPicked_ = false;
    bool overrideFolderSet_ = false;
    bool saveAllowed_ = false;
    String saveToolTip_ = String("Save all layouts");
};

}  // namespace UI
