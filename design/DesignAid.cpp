/*
 * Builds a tool panel, a window in a frame of its own, that shows and edits the windows or guides
 * selected in another frame, the live design frame. SetSelection and SetLiveDesignFrame bring the
 * state in; UpdateStatusText then rewrites the name, the pointer and geometry fields, the check
 * boxes and the buttons from it. Edits go the other way: a control's signal runs a handler that
 * acts through the live frame's Design object or through the selected windows' design interfaces.
 * The selection holds pointers it doesn't own, so a window that goes away has to be reported to
 * ForgetWindow. Further tool windows are made on first use and afterwards only hidden and shown,
 * until the destructor closes them.
 */
#include "design/DesignAid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/File.h"
#include "controller/ParamConfigFileStorage.h"
#include "design/Design.h"
#include "design/PixelZoom.h"
#include "design/PropertyEditor.h"
#include "design/ToolWindow.h"
#include "design/WindowMaker.h"
#include "design/WindowTree.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimpleComboBox.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/HotDraw.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/LumavaneInterface.h"
#include "ui/graphics/PngDecoder.h"
#include "ui/skin/CorvelProperFocusIndicator.h"
#include "ui/platform/FileDialogs.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr int32_t kGeometryEditWidth = 48;
constexpr int32_t kCheckBoxSize = 14;
constexpr int32_t kButtonWidth = 190;
constexpr int32_t kButtonHeight = 20;
constexpr int32_t kPointerEditWidth = 120;
constexpr int32_t kPointerLabelWidth = 10;
// Where a tool window opens the first time, before it has a stored geometry.
constexpr int32_t kToolClientX = 480;
constexpr int32_t kToolClientY = 200;
constexpr int32_t kToolClientWidth = 300;
constexpr int32_t kToolClientHeight = 400;

// The position in this table is the meaning of the field everywhere below: 0 left, 1 top, 2 width,
// 3 height. UpdateStatusText and ApplyGeometryEdits index geometryEdits_ by these numbers, and the
// label table that follows runs parallel.
constexpr std::array<const char*, 4> kGeometryEditNames = {"Geometry Edit X", "Geometry Edit Y", "Geometry Edit Width",
                                                           "Geometry Edit Height"};
constexpr std::array<const char*, 4> kGeometryEditLabels = {"x", "y", "w", "h"};

struct ButtonDescription {
    const char* name;
    const char* caption;
};
// The constructor binds each button's click to its position here, and RunButton and
// UpdateSaveButtons look buttons up by the k...Button indexes. A reordered or inserted entry
// therefore needs the indexes changed with it, or a caption would run another button's action.
constexpr std::array<ButtonDescription, DesignAid::kButtonCount> kButtons = {{
    {"Edit Properties Button", "Show/hide property editor (E)"},
    {"Save Layout Button", "Save All layout files (shift+S)"},
    {"Save Current Layout Button", "Save current layout file (Alt+shift+S)"},
    {"Reload Style Sheet Button", "Reload Style Sheet"},
    {"Toggle Visibility Button", "Show/hide design aid (H)"},
    {"More Options Button", "More options..."},
}};

constexpr const char* kSnapToolTip =
    "Double click in your UI to add a vertical guide.\n"
    "Alt+double click to add a horizontal guide. Click and drag to move guides.\n"
    "Press delete or backspace to delete the highlighted guide.\n"
    "Turn this option on to snap to guides when moving and resizing windows,\n"
    "and to snap guides to selected windows when moving guides.\n"
    "This will also enable snapping to the edges and centers of selected windows\n"
    "when dragging a single selected window (cmd/ctrl+drag).";
constexpr const char* kForceToolTip =
    "Forces live design mode to remain on while the checkbox is checked, so that caps lock can be turned off.";

Text* BlackText(Frame* frame, Window* parent, const String& name, const String& text)
{
    return new Text(frame, parent, name, text, std::nullopt, 4, std::nullopt, kBlack);
}

// "0x" and 16 upper-case hexadecimal digits.
String AddressText(const void* address)
{
    // Only the digits are put in upper case, before they go into the pattern, so the prefix keeps
    // its small "x". Shorter values are padded: 7FF6A0 becomes "0x00000000007FF6A0".
    return String("0x%1").Arg(
        String::Number(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)), 16, 16).ToUpper());
}

// Below `above` (inclusive bottoms) with the gap, at its left.
void PlaceBelow(Window* window, const Window* above, int32_t gap)
{
    // The bottom is inclusive, so a gap of n leaves n - 1 free rows. Above a window at rows 10 to
    // 29, a gap of 5 gives the top 34 and leaves rows 30 to 33 free.
    window->SetPosition(above->GetBounds().x1, above->GetBounds().y2 + gap);
}

// Right of `left` with the gap, at its top.
void PlaceRightOf(Window* window, const Window* left, int32_t gap)
{
    window->SetPosition(left->GetBounds().x2 + gap, left->GetBounds().y1);
}

// A new left or top that keeps the whole extent within 32 bits.
int32_t HeldCorner(int64_t corner, int64_t extent)
{
    // The upper limit is the largest corner whose inclusive far edge still fits: for an extent of
    // 100 it is 2147483548, and 2147483548 + 99 is 2147483647. An extent of zero or less counts as
    // one. Even the largest unsigned 32-bit extent leaves the upper limit at -2147483647, above
    // the lower one, which std::clamp requires.
    return static_cast<int32_t>(
        std::clamp<int64_t>(corner, std::numeric_limits<int32_t>::min(),
                            int64_t{std::numeric_limits<int32_t>::max()} - std::max<int64_t>(extent, 1) + 1));
}

}  // namespace

