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
#include "design/ToolWindow.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/Font.h"
#include "ui/platform/FileDialogs.h"
#include "ui/platform/Menu.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr const char* kToolTip = "ToolTip";
constexpr int32_t kButtonSize = 16;

struct SaveMode {
    const char* name;
    const char* description;
};
constexpr SaveMode kSaveModes[] = {
    {"Save", "This window serializes the geometry of all its children to a layout file."},
    {"Save with root geometry",
     "This window serializes its own geometry and the geometry of all its children to a layout file."},
    {"Save children separately",
     "This window serializes its children's geometries to a different layout file than its own."},
    {"Save children only", "This window serializes its children's geometries, but not its own."},
    {"No save", "This window never serializes its geometry."},
};
constexpr uint32_t kKeyedSaveMode = 2;
constexpr uint32_t kUnkeyedSaveMode = 0;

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

void SetToolTip(Window* window, const String& text)
{
    window->SetStringProperty(kToolTip, text);
}

// Null equals empty, as the rows compare texts.
bool SameText(const String& a, const String& b)
{
    return a.Bytes() == b.Bytes();
}

// Lexically normal, "/"-separated, without a trailing "/".
String CleanPath(const String& path)
{
    String text = FilePath(path.Replace('\\', '/')).LexicallyNormal();
    while (text.Length() > 1 && text.EndsWith("/"))
        text.Truncate(text.Length() - 1);
    return text;
}

// The path less the override folder (ignoring ASCII case) and then a leading image root; false
// when the folder does not begin the path.
bool StripOverrideFolder(String& path, const String& overrideFolder, const String& root)
{
    if (overrideFolder.IsEmpty() || path.Length() < overrideFolder.Length() || !path.StartsWith(overrideFolder, false))
        return false;
    path = path.Mid(overrideFolder.Length());
    if (!root.IsEmpty() && path.StartsWith(root, false))
        path = path.Mid(root.Length());
    return true;
}

