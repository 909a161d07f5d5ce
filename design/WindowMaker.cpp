/*
 * Builds the tool that creates windows from the types registered with the canvas's window factory,
 * and the list entries that show an example of each. A type can be picked in the combo box or by
 * clicking an entry; both paths store it in selectedType_ and call SyncSelection, which brings the
 * two views into line. The parent follows the Design Aid's selection separately. Create passes
 * type, name and parent to the design of the target frame and locks the inputs, and the Design
 * Aid's signal that placement has ended unlocks them for the next window.
 */
#include "design/WindowMaker.h"

#include <algorithm>

#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/ToolWindow.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

// The window maker's examples are shown, never designed.
constexpr uint32_t kExampleKind = 0;
constexpr uint32_t kSelectedFill = 0xFFBBBBBBu;
constexpr uint32_t kUnselectedFill = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

}  // namespace

// --- The example item ------------------------------------------------------------------------------------

ExampleWindowItem::ExampleWindowItem(Frame* frame, Window* scrollView, const String& name, const String& typeName)
    : Window(frame, scrollView, name), typeName_(typeName)
{
    // The item passes its own design interface as the parent, so the example is created inside the
    // item. Without a canvas, or when the factory returns null, exampleWindow_ stays null and the
    // entry shows just the type's name.
    Canvas* const canvas = GetCanvas();
    if (canvas != nullptr) {
        Quendle::DesignInterface* const example =
            canvas->GetWindowFactory().CreateWindow(typeName, frame, GetDesignInterface(), String("Example Window"));
        if (example != nullptr) {
            example->SetDesignerMode(kExampleKind);
            exampleWindow_ = example->GetWindow();
        }
    }
    if (exampleWindow_ != nullptr) {
        // The example is shown, not used: a click on it, or on any part of it, picks its type.
        ForwardMouseToItem(exampleWindow_);
        // Examples are only ever shrunk: one of 60 x 18 keeps its size, one of 200 x 40 becomes
        // 100 x 25.
        if (exampleWindow_->GetHeight() > kMaxExampleHeight)
            exampleWindow_->ResizeHeight(kMaxExampleHeight);
        if (exampleWindow_->GetWidth() > kMaxExampleWidth)
            exampleWindow_->ResizeWidth(kMaxExampleWidth);
    }
    const int32_t exampleHeight = exampleWindow_ != nullptr ? exampleWindow_->GetHeight() : 0;
    // The item grows with the example plus a margin above and below: 25 high gives 35, while 8
    // high gives 18 and is raised to the minimum of 20. The height must be settled before the text
    // below is centred in it.
    SetHeight(std::max(kMinimumHeight, exampleWindow_ != nullptr ? exampleHeight + 2 * kMargin : kMinimumHeight));
    typeText_ = new Text(frame, this, "Window Type Text", typeName);
    typeText_->SetColorProperty(kBlack);
    typeText_->SetPosition(kMargin, (GetHeight() - typeText_->GetHeight()) / 2);
}

// Recurses through the children that exist at the time of the call, so it has to run after the
// example is fully created. Forwarding set on the example alone would leave clicks on its inner
// controls with those controls.
void ExampleWindowItem::ForwardMouseToItem(Window* window)
{
    window->SetMouseForwarding(true, this);
    for (Window* child : window->GetChildren())
        ForwardMouseToItem(child);
}

// The background is filled first, so that whatever the base class paints lies on top of it. The
// fill depends on selected_, which SetSelected changes without a repaint; the caller has to
// invalidate the item.
void ExampleWindowItem::Paint(DrawContext& dc)
{
    dc.DrawRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), DrawContext::kFill,
                selected_ ? kSelectedFill : kUnselectedFill, 255);
    Window::Paint(dc);
}

// Keeps the example at the right edge: in an item 280 wide, an example 100 wide starts at x = 175.
void ExampleWindowItem::Layout()
{
    if (exampleWindow_ != nullptr)
        exampleWindow_->SetPosition(GetWidth() - exampleWindow_->GetWidth() - kMargin, kMargin);
}

// The item does not select itself. It reports the click, and the window maker decides which items
// are highlighted, since choosing one means clearing another.
bool ExampleWindowItem::OnLeftDown(const Point&, uint32_t)
{
    Clicked.Emit(this);
    return true;
}

// --- The window maker ----------------------------------------------------------------------------------