// The order of construction matters: the controls come first, then the frame is excluded from
// design mode and given its root window, and only then do the first status refresh and the focus
// order run, since both use nearly all the controls. Layout and UpdateSaveButtons return early
// while controls they need are still to be made.
DesignAid::DesignAid(Frame* frame) : Window(frame, nullptr, kWindowName)
{
    // The canvas holds the panel in shared ownership; its frame must not delete it.
    SetOwnedByParent(false);
    UseOwnFocusColor();
    Canvas* const canvas = frame != nullptr ? frame->GetCanvas() : nullptr;
    messageText_ = BlackText(frame, this, "ObjectInfoText", String(""));
    nameText_ = BlackText(frame, this, "Window Name Text", String(""));
    pointerLabel_ = BlackText(frame, this, "Window Ptr label", String("&"));
    // LayoutPointerRow gives the pointer labels fixed widths, so they must not size themselves to
    // their text.
    pointerLabel_->SetAutoSize(false);
    pointerEdit_ = new SimpleEdit(frame, this, "Window ptr Edit");
    propertyPointerLabel_ = BlackText(frame, this, "Window Property Ptr label", String("PropertyHolder&"));
    propertyPointerLabel_->SetAutoSize(false);
    propertyPointerEdit_ = new SimpleEdit(frame, this, "Window Property ptr Edit");
    // The pointer fields are there to be read and copied. Whatever is typed into them is replaced
    // on commit by the selected window's real addresses.
    for (SimpleEdit* edit : {pointerEdit_, propertyPointerEdit_})
        edit->editCommitted.Connect(*this, [this] { RestorePointerTexts(); });

    // The zoom is kept through a WindowRef rather than a plain pointer, and its users go through
    // GetPixelZoom and check the result for null.
    auto* const zoom = new PixelZoom(frame, Settings());
    pixelZoom_ = WindowRef(zoom);

    for (size_t i = 0; i < kGeometryEditNames.size(); ++i) {
        auto* const edit = new SimpleEdit(frame, this, kGeometryEditNames[i]);
        edit->alignment = 2;
        edit->SetWidth(kGeometryEditWidth);
        // The label is a child of the edit, not of the panel, so its position of 3, 3 lies inside
        // the field and it moves along when Layout places the edit.
        auto* const label =
            BlackText(frame, edit, String("%1 Text").Arg(kGeometryEditNames[i]), String(kGeometryEditLabels[i]));
        label->SetPosition(3, 3);
        // A commit in one field applies all four, because ApplyGeometryEdits reads every field
        // again.
        edit->editCommitted.Connect(*this, [this] { ApplyGeometryEdits(); });
        geometryEdits_.push_back(edit);
    }

    const std::shared_ptr<Util::ConfigFile> settings = Settings();
    // With a settings store the switch is written on every change; without one a memory parameter
    // takes its place, so the rest of the class never has to ask which it has. Snapping is on by
    // default in both cases.
    if (settings)
        snapToGuides_ = std::make_shared<Controller::BoolParamConfigFile>(
            true, settings, kSnapToGuidesValue, Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);
    else
        snapToGuides_ = std::make_shared<Controller::BoolParamMemory>(true);
    // The box works directly on the parameter, which must therefore exist before it.
    // ToggleSnapToGuides changes the parameter and leaves the box to follow.
    snapCheckBox_ =
        new CheckBox(frame, this, "Snap To Guides CheckBox", String("Snap to guides (G) [?]"), snapToGuides_.get());
    snapCheckBox_->SetStringProperty("ToolTip", String(kSnapToolTip));
    forceCheckBox_ = new CheckBox(frame, this, "Force Design Enabled CheckBox", String("Force design mode on (D) [?]"));
    forceCheckBox_->SetStringProperty("ToolTip", String(kForceToolTip));
    hideCheckBox_ = new CheckBox(frame, this, "Hide Window CheckBox", String("Hide Window"));
    // Only the developer's own change applies: the status refresh sets the box quietly.
    hideCheckBox_->GetToggledSignal().Connect(*this, [this] { ApplyHideWindow(); });
    for (CheckBox* box : {hideCheckBox_, snapCheckBox_, forceCheckBox_})
        box->SetSize(kCheckBoxSize, kCheckBoxSize);

    if (settings)
        propertyEditorVisible_ = std::make_shared<Controller::BoolParamConfigFile>(
            false, settings, kPropertyEditorVisibleValue, Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);
    else
        propertyEditorVisible_ = std::make_shared<Controller::BoolParamMemory>(false);
    // This only opens the editor when the stored value is true and design mode is already active
    // on a live frame; otherwise a stored true is left as it is.
    SyncPropertyEditor();

    CreateFolderAndImageRows(frame);

    for (size_t i = 0; i < kButtons.size(); ++i) {
        auto* const button = new SimplePushButton(frame, this, kButtons[i].name, String(kButtons[i].caption));
        button->Resize(kButtonWidth, kButtonHeight);
        button->SetWidth(kButtonWidth);
        button->GetClickedSignal().Connect(*this, [this, i] { RunButton(i); });
        commandButtons_.push_back(button);
    }
    CreateHotdrawAndAnimationRows(frame);

    frame->SetBackground(kBackgroundColor, true);
    // The panel's own frame must not be designed with itself. The flag has to be set before the
    // update, because UpdateDesignModeState reads it to decide, and switches design mode off if it
    // was already on.
    GetDesign(*frame).SetDesignExcluded(true);
    GetDesign(*frame).UpdateDesignModeState();
    frame->SetPaintEnabled(true);
    frame->SetRootWindow(this);
    // An empty selection leaves the live frame alone and just brings every control into its
    // starting state.
    SetSelection({});
    SetFocusOrder();
    // The stored folder from the start, and every later change of it.
    if (Controller::StringParamConfigFile* const folder =
            canvas != nullptr ? canvas->GetResourceOverrideSetting() : nullptr) {
        folder->GetSignal().Connect(*this, [this](String& value) {
            resourcePathEdit_->SetText(value);
            UpdateSaveButtons();
        });
        resourcePathEdit_->SetText(folder->GetValue());
    }
    UpdateSaveButtons();
}

// Has to be called while the window still exists, since its design interface is fetched from it.
// It removes that interface from the window tree and the selection, so no later refresh or edit
// reaches a dead window.
void DesignAid::ForgetWindow(Window* window)
{
    Element* const element = window != nullptr ? window->GetDesignInterface() : nullptr;
    if (element == nullptr)
        return;
    // The destructor clears windowTree_ before it closes the tree's host, so a window that goes
    // away during that close is not passed on to a tree that is being taken down.
    if (windowTree_ != nullptr && windowTreeHost_)
        windowTree_->RemoveWindow(element);
    const auto found = std::find(selection_.begin(), selection_.end(), element);
    if (found == selection_.end())
        return;
    selection_.erase(std::remove(selection_.begin(), selection_.end(), element), selection_.end());
    // While the panel itself is being destroyed its controls may already be gone, so the refresh,
    // which writes to nearly all of them, is left out.
    if (!IsDestroying())
        UpdateStatusText();
}

DesignAid::~DesignAid()
{
    // Emptied first, so that a ForgetWindow call arriving while the hosts close finds nothing
    // selected and stops before the status refresh.
    selection_.clear();
    // The tools' host windows take their frames and the tools with them.
    windowTree_ = nullptr;
    if (windowTreeHost_)
        windowTreeHost_->Close();
    windowTreeHost_.reset();
    windowMaker_ = nullptr;
    if (windowMakerHost_)
        windowMakerHost_->Close();
    windowMakerHost_.reset();
    propertyEditor_ = nullptr;
    if (propertyEditorHost_)
        propertyEditorHost_->Close();
    propertyEditorHost_.reset();
}

// Gives the panel's focus indicator a fixed black, independent of the palette. It does nothing
// while the frame has no indicator, which is why Show calls it a second time once the host window
// is open.
void DesignAid::UseOwnFocusColor()
{
    Window* const indicator = GetFrame() != nullptr ? GetFrame()->GetFocusIndicatorWindow() : nullptr;
    if (indicator == nullptr)
        return;
    // This kind of indicator can take its colour from the palette; that is turned off so that the
    // black set below applies.
    if (auto* const styled = dynamic_cast<CorvelProperFocusIndicator*>(indicator))
        styled->usePalette = false;
    indicator->Invalidate();
    indicator->SetColorProperty(kBlack);
}

std::shared_ptr<Util::ConfigFile> DesignAid::Settings() const
{
    const Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetSettingsStore() : nullptr;
}

PixelZoom* DesignAid::GetPixelZoom() const
{
    // The cast is unchecked and relies on the constructor storing nothing but a PixelZoom in the
    // reference.
    return static_cast<PixelZoom*>(pixelZoom_.Get());
}

// --- The host window ---------------------------------------------------------------------------------

