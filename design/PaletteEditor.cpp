/*
 * Edits the named colours, alphas, bools and ints of a canvas's palette as rows of a searchable
 * list, and saves, loads, resets and exports them. BuildEntries fills entries_, sorted by name;
 * list items are looked up by name, while param signals and remembered_ use the index into
 * entries_, so that order must stay fixed afterwards. An edit writes the row and the palette at
 * once and sets paletteChanged_, which a timer turns into a refresh of the windows. Colour edits
 * come from the picker or the eyedropper; the other kinds go through a param's signal to
 * OnRowValueChanged.
 */
#include "design/PaletteEditor.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "design/ColorPicker.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/Cursor.h"
#include "ui/core/FrameInput.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/ScopedCursor.h"
#include "ui/core/SimpleTimer.h"
#include "ui/graphics/DrawContext.h"
#include "ui/palette/Palette.h"

namespace UI {

namespace {

// A saved value is named by group, slash, prefix and entry name: group G and colour Text give
// G/Color.Text. LoadSavedPalette cuts the prefixes off by fixed lengths of 6, 6, 5 and 4
// characters, so a changed prefix needs a changed Mid call, and values saved under the old one are
// no longer recognised.
constexpr const char* kColorPrefix = "Color.";
constexpr const char* kAlphaPrefix = "Alpha.";
constexpr const char* kBoolPrefix = "Bool.";
constexpr const char* kIntPrefix = "Int.";
constexpr int32_t kCellSize = 14;
// Twenty-three bits of integer: every int row's value is exact in the float its cell edits.
constexpr float kIntLimit = 8388607.0f;

// Halves away from zero, then toward zero: the cells edit floats, the palette keeps integers.
int32_t RoundHalfAway(float value)
{
    // The cast cuts the fraction off, so the half is added with the sign of the value: 2.5 becomes
    // 3.0 and then 3, 2.4 becomes 2.9 and then 2, and -2.5 becomes -3.0 and then -3.
    return static_cast<int32_t>(value >= 0.0f ? value + 0.5f : value - 0.5f);
}

// Formats the low byte only, so a caller picks a channel by shifting and need not mask: for
// 0xFF336699, a shift by 16 gives 33 and no shift gives 99.
String Hex2(uint32_t value)
{
    return String("%1").Arg(value & 0xFFu, 16, 2);
}

void SetToolTip(Window* window, const char* text)
{
    window->SetStringProperty("ToolTip", String(text));
}

Text* MakeText(Frame* frame, Window* parent, const char* name, const char* text)
{
    auto* const label = new Text(frame, parent, name, String(text));
    label->SetColorProperty(0xFF000000u);
    return label;
}

SimplePushButton* MakeButton(Frame* frame, Window* parent, const char* name, const char* caption, const char* tip)
{
    auto* const button = new SimplePushButton(frame, parent, name, String(caption));
    SetToolTip(button, tip);
    return button;
}

// Every value name of the group, as the store lists them.
std::vector<String> GroupValueNames(Util::ConfigFile* settings, const String& groupName)
{
    // A null store yields an empty list, so a loop over the result does nothing.
    std::vector<String> names;
    if (settings != nullptr)
        settings->ValueNames(names, groupName);
    return names;
}

}  // namespace

// Gives the row the param that its cell edits. The value read from the palette becomes the param's
// default as well, and ResetEntries returns to it, so the entry's value must be filled in before
// this call. Colour rows get no param; their default comes from defaults_.
void PaletteEditor::Entry::CreateParam()
{
    switch (kind) {
    case Alpha:
        valueParam = std::make_shared<Controller::FloatParamMemory>(static_cast<float>(alpha.value_or(0)),
                                                                    value_range<float>(0.0f, 255.0f));
        break;
    case Int:
        valueParam = std::make_shared<Controller::FloatParamMemory>(static_cast<float>(intValue.value_or(0)),
                                                                    value_range<float>(-kIntLimit, kIntLimit));
        break;
    case Bool:
        boolParam = std::make_shared<Controller::BoolParamMemory>(boolValue.value_or(false));
        break;
    case Color:
        break;
    }
}

// The order of construction matters: BuildEntries fills the list and reads the search field, the
// picker's swatches are counted from the rows, and the closing OnSelectionChanged touches the
// buttons, the count label and the picker.
PaletteEditor::PaletteEditor(Frame* frame, std::shared_ptr<Util::ConfigFile> settings,
                             std::optional<String> enableSettingName, std::optional<String> groupName)
    : Window(frame, nullptr, "PaletteEditor"), settings_(std::move(settings)),
      enableSettingName_(enableSettingName.value_or(String(kDefaultEnableSettingName))),
      groupName_(groupName.value_or(String(kDefaultGroupName))), defaults_(std::make_unique<Palette>())
{
    // DefineEntries runs on a copy, so the live palette is not touched. ResetEntries takes the
    // original colours from this copy.
    if (const Palette* palette = CanvasPalette())
        *defaults_ = *palette;
    defaults_->DefineEntries();

    list_ = new ListBox(frame, this, "Color ListBox");
    list_->multiSelect = true;
    list_->wheelSignals = true;
    list_->GetScrollView()->SetLeavesCtrlShiftWheel(true);
    list_->SetColorProperty(0xFFFFFFFFu);
    list_->SetItemColors(0xFF000000u, 0xFF000000u, 0xFFBBBBBBu, 0xFFBBBBBBu, std::nullopt, std::nullopt);
    list_->selectionChanged.Connect(*this, [this](checked_value<unsigned int>&) { OnSelectionChanged(); });
    list_->itemDoubleClicked.Connect(*this, [this](unsigned int) { EditSelectedColor(); });

    searchField_ = new SimpleEdit(frame, this, "Search Edit", String(""));
    searchField_->editCommitted.Connect(*this, [this] { OnSearchEdited(); });
    searchLabel_ = MakeText(frame, this, "Search Label", "Show palette entries containing:");

    setColorButton_ = MakeButton(frame, this, "Color Set PushButton", "Set color",
                                 "Shows a dialog for setting selected palette entries");
    setColorButton_->GetClickedSignal().Connect(*this, [this] { EditSelectedColor(); });
    resetItemButton_ = MakeButton(frame, this, "Color Reset PushButton", "Reset item",
                                  "Resets selected palette entries to their default colors");
    resetItemButton_->GetClickedSignal().Connect(*this, [this] { OnResetItem(); });
    findColorButton_ = MakeButton(frame, this, "Color Find PushButton", "Find color",
                                  "Click on this button and drag over the screen, to select palette entries matching "
                                  "the color under the cursor");
    // Emits on the press rather than the release, so the eyedropper starts while the mouse button
    // is still down and the drag can end in OnLeftUp.
    findColorButton_->SetMode(Button::MODE_EMITONMOUSEPRESS);
    findColorButton_->GetClickedSignal().Connect(*this, [this] { StartFindColor(); });
    grabColorButton_ = MakeButton(frame, this, "Color Grab PushButton", "Grab color",
                                  "Click on this button and drag over the screen, to set selected palette entries to "
                                  "the color under the cursor");
    grabColorButton_->SetMode(Button::MODE_EMITONMOUSEPRESS);
    grabColorButton_->GetClickedSignal().Connect(*this, [this] { StartGrabColor(); });

    eyedropperSwatch_ = new Box(frame, this, "Eyedropper Swatch", Box::kFilled);
    eyedropperSwatch_->SetSize(25, 25);
    auto* const border = new Box(frame, eyedropperSwatch_, "Swatch Border", Box::kOutlined);
    border->SetBounds(0, 0, 25, 25);
    border->SetSize(25, 25);
    eyedropperText_ = MakeText(frame, this, "Eyedropper Color Text", "");
    eyedropperSwatch_->Hide();
    countLabel_ = MakeText(frame, this, "Num Colors Label", "");

    resetAllButton_ = MakeButton(frame, this, "Reset PushButton", "Reset all",
                                 "Resets all colors to their default values and clears any saved palette entries");
    resetAllButton_->GetClickedSignal().Connect(*this, [this] { OnResetAll(); });
    saveButton_ = MakeButton(frame, this, "Save PushButton", "Save",
                             "Saves all palette entries, they will be automatically loaded at startup time in the "
                             "future");
    saveButton_->SetRightClicksEnabled(true);
    saveButton_->GetClickedSignal().Connect(*this, [this] { OnSave(); });
    saveButton_->GetRightClickedSignal().Connect(*this, [this] { CopyAsCode(); });
    loadButton_ = MakeButton(frame, this, "Load PushButton", "Load", "Reverts to currently saved palette entries");
    loadButton_->GetClickedSignal().Connect(*this, [this] { OnLoad(); });

    autoSelectBox_ = new CheckBox(frame, this, "Auto-Select Similar CheckBox",
                                  String("Automatically select identical colors"), &autoSelectParam_);
    SetToolTip(autoSelectBox_,
               "When checked, automatically selects palette entries with the colors matching the current selection");
    autoSelectBox_->SetColorProperty(0xFF000000u);
    autoSelectBox_->SetSize(kCellSize, kCellSize);
    // Switching the box on applies it to the current selection at once. Switching it off leaves
    // the rows it added selected, since OnSelectionChanged never unselects one.
    autoSelectParam_.GetSignal().Connect(*this, [this](bool&) { OnSelectionChanged(); });

    BuildEntries();

    // The picker offers the palette's most used colours first.
    std::map<uint32_t, int> counts;
    // Counts exact 32-bit values, so two colours that differ only in alpha become separate
    // swatches.
    for (const Entry& entry : entries_) {
        if (entry.color)
            ++counts[*entry.color];
    }
    ColorPicker::Swatches swatches(counts.begin(), counts.end());
    // The map hands the colours over in ascending order, and the stable sort keeps that order
    // among equal counts: colours A < B < C with counts 2, 5 and 2 come out as B, A, C.
    std::stable_sort(swatches.begin(), swatches.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    ColorPicker::ShowInHostWindow(GetCanvas(), swatches, colorPickerHost_, colorPicker_);
    if (colorPicker_ != nullptr) {
        colorPicker_->UserColorChanged.Connect(*this, [this](uint32_t& color) {
            // The picker reports the channels that this editor's own SetColor changes as the
            // user's: they would write one row's colour into every selected row.
            if (!colorPicker_->IsShowingOwnersColor())
                SetSelectedColors(color);
        });
        // The picker's changes are already in the palette when either signal comes. Accepting
        // drops the colours kept for going back; rejecting writes them back.
        colorPicker_->Accepted.Connect(*this, [this] { ForgetRememberedColors(); });
        colorPicker_->Rejected.Connect(*this, [this] { RestoreRememberedColors(); });
    }
    // Closing the picker's window counts as accepting: the edited colours stay.
    if (colorPickerHost_)
        colorPickerHost_->CloseRequested.Connect(*this, [this] { ForgetRememberedColors(); });

    // The frame is this editor's alone, and it is complete now.
    FrameSurface::Of(frame)->SetPaintEnabled(true);
    refreshTimer_ = std::make_shared<SimpleTimer>([this] { OnRefreshTimer(); }, kRefreshIntervalMs, false, nullptr, 0);
    OnSelectionChanged();
}

PaletteEditor::~PaletteEditor()
{
    // The timer goes first, because its callback captures this and uses members that are torn down
    // below.
    refreshTimer_.reset();
    remembered_.clear();
    // The cells of the rows go with the list, which the window part deletes; the rows' own
    // references go here.
    entries_.clear();
    // The picker is not deleted through its own pointer; the pointer is cleared once the host is
    // released, so that nothing later can follow it.
    colorPickerHost_.reset();
    colorPicker_ = nullptr;
    defaults_.reset();
    // The box reads its param until it is gone, and the param is a member.
    delete autoSelectBox_;
    autoSelectBox_ = nullptr;
}

// Null both without a canvas and for a canvas without a palette, so callers need a single check.
Palette* PaletteEditor::CanvasPalette() const
{
    Canvas* const canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetPalette() : nullptr;
}

// --- Rows and list -------------------------------------------------------------------------------

void PaletteEditor::BuildEntries()
{
    entries_.clear();
    Canvas* const canvas = GetCanvas();
    const Palette* const palette = CanvasPalette();
    std::vector<String> colorNames;
    std::vector<String> alphaNames;
    std::vector<String> boolNames;
    std::vector<String> intNames;
    if (canvas != nullptr) {
        canvas->GetPaletteColorNames(colorNames);
        canvas->GetPaletteAlphaNames(alphaNames);
        canvas->GetPaletteIntNames(intNames);
    }
    if (palette != nullptr)
        palette->GetBoolNames(boolNames);
    const auto addRows = [this](const std::vector<String>& names, EntryKind kind, const auto& read) {
        for (const String& name : names) {
            Entry entry;
            entry.kind = kind;
            entry.name = name;
            read(entry);
            entry.CreateParam();
            entries_.push_back(std::move(entry));
        }
    };
    // Without a palette there are no names, so every reader below has one.
    addRows(colorNames, Color, [palette](Entry& e) { e.color = palette->GetColor(e.name).value_or(0u); });
    addRows(alphaNames, Alpha, [palette](Entry& e) { e.alpha = palette->GetAlpha(e.name).value_or(0); });
    addRows(boolNames, Bool, [palette](Entry& e) { e.boolValue = palette->GetBool(e.name).value_or(false); });
    addRows(intNames, Int, [palette](Entry& e) { e.intValue = palette->GetInt(e.name).value_or(0); });
    // Colours were added first, then alphas, bools and ints, and the first entry of a name is the
    // one kept. A name used for both a colour and an int therefore stays a colour row.
    RemoveDuplicateEntries();
    // Compares raw bytes, so ASCII capitals come first: Zoom sorts before alpha.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.name.Bytes() < b.name.Bytes(); });
    // Connected only after the sort, because the handlers capture the row's index. Sorting,
    // inserting or erasing later would make j stand for another entry.
    for (size_t j = 0; j < entries_.size(); ++j) {
        if (entries_[j].valueParam)
            entries_[j].valueParam->GetSignal().Connect(*this, [this, j](float&) { OnRowValueChanged(j); });
        if (entries_[j].boolParam)
            entries_[j].boolParam->GetSignal().Connect(*this, [this, j](bool&) { OnRowValueChanged(j); });
    }
    RebuildList();
}

void PaletteEditor::RemoveDuplicateEntries()
{
    // insert reports false for a name already seen, which marks the later entry for removal. The
    // set is captured by reference because the algorithm may copy its predicate. Rows are looked
    // up by name, so unique names are what tie a list item to one entry.
    std::set<std::string> seen;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&seen](const Entry& entry) { return !seen.insert(entry.name.Bytes()).second; }),
                   entries_.end());
}

