#include "design/PropertyEditor.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "design/ColorPicker.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/PropertyEditorParts.h"
#include "design/ToolWindow.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/Font.h"
#include "ui/platform/FileDialogs.h"
#include "ui/platform/Menu.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI {

using PropertyEditorParts::kBlack;
using PropertyEditorParts::kButtonSize;
using PropertyEditorParts::SameText;
using PropertyEditorParts::SetToolTip;

namespace {

Text* BlackText(Frame* frame, Window* parent, const char* name, const char* text, int32_t x, int32_t y)
{
    auto* const label = new Text(frame, parent, name, String(text));
    label->SetColorProperty(kBlack);
    label->SetPosition(x, y);
    return label;
}

ComboBox* BlackComboBox(Frame* frame, Window* parent, const String& name)
{
    auto* const combo = new ComboBox(frame, parent, name);
    combo->SetColorProperty(kBlack);
    combo->SetBorderColor(kBlack);
    return combo;
}

SimplePushButton* CaptionButton(Frame* frame, Window* parent, const String& name, const char* caption)
{
    auto* const button = new SimplePushButton(frame, parent, name, String(caption));
    button->SetSize(static_cast<int32_t>(button->GetCaptionWidth()) + 8, button->GetHeight());
    return button;
}

}  // namespace

// --- Construction ------------------------------------------------------------------------------------------

PropertyEditor::PropertyEditor(Frame* frame, DesignAid* designAid) : DesignToolWindow(frame, designAid, kWindowName)
{
    CreateTopControls(frame);
    for (unsigned row = 0; row < kRowCount; ++row)
        CreateRow(frame, row);

    OpenCentredToolHostWindow(*this, Size(kDefaultClientWidth, kDefaultClientHeight),
                              Size(kMinimumClientSize, kMinimumClientSize), kTitle);

    GetDesign(*frame).SetDesignExcluded(true);
    GetDesign(*frame).UpdateDesignModeState();
    FrameSurface::Of(frame)->SetRootWindow(this);
    FrameSurface::Of(frame)->SetBackground(kBackgroundColor, true);

    if (designAid != nullptr) {
        designAid->SelectionChanged.Connect(*this, [this] { OnSelectionChanged(); });
        designAid->LayoutReloaded.Connect(*this, [this] {
            RefreshColumn(Serialized);
            RefreshColumn(Live);
        });
    }
    OnSelectionChanged();

    Canvas* const canvas = GetCanvas();
    Controller::StringParamConfigFile* const overridePath =
        canvas != nullptr ? canvas->GetResourceOverrideSetting() : nullptr;
    if (overridePath != nullptr) {
        overridePath->GetSignal().Connect(*this, [this](String& path) { OnOverrideFolderChanged(path); });
        OnOverrideFolderChanged(overridePath->GetValue());
    } else {
        OnOverrideFolderChanged(String(""));
    }

    std::vector<Window*> chain;
    for (const RowControls& controls : rows_)
        chain.push_back(controls.edit);
    for (const RowControls& controls : rows_)
        chain.push_back(controls.liveEdit);
    FrameFocus::Of(frame)->SetFocusChain(chain);

    ColorPicker::ShowInHostWindow(canvas, {}, colorPickerHost_, colorPicker_);
    if (colorPicker_ != nullptr) {
        colorPicker_->UserColorChanged.Connect(*this, [this](uint32_t&) { OnPickerColorChanged(); });
        colorPicker_->Accepted.Connect(*this, [this] { OnPickerAccepted(); });
        colorPicker_->Rejected.Connect(*this, [this] { OnPickerRejected(); });
    }
    if (colorPickerHost_)
        colorPickerHost_->CloseRequested.Connect(*this, [this] { OnPickerAccepted(); });
}

PropertyEditor::~PropertyEditor()
{
    // The picker's window goes first: its frame's windows must not reach this editor's slots.
    colorPickerHost_.reset();
    colorPicker_ = nullptr;
}