WindowMaker::WindowMaker(Frame* frame, DesignAid* designAid) : DesignToolWindow(frame, designAid, kWindowName)
{
    parentText_ = new Text(frame, this, "Parent Text", String(""));
    parentText_->SetColorProperty(kBlack);
    parentText_->SetPosition(5, 12);

    Canvas* const canvas = GetCanvas();
    std::vector<String> typeNames;
    if (canvas != nullptr) {
        for (const auto& [name, creator] : canvas->GetWindowFactory().GetTypeNames()) {
            (void)creator;
            typeNames.push_back(name);
        }
    }
    typeCombo_ = new ComboBox(frame, this, "Windows ComboBox", String("Type: "));
    typeCombo_->SetColorProperty(kBlack);
    typeCombo_->SetBounds(49, 30, 180, 18);
    typeCombo_->SetUIntProperty(ComboBox::kLabelColor, kBlack);
    typeCombo_->SetItemNames(typeNames);
    if (!typeNames.empty()) {
        // The first type is chosen before the changed signal is connected, so selectedType_ is set
        // here directly instead of through OnTypeSelected.
        typeCombo_->SetSelection(0u);
        selectedType_ = typeNames.front();
    }
    typeCombo_->GetChangedSignal().Connect(*this, [this] { OnTypeSelected(); });

    scrollView_ = new ScrollView(frame, this, "Window Scroll View", ScrollView::kVerticalStack);
    scrollView_->SetBorderColor(kBlack);
    for (const String& typeName : typeNames) {
        auto* const item = new ExampleWindowItem(frame, scrollView_, String("Example Item %1").Arg(typeName), typeName);
        item->Clicked.Connect(*this, [this](ExampleWindowItem* clicked) { OnExampleItemClicked(clicked); });
        // items_.size() is read before the push_back, so the entries go in at 0, 1, 2 and so on,
        // in the same order as the combo box's names.
        scrollView_->InsertContent(items_.size(), item);
        items_.push_back(item);
    }
    SyncSelection();

    nameEdit_ = new SimpleEdit(frame, this, "Window Name Edit", String(""));
    nameEdit_->SetBounds(49, 50, 180, 18);
    nameEdit_->editCommitted.Connect(*this, [this] { OnNameEdited(); });
    auto* const nameText = new Text(frame, this, "Name Text", String("Name:"));
    nameText->SetColorProperty(kBlack);
    nameText->SetPosition(9, 52);

    createButton_ = new SimplePushButton(frame, this, "Create Button", String("Create"));
    createButton_->SetBounds(90, 80, 100, 20);
    createButton_->GetClickedSignal().Connect(*this, [this] { OnCreateClicked(); });
    // The name starts empty, and Create is available only with a name; OnNameEdited enables it.
    createButton_->SetEnabled(false);

    OpenHostWindow();

    GetDesign(*frame).SetDesignExcluded(true);
    GetDesign(*frame).UpdateDesignModeState();
    FrameSurface::Of(frame)->SetPaintEnabled(true);
    FrameSurface::Of(frame)->SetRootWindow(this);
    FrameSurface::Of(frame)->SetBackground(kBackgroundColor, true);

    if (designAid != nullptr) {
        designAid->SelectionChanged.Connect(*this, [this] { UpdateParentText(); });
        designAid->NewWindowPlacementEnded.Connect(*this, [this] { OnPlacementEnded(); });
    }
    UpdateParentText();

    // This has to follow UpdateParentText, which would otherwise overwrite the message with the
    // parent line. With the name edit disabled, no name can be entered to enable Create.
    if (typeNames.empty()) {
        parentText_->SetText(String(kNoTypesText));
        parentText_->SetStringProperty("ToolTip", String(kNoTypesToolTip));
        nameEdit_->SetEnabled(false);
    }
    // These are the same three controls that OnCreateClicked takes the focus from and disables.
    FrameFocus::Of(frame)->SetFocusChain({typeCombo_, nameEdit_, createButton_});
}

void WindowMaker::OpenHostWindow()
{
    OpenCentredToolHostWindow(*this, Size(kClientWidth, kClientHeight), Size(kClientWidth, kClientHeight), kTitle);
}

