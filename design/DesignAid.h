#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "platform/win/Window.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRef.h"

namespace Quendle {
class DesignInterface;
}

namespace Util {
class ConfigFile;
}

namespace UI {

class CheckBox;
class Design;
class Frame;
class PixelZoom;
class PropertyEditor;
class Image;
class SimpleComboBox;
class SimpleEdit;
class SimplePushButton;
class SimpleSliderGroup;
class Text;
class WindowMaker;
class WindowTree;

namespace Native {
class HostWindow;
}

// The floating developer panel of design mode, one per canvas, the root window of the frame of the
// "Design Aid Host Window". It shows the selection of the frame being designed (the live design
// frame), takes exact positions and sizes, switches snapping and forced design mode, hides
// windows, runs the main design commands from its buttons, carries the pixel loupe, shows design
// mode's messages and opens the window maker, window tree and property editor in host windows of
// their own. The tools listen to its seven signals.
//
// UI thread only.
class DesignAid : public Window {
public:
    using Element = Quendle::DesignInterface;

    static constexpr const char* kWindowName = "DesignAid";
    static constexpr const char* kHostWindowName = "Design Aid Host Window";
    static constexpr const char* kTitle = "Design Aid";
    static constexpr uint32_t kBackgroundColor = 0xFFBBBBBBu;
    static constexpr int32_t kDefaultClientX = 200;
    static constexpr int32_t kDefaultClientY = 200;
    // Wide enough for the loupe's controls, the settings rows and the pointer row beside "No
    // selection"; high enough for the loupe to show a useful piece of the designed frame above
    // its controls.
    static constexpr int32_t kDefaultClientWidth = 470;
    static constexpr int32_t kDefaultClientHeight = 680;
    static constexpr int32_t kMinimumWidth = 220;
    static constexpr const char* kSnapToGuidesValue = "DesignSnapToGuides";
    static constexpr const char* kPropertyEditorVisibleValue = "DesignAidPropertyEditorVisible";
    static constexpr const char* kGuideImageOpacityValue = "DesignAidGuideImageOpacity";
    static constexpr const char* kWindowMakerHostName = "Window Maker Host Window";
    static constexpr const char* kWindowTreeHostName = "Window Tree Host Window";
    static constexpr const char* kPropertyEditorHostName = "Property Editor Host Window";
    static constexpr const char* kNoLiveFrameText = "No live design frame is active";
    static constexpr const char* kNoSelectionText = "No selection";
    static constexpr const char* kDiffersText = "[...]";
    // The indices of the command buttons.
    enum Button : size_t {
        kEditPropertiesButton = 0,
        kSaveLayoutButton = 1,
        kSaveCurrentLayoutButton = 2,
        kReloadStyleSheetButton = 3,
        kToggleVisibilityButton = 4,
        kMoreOptionsButton = 5,
        kButtonCount = 6,
    };

    // [ui-thread] Builds the panel as the root of the frame, which never enters design mode.
    explicit DesignAid(Frame* frame);
    ~DesignAid() override;

    // --- The seven signals ---------------------------------------------------------------------------

    Signal<> SelectionChanged;
    Signal<> NewWindowPlacementEnded;
    Signal<> WindowsReparented;
    Signal<> LayoutReloaded;
    Signal<Window*> WindowRemoved;
    Signal<> LiveDesignFrameChanged;
    Signal<> PropertiesChanged;
    // What the frames emit a leaving window on.
    Signal<Window*>& GetWindowRemovedSignal() { return WindowRemoved; }
    // [ui-thread, called by a designed frame before it emits WindowRemoved] The panel's selection
    // and the window tree's rows forget a leaving window while it still lives: a slot of the
    // signal may delete further windows, whose emissions wait behind the running one and are
    // dropped once those windows are gone.
    void ForgetWindow(Window* window);

    // --- The host window and visibility --------------------------------------------------------------

    // Not owned (the canvas keeps it); null while the panel has no window of its own.
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    void SetHostWindow(Native::HostWindow* host) { hostWindow_ = host; }
    // [ui-thread] Opens the host window the first time (stored geometry, else the default place),
    // then raises and shows it, points the loupe at the frame under the mouse and refreshes.
    void Show();
    // [ui-thread] Hides the opened host window and unchecks the force box.
    void HidePanel();
    // Set by Show; cleared when the panel is hidden or its window closed.
    bool IsShown() const { return shown_; }
    bool IsHostOpened() const { return hostOpened_; }

    // --- The designed frame and the selection --------------------------------------------------------