void PropertyEditor::CreateTopControls(Frame* frame)
{
    selectedWindowText_ = BlackText(frame, this, "Selected Window Text", "", 14, 12);
    dynamicLayoutText_ = BlackText(frame, this, "Dynamic Layout Text", "", 14, 32);
    layoutKeyLabel_ = BlackText(frame, this, "Layout Edit Text", "Layout Key", 14, 52);

    layoutKeyEdit_ = new SimpleEdit(frame, this, "Layout Key Edit");
    layoutKeyEdit_->SetColorProperty(kBlack);
    layoutKeyEdit_->SetBounds(72, 50, 150, layoutKeyEdit_->GetHeight());
    SetToolTip(layoutKeyEdit_, String("Layout File name"));
    layoutKeyEdit_->editStarted.Connect(*this, [this] { RememberEditStart(); });
    layoutKeyEdit_->editCommitted.Connect(*this, [this] { CommitLayoutKey(); });

    browseLayoutButton_ = CaptionButton(frame, this, "Layout Browse Button", "...");
    SetToolTip(browseLayoutButton_, String("Browse for Layout File"));
    browseLayoutButton_->SetPosition(layoutKeyEdit_->GetBounds().x2 + 10, 50);
    browseLayoutButton_->GetClickedSignal().Connect(*this, [this] { BrowseLayoutFile(); });

    loadLayoutButton_ = CaptionButton(frame, this, "Load Layout Button", "Load Layout");
    SetToolTip(loadLayoutButton_, String("Reload this and child layouts"));
    loadLayoutButton_->SetPosition(browseLayoutButton_->GetBounds().x2 + 10, 50);
    loadLayoutButton_->GetClickedSignal().Connect(*this, [this] { ReloadLayouts(); });

    saveLayoutButton_ = CaptionButton(frame, this, "Save Layout Button", "Save Layout");
    saveLayoutButton_->SetPosition(loadLayoutButton_->GetBounds().x2 + 10, 50);
    saveLayoutButton_->GetClickedSignal().Connect(*this, [this] { SaveLayoutFile(); });

    parentButton_ = new SimplePushButton(frame, this, "Parent Text", String(""));
    parentButton_->SetColorProperty(kBlack);
    SetToolTip(parentButton_, String("Click to select this parent window"));
    parentButton_->SetBounds(
        14, 72, std::max(static_cast<int32_t>(parentButton_->GetCaptionWidth()), parentButton_->GetWidth()),
        parentButton_->GetHeight());
    parentButton_->GetClickedSignal().Connect(*this, [this] { SelectParent(); });

    reparentButton_ = new SimplePushButton(frame, this, "Reparent Button", String("Reparent"));
    reparentButton_->SetBounds(10, 92, 80, 20);
    reparentButton_->GetClickedSignal().Connect(*this, [this] { Reparent(); });

    noPropertiesText_ = BlackText(frame, this, "No Editable Properties Text", "(No editable properties)", 14, 116);
    noPropertiesText_->Hide();

    windowsCombo_ = BlackComboBox(frame, this, "Selected Windows ComboBox");
    windowsCombo_->SetBounds(10, 10, 180, 18);
    windowsCombo_->GetIndexChosenSignal().Connect(*this, [this](unsigned int) {
        RefreshColumn(Serialized);
        RefreshColumn(Live);
    });

    scrollView_ = new ScrollView(frame, this, "PropertiesScrollView", ScrollView::kOwnerPlaced);
    scrollView_->SetPosition(10, 116);
    serializedTitle_ = BlackText(frame, this, "Serialized Property Title", "Serialized", 0, 0);
    liveTitle_ = BlackText(frame, this, "Live Property Title", "Live", 0, 0);
}