// Recreates the items from entries_ without changing an entry, so edited values survive a new
// search. A row that is filtered out has no item and cannot count as selected.
void PaletteEditor::RebuildList()
{
    list_->Clear();
    // Both sides are lowercased, so the match ignores case, and it may begin anywhere in the name.
    // When the search text is empty, find succeeds at position 0 and every named row is listed.
    const std::string search = searchField_->GetText().ToLower().Bytes();
    for (const Entry& entry : entries_) {
        if (entry.name.IsEmpty() || entry.name.ToLower().Bytes().find(search) == std::string::npos)
            continue;
        const std::shared_ptr<ListBoxItem> item = list_->InsertItem(entry.name, nullptr);
        if (!item)
            continue;
        if (entry.color) {
            item->SetSwatch(*entry.color, true, true);
            list_->InvalidateWhole();
        }
        if (entry.valueParam)
            MakeValueCell(item.get(), entry.valueParam);
        if (entry.boolParam)
            MakeBoolCell(item.get(), entry.boolParam);
    }
}

// Adds the edit cell of an alpha or int row. The item takes a share of the param before the
// control gets the raw pointer, so the param lives on with the item even after entries_ is
// cleared. An item that already has a cell or a param is left alone.
void PaletteEditor::MakeValueCell(ListBoxItem* item, const std::shared_ptr<Controller::FloatParam>& param)
{
    if (item == nullptr || !param || item->GetValueCell().window != nullptr || item->GetValueCell().param)
        return;
    item->GetValueCell().param = param;
    auto* const cell = new ScrubText(GetFrame(), item, "Scrub Text", param.get());
    cell->SetDecimalPrecision(0);
    cell->dottedUnderline = true;
    // Centres the cell vertically: in an item 20 high, (20 - 14) / 2 puts it 3 below the top.
    cell->SetBounds(item->GetLeftMargin(), (item->GetHeight() - kCellSize) / 2, 25, kCellSize);
    item->GetValueCell().window = cell;
    item->InvalidateWhole();
}