// The list takes the space below the fixed controls, with margins of 10: in a 300 x 150 client
// area it gets 280 x 35 at (10, 105). The null check covers a layout that runs before the
// constructor has made the list.
void WindowMaker::Layout()
{
    if (scrollView_ != nullptr)
        scrollView_->SetBounds(10, 105, GetWidth() - 20, GetHeight() - 115);
}

// The only place that sets parent_, a pointer this class does not own. It is cleared first, so
// that with no selection, several selected windows or no Design Aid the next window is created
// without a parent.
void WindowMaker::UpdateParentText()
{
    parent_ = nullptr;
    DesignAid* const aid = GetDesignAid();
    const std::vector<Quendle::DesignInterface*> selection =
        aid != nullptr ? aid->GetSelection() : std::vector<Quendle::DesignInterface*>();
    if (selection.size() == 1) {
        parent_ = selection.front();
        parentText_->SetText(String("Parent: %1").Arg(parent_->GetName()));
    } else if (selection.size() > 1) {
        parentText_->SetText(String(kSeveralSelectedText));
    } else {
        parentText_->SetText(String(kNoneSelectedText));
    }
}

void WindowMaker::OnTypeSelected()
{
    const std::optional<String> type = typeCombo_->GetSelectedItemName();
    // With nothing selected in the combo box, the type chosen before stays in force.
    if (!type)
        return;
    selectedType_ = *type;
    SyncSelection();
}

void WindowMaker::OnExampleItemClicked(ExampleWindowItem* item)
{
    selectedType_ = item->GetWindowTypeName();
    SyncSelection();
}

void WindowMaker::SyncSelection()
{
    if (items_.empty())
        return;
    size_t selected = 0;
    for (ExampleWindowItem* item : items_) {
        item->SetSelected(item->GetWindowTypeName().Bytes() == selectedType_.Bytes());
        // Every item is repainted, not just the chosen one, because the item that loses the
        // highlight must change its fill too.
        item->InvalidateWhole();
        if (item->IsSelected()) {
            ++selected;
            scrollView_->ScrollContentIntoView(item);
        }
    }
    // The combo box is moved only when exactly one item matches; with none or several it keeps its
    // selection.
    if (selected != 1)
        return;
    const std::vector<String>& names = typeCombo_->GetItemNames();
    const auto found = std::find_if(names.begin(), names.end(),
                                    [this](const String& name) { return name.Bytes() == selectedType_.Bytes(); });
    if (found != names.end())
        typeCombo_->SetSelection(static_cast<unsigned int>(found - names.begin()));
}

void WindowMaker::OnNameEdited()
{
    createButton_->SetEnabled(!nameEdit_->GetText().IsEmpty());
}

void WindowMaker::OnCreateClicked()
{
    DesignAid* const aid = GetDesignAid();
    // A parent decides the frame, as the new window must live in the frame of its parent. Without
    // one the live design frame is used, and with neither the click does nothing and the controls
    // stay enabled.
    Frame* const target =
        parent_ != nullptr ? parent_->GetFrame() : (aid != nullptr ? aid->GetLiveDesignFrame() : nullptr);
    if (target == nullptr)
        return;
    Design& design = GetDesign(*target);
    if (parent_ == nullptr || parent_->GetFrame() == target) {
        design.BeginPlacement(selectedType_, nameEdit_->GetText(), parent_);
        design.UpdatePrompt();
    }
    parentText_->SetText(String("Click to place the new %1 '%2'").Arg(selectedType_).Arg(nameEdit_->GetText()));
    Frame* const frame = GetFrame();
    // Focus is taken from a control before it is disabled, so that keyboard input does not stay
    // with a control that can't use it. All three stay disabled until OnPlacementEnded, which
    // prevents a second Create while a placement is pending.
    for (Window* control : std::initializer_list<Window*>{typeCombo_, nameEdit_, createButton_}) {
        if (frame != nullptr && FrameFocus::Of(frame)->GetFocusWindow() == control)
            FrameFocus::Of(frame)->SetFocusWindow(nullptr);
        control->SetEnabled(false);
    }
}

// The name is emptied, so Create stays disabled until a new one is entered. The chosen type is
// kept, which makes it easy to add several windows of one type.
void WindowMaker::OnPlacementEnded()
{
    typeCombo_->SetEnabled(true);
    nameEdit_->SetEnabled(true);
    nameEdit_->SetText(String(""));
    createButton_->SetEnabled(false);
}

}  // namespace UI