void DesignAid::Show()
{
    Native::HostWindow* const host = hostWindow_;
    Canvas* const canvas = GetCanvas();
    if (host == nullptr || canvas == nullptr)
        return;
    // The native window is opened on the first call only. Later calls skip to raising and showing
    // it, so the close handler is connected once and the window keeps the place the user gave it.
    if (!hostOpened_) {
        Native::HostWindowOptions options;
        options.toolWindow = true;
        // Only the size goes through the host's pixel conversion; the default position is used as
        // it stands.
        const Rect client = Rect::FromPointAndSize(Point(kDefaultClientX, kDefaultClientY),
                                                   host->PixelSize(Size(kDefaultClientWidth, kDefaultClientHeight)));
        // The default size is meant for the client area, so the rectangle is widened to the outer
        // window, borders and title included, before the host is opened with it.
        const Rect place =
            Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, false, options, kHostWindowName);
        // The main frame's native window becomes the owner; on Windows an owned window stays above
        // its owner and is hidden when the owner is minimised.
        const Win::HWND owner = Native::NativeWindowOf(canvas->GetMainFrame());
        if (canvas->GetSettingsStore())
            host->Open(nullptr, kTitle, place, false, options, false, owner);
        else
            host->OpenAt(nullptr, owner, kTitle, place, false, options, true);
        // Closing only puts the panel away.
        host->CloseRequested.Connect(*this, [this, host] {
            // Without the veto the close would go through and the host could not be shown again.
            // HidePanel then does the same work as any other way of putting the panel away.
            host->VetoClose();
            HidePanel();
        });
        host->SetMinimumSize(kMinimumWidth, 0);
        host->SetTitle(kTitle, false);
        hostOpened_ = true;
        // The frame makes its indicator when it is attached to the window.
        UseOwnFocusColor();
    }
    host->RaiseToTop(false, false);
    host->Show(true);
    shown_ = true;
    if (PixelZoom* const zoom = GetPixelZoom()) {
        // Starts the zoom on the frame under the mouse. Excluded frames, such as this panel and
        // the other tools, are passed over so that the zoom does not take a tool as its source.
        // The list is copied, so a change to the canvas's frames during the loop does no harm.
        for (Frame* frame : std::vector<Frame*>(canvas->GetFrames())) {
            if (frame->GetInput().IsMouseInside() && !GetDesign(*frame).IsDesignExcluded())
                zoom->SetSourceFrame(frame);
        }
    }
    UpdateStatusText();
}

void DesignAid::HidePanel()
{
    if (!hostOpened_)
        return;
    if (hostWindow_ != nullptr)
        hostWindow_->Hide();
    // A checked force box can keep design mode on without the canvas asking for it. Clearing it
    // with the panel means design mode is not held on by a switch that can no longer be seen.
    forceCheckBox_->SetChecked(false);
    shown_ = false;
}

// --- The designed frame and the selection --------------------------------------------------------------

void DesignAid::SetLiveDesignFrame(Frame* frame)
{
    // Returning early for the same frame is what lets SetSelection call this every time without
    // losing the selection or emitting the signal again.
    if (frame == liveDesignFrame_)
        return;
    liveDesignFrame_ = frame;
    // The selected windows belong to the previous frame. They are dropped before the signal goes
    // out, so listeners see the new frame together with an empty selection.
    selection_.clear();
    LiveDesignFrameChanged.Emit();
    UpdateStatusText();
}

void DesignAid::SetSelection(const std::vector<Element*>& selection)
{
    // Must come before the assignment below, because a change of frame empties selection_. The
    // first window decides the frame for the whole list; an empty list keeps the current frame, so
    // its guides can still be shown and edited.
    if (!selection.empty())
        SetLiveDesignFrame(selection.front()->GetFrame());
    selection_ = selection;
    UpdateStatusText();
    SelectionChanged.Emit();
}

Design* DesignAid::LiveDesign() const
{
    // GetDesign makes the design object if the frame has none yet, so the result is null only when
    // there is no live frame.
    return liveDesignFrame_ != nullptr ? &GetDesign(*liveDesignFrame_) : nullptr;
}

bool DesignAid::IsDesignActive() const
{
    const Design* const design = LiveDesign();
    return design != nullptr && design->IsDesignOn();
}

void DesignAid::SetGeometryEditsEmpty()
{
    for (SimpleEdit* edit : geometryEdits_) {
        edit->SetEnabled(false);
        edit->SetText(String(""));
    }
}

// Rewrites the controls from the selection, in three cases: nothing selected (with or without
// selected guides), one window, or several. It reads its state afresh each time, so it can be
// called after any change, and it emits no SelectionChanged.
void DesignAid::UpdateStatusText()
{
    const bool active = IsDesignActive();
    if (selection_.empty()) {
        hideCheckBox_->SetEnabled(false);
        hideCheckBox_->SetChecked(false);
        for (CheckBox* box : {snapCheckBox_, forceCheckBox_})
            box->SetEnabled(active);
        for (SimplePushButton* button : commandButtons_)
            button->SetEnabled(active);
        // Must follow the loop above, which sets every button alike; this applies the rule that
        // saving all layouts needs a resource folder.
        UpdateSaveButtons();
        if (!active)
            messageText_->SetText(String(""));
        nameText_->SetText(String(active ? kNoSelectionText : kNoLiveFrameText));
        pointerEdit_->SetText(String(""));
        propertyPointerEdit_->SetText(String(""));
        LayoutPointerRow();
        SetGeometryEditsEmpty();
        if (!active)
            return;
        // Not null here: design mode can only be active when there is a live frame.
        const Design* const design = LiveDesign();
        const std::vector<int32_t> vertical = design->GetSelectedGuidePositions(0);
        const std::vector<int32_t> horizontal = design->GetSelectedGuidePositions(1);
        const size_t count = vertical.size() + horizontal.size();
        if (count == 0)
            return;
        // Names the orientation only when all selected guides share it. Two vertical guides give
        // "2 vertical guides selected"; two vertical and one horizontal give "3 guides selected".
        // With a single guide one list is always empty, so the word is always filled in.
        const char* const word = vertical.empty() ? "horizontal " : horizontal.empty() ? "vertical " : "";
        nameText_->SetText(count == 1 ? String("One %1guide selected").Arg(word)
                                      : String("%1 %2guides selected").Arg(static_cast<uint32_t>(count)).Arg(word));
        // The pointer row starts at the right edge of the name, so it is laid out again whenever
        // the name's text changes.
        LayoutPointerRow();
        // The positions come sorted, so the first is the smallest, the same guide that
        // MoveSelectedGuides brings to the entered position. Width and height stay empty and
        // disabled, as guides have neither.
        if (!vertical.empty()) {
            geometryEdits_[0]->SetEnabled(true);
            geometryEdits_[0]->SetText(String("%1").Arg(vertical.front()));
        }
        if (!horizontal.empty()) {
            geometryEdits_[1]->SetEnabled(true);
            geometryEdits_[1]->SetText(String("%1").Arg(horizontal.front()));
        }
        return;
    }

    const Element& first = *selection_.front();
    const Rect firstBounds = first.GetBounds();
    int32_t left = firstBounds.x1;
    int32_t top = firstBounds.y1;
    const int32_t width = Extent(first, 0);
    const int32_t height = Extent(first, 1);
    bool commonWidth = true;
    bool commonHeight = true;
    bool hide = false;
    if (selection_.size() == 1) {
        nameText_->SetText(first.GetName());
        pointerEdit_->SetText(AddressText(first.GetWindow()));
        propertyPointerEdit_->SetText(AddressText(first.GetPropertyHolder()));
        hide = !first.IsVisible();
    } else {
        nameText_->SetText(String("%1 windows selected").Arg(static_cast<uint32_t>(selection_.size())));
        pointerEdit_->SetText(String(""));
        propertyPointerEdit_->SetText(String(""));
        // Starts true and is cleared by any visible window, so the box is checked only when the
        // whole selection is hidden. The minimum and the common-size tests run in the same loop;
        // left and top thus become the group's smallest corner, not that of one particular window.
        hide = true;
        for (const Element* element : selection_) {
            left = std::min(left, element->GetBounds().x1);
            top = std::min(top, element->GetBounds().y1);
            commonWidth = commonWidth && Extent(*element, 0) == width;
            commonHeight = commonHeight && Extent(*element, 1) == height;
            hide = hide && !element->IsVisible();
        }
    }
    LayoutPointerRow();
    // One window that can't be moved or resized locks the field for the whole selection, because
    // an entry is applied to all of the windows.
    const bool positionLocked =
        std::any_of(selection_.begin(), selection_.end(), [](const Element* e) { return e->IsPositionFixed(); });
    const bool widthFixed =
        std::any_of(selection_.begin(), selection_.end(), [](const Element* e) { return e->IsFixedWidth(); });
    const bool heightFixed =
        std::any_of(selection_.begin(), selection_.end(), [](const Element* e) { return e->IsFixedHeight(); });
    geometryEdits_[0]->SetEnabled(!positionLocked);
    geometryEdits_[1]->SetEnabled(!positionLocked);
    geometryEdits_[2]->SetEnabled(!widthFixed);
    geometryEdits_[3]->SetEnabled(!heightFixed);
    geometryEdits_[0]->SetText(String("%1").Arg(left));
    geometryEdits_[1]->SetText(String("%1").Arg(top));
    // Windows of differing sizes show a text instead of one window's number, which would look like
    // a shared value.
    geometryEdits_[2]->SetText(commonWidth ? String("%1").Arg(width) : String(kDiffersText));
    geometryEdits_[3]->SetText(commonHeight ? String("%1").Arg(height) : String(kDiffersText));
    for (CheckBox* box : {snapCheckBox_, forceCheckBox_, hideCheckBox_})
        box->SetEnabled(true);
    hideCheckBox_->SetChecked(hide);
    for (SimplePushButton* button : commandButtons_)
        button->SetEnabled(true);
    // Runs after the loop that enables every button, so that saving all layouts is disabled again
    // when there is no resource folder.
    UpdateSaveButtons();
}