void PropertyEditor::CreateRow(Frame* frame, unsigned row)
{
    RowControls& controls = rows_[row];
    const auto name = [row](const char* pattern) { return String(pattern).Arg(static_cast<uint32_t>(row)); };
    const Point place(10, 10 + kRowHeight * static_cast<int32_t>(row));
    const auto add = [&](Window* window, bool visible) {
        scrollView_->AddContent(window, place, visible);
        window->SetVisible(visible);
    };

    controls.label = new SimpleEdit(frame, scrollView_, name("Property Edit Label %1"));
    controls.label->dimWhenDisabled = false;
    controls.label->SetEnabled(false);
    controls.label->SetColorProperty(kBlack);
    add(controls.label, true);

    controls.edit = new SimpleEdit(frame, scrollView_, name("Property Edit %1"));
    controls.edit->editStarted.Connect(*this, [this] { RememberEditStart(); });
    controls.edit->editCommitted.Connect(*this, [this, row] { ApplyValueAndRefreshLive(row, std::nullopt); });
    add(controls.edit, true);

    controls.combo = BlackComboBox(frame, scrollView_, name("Property ComboBox %1"));
    controls.combo->GetIndexChosenSignal().Connect(
        *this, [this, row](unsigned int) { ApplyValueAndRefreshLive(row, std::nullopt); });
    add(controls.combo, true);

    controls.clear = CaptionButton(frame, scrollView_, name("Clear Property Button %1"), "X");
    controls.clear->SetSize(controls.clear->GetWidth(), 22);
    controls.clear->GetClickedSignal().Connect(*this, [this, row] { ClearProperty(row); });
    add(controls.clear, false);

    controls.variable = BlackComboBox(frame, scrollView_, name("Variable ComboBox %1"));
    controls.variable->GetIndexChosenSignal().Connect(*this,
                                                      [this, row](unsigned int) { ApplyVariable(row, std::nullopt); });
    add(controls.variable, true);

    controls.swatch = new PushButton(frame, scrollView_, name("Color Swatch %1"));
    controls.swatch->SetSize(kButtonSize, kButtonSize);
    controls.swatch->GetClickedSignal().Connect(*this, [this, row] { StartColorPicking(row); });
    add(controls.swatch, false);

    controls.keyPath = new SimplePushButton(frame, scrollView_, name("KVC Menu Button %1"), String(">"));
    controls.keyPath->SetSize(kButtonSize, kButtonSize);
    controls.keyPath->GetClickedSignal().Connect(*this, [this, row] { ShowKeyPathMenu(row); });
    add(controls.keyPath, false);

    controls.reporter = new SimplePushButton(frame, scrollView_, name("Value Reporter Button %1"), String("$"));
    controls.reporter->SetSize(kButtonSize, kButtonSize);
    controls.reporter->GetClickedSignal().Connect(*this, [this, row] { ShowValueReporterMenu(row); });
    add(controls.reporter, false);

    controls.browse = CaptionButton(frame, scrollView_, name("Resource Browse Button %1"), "...");
    controls.browse->GetClickedSignal().Connect(*this, [this, row] { BrowseImage(row); });
    add(controls.browse, false);

    controls.liveEdit = new SimpleEdit(frame, scrollView_, name("Live Property Edit %1"));
    controls.liveEdit->editStarted.Connect(*this, [this] { RememberEditStart(); });
    controls.liveEdit->editCommitted.Connect(*this, [this, row] { ApplyValue(row, std::nullopt, Live); });
    add(controls.liveEdit, true);

    controls.liveCombo = BlackComboBox(frame, scrollView_, name("Live Property ComboBox %1"));
    controls.liveCombo->GetIndexChosenSignal().Connect(
        *this, [this, row](unsigned int) { ApplyValue(row, std::nullopt, Live); });
    add(controls.liveCombo, true);
}

Design* PropertyEditor::LiveDesign() const
{
    Frame* const live = GetDesignAid() != nullptr ? GetDesignAid()->GetLiveDesignFrame() : nullptr;
    return live != nullptr ? &GetDesign(*live) : nullptr;
}

Win::HWND PropertyEditor::OwnerWindow() const
{
    return Native::NativeWindowOf(GetFrame());
}