// The check box counterpart of MakeValueCell, with the same ownership rule: first the item's
// shared reference, then the control on the raw pointer.
void PaletteEditor::MakeBoolCell(ListBoxItem* item, const std::shared_ptr<Controller::BoolParam>& param)
{
    if (item == nullptr || !param || item->GetBoolCell().window != nullptr || item->GetBoolCell().param)
        return;
    item->GetBoolCell().param = param;
    auto* const cell = new CheckBox(GetFrame(), item, "Checkbox", String(""), param.get());
    cell->SetBounds(item->GetLeftMargin(), (item->GetHeight() - kCellSize) / 2, kCellSize, kCellSize);
    item->GetBoolCell().window = cell;
    item->InvalidateWhole();
}

// --- Selection -----------------------------------------------------------------------------------

ListBoxItem* PaletteEditor::ItemOf(const String& name) const
{
    // Gives null for a row hidden by the search text as well as for an unknown name, and callers
    // treat both as not selected.
    const std::optional<uint32_t> index = list_->FindItem(name);
    return index ? list_->GetItem(*index) : nullptr;
}

bool PaletteEditor::IsRowSelected(const String& name) const
{
    const ListBoxItem* const item = ItemOf(name);
    return item != nullptr && item->IsSelected();
}

void PaletteEditor::SetRowSelected(const String& name, bool selected)
{
    ListBoxItem* const item = ItemOf(name);
    if (item == nullptr)
        return;
    item->SetSelected(selected);
    list_->InvalidateWhole();
}