// --- The controls' actions -------------------------------------------------------------------------------

void DesignAid::ApplyGeometryEdits()
{
    // A field whose text does not parse as a decimal number stays unset, which means that this
    // part of the geometry is left as it is. That is how windows of differing widths can be moved
    // together and keep their widths.
    std::array<std::optional<uint32_t>, 4> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = geometryEdits_[i]->GetText().ToUInt(10);
    Design* const design = LiveDesign();
    if (design != nullptr && !selection_.empty()) {
        // An entered position applies to the group's smallest left or top, and all windows move by
        // the same amount. With windows at x 10 and 30, an entry of 50 gives a shift of 40 and
        // puts them at 50 and 70, keeping their distance.
        int64_t smallestLeft = std::numeric_limits<int64_t>::max();
        int64_t smallestTop = std::numeric_limits<int64_t>::max();
        for (const Element* element : selection_) {
            smallestLeft = std::min<int64_t>(smallestLeft, element->GetBounds().x1);
            smallestTop = std::min<int64_t>(smallestTop, element->GetBounds().y1);
        }
        // In 64 bits: an entry beyond the signed range must not wrap into a move the other way.
        const int64_t dx = values[0] ? int64_t{*values[0]} - smallestLeft : 0;
        const int64_t dy = values[1] ? int64_t{*values[1]} - smallestTop : 0;
        // One snapshot ahead of the loop lets a single undo take back the whole edit, however many
        // windows it touches.
        design->PushUndoSnapshot();
        // Works on a copy, so that a change to selection_ during SetWindowRect, for example
        // through ForgetWindow, cannot upset the loop.
        for (Element* element : std::vector<Element*>(selection_)) {
            const Rect bounds = element->GetBounds();
            const int64_t width = values[2] ? int64_t{*values[2]} : Extent(*element, 0);
            const int64_t height = values[3] ? int64_t{*values[3]} : Extent(*element, 1);
            const int32_t newLeft = HeldCorner(bounds.x1 + dx, width);
            const int32_t newTop = HeldCorner(bounds.y1 + dy, height);
            const Point topLeft(newLeft, newTop);
            // SetWindowRect takes an inclusive corner: left 50 and width 100 give the right edge
            // 149. Each coordinate is held on its own here, hence the extent of 1.
            const Point bottomRight(HeldCorner(int64_t{newLeft} + width - 1, 1),
                                    HeldCorner(int64_t{newTop} + height - 1, 1));
            design->SetWindowRect(element, topLeft, bottomRight, 0);
        }
    } else if (design != nullptr) {
        // An entry can reach 4294967295, which a signed position cannot hold. It is cut to
        // 2147483647 before the cast, so a huge entry cannot turn into a negative one;
        // MoveSelectedGuides then holds the guide to the frame.
        constexpr uint32_t kMost = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
        if (values[0])
            design->MoveSelectedGuides(static_cast<int32_t>(std::min(*values[0], kMost)), 0);
        if (values[1])
            design->MoveSelectedGuides(static_cast<int32_t>(std::min(*values[1], kMost)), 1);
    }
    // Reads the geometry back, because SetWindowRect and MoveSelectedGuides keep things within
    // their limits. The fields end up showing what was applied, not what was typed.
    UpdateStatusText();
}

void DesignAid::ApplyHideWindow()
{
    const bool hide = hideCheckBox_->IsChecked();
    // Visibility and the designer flag change together for each window. The loop runs on a copy in
    // case hiding a window alters the selection.
    for (Element* element : std::vector<Element*>(selection_)) {
        element->SetVisible(!hide);
        element->SetDesignerFlag(hide);
    }
}

void DesignAid::RestorePointerTexts()
{
    const bool one = selection_.size() == 1;
    pointerEdit_->SetText(one ? AddressText(selection_.front()->GetWindow()) : String(""));
    propertyPointerEdit_->SetText(one ? AddressText(selection_.front()->GetPropertyHolder()) : String(""));
}

void DesignAid::ToggleSnapToGuides()
{
    // Goes through the parameter, not the box, so that the setting is stored and everything that
    // listens to it hears of the change.
    snapToGuides_->SetValue(!snapToGuides_->GetValue());
}

void DesignAid::ToggleForceDesign()
{
    forceCheckBox_->SetChecked(!forceCheckBox_->IsChecked());
}

bool DesignAid::IsForceDesignOn() const
{
    // The null test covers questions asked before the constructor has made the box; the answer is
    // then no.
    return forceCheckBox_ != nullptr && forceCheckBox_->IsChecked();
}