// Outside the override folder: the text after the image root and its separator. An empty root
// would be "found" at 0 and cut the first character, so without one the path stays whole.
String AfterImageRoot(const String& path, const String& root)
{
    if (root.IsEmpty())
        return path;
    const std::optional<uint32_t> at = path.IndexOf(root.CString(), false);
    if (!at)
        return path;
    const uint32_t from = *at + root.Length() + 1;
    return from < path.Length() ? path.Mid(from) : String("");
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
    frame->SetRootWindow(this);
    frame->SetBackground(kBackgroundColor, true);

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
    frame->SetFocusChain(chain);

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

// --- The selection and the rows -------------------------------------------------------------------------------

void PropertyEditor::OnSelectionChanged()
{
    const std::vector<Element*> selection =
        GetDesignAid() != nullptr ? GetDesignAid()->GetSelection() : std::vector<Element*>();
    if (selection.empty()) {
        selectedWindowText_->SetText(String(kNoSelectionText));
    } else if (selection.size() == 1) {
        const std::string type = Quendle::ReadableTypeName(selection.front()->GetTypeInfo());
        String text = selection.front()->GetName() + "  (Type: ";
        if (!type.empty())
            text += String(std::string(type));
        selectedWindowText_->SetText(text + ")");
    } else {
        std::vector<String> items{String("All selected windows (%1)").Arg(static_cast<uint32_t>(selection.size()))};
        for (const Element* window : selection)
            items.push_back(window->GetName());
        windowsCombo_->SetItemNames(std::move(items));
        windowsCombo_->SetSelection(0u);
        windowsCombo_->SetSize(windowsCombo_->GetPreferredWidth(), windowsCombo_->GetHeight());
    }
    selectedWindowText_->SetVisible(selection.size() < 2);
    windowsCombo_->SetVisible(selection.size() >= 2);
    RefreshColumn(Serialized);
    RefreshColumn(Live);
}

std::vector<PropertyEditor::Element*> PropertyEditor::GetEditedWindows() const
{
    if (GetDesignAid() == nullptr)
        return {};
    const std::vector<Element*>& selection = GetDesignAid()->GetSelection();
    if (selection.size() < 2)
        return selection;
    const std::optional<unsigned int> chosen = windowsCombo_->GetSelection();
    if (!chosen)
        return {selection.front()};
    if (*chosen == 0)
        return selection;
    if (*chosen <= selection.size())
        return {selection[*chosen - 1]};
    return {selection.front()};
}

PropertyEditor::PropertyMap PropertyEditor::BuildPropertyMap(Column column) const
{
    PropertyMap map;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return map;
    const Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
    const std::shared_ptr<Util::StyleSheet>& sheet = canvas->GetStyleSheet();
    bool first = true;
    for (const Element* window : GetEditedWindows()) {
        const Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        for (const Util::PropertyHolder::Property& property : holder->GetProperties()) {
            const Util::PropertyHolder::Entry& entry = property.second;
            PropertyRow row;
            if (property.first == Util::PropertyHolder::kClassPropertyName) {
                row.type = String(Util::PropertyHolder::kClassPropertyName);
                const boost::any& held = column == Serialized ? entry.baseValue : entry.value;
                if (const auto* list = boost::any_cast<Util::PropertyHolder::ClassList>(&held))
                    row.text = Util::PropertyHolder::ClassListText(*list);
                row.saved = column == Serialized && entry.isExplicit;
            } else if (column == Serialized) {
                row.type = entry.typeName.IsValid() ? entry.typeName.value : String("");
                row.saved = entry.isExplicit;
                String name;
                String typeName;
                String text;
                registry.SerializePropertyEntry(property, name, typeName, text);
                if (!text.IsNull())
                    row.text = text;
                if (entry.sourceText.IsValid() && Util::StyleSheet::IsVariableReference(entry.sourceText.value)) {
                    row.variableRef = entry.sourceText.value;
                    if (sheet) {
                        const checked_value<String> resolved = sheet->ResolveValue(entry.sourceText.value);
                        if (resolved.IsValid())
                            row.text = resolved.value;
                    }
                }
            } else {
                row.type = entry.typeName.IsValid() ? entry.typeName.value : String("");
                if (entry.typeName.IsValid()) {
                    const std::optional<String> text = registry.SerializeValue(row.type, entry.value, boost::any());
                    if (text && !text->IsNull())
                        row.text = *text;
                }
            }
            row.displayType = entry.typeName.IsValid() ? entry.typeName.value : row.type;

            const auto found = map.find(property.first);
            if (found == map.end()) {
                if (first) {
                    row.count = 1;
                    map.emplace(property.first, std::move(row));
                }
                continue;
            }
            PropertyRow& merged = found->second;
            if (!SameText(merged.type, row.type))
                continue;
            if (!SameText(merged.text, row.text))
                merged.text = String(kMixedText);
            if (!SameText(merged.variableRef, row.variableRef))
                merged.variableRef = String(kMixedText);
            merged.saved = row.saved;
            ++merged.count;
        }
        first = false;
    }
    return map;
}

void PropertyEditor::RefreshColumn(Column column)
{
    Canvas* const canvas = GetCanvas();
    const PropertyMap map = BuildPropertyMap(column);
    std::vector<String> variables{String(kNoVariableText)};
    if (canvas != nullptr && canvas->GetStyleSheet()) {
        for (const auto& variable : canvas->GetStyleSheet()->GetVariables())
            variables.push_back(variable.first);
        std::sort(variables.begin() + 1, variables.end());
    }
    rowNames_.clear();
    rowTypes_.clear();
    if (column == Serialized)
        hasValueButtons_ = false;
    const size_t editedCount = GetEditedWindows().size();

    // Every move and visibility change below would lay out all the pool's items.
    scrollView_->SuspendLayout();
    unsigned row = 0;
    for (auto it = map.begin(); it != map.end() && row < kRowCount; ++it) {
        const PropertyRow& property = it->second;
        if (property.count != editedCount)
            continue;
        RowControls& controls = rows_[row];
        rowNames_.push_back(it->first);
        rowTypes_.push_back(property.type);
        controls.label->SetText(String("%1 (%2)").Arg(it->first).Arg(property.displayType));
        scrollView_->SetContentVisible(controls.label, true);

        const Util::PropertySerializer::AdvancedTypeRegistrationInfo* const info =
            canvas != nullptr ? canvas->GetPropertyTypeRegistry().FindType(property.type) : nullptr;
        const auto* const enumeration =
            info != nullptr ? std::get_if<Util::PropertySerializer::DesignAidEnumInfo>(&info->designAid) : nullptr;
        const bool keyPathTest =
            info != nullptr && std::holds_alternative<Util::PropertySerializer::DesignAidKVCPathInfo>(info->designAid);
        SimpleEdit* const edit = column == Serialized ? controls.edit : controls.liveEdit;
        ComboBox* const combo = column == Serialized ? controls.combo : controls.liveCombo;
        if (enumeration != nullptr) {
            if (combo->GetItemNames() != enumeration->valueNames)
                combo->SetItemNames(enumeration->valueNames);
            if (SameText(property.text, String(kMixedText))) {
                combo->SetSelection(std::nullopt);
                combo->SetNoSelectionText(property.text);
            } else {
                combo->SetNoSelectionText(String(""));
                const auto& names = enumeration->valueNames;
                const auto match = std::find_if(names.begin(), names.end(),
                                                [&](const String& n) { return SameText(n, property.text); });
                if (match != names.end())
                    combo->SetSelection(static_cast<unsigned int>(match - names.begin()));
            }
            scrollView_->SetContentVisible(edit, false);
            scrollView_->SetContentVisible(combo, true);
        } else {
            edit->SetText(property.text);
            scrollView_->SetContentVisible(edit, true);
            scrollView_->SetContentVisible(combo, false);
        }
        SetToolTip(edit, edit->GetText());

        if (column == Serialized) {
            ComboBox* const variable = controls.variable;
            if (variable->GetItemNames() != variables)
                variable->SetItemNames(variables);
            bool variableInUse = false;
            if (property.variableRef.IsEmpty()) {
                variable->SetNoSelectionText(String(""));
                variable->SetSelection(0u);
                edit->SetEnabled(true);
                combo->SetEnabled(true);
            } else if (SameText(property.variableRef, String(kMixedText))) {
                variable->SetSelection(std::nullopt);
                variable->SetNoSelectionText(property.variableRef);
            } else {
                variableInUse = true;
                const String name = Util::StyleSheet::GetVariableName(property.variableRef);
                const auto match = std::find_if(variables.begin(), variables.end(),
                                                [&](const String& n) { return SameText(n, name); });
                if (match != variables.end())
                    variable->SetSelection(static_cast<unsigned int>(match - variables.begin()));
                edit->SetEnabled(false);
                combo->SetEnabled(false);
                controls.clear->SetEnabled(false);
            }
            scrollView_->SetContentVisible(variable, true);

            if (variableInUse) {
                for (Window* button : {static_cast<Window*>(controls.swatch), static_cast<Window*>(controls.browse),
                                       static_cast<Window*>(controls.keyPath), static_cast<Window*>(controls.reporter)})
                    scrollView_->SetContentVisible(button, false);
            } else {
                if (SameText(property.type, String("Color"))) {
                    hasValueButtons_ = true;
                    const checked_value<uint32_t> color = ColorFromString(property.text);
                    if (color.IsValid()) {
                        controls.swatch->SetUIntProperty(PushButton::kFillColor, color.value);
                        scrollView_->SetContentVisible(controls.swatch, true);
                        if (picking_ && pickingRow_ == row && colorPickerHost_ && colorPickerHost_->IsVisible())
                            ShowInPicker(color.value);
                    }
                } else {
                    scrollView_->SetContentVisible(controls.swatch, false);
                }
                const bool keyPath = SameText(property.displayType, String("KeyPath"));
                if (keyPath)
                    hasValueButtons_ = true;
                scrollView_->SetContentVisible(controls.keyPath, keyPath || keyPathTest);
                scrollView_->SetContentVisible(controls.reporter, true);
                const bool image = SameText(property.displayType, String("Image"));
                if (image)
                    hasValueButtons_ = true;
                scrollView_->SetContentVisible(controls.browse, image);
                controls.clear->SetEnabled(true);
            }
            scrollView_->SetContentVisible(controls.clear, property.saved);
        } else {
            edit->SetEnabled(true);
            combo->SetEnabled(true);
        }
        ++row;
    }

    const unsigned shown = row;
    scrollView_->SetContentSize(scrollView_->GetWidth(), static_cast<int32_t>(shown) * kRowHeight);
    LayoutRows(static_cast<unsigned>(map.size()));
    for (unsigned rest = shown; rest < kRowCount; ++rest) {
        RowControls& controls = rows_[rest];
        controls.label->SetText(String(""));
        controls.edit->SetText(String(""));
        controls.liveEdit->SetText(String(""));
        for (Window* window : {static_cast<Window*>(controls.label), static_cast<Window*>(controls.edit),
                               static_cast<Window*>(controls.combo), static_cast<Window*>(controls.clear),
                               static_cast<Window*>(controls.variable), static_cast<Window*>(controls.swatch),
                               static_cast<Window*>(controls.keyPath), static_cast<Window*>(controls.reporter),
                               static_cast<Window*>(controls.browse), static_cast<Window*>(controls.liveEdit),
                               static_cast<Window*>(controls.liveCombo)})
            scrollView_->SetContentVisible(window, false);
    }
    scrollView_->Relayout();

    const bool selected = GetDesignAid() != nullptr && !GetDesignAid()->GetSelection().empty();
    noPropertiesText_->SetVisible(selected && shown == 0);
    scrollView_->SetVisible(!selected || shown > 0);
    UpdateLayoutSection();
}

void PropertyEditor::ApplyValue(unsigned row, std::optional<String> text, Column column)
{
    if (GetDesignAid() == nullptr || GetDesignAid()->GetSelection().empty() || row >= rowNames_.size())
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const std::vector<Element*> windows = GetEditedWindows();
    const String name = rowNames_[row];
    const String type = rowTypes_[row];
    const RowControls& controls = rows_[row];
    SimpleEdit* const edit = column == Serialized ? controls.edit : controls.liveEdit;
    ComboBox* const combo = column == Serialized ? controls.combo : controls.liveCombo;

    String value;
    if (text) {
        value = *text;
    } else if (scrollView_->FindItem(edit) != nullptr && scrollView_->FindItem(edit)->visible) {
        if (windows != editStartWindows_) {
            RefreshColumn(column);
            return;
        }
        value = edit->GetText();
    } else {
        const std::optional<String> chosen = combo->GetSelectedItemName();
        if (!chosen)
            return;
        value = *chosen;
    }
    if (SameText(value, String(kMixedText)))
        return;

    const Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
    Design* const design = LiveDesign();
    for (Element* const window : windows) {
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        if (column == Serialized) {
            DeferredSignalEmit changed = registry.DeserializeProperty(*holder, name, type, value);
            changed.Emit();
        } else if (std::optional<Util::PropertyDeserializationResult> parsed = registry.Deserialize(type, value)) {
            holder->SetPropertyValueByName(name, std::move(parsed->value));
        }
        if (name == Util::PropertyHolder::kClassPropertyName)
            holder->UpdatePropertiesFromStyleSheet();
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        if (GetDesignAid() != nullptr)
            GetDesignAid()->PropertiesChanged.Emit();
    }
    RefreshColumn(column);
}

void PropertyEditor::ApplyValueAndRefreshLive(unsigned row, std::optional<String> text)
{
    ApplyValue(row, std::move(text), Serialized);
    RefreshColumn(Live);
}

void PropertyEditor::ApplyVariable(unsigned row, std::optional<String> name)
{
    if (GetDesignAid() == nullptr || GetDesignAid()->GetSelection().empty() || row >= rowNames_.size())
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const String property = rowNames_[row];
    const String type = rowTypes_[row];
    String variable;
    if (name) {
        variable = *name;
    } else {
        const std::optional<String> chosen = rows_[row].variable->GetSelectedItemName();
        if (!chosen)
            return;
        variable = *chosen;
    }
    if (SameText(variable, String(kMixedText)))
        return;

    const Util::PropertySerializer& registry = canvas->GetPropertyTypeRegistry();
    const std::shared_ptr<Util::StyleSheet>& sheet = canvas->GetStyleSheet();
    Design* const design = LiveDesign();
    for (Element* const window : GetEditedWindows()) {
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        if (SameText(variable, String(kNoVariableText))) {
            holder->ClearPropertySourceText(property);
            // The binding had made the property saved; without the reference it takes the style
            // sheet's value, which only an unsaved property receives. One the sheet has no value
            // for keeps its flag, as Clear does.
            const Util::PropertyHolder::Property* const found = holder->FindProperty(property);
            const bool wasSaved = found != nullptr && found->second.isExplicit;
            holder->SetPropertyFlag(property, false);
            if (!holder->UpdatePropertyFromStyleSheet(property))
                holder->SetPropertyFlag(property, wasSaved);
        } else {
            const String reference = String("var(") + variable + ")";
            const checked_value<String> resolved = sheet ? sheet->ResolveValue(reference) : checked_value<String>();
            DeferredSignalEmit changed;
            if (resolved.IsValid())
                changed = registry.DeserializeProperty(*holder, property, type, resolved.value);
            if (changed.IsArmed() || (resolved.IsValid() && changed.GetOrder() != DeferredSignalEmit::kInvalidOrder))
                holder->SetPropertySourceText(property, reference);
            else
                holder->ClearPropertySourceText(property);
            changed.Emit();
        }
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        GetDesignAid()->PropertiesChanged.Emit();
    }
    RefreshColumn(Serialized);
}

void PropertyEditor::ClearProperty(unsigned row)
{
    if (GetDesignAid() == nullptr || GetDesignAid()->GetSelection().empty() || row >= rowNames_.size())
        return;
    const String name = rowNames_[row];
    Design* const design = LiveDesign();
    for (Element* const window : GetEditedWindows()) {
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        const Util::PropertyHolder::Property* const property = holder != nullptr ? holder->FindProperty(name) : nullptr;
        if (property == nullptr)
            continue;
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        const bool wasSaved = property->second.isExplicit;
        holder->SetPropertyFlag(name, false);
        if (holder->UpdatePropertyFromStyleSheet(name)) {
            if (name == Util::PropertyHolder::kClassPropertyName)
                holder->UpdatePropertiesFromStyleSheet();
            if (design != nullptr)
                design->InvalidateSelectionFrame(window);
            GetDesignAid()->PropertiesChanged.Emit();
        } else {
            holder->SetPropertyFlag(name, wasSaved);
        }
    }
    RefreshColumn(Serialized);
}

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

// --- Value choosers -----------------------------------------------------------------------------------------

void PropertyEditor::ShowInPicker(uint32_t color)
{
    // The picker reports every channel its setter changes as the user's: none of those reach the
    // windows, only what the user picks.
    if (colorPicker_ != nullptr)
        colorPicker_->ShowOwnersColor(color);
}

void PropertyEditor::StartColorPicking(unsigned row)
{
    if (row >= kRowCount || colorPicker_ == nullptr)
        return;
    const uint32_t color = rows_[row].swatch->GetUIntProperty(PushButton::kFillColor).value_or(kBlack);
    pickingRow_ = row;
    picking_ = true;
    startColor_ = color;
    // What each window's column held, for a cancel on a row whose windows disagree.
    pickStarts_.clear();
    if (row < rowNames_.size() && SameText(rows_[row].edit->GetText(), String(kMixedText))) {
        Canvas* const canvas = GetCanvas();
        for (Element* const window : GetEditedWindows()) {
            const Util::PropertyHolder* const holder = window->GetPropertyHolder();
            const Util::PropertyHolder::Property* const property =
                holder != nullptr ? holder->FindProperty(rowNames_[row]) : nullptr;
            if (property == nullptr || canvas == nullptr)
                continue;
            String name;
            String type;
            String text;
            canvas->GetPropertyTypeRegistry().SerializePropertyEntry(*property, name, type, text);
            pickStarts_.push_back({window, text, property->second.isExplicit});
        }
    }
    userPicked_ = false;
    ShowInPicker(color);
    if (colorPickerHost_) {
        colorPickerHost_->RaiseToTop(true, true);
        colorPickerHost_->Show(true);
    }
}

void PropertyEditor::ApplyPickedColor(uint32_t color)
{
    if (pickingRow_ >= kRowCount)
        return;
    const String text = ColorToString(color, false);
    rows_[pickingRow_].swatch->SetUIntProperty(PushButton::kFillColor, color);
    rows_[pickingRow_].edit->SetText(text);
    ApplyValueAndRefreshLive(pickingRow_, text);
}

void PropertyEditor::OnPickerColorChanged()
{
    if (!picking_ || colorPicker_ == nullptr || colorPicker_->IsShowingOwnersColor())
        return;
    userPicked_ = true;
    ApplyPickedColor(colorPicker_->GetColor());
}

void PropertyEditor::OnPickerAccepted()
{
    if (!picking_ || colorPicker_ == nullptr)
        return;
    // On a row whose windows disagree, only a colour the user chose is one for all of them.
    if (pickStarts_.empty() || userPicked_)
        ApplyPickedColor(colorPicker_->GetColor());
    picking_ = false;
    pickStarts_.clear();
}

void PropertyEditor::OnPickerRejected()
{
    if (!picking_)
        return;
    picking_ = false;
    if (!userPicked_) {
        // Nothing was applied since the click: nothing to give back, and nothing to mark saved.
        pickStarts_.clear();
        return;
    }
    if (pickStarts_.empty()) {
        ApplyPickedColor(startColor_);
        return;
    }
    // Each window gets back its own text and flag.
    Canvas* const canvas = GetCanvas();
    Design* const design = LiveDesign();
    const String name = pickingRow_ < rowNames_.size() ? rowNames_[pickingRow_] : String("");
    const String type = pickingRow_ < rowTypes_.size() ? rowTypes_[pickingRow_] : String("");
    // A window no longer edited (another selection, or a reloaded layout that deleted it) is not
    // touched: its pointer may be gone.
    const std::vector<Element*> edited = GetEditedWindows();
    for (size_t i = 0; i < pickStarts_.size() && canvas != nullptr; ++i) {
        Element* const window = pickStarts_[i].window;
        if (std::find(edited.begin(), edited.end(), window) == edited.end())
            continue;
        Util::PropertyHolder* const holder = window->GetPropertyHolder();
        if (holder == nullptr)
            continue;
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        DeferredSignalEmit changed =
            canvas->GetPropertyTypeRegistry().DeserializeProperty(*holder, name, type, pickStarts_[i].text);
        holder->SetPropertyFlag(name, pickStarts_[i].saved);
        changed.Emit();
        if (design != nullptr)
            design->InvalidateSelectionFrame(window);
        if (GetDesignAid() != nullptr)
            GetDesignAid()->PropertiesChanged.Emit();
    }
    pickStarts_.clear();
    RefreshColumn(Serialized);
    RefreshColumn(Live);
}

std::shared_ptr<Native::PopupMenu> PropertyEditor::BuildKeyValueMenu(Controller::KeyValueCoding* object, unsigned row,
                                                                     const String& prefix, const AcceptTest& accept,
                                                                     const TextFormat& format)
{
    if (object == nullptr)
        return nullptr;
    std::shared_ptr<Native::PopupMenu> menu(Native::PlatformSupportFactoryImpl::Get().CreatePopupMenu());
    if (menu == nullptr)
        return nullptr;
    for (const String& key : object->AllKeys()) {
        const boost::any value = object->ValueForKey(key);
        const String path = prefix.IsEmpty() ? key : prefix + "." + key;
        std::shared_ptr<Signal<>> chosen;
        if (Controller::KeyValueCoding* const* child = boost::any_cast<Controller::KeyValueCoding*>(&value)) {
            std::shared_ptr<Native::PopupMenu> submenu = BuildKeyValueMenu(*child, row, path, accept, format);
            if (submenu == nullptr || submenu->GetItems().empty())
                continue;
            chosen = menu->AddItem(false, key, false, 0, 0, submenu, std::nullopt, std::nullopt, nullptr);
            if (chosen != nullptr)
                chosen->Connect(*this, [this, row, path] { ApplyValueAndRefreshLive(row, path); });
        } else if (accept(value)) {
            chosen = menu->AddItem(false, key, false, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr);
            if (chosen != nullptr)
                chosen->Connect(*this, [this, row, text = format(path)] { ApplyValueAndRefreshLive(row, text); });
        }
    }
    return menu;
}

void PropertyEditor::ShowSelectionMenu(unsigned row, const PropertyTest& accepts, const TextFormat& format)
{
    if (row >= rowNames_.size() || GetDesignAid() == nullptr)
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    // A value is offered when every selected window's property of the row, with a declared type,
    // accepts it.
    const AcceptTest accept = [selection = GetDesignAid()->GetSelection(), name = rowNames_[row],
                               registry = &canvas->GetPropertyTypeRegistry(), accepts](const boost::any& value) {
        return std::all_of(selection.begin(), selection.end(), [&](const Element* window) {
            const Util::PropertyHolder* const holder = window->GetPropertyHolder();
            const Util::PropertyHolder::Property* const property =
                holder != nullptr ? holder->FindProperty(name) : nullptr;
            return property != nullptr && property->second.typeName.IsValid() &&
                   accepts(*registry, property->second, value);
        });
    };
    const std::shared_ptr<Native::PopupMenu> menu = BuildKeyValueMenu(canvas, row, String(""), accept, format);
    if (menu == nullptr)
        return;
    Win::POINT cursor{};
    const Point at = Win::GetCursorPos(&cursor) ? Point(cursor.x, cursor.y) : Point(0, 0);
    menu->Track(OwnerWindow(), at);
}

void PropertyEditor::ShowKeyPathMenu(unsigned row)
{
    const PropertyTest accepts = [](const Util::PropertySerializer& registry, const Util::PropertyHolder::Entry& entry,
                                    const boost::any& value) {
        const String& type = entry.typeName.value;
        if (type == "KeyPath")
            return !entry.valueTest || entry.valueTest(value);
        const auto* const info = registry.FindType(type);
        const auto* const test =
            info != nullptr ? std::get_if<Util::PropertySerializer::DesignAidKVCPathInfo>(&info->designAid) : nullptr;
        return test != nullptr && (!test->accepts || test->accepts(value));
    };
    ShowSelectionMenu(row, accepts, [](const String& path) { return path; });
}

void PropertyEditor::ShowValueReporterMenu(unsigned row)
{
    const PropertyTest accepts = [](const Util::PropertySerializer& registry, const Util::PropertyHolder::Entry& entry,
                                    const boost::any& value) { return registry.CanBind(entry.typeName.value, value); };
    ShowSelectionMenu(row, accepts, [](const String& path) {
        return String(Util::PropertySerializer::kReactPrefix) + path + Util::PropertySerializer::kReactSuffix;
    });
}

String PropertyEditor::OverrideFolderText() const
{
    Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetResourceArchive().OverrideFolder().Text() : String("");
}

FilePath PropertyEditor::BrowseStartFolder() const
{
    if (!overrideFolderSet_)
        return FilePath();
    const String folder = OverrideFolderText();
    if (folder.IsEmpty())
        return FilePath();
    String text = CleanPath(folder);
    if (!text.EndsWith("/"))
        text += "/";
    return FilePath(text);
}

String PropertyEditor::ResourceNameFromPath(const String& path, const String& overrideFolder, const String& root)
{
    String cleaned = CleanPath(path);
    if (StripOverrideFolder(cleaned, overrideFolder, root))
        return cleaned;
    return AfterImageRoot(cleaned, root);
}

String PropertyEditor::LayoutKeyFromPath(const String& path, const String& overrideFolder, const String& root,
                                         const String& layoutFolder)
{
    String key = CleanPath(path);
    if (StripOverrideFolder(key, overrideFolder, root)) {
        if (!layoutFolder.IsEmpty() && key.StartsWith(layoutFolder))
            key = key.Mid(std::min(key.Length(), layoutFolder.Length() + 1));
    } else {
        key = AfterImageRoot(key, root);
    }
    if (key.EndsWith(".layout"))
        key.Truncate(key.Length() - 7);
    return key;
}

void PropertyEditor::BrowseImage(unsigned row)
{
    if (row >= rowNames_.size())
        return;
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const FilePath chosen = Native::ChooseOpenFile(BrowseStartFolder(), String(""), String("Images"), String("*.png"),
                                                   String("Select an image file"), OwnerWindow());
    if (chosen.IsEmpty())
        return;
    const String name = ResourceNameFromPath(chosen.Text(), OverrideFolderText(), canvas->GetImageRootName());
    rows_[row].edit->SetText(name);
    ApplyValueAndRefreshLive(row, name);
}

// --- Layout section -----------------------------------------------------------------------------------------

void PropertyEditor::UpdateLayoutSection()
{
    const std::vector<Element*> windows = GetEditedWindows();
    const auto growParentButton = [this] {
        const int32_t wanted = static_cast<int32_t>(parentButton_->GetCaptionWidth()) + 10;
        if (wanted > parentButton_->GetWidth())
            parentButton_->SetSize(wanted, parentButton_->GetHeight());
    };
    if (windows.empty()) {
        parentButton_->SetCaption(String(""));
        parentButton_->SetEnabled(false);
        dynamicLayoutText_->SetText(String(""));
        reparentButton_->Hide();
        layoutKeyEdit_->SetText(String(""));
        layoutKeyEdit_->SetEnabled(false);
        loadLayoutButton_->SetEnabled(false);
        saveAllowed_ = false;
        saveToolTip_ = String("No Window selected");
        UpdateSaveButton();
        return;
    }

    const Element* const first = windows.front();
    const Element* const parent = first->GetParent();
    const bool oneParent = std::all_of(windows.begin(), windows.end(),
                                       [parent](const Element* window) { return window->GetParent() == parent; });
    if (!oneParent) {
        parentButton_->SetCaption(String("Multiple parents"));
        growParentButton();
        parentButton_->SetEnabled(false);
        layoutKeyEdit_->SetText(String(""));
        layoutKeyEdit_->SetEnabled(false);
        loadLayoutButton_->SetEnabled(false);
        saveAllowed_ = false;
        saveToolTip_ = String("Cannot Save layout with multiple windows selected");
    } else {
        parentButton_->SetCaption(String("Select Parent: ") + (parent != nullptr ? parent->GetName() : String("none")));
        growParentButton();
        parentButton_->SetEnabled(true);
        const std::optional<String> key = first->GetLayoutKey();
        const bool keyed = key && !key->IsEmpty();
        layoutKeyEdit_->SetText(keyed ? *key : String(""));
        layoutKeyEdit_->SetEnabled(true);
        loadLayoutButton_->SetEnabled(keyed);
        saveAllowed_ = keyed;
        saveToolTip_ = String(keyed ? "Save Layout File" : "Set Layout Key to save layout file");
    }
    UpdateSaveButton();

    const uint32_t mode = first->GetDesignerMode();
    const bool oneMode = std::all_of(windows.begin(), windows.end(),
                                     [mode](const Element* window) { return window->GetDesignerMode() == mode; });
    if (oneMode) {
        String name = mode < std::size(kSaveModes) ? String(kSaveModes[mode].name) : String("");
        const String description = mode < std::size(kSaveModes) ? String(kSaveModes[mode].description) : String("");
        if (first->IsCreatedByLayout())
            name += " : Created From Layout";
        dynamicLayoutText_->SetText(String("Dynamic layout: ") + name);
        SetToolTip(dynamicLayoutText_, description);
        reparentButton_->SetEnabled(first->IsCreatedByLayout());
    } else {
        dynamicLayoutText_->SetText(String("Multiple dynamic layouts"));
        reparentButton_->SetEnabled(false);
    }
    reparentButton_->Show();
    SetToolTip(reparentButton_, String(reparentButton_->IsEnabled()
                                           ? "Reparent the chosen windows"
                                           : "Select one or more dynamically created windows to reparent them"));
}

void PropertyEditor::UpdateSaveButton()
{
    if (overrideFolderSet_ && saveAllowed_) {
        saveLayoutButton_->SetEnabled(true);
        SetToolTip(saveLayoutButton_, saveToolTip_);
        return;
    }
    saveLayoutButton_->SetEnabled(false);
    SetToolTip(saveLayoutButton_, overrideFolderSet_ ? saveToolTip_ : String(kNoFolderToolTip));
}

void PropertyEditor::OnOverrideFolderChanged(const String& path)
{
    overrideFolderSet_ = !path.IsEmpty();
    UpdateSaveButton();
}

void PropertyEditor::CommitLayoutKey()
{
    const std::vector<Element*> windows = GetEditedWindows();
    if (windows != editStartWindows_) {
        RefreshColumn(Serialized);
        RefreshColumn(Live);
        return;
    }
    if (windows.size() != 1)
        return;
    const String key = layoutKeyEdit_->GetText();
    windows.front()->SetLayoutKey(key);
    const bool keyed = !key.IsEmpty();
    windows.front()->SetDesignerMode(keyed ? kKeyedSaveMode : kUnkeyedSaveMode);
    loadLayoutButton_->SetEnabled(keyed);
    saveAllowed_ = keyed;
    saveToolTip_ = String(keyed ? "Save Layout File" : "Set Layout Key to save layout file");
    UpdateSaveButton();
    UpdateLayoutSection();
}

void PropertyEditor::BrowseLayoutFile()
{
    Canvas* const canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    const FilePath start = BrowseStartFolder();
    editStartWindows_ = GetEditedWindows();
    const FilePath chosen = Native::ChooseOpenFile(start, String(""), String("Layout Files"), String("*.layout"),
                                                   String("Select a layout file"), OwnerWindow());
    if (chosen.IsEmpty())
        return;
    layoutKeyEdit_->SetText(
        LayoutKeyFromPath(chosen.Text(), OverrideFolderText(), canvas->GetImageRootName(), canvas->GetLayoutFolder()));
    CommitLayoutKey();
}

void PropertyEditor::ReloadLayouts()
{
    const std::vector<Element*> windows = GetEditedWindows();
    if (windows.size() != 1)
        return;
    windows.front()->ReloadLayout();
    if (GetDesignAid() != nullptr)
        GetDesignAid()->LayoutReloaded.Emit();
}

void PropertyEditor::SaveLayoutFile()
{
    const std::vector<Element*> windows = GetEditedWindows();
    if (windows.size() != 1)
        return;
    const auto keyed = [](const Element* window) {
        const std::optional<String> key = window->GetLayoutKey();
        return key && !key->IsEmpty();
    };
    Element* target = nullptr;
    for (Element* ancestor = windows.front()->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (keyed(ancestor)) {
            target = ancestor;
            break;
        }
    }
    if (target == nullptr && keyed(windows.front()))
        target = windows.front();
    if (target == nullptr)
        return;
    target->SaveLayout(true);
    if (GetDesignAid() != nullptr)
        GetDesignAid()->LayoutReloaded.Emit();
}

void PropertyEditor::SelectParent()
{
    const std::vector<Element*> windows = GetEditedWindows();
    Design* const design = LiveDesign();
    if (windows.empty() || design == nullptr)
        return;
    Element* const parent = windows.front()->GetParent();
    if (parent == nullptr)
        return;
    design->InvalidateSelection();
    design->ClearSelection(true);
    design->AddToSelection(parent, true);
    design->NotifySelectionChanged();
    design->GetSelectionChangedSignal().Emit();
}

void PropertyEditor::Reparent()
{
    const std::vector<Element*> windows = GetEditedWindows();
    Design* const design = LiveDesign();
    if (windows.empty() || design == nullptr)
        return;
    design->BeginReparent(windows);
}

}  // namespace UI