void PaletteEditor::OnSelectionChanged()
{
    // The colours kept for a rejected picker belong to the old selection, so they go before the
    // new ones are gathered.
    remembered_.clear();
    if (autoSelectParam_.GetValue()) {
        // Gathers the colours of the selected rows, then selects each listed row that has one of
        // them. The whole 32-bit value must agree, so 0xFF336699 and 0x80336699 do not pull each
        // other in.
        std::set<uint32_t> colors;
        for (const Entry& entry : entries_) {
            if (entry.color && IsRowSelected(entry.name))
                colors.insert(*entry.color);
        }
        for (const Entry& entry : entries_) {
            if (entry.color && colors.count(*entry.color) != 0)
                SetRowSelected(entry.name, true);
        }
    }
    uint32_t selected = 0;
    uint32_t selectedColors = 0;
    // Runs after the automatic selection so that the rows it added are counted too. Each selected
    // colour is remembered under its row index for RestoreRememberedColors, and the picker is left
    // with the last one in name order.
    for (size_t j = 0; j < entries_.size(); ++j) {
        const Entry& entry = entries_[j];
        if (!IsRowSelected(entry.name))
            continue;
        ++selected;
        if (entry.color) {
            ++selectedColors;
            remembered_[static_cast<unsigned>(j)] = *entry.color;
            ShowInPicker(*entry.color);
        }
    }
    // The colour commands need at least one colour row, while reset also works on alphas, bools
    // and ints.
    setColorButton_->SetEnabled(selectedColors > 0);
    grabColorButton_->SetEnabled(selectedColors > 0);
    resetItemButton_->SetEnabled(selected > 0);
    // Stays blank for zero or one colour; three give "3 colors selected", however many rows of
    // other kinds are selected with them.
    countLabel_->SetText(selectedColors <= 1 ? String("") : String("%1 colors selected").Arg(selectedColors));
}

// --- Colour editing ------------------------------------------------------------------------------

void PaletteEditor::ShowSwatch(const String& name, uint32_t color, bool show)
{
    // Touches the visible item only. A hidden row keeps its colour in its entry and shows it once
    // RebuildList makes an item for it.
    if (ListBoxItem* const item = ItemOf(name)) {
        item->SetSwatch(color, show, true);
        list_->InvalidateWhole();
    }
}

void PaletteEditor::SetCanvasColor(const String& name, uint32_t color)
{
    if (Palette* const palette = CanvasPalette())
        palette->SetColor(name, color);
}

void PaletteEditor::ShowInPicker(uint32_t color)
{
    // ShowOwnersColor marks the change as the editor's own, which the UserColorChanged handler
    // checks for before it writes to the selected rows.
    if (colorPicker_ != nullptr)
        colorPicker_->ShowOwnersColor(color);
}

void PaletteEditor::EditSelectedColor()
{
    // Takes the first selected colour row in name order and stops there; with none selected, the
    // picker is not raised.
    for (const Entry& entry : entries_) {
        if (!entry.color || !IsRowSelected(entry.name))
            continue;
        ShowInPicker(*entry.color);
        // Above the editor too when it was left open behind it.
        if (colorPickerHost_)
            colorPickerHost_->RaiseToTop(true, true);
        return;
    }
}