void DesignAid::RunButton(size_t index)
{
    Design* const design = LiveDesign();
    // Without a live frame no button does anything, not even those that would not need its design
    // object.
    if (design == nullptr)
        return;
    switch (index) {
    case kEditPropertiesButton:
        TogglePropertyEditor();
        break;
    case kSaveLayoutButton:
        // Mode 0 saves the outermost keyed window's file, mode 1 in the next case the nearest
        // one's.
        design->SaveLayout(0);
        break;
    case kSaveCurrentLayoutButton:
        design->SaveLayout(1);
        break;
    case kReloadStyleSheetButton:
        if (Canvas* const canvas = GetCanvas())
            canvas->LoadStyleSheet();
        break;
    case kToggleVisibilityButton:
        design->ShowDesignAid();
        break;
    case kMoreOptionsButton:
        ShowCommandMenu();
        break;
    default:
        break;
    }
}

// --- The tool windows ------------------------------------------------------------------------------------

template <typename Tool>
void DesignAid::ShowTool(std::unique_ptr<Native::HostWindow>& host, Tool*& tool, const char* hostName,
                         const char* title)
{
    // Makes the tool and its host window on the first call and keeps both, so later calls only
    // raise and show them with the state they had. The host and tool members are passed by
    // reference because this fills them in; the host owns its frame, and the frame owns the tool.
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    if (!host) {
        Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
        host.reset(platform.CreateHostWindow(canvas, hostName, nullptr, canvas->GetSettingsStore().get()));
        Frame* const frame = host ? host->GetFrame() : nullptr;
        // A host without a frame can't carry a tool. Dropping it leaves the member empty, so the
        // next call tries again from the start.
        if (frame == nullptr) {
            host.reset();
            return;
        }
        // Done before the tool is made, so design mode never takes the tool's own mouse and key
        // events.
        GetDesign(*frame).SetDesignExcluded(true);
        GetDesign(*frame).UpdateDesignModeState();
        tool = new Tool(frame, this);
        frame->SetRootWindow(tool);
        frame->SetPaintEnabled(true);
        Native::HostWindow* const window = host.get();
        // The lambda captures the host's plain pointer, since the reference parameter ends with
        // this call. A close only hides the window; for the property editor it also stores false,
        // so that a later sync does not bring it back.
        window->CloseRequested.Connect(*this, [this, window] {
            window->VetoClose();
            window->Hide();
            if (window == propertyEditorHost_.get())
                propertyEditorVisible_->SetValue(false);
        });
        // A tool that places its own window has opened it already.
        Native::HostWindowOptions options;
        options.toolWindow = true;
        OpenToolHostWindow(
            *window, *canvas,
            Rect(kToolClientX, kToolClientX + kToolClientWidth - 1, kToolClientY, kToolClientY + kToolClientHeight - 1),
            options, title);
    }
    host->RaiseToTop(true, true);
    host->Show(true);
}

void DesignAid::ShowWindowMaker()
{
    ShowTool(windowMakerHost_, windowMaker_, kWindowMakerHostName, WindowMaker::kTitle);
}

void DesignAid::ShowWindowTree()
{
    ShowTool(windowTreeHost_, windowTree_, kWindowTreeHostName, WindowTree::kTitle);
}

void DesignAid::ShowPropertyEditor()
{
    // Returns without touching the stored value, so a wish to see the editor outlasts the time in
    // which design mode is off.
    if (!IsDesignActive())
        return;
    ShowTool(propertyEditorHost_, propertyEditor_, kPropertyEditorHostName, PropertyEditor::kTitle);
    propertyEditorVisible_->SetValue(true);
}

void DesignAid::TogglePropertyEditor()
{
    // Shown while design mode is inactive, the value stays true for the next switch on.
    propertyEditorVisible_->SetValue(!propertyEditorVisible_->GetValue());
    SyncPropertyEditor();
}

// Brings the editor's window in line with the stored value. It is used at construction and after
// the toggle, and hides the window only if it was ever made.
void DesignAid::SyncPropertyEditor()
{
    if (propertyEditorVisible_->GetValue()) {
        ShowPropertyEditor();
        return;
    }
    if (propertyEditorHost_)
        propertyEditorHost_->Hide();
    propertyEditorVisible_->SetValue(false);
}

// Hides without changing propertyEditorVisible_. SyncPropertyEditor can therefore show the
// property editor again later, if it was in use.
void DesignAid::HideToolWindows()
{
    for (Native::HostWindow* host : {propertyEditorHost_.get(), windowMakerHost_.get(), windowTreeHost_.get()}) {
        if (host != nullptr)
            host->Hide();
    }
}

// --- The settings rows ------------------------------------------------------------------------------------

namespace {

constexpr int32_t kRowEditWidth = 200;
constexpr int32_t kOpacitySliderWidth = 200;
constexpr int32_t kOpacitySliderHeight = 15;
// The order is the numbering of the hot draw modes: the box's index is passed to SetHotDrawMode
// unchanged, and GetHotDrawMode's value is used as the index to select.
constexpr const char* kHotdrawItems[] = {"Off", "On via CAPS Lock", "On via cursor in [0,0 20,20]", "On"};

SimplePushButton* RowButton(Frame* frame, Window* parent, const char* name, const char* caption, const char* tip)
{
    auto* const button = new SimplePushButton(frame, parent, name, String(caption));
    // The button is made as wide as its caption, cut to whole pixels, plus 10, so "..." gets a
    // narrow button and "Clear" a wider one.
    button->SetSize(static_cast<int32_t>(button->GetCaptionWidth()) + 10, button->GetHeight());
    button->SetStringProperty("ToolTip", String(tip));
    return button;
}

// Vertically centred on the other window.
void CentreOn(Window* window, const Window* other, int32_t left)
{
    // Works for taller and shorter windows alike. Next to a window at y 100 with height 20, one of
    // height 14 goes to 103 and one of height 24 to 98. An odd difference is rounded toward zero:
    // height 15 gives 102.
    window->SetPosition(left, other->GetBounds().y1 - (window->GetHeight() - other->GetHeight()) / 2);
}

}  // namespace