    // [ui-thread] Nothing when unchanged; else the selection empties and the tools hear of it.
    void SetLiveDesignFrame(Frame* frame);
    Frame* GetLiveDesignFrame() const { return liveDesignFrame_; }
    // The frame a design tool works on (a window tree or property editor).
    void SetBoundFrame(Frame* frame) { boundFrame_ = frame; }
    Frame* GetBoundFrame() const { return boundFrame_; }
    // [ui-thread] A selection from another frame makes that frame the live one.
    void SetSelection(const std::vector<Element*>& selection);
    const std::vector<Element*>& GetSelection() const { return selection_; }
    // Design mode is on in the live design frame.
    bool IsDesignActive() const;
    // [ui-thread] The texts, edits, boxes and buttons from the selection or the guides.
    void UpdateStatusText();
    // [ui-thread] The save buttons' tool tips, and the save-all button's state, from the resource
    // path edit: saving needs an override folder.
    void UpdateSaveButtons();

    // --- The controls' actions -------------------------------------------------------------------------

    // [ui-thread] Applies the four geometry edits to the selection, or moves the selected guides.
    void ApplyGeometryEdits();
    // [ui-thread] Hides or shows every selected window as the box says (a change made by the user).
    void ApplyHideWindow();
    // [ui-thread] Puts the addresses back into the two pointer edits.
    void RestorePointerTexts();
    void ToggleSnapToGuides();
    bool IsSnapToGuidesOn() const { return snapToGuides_->GetValue(); }
    // [ui-thread] The force box to the inverse of its value.
    void ToggleForceDesign();
    bool IsForceDesignOn() const;
    // [ui-thread] The popup menu of every design command with its key, built afresh from the live
    // design frame's design mode and shown at the cursor; nothing without a live design frame. The
    // chosen entry's command runs once the menu has closed.
    void ShowCommandMenu();

    // --- The settings rows -----------------------------------------------------------------------------

    static constexpr const char* kSaveAllToolTip = "Save all the layout files to Override Folder";
    static constexpr const char* kSaveCurrentToolTip = "Save current window's layout file to Override Folder";
    static constexpr const char* kNoFolderToolTip =
        "Set Resource Override Folder to specify where to save layout files";
    // [ui-thread] The folder picker; a picked folder becomes the override path.
    void BrowseResourceFolder();
    void ClearResourceFolder();
    // [ui-thread] The guide image of the live design frame's design mode from the file; a missing or
    // unreadable file says so in a message box and leaves none.
    void LoadGuideImage(const FilePath& path);
    // [ui-thread] The open-file dialog for a PNG; a chosen file goes into the edit, which loads it.
    void BrowseGuideImage();
    void ApplyGuideImageOpacity();
    // [ui-thread] The combo box's item as the process-wide hotdraw mode.
    void SetHotdrawMode();
    // [ui-thread] The box's flag into the live design frame's animation service.
    void ApplySmoothAnimationFlags(size_t box);
    SimpleEdit* GetResourcePathEdit() const { return resourcePathEdit_; }
    SimpleEdit* GetGuideImagePathEdit() const { return guideImagePathEdit_; }
    SimpleSliderGroup* GetOpacitySlider() const { return opacitySlider_; }
    SimpleComboBox* GetHotdrawComboBox() const { return hotdrawComboBox_; }
    // Display, explode layers, hotdraw.
    const std::array<CheckBox*, 3>& GetSmoothAnimationBoxes() const { return smoothBoxes_; }
    // Browse and clear of the resource row, then of the guide row.
    const std::array<SimplePushButton*, 4>& GetSettingsRowButtons() const { return rowButtons_; }

    // --- The tool windows ------------------------------------------------------------------------------

    void ShowWindowMaker();
    void ShowWindowTree();
    // [ui-thread] Only while design mode is active; "DesignAidPropertyEditorVisible" becomes true.
    void ShowPropertyEditor();
    void TogglePropertyEditor();
    void SyncPropertyEditor();
    // [ui-thread] The three tools' host windows, as design mode does when it ends.
    void HideToolWindows();
    Native::HostWindow* GetWindowMakerHost() const { return windowMakerHost_.get(); }
    Native::HostWindow* GetWindowTreeHost() const { return windowTreeHost_.get(); }
    Native::HostWindow* GetPropertyEditorHost() const { return propertyEditorHost_.get(); }
    WindowMaker* GetWindowMaker() const { return windowMaker_; }
    WindowTree* GetWindowTree() const { return windowTree_; }
    PropertyEditor* GetPropertyEditor() const { return propertyEditor_; }

    // --- Parts --------------------------------------------------------------------------------------------