void PaletteEditor::SetSelectedColors(uint32_t color)
{
    // Writes the entry, the list swatch and the palette together so that the three stay in step.
    // The flag leaves the window refresh to the timer, so a drag that changes the colour many
    // times between two ticks costs one refresh.
    for (Entry& entry : entries_) {
        if (!entry.color || !IsRowSelected(entry.name))
            continue;
        entry.color = color;
        ShowSwatch(entry.name, color, true);
        SetCanvasColor(entry.name, color);
    }
    paletteChanged_ = true;
}

void PaletteEditor::ForgetRememberedColors()
{
    // Keeps the edits in place: with nothing remembered, RestoreRememberedColors has no row to
    // write back. The next selection change fills the map again.
    remembered_.clear();
}

void PaletteEditor::RestoreRememberedColors()
{
    // Each row gets its own colour back even though the picker gave them all the same one: rows
    // remembered as red and blue and then both set to green return to red and blue.
    for (const auto& [row, color] : remembered_) {
        if (row >= entries_.size())
            continue;
        Entry& entry = entries_[row];
        entry.color = color;
        ShowSwatch(entry.name, color, true);
        SetCanvasColor(entry.name, color);
    }
    paletteChanged_ = true;
}

void PaletteEditor::ResetEntries(bool selectedOnly)
{
    // A param row only has its param set; the param's signal runs OnRowValueChanged, which updates
    // the entry and the palette. Colour rows have no param and are written here directly. With
    // selectedOnly false, rows hidden by the search text are reset too.
    for (Entry& entry : entries_) {
        if (selectedOnly && !IsRowSelected(entry.name))
            continue;
        if (entry.valueParam) {
            entry.valueParam->SetValue(entry.valueParam->GetDefault());
        } else if (entry.boolParam) {
            entry.boolParam->SetValue(entry.boolParam->GetDefault());
        } else if (entry.kind == Color) {
            // A colour that defaults_ lacks leaves the entry empty, hides its swatch and puts 0 in
            // the palette.
            const std::optional<uint32_t> original = defaults_->GetColor(entry.name);
            entry.color = original;
            ShowSwatch(entry.name, original.value_or(0u), original.has_value());
            SetCanvasColor(entry.name, original.value_or(0u));
        }
    }
    // An open picker would go on showing the colour from before the reset, so it is given the new
    // one.
    if (colorPickerHost_ && colorPickerHost_->IsVisible())
        EditSelectedColor();
    paletteChanged_ = true;
}

void PaletteEditor::OnRowValueChanged(size_t row)
{
    // Reached through the param's signal, whether a cell edit, a reset or a load set the value,
    // and carries that value on to the entry and the palette.
    if (row >= entries_.size())
        return;
    Entry& entry = entries_[row];
    Palette* const palette = CanvasPalette();
    switch (entry.kind) {
    case Alpha: {
        // The param holds a float, so 127.5 becomes 128. Clamping before the narrowing keeps a
        // value outside 0 to 255 from wrapping around in the uint8_t.
        const int32_t a = std::clamp(RoundHalfAway(entry.valueParam->GetValue()), 0, 255);
        entry.alpha = static_cast<uint8_t>(a);
        if (palette != nullptr)
            palette->SetAlpha(entry.name, static_cast<uint8_t>(a));
        break;
    }
    case Bool:
        entry.boolValue = entry.boolParam->GetValue();
        if (Canvas* const canvas = GetCanvas())
            canvas->SetPaletteBool(entry.name, *entry.boolValue);
        break;
    case Int:
        entry.intValue = RoundHalfAway(entry.valueParam->GetValue());
        if (palette != nullptr)
            palette->SetInt(entry.name, *entry.intValue);
        break;
    case Color:
        return;
    }
    paletteChanged_ = true;
}

// --- Eyedropper ----------------------------------------------------------------------------------

void PaletteEditor::StartFindColor()
{
    StartEyedropper(Find);
}

void PaletteEditor::StartGrabColor()
{
    StartEyedropper(Grab);
}

// Starts a drag that samples the screen until OnLeftUp. It does nothing while such a drag is
// running or while some window holds the mouse, so it does not take over a capture in use.
void PaletteEditor::StartEyedropper(EyedropperMode mode)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    if (eyedropperMode_ != None || input == nullptr || input->GetCaptureWindow() != nullptr)
        return;
    eyedropperMode_ = mode;
    SimplePushButton* const button = mode == Find ? findColorButton_ : grabColorButton_;
    if (!button->IsPressed())
        button->SetPressed(true);
    // With the capture, moves keep arriving in OnMouseMove while the cursor is over other windows,
    // which is where most colours worth picking are.
    input->SetMouseCapture(this);
    SetCursor(Cursor(Cursor::Cross), true);
}

