#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "ui/core/Window.h"

namespace Util {
class ConfigFile;
}

namespace UI {

class Box;
class Canvas;
class CheckBox;
class ColorPicker;
class ListBox;
class ListBoxItem;
class Palette;
class SimpleEdit;
class SimplePushButton;
class SimpleTimer;
class Text;

namespace Native {
class HostWindow;
}

// The designers' tool window over the canvas's palette: one row per entry (colours, alphas,
// bools, ints) in a list that a search text filters, colour rows edited through a colour picker
// or picked from the screen, the others through cells in their rows. Edits go straight into the
// canvas palette; the windows re-read it at the next 250 ms tick. Save, Load and Reset all keep
// the palette in the settings store; a right-click on Save with Ctrl, Shift and Alt held copies
// the whole palette as source text. It is the root window of its own host window's frame. UI
// thread only.
class PaletteEditor : public Window {
public:
    static constexpr const char* kDefaultEnableSettingName = "Palette/CustomPaletteEnable";
    static constexpr const char* kDefaultGroupName = "Palette";
    static constexpr uint32_t kRefreshIntervalMs = 250;
    static constexpr uint32_t kBackground = 0xFFBBBBBBu;

    enum EntryKind : int { Color = 0, Alpha = 1, Bool = 2, Int = 3 };
    enum EyedropperMode : int { None = 0, Find = 1, Grab = 2 };

    // One row; copies share the params.
    struct Entry {
        EntryKind kind = Color;
        String name;
        std::optional<uint32_t> color;
        std::optional<uint8_t> alpha;
        std::optional<bool> boolValue;
        std::optional<int32_t> intValue;
        std::shared_ptr<Controller::FloatParam> valueParam;
        std::shared_ptr<Controller::BoolParam> boolParam;

        // Alpha and int rows get a float param, bool rows a bool param; colour rows none.
        void CreateParam();
    };

    // [ui-thread] A root window of the frame; an absent name takes its default.
    PaletteEditor(Frame* frame, std::shared_ptr<Util::ConfigFile> settings,
                  std::optional<String> enableSettingName = std::nullopt,
                  std::optional<String> groupName = std::nullopt);
    ~PaletteEditor() override;

    String GetTypeName() const override { return "PaletteEditor"; }
    const std::shared_ptr<Util::ConfigFile>& GetSettingsStore() const { return settings_; }
    const String& GetEnableSettingName() const { return enableSettingName_; }
    const String& GetGroupName() const { return groupName_; }

    // [ui-thread] Rows and list.
    void BuildEntries();
    void RemoveDuplicateEntries();
    void RebuildList();
    // [ui-thread] Selection bookkeeping: remembered colours, button states, the count label.
    void OnSelectionChanged();
    // [ui-thread] Colour picker editing.
    void EditSelectedColor();
    // [ui-thread] The picker shows the colour; what it reports meanwhile is not the user's.
    void ShowInPicker(uint32_t color);
    void SetSelectedColors(uint32_t color);
    void ForgetRememberedColors();
    void RestoreRememberedColors();
    // [ui-thread] Back to the values the palette had when this editor was built.
    void ResetEntries(bool selectedOnly);
    // [ui-thread] Writes an alpha, bool or int row into the canvas palette.
    void OnRowValueChanged(size_t row);
    // [ui-thread] The eyedropper drags; ignored during a drag or while a window holds the capture.
    void StartFindColor();
    void StartGrabColor();
    // [ui-thread] The selected flag of the list item named so; false (or nothing) without one.
    bool IsRowSelected(const String& name) const;
    void SetRowSelected(const String& name, bool selected);
    // [ui-thread] Every window of every frame of the canvas re-reads its palette colours.
    void RefreshAllWindows();
    // [ui-thread] The refresh timer's tick: refreshes when something was changed since the last.
    void OnRefreshTimer();
    // [ui-thread] The window beside the reference, centred on it; a fixed size stays.
    static void PlaceRightOf(Window* reference, Window* window, std::optional<int32_t> width = std::nullopt);
    // [ui-thread] A row's editing cell; nothing when the item has one of that kind already.
    void MakeValueCell(ListBoxItem* item, const std::shared_ptr<Controller::FloatParam>& param);
    void MakeBoolCell(ListBoxItem* item, const std::shared_ptr<Controller::BoolParam>& param);