    // Null once the panel's frame is gone.
    PixelZoom* GetPixelZoom() const;
    Text* GetMessageText() const { return messageText_; }
    Text* GetNameText() const { return nameText_; }
    SimpleEdit* GetPointerEdit() const { return pointerEdit_; }
    SimpleEdit* GetPropertyPointerEdit() const { return propertyPointerEdit_; }
    const std::vector<SimpleEdit*>& GetGeometryEdits() const { return geometryEdits_; }
    const std::vector<SimplePushButton*>& GetCommandButtons() const { return commandButtons_; }
    CheckBox* GetHideCheckBox() const { return hideCheckBox_; }
    CheckBox* GetSnapCheckBox() const { return snapCheckBox_; }
    CheckBox* GetForceCheckBox() const { return forceCheckBox_; }
    Controller::BoolParam& GetSnapToGuidesParam() { return *snapToGuides_; }
    Controller::BoolParam& GetPropertyEditorVisibleParam() { return *propertyEditorVisible_; }
    Controller::FloatParam& GetGuideImageOpacityParam() { return *guideImageOpacity_; }

    // --- Geometry of design interfaces (axis 0 horizontal, 1 vertical) -----------------------------------

    static Rect FrameRect(const Element& element);
    static int32_t FramePosition(const Element& element, int axis);
    static int32_t FrameFarEdge(const Element& element, int axis);
    static int32_t Extent(const Element& element, int axis);
    static void SetExtent(Element& element, int32_t value, int axis);
    static void SetFrameNearEdge(Element& element, int32_t value, int axis);
    static void SetFrameFarEdge(Element& element, int32_t value, int axis);

    String GetTypeName() const override { return "DesignAid"; }
    void Layout() override;

private:
    // The live frame's design object, or null.
    Design* LiveDesign() const;
    // The command button's action, which needs a live design frame.
    void RunButton(size_t index);
    // The pointer row after its texts changed.
    void LayoutPointerRow();
    void SetFocusOrder();
    void SetGeometryEditsEmpty();
    void CreateFolderAndImageRows(Frame* frame);
    void CreateHotdrawAndAnimationRows(Frame* frame);
    void RefreshSmoothAnimationBoxes();
    Win::HWND OwnerWindow() const;
    std::shared_ptr<Util::ConfigFile> Settings() const;
    // The frame's focus marks in opaque black rather than the palette's colour.
    void UseOwnFocusColor();
    // Makes the tool's host window and window the first time, then raises and shows it.
    template <typename Tool>
    void ShowTool(std::unique_ptr<Native::HostWindow>& host, Tool*& tool, const char* hostName, const char* title);

    Frame* liveDesignFrame_ = nullptr;
    Frame* boundFrame_ = nullptr;
    WindowRef pixelZoom_;
    Text* messageText_ = nullptr;
    Text* nameText_ = nullptr;
    Text* pointerLabel_ = nullptr;
    SimpleEdit* pointerEdit_ = nullptr;
    Text* propertyPointerLabel_ = nullptr;
    SimpleEdit* propertyPointerEdit_ = nullptr;
    CheckBox* hideCheckBox_ = nullptr;
    CheckBox* snapCheckBox_ = nullptr;
    CheckBox* forceCheckBox_ = nullptr;
    std::vector<SimpleEdit*> geometryEdits_;
    std::vector<SimplePushButton*> commandButtons_;
    Text* resourcePathLabel_ = nullptr;
    SimpleEdit* resourcePathEdit_ = nullptr;
    Text* guideImageLabel_ = nullptr;
    SimpleEdit* guideImagePathEdit_ = nullptr;
    std::array<SimplePushButton*, 4> rowButtons_{};
    SimpleSliderGroup* opacitySlider_ = nullptr;
    SimpleComboBox* hotdrawComboBox_ = nullptr;
    std::array<CheckBox*, 3> smoothBoxes_{};
    bool refreshingSmoothBoxes_ = false;
    std::optional<String> loadedGuideImageText_;
    std::unique_ptr<Native::HostWindow> propertyEditorHost_;
    PropertyEditor* propertyEditor_ = nullptr;
    std::unique_ptr<Native::HostWindow> windowMakerHost_;
    WindowMaker* windowMaker_ = nullptr;
    std::unique_ptr<Native::HostWindow> windowTreeHost_;
    WindowTree* windowTree_ = nullptr;
    std::shared_ptr<Controller::BoolParam> snapToGuides_;
    std::shared_ptr<Controller::BoolParam> propertyEditorVisible_;
    std::shared_ptr<Controller::FloatParam> guideImageOpacity_;
    std::vector<Element*> selection_;
    bool hostOpened_ = false;
    bool shown_ = false;
    Native::HostWindow* hostWindow_ = nullptr;
    Controller::BoolParamMemory forceDesign_{false};
    Controller::BoolParamMemory hideWindow_{false};
};

}  // namespace UI