void DesignAid::CreateFolderAndImageRows(Frame* frame)
{
    resourcePathLabel_ = BlackText(frame, this, "Resource Path Label", String("Resource Override Path"));
    resourcePathEdit_ = new SimpleEdit(frame, this, "Resource Path Edit");
    resourcePathEdit_->SetStringProperty("ToolTip", String("Resource Folder"));
    resourcePathEdit_->SetWidth(kRowEditWidth);
    // Buttons 0 and 1 browse and clear the resource folder, 2 and 3 do the same for the guide
    // image. Layout and SetFocusOrder rely on these positions.
    rowButtons_[0] =
        RowButton(frame, this, "Resource Path Browse Button", "...", "Browse for Resource Override folder");
    rowButtons_[1] = RowButton(frame, this, "Resource Path Clear Button", "Clear", "Clear Resource Override folder");
    guideImageLabel_ = BlackText(frame, this, "Guide Image Path Label", String("Guide Image Path"));
    guideImagePathEdit_ = new SimpleEdit(frame, this, "GuideImage Path Edit");
    guideImagePathEdit_->SetStringProperty("ToolTip", String("Guide Image Path"));
    guideImagePathEdit_->SetWidth(kRowEditWidth);
    rowButtons_[2] = RowButton(frame, this, "GuideImage Path Browse Button", "...", "Browse for Guide Image path");
    rowButtons_[3] = RowButton(frame, this, "GuideImage Path Clear Button", "Clear", "Clear Guide Image path");

    // Writes the typed folder into the canvas's setting. The constructor connects the opposite
    // direction, so a change made elsewhere appears in the field. The save buttons are updated
    // even when there is no such setting, since they depend on the field's text alone.
    const auto setFolder = [this] {
        if (Canvas* const canvas = GetCanvas(); canvas != nullptr && canvas->GetResourceOverrideSetting() != nullptr)
            canvas->GetResourceOverrideSetting()->SetValue(resourcePathEdit_->GetText());
        UpdateSaveButtons();
    };
    resourcePathEdit_->editCommitted.Connect(*this, setFolder);
    resourcePathEdit_->textChanged.Connect(*this, setFolder);
    rowButtons_[0]->GetClickedSignal().Connect(*this, [this] { BrowseResourceFolder(); });
    rowButtons_[1]->GetClickedSignal().Connect(*this, [this] { ClearResourceFolder(); });
    // A commit sets the text first: the change has loaded it, and one entry shows one message.
    guideImagePathEdit_->textChanged.Connect(*this, [this] {
        loadedGuideImageText_ = guideImagePathEdit_->GetText();
        LoadGuideImage(FilePath(*loadedGuideImageText_));
    });
    guideImagePathEdit_->editCommitted.Connect(*this, [this] {
        // loadedGuideImageText_ holds the text last tried, whether or not it loaded, so committing
        // the same text again does not repeat an error message. While it is unset it equals no
        // text, so a first commit without a preceding change still loads.
        if (loadedGuideImageText_ == guideImagePathEdit_->GetText())
            return;
        loadedGuideImageText_ = guideImagePathEdit_->GetText();
        LoadGuideImage(FilePath(*loadedGuideImageText_));
    });
    rowButtons_[2]->GetClickedSignal().Connect(*this, [this] { BrowseGuideImage(); });
    // Emptying the field is enough: the text change runs LoadGuideImage with an empty path, which
    // removes the image.
    rowButtons_[3]->GetClickedSignal().Connect(*this, [this] { guideImagePathEdit_->SetText(String("")); });

    const std::shared_ptr<Util::ConfigFile> settings = Settings();
    // The default of 20 percent matches the alpha a Design starts with: 20 / 100 * 255 is 51.
    if (settings)
        guideImageOpacity_ = std::make_shared<Controller::FloatParamConfigFile>(20.0f, value_range<float>(0.0f, 100.0f),
                                                                                settings, kGuideImageOpacityValue);
    else
        guideImageOpacity_ = std::make_shared<Controller::FloatParamMemory>(20.0f, value_range<float>(0.0f, 100.0f));
    opacitySlider_ = new SimpleSliderGroup(frame, this, "GuideImage Opacity Slider", String("Guide Image Opacity"),
                                           kHorizontal, guideImageOpacity_.get());
    opacitySlider_->SetUnitLabelText(String("%"));
    opacitySlider_->SetIntProperty(SliderGroup::kLabelXOffset, -115);
    opacitySlider_->SetIntProperty(SliderGroup::kLabelYOffset, 1);
    opacitySlider_->SetIntProperty(SliderGroup::kUnitLabelXOffset, 36);
    opacitySlider_->SetIntProperty(SliderGroup::kUnitLabelYOffset, 0);
    opacitySlider_->SetSize(kOpacitySliderWidth, kOpacitySliderHeight);
    guideImageOpacity_->GetSignal().Connect(*this, [this](float&) { ApplyGuideImageOpacity(); });
}

void DesignAid::CreateHotdrawAndAnimationRows(Frame* frame)
{
    hotdrawComboBox_ = new SimpleComboBox(frame, this, "Hotdraw ComboBox", String("Hotdraw"));
    for (const char* item : kHotdrawItems)
        hotdrawComboBox_->AddItem(String(item));
    hotdrawComboBox_->SetColorProperty(kBlack);
    // The current mode is selected before the changed signal is connected, so filling the box does
    // not set the mode again.
    hotdrawComboBox_->SetSelection(static_cast<unsigned int>(GetHotDrawMode()));
    hotdrawComboBox_->GetChangedSignal().Connect(*this, [this] { SetHotdrawMode(); });
    // Index 0 is the frame rate display, 1 the exploded layers and 2 hot draw.
    // ApplySmoothAnimationFlags and RefreshSmoothAnimationBoxes list the flags in the same order,
    // so the three must change together.
    const char* const names[] = {"Smooth FPS Display Checkbox", "Smooth FPS Layer Checkbox",
                                 "Smooth FPS Hotdraw Checkbox"};
    const char* const labels[] = {"Smooth Animation FPS Display", "Smooth Animation Explode Layers",
                                  "Smooth Animation Hotdraw"};
    for (size_t i = 0; i < smoothBoxes_.size(); ++i) {
        smoothBoxes_[i] = new CheckBox(frame, this, names[i], String(labels[i]));
        smoothBoxes_[i]->SetColorProperty(kBlack);
        smoothBoxes_[i]->GetParam()->GetSignal().Connect(*this, [this, i](bool&) { ApplySmoothAnimationFlags(i); });
    }
    // The flags belong to the animation service of the live frame's host window, so another live
    // frame can have different ones.
    LiveDesignFrameChanged.Connect(*this, [this] { RefreshSmoothAnimationBoxes(); });
    RefreshSmoothAnimationBoxes();
}

Win::HWND DesignAid::OwnerWindow() const
{
    return Native::NativeWindowOf(GetFrame());
}

void DesignAid::UpdateSaveButtons()
{
    // Also reached while the constructor is still adding controls, when the indexes below would
    // not all be valid yet.
    if (commandButtons_.size() != kButtonCount || resourcePathEdit_ == nullptr)
        return;
    // Decided by the field's text, not by whether the folder exists. Only the button that saves
    // all files is enabled or disabled here; the one for the current file just gets a matching
    // tool tip.
    const bool folder = !resourcePathEdit_->GetText().IsEmpty();
    commandButtons_[kSaveLayoutButton]->SetEnabled(folder);
    commandButtons_[kSaveLayoutButton]->SetStringProperty("ToolTip",
                                                          String(folder ? kSaveAllToolTip : kNoFolderToolTip));
    commandButtons_[kSaveCurrentLayoutButton]->SetStringProperty(
        "ToolTip", String(folder ? kSaveCurrentToolTip : kNoFolderToolTip));
}

void DesignAid::BrowseResourceFolder()
{
    const FilePath start = FilePath::FromDirectoryText(resourcePathEdit_->GetText());
    const FilePath chosen = Native::ChooseFolder(start, String("Select Resource Directory"), OwnerWindow());
    // An empty path means that no folder was chosen, and the present one is kept.
    if (chosen.IsEmpty())
        return;
    // Sets the canvas's setting and not the field; the field and the save buttons follow through
    // the setting's signal.
    if (Canvas* const canvas = GetCanvas(); canvas != nullptr && canvas->GetResourceOverrideSetting() != nullptr)
        canvas->GetResourceOverrideSetting()->SetValue(Canvas::ResourceOverrideFolderText(chosen.Text()));
}