// Outside a drag this only clears the readout. During one, each move samples again: Find replaces
// the list selection with the matching rows, and Grab writes the pixel's colour into the selected
// rows.
bool PaletteEditor::OnMouseMove(const Point&, uint32_t)
{
    if (eyedropperMode_ == None) {
        eyedropperSwatch_->Hide();
        eyedropperText_->SetText(String(""));
        return false;
    }
    // Sampling needs screen coordinates, so the cursor is queried directly and the point passed in
    // goes unused. A failed query yields 0, 0.
    const auto cursorNow = [] {
        Win::POINT cursor{};
        if (!Win::GetCursorPos(&cursor))
            cursor = Win::POINT{};
        return Point(cursor.x, cursor.y);
    };
    const Point at = cursorNow();
    uint32_t color = ColorPicker::ReadScreenPixel(at);
    if (eyedropperMode_ == Find) {
        // The pixel under the cursor comes first and its eight neighbours after it, so narrowly
        // missing a thin line can still find its colour.
        static constexpr int kOffsets[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                               {0, 1}, {1, -1},  {1, 0},  {1, 1}};
        std::optional<String> noted;
        for (const auto& offset : kOffsets) {
            const Point sampleAt = cursorNow();
            const uint32_t sample =
                ColorPicker::ReadScreenPixel(Point(sampleAt.x + offset[0], sampleAt.y + offset[1])) | 0xFF000000u;
            for (const Entry& entry : entries_) {
                // Both sides are made opaque, so alpha plays no part: a row of 0x80336699 matches
                // a sample of 0xFF336699. Setting the result on each row also unselects what an
                // earlier sample or the user had selected.
                const bool match = entry.color && (*entry.color | 0xFF000000u) == sample;
                SetRowSelected(entry.name, match);
                if (match) {
                    color = sample;
                    // Only a row present in the list ends the search. When every match is hidden
                    // by the search text, the next neighbour is tried.
                    if (!noted && list_->FindItem(entry.name))
                        noted = entry.name;
                }
            }
            if (noted)
                break;
        }
        if (list_->GetItemCount() > 0) {
            // Without a match the list scrolls back to its first row; the item count check above
            // makes index 0 valid.
            const std::optional<uint32_t> index = noted ? list_->FindItem(*noted) : std::optional<uint32_t>(0u);
            list_->GetScrollView()->ScrollContentIntoView(list_->GetItem(index.value_or(0u)));
            list_->InvalidateWhole();
        }
    } else {
        SetSelectedColors(color);
        if (colorPickerHost_ && colorPickerHost_->IsVisible())
            ShowInPicker(color);
    }
    eyedropperSwatch_->SetColorProperty(color);
    // Alpha is left out of the readout: 0xFF336699 shows as 0x336699.
    eyedropperText_->SetText(String("0x%1%2%3").Arg(Hex2(color >> 16)).Arg(Hex2(color >> 8)).Arg(Hex2(color)));
    PlaceRightOf(eyedropperSwatch_, eyedropperText_);
    eyedropperSwatch_->Show();
    return true;
}

// Undoes what StartEyedropper set up: the mode, the pressed button, the capture and the cursor.
// Rows found and colours grabbed stay as they are. Outside a drag it changes nothing and returns
// false.
bool PaletteEditor::OnLeftUp(const Point&, uint32_t)
{
    if (eyedropperMode_ == None)
        return false;
    eyedropperMode_ = None;
    for (SimplePushButton* button : {findColorButton_, grabColorButton_}) {
        if (button->IsPressed())
            button->SetPressed(false);
    }
    eyedropperSwatch_->Hide();
    eyedropperText_->SetText(String(""));
    if (FrameInput* const input = FrameInput::Of(GetFrame()); input != nullptr && input->GetCaptureWindow() != nullptr)
        input->ReleaseMouseCapture(input->GetCaptureWindow());
    SetCursor(Cursor(Cursor::Arrow), true);
    return true;
}

// --- Refresh, buttons ----------------------------------------------------------------------------

void PaletteEditor::RefreshAllWindows()
{
    if (Canvas* const canvas = GetCanvas())
        canvas->UpdatePaletteColors();
}

void PaletteEditor::OnRefreshTimer()
{
    // The flag gathers the edits since the last tick into one refresh, and an idle editor causes
    // none.
    if (!paletteChanged_)
        return;
    RefreshAllWindows();
    paletteChanged_ = false;
}

void PaletteEditor::OnResetItem()
{
    ResetEntries(true);
}

// Resets hidden rows as well as listed ones, then switches the saved palette off and deletes its
// values, so LoadSavedPalette returns false until the next save.
void PaletteEditor::OnResetAll()
{
    const ScopedCursor waiting;
    ResetEntries(false);
    ClearSavedPalette(settings_.get(), enableSettingName_, groupName_);
}

void PaletteEditor::OnSave()
{
    SavePalette(GetCanvas(), settings_.get(), enableSettingName_, groupName_);
}

void PaletteEditor::OnLoad()
{
    // The rows are read again only when saved values were found. The rebuild then makes the loaded
    // colours visible, because ReadRowsFromPalette sets colour entries without touching their
    // swatches.
    if (LoadSavedPalette(GetCanvas(), settings_.get(), enableSettingName_, groupName_))
        ReadRowsFromPalette();
    RebuildList();
    RefreshAllWindows();
}

void PaletteEditor::ReadRowsFromPalette()
{
    // Setting a param runs OnRowValueChanged, which fills in the entry's own value, so only
    // colours are assigned directly. An entry that the palette does not have keeps its present
    // value.
    const Palette* const palette = CanvasPalette();
    if (palette == nullptr)
        return;
    // The params keep their defaults, so that Reset still goes back to the values of the build.
    for (Entry& entry : entries_) {
        switch (entry.kind) {
        case Color:
            if (const std::optional<uint32_t> color = palette->GetColor(entry.name))
                entry.color = *color;
            break;
        case Alpha:
            if (const std::optional<uint8_t> alpha = palette->GetAlpha(entry.name))
                entry.valueParam->SetValue(static_cast<float>(*alpha));
            break;
        case Bool:
            if (const std::optional<bool> value = palette->GetBool(entry.name))
                entry.boolParam->SetValue(*value);
            break;
        case Int:
            if (const std::optional<int32_t> value = palette->GetInt(entry.name))
                entry.valueParam->SetValue(static_cast<float>(*value));
            break;
        }
    }
}