// --- Placing the rows ---------------------------------------------------------------------------------------

int32_t PropertyEditor::TextWidth(const String& text) const
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont() : nullptr;
    if (font == nullptr)
        return 0;
    const float scale = GetHostedDisplayScale();
    return font->GetStringWidth(text, scale);
}

void PropertyEditor::LayoutRows(unsigned count)
{
    const unsigned n = std::min(count, kRowCount);
    int32_t valueWidth = 50;
    int32_t variableWidth = 50;
    int32_t labelWidth = 50;
    for (unsigned m = 0; m < n; ++m) {
        const RowControls& controls = rows_[m];
        valueWidth = std::max(valueWidth, TextWidth(controls.edit->GetText()) + 5);
        if (!controls.combo->GetItemNames().empty())
            valueWidth = std::max(valueWidth, controls.combo->GetPreferredWidth() + 5);
        if (!controls.variable->GetItemNames().empty())
            variableWidth = std::max(variableWidth, controls.variable->GetPreferredWidth() + 5);
        labelWidth = std::max(labelWidth, TextWidth(controls.label->GetText()) + 5);
    }

    const bool wasSuspended = scrollView_->IsLayoutSuspended();
    scrollView_->SuspendLayout();
    const Rect& view = scrollView_->GetBounds();
    scrollView_->SetBounds(view.x1, view.y1, GetWidth() - 20, GetHeight() - view.y1 - 10);
    const int32_t margin = hasValueButtons_ ? 20 : 4;
    valueWidth = std::min(valueWidth, scrollView_->GetWidth() - labelWidth - margin);
    scrollView_->SetContentSize(margin + labelWidth + valueWidth, scrollView_->GetContentSize().height);
    const int32_t clearWidth = rows_[0].clear->GetWidth();

    const int32_t valueX = labelWidth - 1;
    const int32_t variableX = labelWidth + valueWidth + clearWidth - 1;
    const int32_t buttonX = labelWidth + valueWidth + clearWidth + variableWidth + 5;
    const int32_t reporterX = buttonX + kButtonSize + 5;
    const int32_t liveX = reporterX + kButtonSize;
    const auto place = [this](Window* window, int32_t x, int32_t y, std::optional<int32_t> width) {
        window->SetBounds(x, y, width.value_or(window->GetWidth()), window->GetHeight());
        scrollView_->SetContentPosition(window, Point(x, y));
    };
    for (unsigned m = 0; m < n; ++m) {
        const RowControls& controls = rows_[m];
        const int32_t y = kRowHeight * static_cast<int32_t>(m);
        place(controls.label, 0, y, labelWidth);
        place(controls.edit, valueX, y, valueWidth);
        place(controls.combo, valueX, y, valueWidth);
        place(controls.clear, labelWidth + valueWidth - 2, y, std::nullopt);
        place(controls.variable, variableX, y, variableWidth);
        place(controls.swatch, buttonX, y, std::nullopt);
        place(controls.keyPath, buttonX, y, std::nullopt);
        place(controls.browse, buttonX, y, std::nullopt);
        place(controls.reporter, reporterX, y, std::nullopt);
        place(controls.liveEdit, liveX, y, std::nullopt);
        place(controls.liveCombo, liveX, y, std::nullopt);
    }
    const int32_t titleY = view.y1 - serializedTitle_->GetHeight();
    serializedTitle_->SetPosition(view.x1 + valueX + 20, titleY);
    liveTitle_->SetPosition(view.x1 + liveX + 20, titleY);
    if (!wasSuspended)
        scrollView_->Relayout();
}

void PropertyEditor::Layout()
{
    // A resize while the controls are still being made has no rows to place yet.
    if (scrollView_ == nullptr || rows_[kRowCount - 1].liveCombo == nullptr)
        return;
    LayoutRows(static_cast<unsigned>(BuildPropertyMap(Serialized).size()));
}

}  // namespace UI