void DesignAid::ClearResourceFolder()
{
    if (Canvas* const canvas = GetCanvas(); canvas != nullptr && canvas->GetResourceOverrideSetting() != nullptr)
        canvas->GetResourceOverrideSetting()->SetValue(String(""));
}

void DesignAid::LoadGuideImage(const FilePath& path)
{
    Design* const design = LiveDesign();
    if (design == nullptr)
        return;
    // An empty path is the way to remove the image, so it gives no message.
    if (path.IsEmpty()) {
        design->SetGuideImage(nullptr);
        return;
    }
    const String native = path.NativeText();
    if (!Util::File(path).Exists()) {
        // The old image is taken away first, so it is not still on view while the message is open.
        design->SetGuideImage(nullptr);
        ShowMessageBox(OwnerWindow(), String("File Not Found"), String("The image %1 does not exist.").Arg(native),
                       kApplicationModal, kIconNone);
        return;
    }
    const auto read = Util::File::ReadWholeFileOrError(path);
    std::shared_ptr<Image> image;
    String failure;
    if (!read) {
        failure = read.Error().Message();
    } else {
        const Util::File::Bytes& bytes = read.Value();
        std::shared_ptr<DIBits> bits;
        // The picture's dimensions decide how much memory decoding asks for, so even a small file
        // can exhaust it. That is reported like any other picture that can't be decoded, and the
        // program goes on.
        try {
            bits = DecodePng(static_cast<uint32_t>(bytes.size()), bytes.data(), 0.0f);
        } catch (const std::bad_alloc&) {
            bits = nullptr;
        }
        if (bits != nullptr)
            image = Image::FromBits(bits);
        else
            failure = String("the file could not be decoded as a PNG image");
    }
    if (image == nullptr)
        ShowMessageBox(OwnerWindow(), String("Image Load Failed"),
                       String("The image %1 failed to load. (%2)").Arg(native).Arg(failure), kApplicationModal,
                       kIconNone);
    // After a failure this passes null and so removes the previous image: the frame shows the
    // picture named in the field, or none.
    design->SetGuideImage(image);
}

void DesignAid::BrowseGuideImage()
{
    Native::FileDialogOptions options;
    options.title = String("Select Guide Image");
    options.owner = OwnerWindow();
    options.filterNames = String("PNG Images");
    options.filterPatterns = String("*.png");
    const FilePath current(guideImagePathEdit_->GetText());
    if (!current.IsEmpty()) {
        options.initialFolder = current.Parent();
        options.defaultFileName = current.FileName();
    }
    const FilePath chosen = Native::ChooseOpenFileWithOptions(options);
    // Loading is left to the field's change signal, so a browsed path and a typed one take the
    // same way. A cancelled dialog changes nothing.
    if (!chosen.IsEmpty())
        guideImagePathEdit_->SetText(chosen.NativeText());
}

void DesignAid::ApplyGuideImageOpacity()
{
    Design* const design = LiveDesign();
    if (design == nullptr)
        return;
    // Held to 0 to 100 so that the result fits a byte: 20 gives 51, 50 gives 127.5 and so 128, 100
    // gives 255.
    const float percent = std::clamp(guideImageOpacity_->GetValue(), 0.0f, 100.0f);
    design->SetGuideImageAlpha(static_cast<uint8_t>(std::lround(percent / 100.0f * 255.0f)));
    // SetGuideImageAlpha only stores the value, so the repaint is asked for here, limited to the
    // image's area at the frame's top left.
    if (const std::shared_ptr<Image>& image = design->GetGuideImage())
        liveDesignFrame_->InvalidateRect(
            nullptr, Rect(0, image->GetSize1x().width - 1, 0, image->GetSize1x().height - 1), false);
}

void DesignAid::SetHotdrawMode()
{
    // With nothing selected in the box the present mode stays.
    if (const std::optional<unsigned int> index = hotdrawComboBox_->GetSelection())
        SetHotDrawMode(static_cast<uint8_t>(*index));
}

namespace {

Lumavane::LumavaneInterface* AnimationServiceOf(Frame* frame)
{
    Native::HostWindow* const host = frame != nullptr ? frame->GetHostWindow() : nullptr;
    return host != nullptr ? host->GetAnimationService() : nullptr;
}

}  // namespace

void DesignAid::ApplySmoothAnimationFlags(size_t box)
{
    Lumavane::LumavaneInterface* const service = AnimationServiceOf(liveDesignFrame_);
    // The refresh sets the boxes one by one, and each change arrives here. Without the flag those
    // changes would be written back to the service as if the developer had made them.
    if (refreshingSmoothBoxes_ || service == nullptr || box >= smoothBoxes_.size())
        return;
    // Reads all the flags and changes just one, so flags set elsewhere are kept.
    Lumavane::DebugFlags flags = service->GetDebugFlags();
    bool* const fields[] = {&flags.showFrameRate, &flags.explodeLayers, &flags.hotdraw};
    *fields[box] = smoothBoxes_[box]->IsChecked();
    service->SetDebugFlags(flags);
}

void DesignAid::RefreshSmoothAnimationBoxes()
{
    Lumavane::LumavaneInterface* const service = AnimationServiceOf(liveDesignFrame_);
    // Without a service the boxes show the default flags and are disabled.
    const Lumavane::DebugFlags flags = service != nullptr ? service->GetDebugFlags() : Lumavane::DebugFlags();
    const bool values[] = {flags.showFrameRate, flags.explodeLayers, flags.hotdraw};
    refreshingSmoothBoxes_ = true;
    for (size_t i = 0; i < smoothBoxes_.size(); ++i) {
        smoothBoxes_[i]->SetEnabled(service != nullptr);
        smoothBoxes_[i]->SetChecked(values[i]);
    }
    refreshingSmoothBoxes_ = false;
}

// --- Layout -------------------------------------------------------------------------------------------------

void DesignAid::LayoutPointerRow()
{
    // Chains the four controls from the name's right edge, each from the one before, so their
    // order matters. With the name ending at x 104 they take 155 to 164, 167 to 286, 289 to 408
    // and 411 to 530.
    const int32_t rowHeight = nameText_->GetHeight();
    pointerLabel_->SetBounds(nameText_->GetBounds().x2 + 51, nameText_->GetBounds().y1, kPointerLabelWidth, rowHeight);
    pointerEdit_->SetBounds(pointerLabel_->GetBounds().x2 + 3, pointerLabel_->GetBounds().y1, kPointerEditWidth,
                            rowHeight);
    propertyPointerLabel_->SetBounds(pointerEdit_->GetBounds().x2 + 3, pointerEdit_->GetBounds().y1, kPointerEditWidth,
                                     rowHeight);
    propertyPointerEdit_->SetBounds(propertyPointerLabel_->GetBounds().x2 + 3, propertyPointerLabel_->GetBounds().y1,
                                    kPointerEditWidth, rowHeight);
}