void PaletteEditor::OnSearchEdited()
{
    RebuildList();
}

// --- Layout and paint ----------------------------------------------------------------------------

void PaletteEditor::PlaceRightOf(Window* reference, Window* window, std::optional<int32_t> width)
{
    if (reference == nullptr || window == nullptr)
        return;
    const Rect& r = reference->GetBounds();
    // Centres the window on the reference's height: beside a reference at y 100 and 20 high, a
    // window 14 high lands at 100 + 10 - 7 = 103. It keeps its own height but takes the
    // reference's width unless one is given.
    window->SetBounds(r.x2 + 6, r.y1 + reference->GetHeight() / 2 - window->GetHeight() / 2,
                      width.value_or(reference->GetWidth()), window->GetHeight());
}

// Most controls are placed from the bounds of one placed earlier, so the order of these calls
// matters.
void PaletteEditor::Layout()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // A window of 400 by 500 gives a list of 380 by 380: 10 free at the top and sides, and 110
    // below for the controls.
    list_->SetBounds(10, 10, w - 20, h - 120);
    const Rect& list = list_->GetBounds();
    searchLabel_->SetPosition(list.x1, list.y2 + 8);
    const Rect& label = searchLabel_->GetBounds();
    searchField_->SetBounds(label.x2 + 5, label.y1 - 3, 108, 20);
    setColorButton_->SetBounds(list.x1, searchField_->GetBounds().y2 + 6, 70, 20);
    Window* previous = setColorButton_;
    for (Window* button : {static_cast<Window*>(resetItemButton_), static_cast<Window*>(findColorButton_),
                           static_cast<Window*>(grabColorButton_)}) {
        const Rect& before = previous->GetBounds();
        button->SetBounds(before.x2 + 6, before.y1, previous->GetWidth(), previous->GetHeight());
        previous = button;
    }
    PlaceRightOf(grabColorButton_, eyedropperSwatch_);
    PlaceRightOf(eyedropperSwatch_, eyedropperText_);
    autoSelectBox_->SetBounds(list.x1, setColorButton_->GetBounds().y2 + 11, kCellSize, kCellSize);
    countLabel_->SetPosition(autoSelectBox_->GetBounds().x1, autoSelectBox_->GetBounds().y2 + 16);
    // This row is laid out from the right edge: at a width of 400 the buttons start at 320, 245
    // and 170, each 70 wide with 5 between them.
    loadButton_->SetBounds(w - 80, h - 25, 70, 20);
    saveButton_->SetBounds(loadButton_->GetBounds().x1 - 75, loadButton_->GetBounds().y1, 70, 20);
    resetAllButton_->SetBounds(saveButton_->GetBounds().x1 - 75, saveButton_->GetBounds().y1, 70, 20);
}

void PaletteEditor::Paint(DrawContext& dc)
{
    // The fill comes first, or it would cover what Window::Paint draws. This Rect takes its
    // horizontal pair before its vertical one, unlike the x, y, width and height of SetBounds.
    dc.DrawRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), DrawContext::kFill, kBackground, GetEffectiveAlpha());
    Window::Paint(dc);
}

// --- Saved palette and export --------------------------------------------------------------------

void PaletteEditor::SavePalette(Canvas* canvas, Util::ConfigFile* settings, const String& enableSettingName,
                                const String& groupName)
{
    if (settings == nullptr)
        return;
    const ScopedCursor waiting;
    // LoadSavedPalette reads nothing unless this flag is set.
    settings->SetBool(enableSettingName, true);
    if (canvas == nullptr)
        return;
    const Palette* const palette = canvas->GetPalette();
    const String prefix = groupName + "/";
    std::vector<String> names;
    canvas->GetPaletteColorNames(names);
    for (const String& name : names) {
        const uint32_t color = palette != nullptr ? palette->GetColor(name).value_or(0u) : 0u;
        settings->SetString(prefix + kColorPrefix + name, ColorToString(color, true));
    }
    names.clear();
    canvas->GetPaletteAlphaNames(names);
    for (const String& name : names)
        settings->SetUInt(prefix + kAlphaPrefix + name, canvas->GetPaletteAlpha(name).value_or(0));
    // This clear also guards the loop below: without a palette no bool names are fetched, and
    // alpha names left in the vector would make it call GetBool through a null pointer.
    names.clear();
    if (palette != nullptr)
        palette->GetBoolNames(names);
    for (const String& name : names)
        settings->SetBool(prefix + kBoolPrefix + name, palette->GetBool(name).value_or(false));
    names.clear();
    canvas->GetPaletteIntNames(names);
    for (const String& name : names)
        settings->SetInt(prefix + kIntPrefix + name, canvas->GetPaletteInt(name).value_or(0));
}