    // [ui-thread] Button handlers.
    void OnResetItem();
    void OnResetAll();
    void OnSave();
    void OnLoad();
    void OnSearchEdited();
    // [ui-thread] Puts the canvas palette on the clipboard as source text, only while Ctrl, Shift
    // and Alt are all held.
    void CopyAsCode();

    // [ui-thread] The saved palette in the settings store (values "Color.", "Alpha.", "Bool." and
    // "Int." + entry name in the group's sub-key, gated by the enable setting). Load answers
    // whether it read at least one saved value.
    static void SavePalette(Canvas* canvas, Util::ConfigFile* settings, const String& enableSettingName,
                            const String& groupName);
    static bool LoadSavedPalette(Canvas* canvas, Util::ConfigFile* settings, const String& enableSettingName,
                                 const String& groupName);
    static void ClearSavedPalette(Util::ConfigFile* settings, const String& enableSettingName, const String& groupName);
    // [ui-thread] The text CopyAsCode puts on the clipboard, lines ending in "\r\n".
    static String BuildPaletteCode(Canvas* canvas);

    // Read by tests and tools.
    const std::vector<Entry>& GetEntries() const { return entries_; }
    const std::map<unsigned, uint32_t>& GetRememberedColors() const { return remembered_; }
    const Palette* GetDefaults() const { return defaults_.get(); }
    bool IsPaletteChanged() const { return paletteChanged_; }
    EyedropperMode GetEyedropperMode() const { return eyedropperMode_; }
    ListBox* GetList() const { return list_; }
    SimpleEdit* GetSearchField() const { return searchField_; }
    ColorPicker* GetColorPicker() const { return colorPicker_; }
    Native::HostWindow* GetColorPickerHostWindow() const { return colorPickerHost_.get(); }

    void Paint(DrawContext& dc) override;
    void Layout() override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;

private:
    void StartEyedropper(EyedropperMode mode);
    // After a load: the rows take the values the palette now holds, so that the list shows them.
    void ReadRowsFromPalette();
    // The item of the row's name, when it is shown.
    ListBoxItem* ItemOf(const String& name) const;
    void ShowSwatch(const String& name, uint32_t color, bool show);
    void SetCanvasColor(const String& name, uint32_t color);
    Palette* CanvasPalette() const;

    std::shared_ptr<Util::ConfigFile> settings_;
    String enableSettingName_;
    String groupName_;
    std::unique_ptr<Palette> defaults_;
    ListBox* list_ = nullptr;
    SimpleEdit* searchField_ = nullptr;
    Text* searchLabel_ = nullptr;
    SimplePushButton* setColorButton_ = nullptr;
    SimplePushButton* resetItemButton_ = nullptr;
    SimplePushButton* findColorButton_ = nullptr;
    SimplePushButton* grabColorButton_ = nullptr;
    SimplePushButton* resetAllButton_ = nullptr;
    SimplePushButton* saveButton_ = nullptr;
    SimplePushButton* loadButton_ = nullptr;
    CheckBox* autoSelectBox_ = nullptr;
    Text* countLabel_ = nullptr;
    ColorPicker* colorPicker_ = nullptr;
    std::unique_ptr<Native::HostWindow> colorPickerHost_;
    std::vector<Entry> entries_;
    std::map<unsigned, uint32_t> remembered_;
    std::shared_ptr<SimpleTimer> refreshTimer_;
    EyedropperMode eyedropperMode_ = None;
    Box* eyedropperSwatch_ = nullptr;
    Text* eyedropperText_ = nullptr;
    bool paletteChanged_ = false;
    Controller::BoolParamMemory autoSelectParam_{true};
};

}  // namespace UI