void DesignAid::Layout()
{
    // A resize can arrive while the constructor is still running. The combo box is the last of the
    // controls tested here to be made, so the whole test passes only when the indexes below are
    // valid.
    if (commandButtons_.size() != kButtonCount || geometryEdits_.size() != kGeometryEditNames.size() ||
        hotdrawComboBox_ == nullptr)
        return;
    const int32_t rows = nameText_->GetHeight() + geometryEdits_[0]->GetHeight() + snapCheckBox_->GetHeight() +
                         forceCheckBox_->GetHeight() + resourcePathEdit_->GetHeight() +
                         guideImagePathEdit_->GetHeight() + opacitySlider_->GetHeight() + messageText_->GetHeight();
    // The zoom gets whatever height the rows and buttons leave over. In a panel 900 high, with
    // rows of 200 and buttons of 120, that is 900 - 56 - 200 - 120 = 524. It never goes below
    // zero; in a lower panel the rows run past the bottom instead.
    const int32_t zoomHeight =
        std::max(0, GetHeight() - 56 - rows - static_cast<int32_t>(kButtonCount) * commandButtons_[0]->GetHeight());
    if (PixelZoom* const zoom = GetPixelZoom())
        zoom->SetBounds(0, 0, GetWidth(), zoomHeight);
    nameText_->SetPosition(5, zoomHeight - 1 + 4);
    LayoutPointerRow();
    PlaceBelow(geometryEdits_[0], nameText_, 5);
    for (size_t i = 1; i < geometryEdits_.size(); ++i)
        PlaceRightOf(geometryEdits_[i], geometryEdits_[i - 1], 5);
    PlaceRightOf(hideCheckBox_, geometryEdits_.back(), 5);
    PlaceBelow(snapCheckBox_, geometryEdits_[0], 5);
    PlaceBelow(forceCheckBox_, snapCheckBox_, 5);
    // The labels form the left column and are placed first; the edits and buttons are centred on
    // them further down and need their final positions.
    PlaceBelow(resourcePathLabel_, forceCheckBox_, 5);
    PlaceBelow(guideImageLabel_, resourcePathLabel_, 5);
    PlaceBelow(opacitySlider_, guideImageLabel_, 5);
    PlaceBelow(commandButtons_[0], opacitySlider_, 5);
    for (size_t i = 1; i < commandButtons_.size(); ++i)
        PlaceBelow(commandButtons_[i], commandButtons_[i - 1], 3);
    PlaceBelow(messageText_, commandButtons_.back(), 5);

    CentreOn(resourcePathEdit_, resourcePathLabel_, resourcePathLabel_->GetBounds().x2 + 4);
    CentreOn(rowButtons_[0], resourcePathEdit_, resourcePathEdit_->GetBounds().x2 + 4);
    CentreOn(rowButtons_[1], resourcePathEdit_, rowButtons_[0]->GetBounds().x2 + 4);
    // Aligned with the folder field's left edge rather than with its own label, so that the two
    // fields form a column although the labels differ in width.
    CentreOn(guideImagePathEdit_, guideImageLabel_, resourcePathEdit_->GetBounds().x1);
    CentreOn(rowButtons_[2], guideImagePathEdit_, guideImagePathEdit_->GetBounds().x2 + 4);
    CentreOn(rowButtons_[3], guideImagePathEdit_, rowButtons_[2]->GetBounds().x2 + 4);
    // Changes only the left edge; the row set above is kept.
    opacitySlider_->SetPosition(guideImagePathEdit_->GetBounds().x1, opacitySlider_->GetBounds().y1);

    PlaceRightOf(hotdrawComboBox_, commandButtons_[0], 46);
    PlaceBelow(smoothBoxes_[2], hotdrawComboBox_, 5);
    PlaceBelow(smoothBoxes_[0], smoothBoxes_[2], 5);
    PlaceBelow(smoothBoxes_[1], smoothBoxes_[0], 5);
}

void DesignAid::SetFocusOrder()
{
    // The order follows the panel from top to bottom, with the zoom's controls first. It takes
    // plain pointers to the controls, so it has to run after all of them have been made.
    std::vector<Window*> order;
    if (const PixelZoom* const zoom = GetPixelZoom())
        zoom->CollectControls(order);
    order.push_back(pointerEdit_);
    order.push_back(propertyPointerEdit_);
    order.insert(order.end(), geometryEdits_.begin(), geometryEdits_.end());
    order.push_back(hideCheckBox_);
    order.push_back(snapCheckBox_);
    order.push_back(forceCheckBox_);
    order.push_back(resourcePathEdit_);
    order.push_back(rowButtons_[0]);
    order.push_back(rowButtons_[1]);
    order.push_back(guideImagePathEdit_);
    order.push_back(rowButtons_[2]);
    order.push_back(rowButtons_[3]);
    order.insert(order.end(), commandButtons_.begin(), commandButtons_.end());
    if (Frame* const frame = GetFrame())
        frame->SetFocusChain(order);
}

// --- Geometry of design interfaces --------------------------------------------------------------------------

Rect DesignAid::FrameRect(const Element& element)
{
    // The bounds are relative to the parent, so they supply just the size, and the position comes
    // from the frame. Bounds of x 10 to 59 at frame position 210 give 210 to 259.
    const Rect bounds = element.GetBounds();
    const Point position = element.GetFramePosition();
    return Rect(position.x, position.x + bounds.x2 - bounds.x1, position.y, position.y + bounds.y2 - bounds.y1);
}

int32_t DesignAid::FramePosition(const Element& element, int axis)
{
    return axis == 0 ? element.GetFramePosition().x : element.GetFramePosition().y;
}

int32_t DesignAid::FrameFarEdge(const Element& element, int axis)
{
    const Rect rect = FrameRect(element);
    return axis == 0 ? rect.x2 : rect.y2;
}

int32_t DesignAid::Extent(const Element& element, int axis)
{
    // Both edges are inclusive, hence the 1 added: x 10 to 59 is 50 wide.
    const Rect bounds = element.GetBounds();
    return axis == 0 ? bounds.x2 - bounds.x1 + 1 : bounds.y2 - bounds.y1 + 1;
}

void DesignAid::SetExtent(Element& element, int32_t value, int axis)
{
    // The near edge stays in place and the far edge moves: a width of 80 turns x 10 to 59 into 10
    // to 89.
    Rect bounds = element.GetBounds();
    (axis == 0 ? bounds.x2 : bounds.y2) = (axis == 0 ? bounds.x1 : bounds.y1) + value - 1;
    element.SetBounds(bounds);
}

void DesignAid::SetFrameNearEdge(Element& element, int32_t value, int axis)
{
    Rect bounds = element.GetBounds();
    // The value is in frame coordinates, the bounds in the parent's, but a distance is the same in
    // both. At frame position 210, a value of 230 shifts by 20 and turns bounds of 10 to 59 into
    // 30 to 79, with the size unchanged.
    const int32_t shift = value - FramePosition(element, axis);
    if (axis == 0) {
        bounds.x1 += shift;
        bounds.x2 += shift;
    } else {
        bounds.y1 += shift;
        bounds.y2 += shift;
    }
    element.SetBounds(bounds);
}

void DesignAid::SetFrameFarEdge(Element& element, int32_t value, int axis)
{
    // Moves the window and keeps its size: for a far edge at 300 and an extent of 50, the near
    // edge goes to 251.
    SetFrameNearEdge(element, value - (Extent(element, axis) - 1), axis);
}

}  // namespace UI