// Returns true once a stored name has one of the four prefixes, even if its value could not be
// applied, and false when the enable flag is off. It goes through the stored names, not the
// palette's own.
bool PaletteEditor::LoadSavedPalette(Canvas* canvas, Util::ConfigFile* settings, const String& enableSettingName,
                                     const String& groupName)
{
    if (settings == nullptr || !settings->GetBool(enableSettingName, false))
        return false;
    const ScopedCursor waiting;
    Palette* const palette = canvas != nullptr ? canvas->GetPalette() : nullptr;
    const String prefix = groupName + "/";
    bool read = false;
    for (const String& valueName : GroupValueNames(settings, groupName)) {
        const String path = prefix + valueName;
        if (valueName.StartsWith(kColorPrefix)) {
            read = true;
            const checked_value<uint32_t> color = ColorFromString(settings->GetString(path, String("")));
            // Text that does not parse as a colour leaves the palette's present colour alone.
            if (color.IsValid() && palette != nullptr)
                palette->SetColor(valueName.Mid(6), color.Get());
        } else if (valueName.StartsWith(kAlphaPrefix)) {
            read = true;
            const uint32_t alpha = settings->GetUInt(path, 0);
            // Keeps the low byte only, so a stored 300 loads as 44.
            if (palette != nullptr)
                palette->SetAlpha(valueName.Mid(6), static_cast<uint8_t>(alpha & 0xFFu));
        } else if (valueName.StartsWith(kBoolPrefix)) {
            read = true;
            const bool value = settings->GetBool(path, false);
            if (canvas != nullptr)
                canvas->SetPaletteBool(valueName.Mid(5), value);
        } else if (valueName.StartsWith(kIntPrefix)) {
            read = true;
            const int32_t value = settings->GetInt(path, 0);
            if (canvas != nullptr)
                canvas->SetPaletteInt(valueName.Mid(4), value);
        }
    }
    return read;
}

void PaletteEditor::ClearSavedPalette(Util::ConfigFile* settings, const String& enableSettingName,
                                      const String& groupName)
{
    if (settings == nullptr)
        return;
    settings->SetBool(enableSettingName, false);
    // The names are collected before the first delete, so deleting cannot disturb the loop. Values
    // in the group without one of the four prefixes are kept.
    for (const String& valueName : GroupValueNames(settings, groupName)) {
        if (valueName.StartsWith(kColorPrefix) || valueName.StartsWith(kAlphaPrefix) ||
            valueName.StartsWith(kBoolPrefix) || valueName.StartsWith(kIntPrefix))
            settings->DeleteValue(groupName + "/" + valueName);
    }
}

// Writes the palette as calls to paste into source code, grouped by kind. Without a canvas only
// the headings come out.
String PaletteEditor::BuildPaletteCode(Canvas* canvas)
{
    static const char* const kDashLine =
        "\t//- -------------------------------------------------------------------------;\n";
    const Palette* const palette = canvas != nullptr ? canvas->GetPalette() : nullptr;
    String text = String(kDashLine) + "\t//\tBegin pasted code from palette editor\n" + kDashLine;
    std::vector<String> names;
    text += "\t// Colors\n";
    if (canvas != nullptr)
        canvas->GetPaletteColorNames(names);
    for (const String& name : names) {
        const uint32_t c = palette != nullptr ? palette->GetColor(name).value_or(0u) : 0u;
        // The three colour channels are written in hex and alpha in decimal: 0x80336699 gives
        // MakePixel(0x33,0x66,0x99,128).
        text += String("\tSetColor( \"%1\", MakePixel(0x%2,0x%3,0x%4,%5) );\n")
                    .Arg(name)
                    .Arg(Hex2(c >> 16))
                    .Arg(Hex2(c >> 8))
                    .Arg(Hex2(c))
                    .Arg(c >> 24);
    }
    text += "\t\n\t// Alphas\n";
    names.clear();
    if (canvas != nullptr)
        canvas->GetPaletteAlphaNames(names);
    for (const String& name : names)
        text +=
            String("\tSetAlpha( \"%1\", %2 );\n").Arg(name).Arg(uint32_t{canvas->GetPaletteAlpha(name).value_or(0)});
    text += "\t\n\t// Bools\n";
    // As in SavePalette, this keeps the loop empty when there is no palette to read bools from.
    names.clear();
    if (palette != nullptr)
        palette->GetBoolNames(names);
    for (const String& name : names)
        text += String("\tSetBool( \"%1\", %2 );\n")
                    .Arg(name)
                    .Arg(palette->GetBool(name).value_or(false) ? "true" : "false");
    text += "\t\n\t// Ints\n";
    names.clear();
    if (canvas != nullptr)
        canvas->GetPaletteIntNames(names);
    for (const String& name : names)
        text += String("\tSetInt( \"%1\", %2 );\n").Arg(name).Arg(canvas->GetPaletteInt(name).value_or(0));
    text += String("\t\n") + kDashLine + "\t//\tEnd pasted code from palette editor\n" + kDashLine;
    // Everything above uses bare newlines and is converted once here; a carriage return already
    // written there would end up doubled.
    return text.Replace(String("\n"), String("\r\n"));
}

void PaletteEditor::CopyAsCode()
{
    // A right click on Save copies nothing unless Ctrl, Shift and Alt are all held down.
    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    if (!platform.IsControlDown() || !platform.IsShiftDown() || !platform.IsAltDown())
        return;
    Native::HostWindow* const host = GetFrameHostWindow();
    Util::SetClipboard(host != nullptr ? host->GetNativeHandle() : nullptr, std::nullopt, {},
                       BuildPaletteCode(GetCanvas()));
}

}  // namespace UI
