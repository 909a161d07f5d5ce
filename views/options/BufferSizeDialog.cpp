/*
 * Builds and runs a dialog that lists block sizes recorded by the plug-in. The base class makes
 * the children through two factories that the derived class supplies, connects the buttons and
 * follows the plug-in. The buttons act on the plug-in's capture flag and log, while Refresh copies
 * both back into the caption and the list. The plug-in therefore holds the real state, and
 * running_ and the list items are only what was last shown.
 */
#include "views/options/BufferSizeDialog.h"

#include "QxBase/Util/Clipboard.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "views/options/OptionsPlugin.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/styled/PelluxListBox.h"
#include "ui/styled/PelluxPushButton.h"

namespace UI {
namespace Dialog {

namespace {

constexpr int32_t kMargin = 10;
constexpr int32_t kLabelY = 38;
constexpr int32_t kListY = 51;
constexpr int32_t kListWidth = 132;
constexpr int32_t kListHeight = 92;
constexpr int32_t kSmallButtonWidth = 42;
constexpr int32_t kSmallButtonHeight = 14;
// A 42 wide button plus a gap of 3 puts the small buttons at x 10, 55 and 100. The last ends at
// 142, which is also the list's right edge (10 + 132).
constexpr int32_t kSmallButtonStep = 45;
constexpr int32_t kSmallButtonY = 147;

struct ButtonSpec {
    const char* name;
    const char* caption;
    int32_t width, height;
    int32_t x, y;
};

// The order is fixed: Build connects the buttons by index, and SetRunning takes entry 0 as the
// start/stop button.
constexpr ButtonSpec kButtonSpecs[BufferSizeBase::kButtonCount] = {
    {BufferSizeBase::kStartStopButton, "Start", kSmallButtonWidth, kSmallButtonHeight, kMargin, kSmallButtonY},
    {BufferSizeBase::kClearButton, "Clear", kSmallButtonWidth, kSmallButtonHeight, kMargin + kSmallButtonStep,
     kSmallButtonY},
    {BufferSizeBase::kCopyButton, "Copy", kSmallButtonWidth, kSmallButtonHeight, kMargin + 2 * kSmallButtonStep,
     kSmallButtonY},
    {HostDialogFrame::kCloseButton, "Close", 50, 18, 71, 172},
    {HostDialogFrame::kHelpButton, "?", 18, 18, 126, 172},
};

// The leading recorded sizes: up to the first empty slot.
size_t CountValues(const std::array<int32_t, OptionsPlugin::kBlockSizeSlots>& log)
{
    // A slot of -1 ends the record, so 512, 256, -1 counts 2; a log without any -1 counts all its
    // slots.
    size_t count = 0;
    while (count < log.size() && log[count] != -1)
        ++count;
    return count;
}

}  // namespace

BufferSizeBase::BufferSizeBase(Frame* frame, OptionsPlugin* plugin)
    : HostDialogFrame(frame, kName, kCaption, plugin, kHelpTopic)
{
}

BufferSizeBase::~BufferSizeBase() = default;

// Calls the pure virtual factories, so it has to run from the derived constructor; in the base
// constructor the derived overrides would not be reached.
void BufferSizeBase::Build()
{
    Frame* const frame = GetFrame();
    label_ = new Text(frame, this, kListLabel, "Captured buffer sizes:");
    list_ = CreateListBox(frame, this, kListBox);
    list_->Resize(kListWidth, kListHeight);
    for (size_t i = 0; i < kButtonCount; ++i) {
        buttons_[i] = CreatePushButton(frame, this, kButtonSpecs[i].name, kButtonSpecs[i].caption);
        buttons_[i]->Resize(kButtonSpecs[i].width, kButtonSpecs[i].height);
    }
    buttons_[0]->GetClickedSignal().Connect(*this, [this] { OnStartStop(); });
    buttons_[1]->GetClickedSignal().Connect(*this, [this] { OnClear(); });
    buttons_[2]->GetClickedSignal().Connect(*this, [this] { OnCopy(); });
    ConnectFrameButtons(buttons_[3], buttons_[4]);
    SetLayoutKey(kLayout);
    LoadLayout(kLayout);
    AfterLayoutBuilt();
}

void BufferSizeBase::Layout()
{
    // Nothing to place while the base is still being built.
    if (buttons_.back() != nullptr) {
        // Build makes the last button after all the other children, so once it is set the label,
        // the list and the other buttons exist too. Only positions are imposed here; the sizes are
        // read back from the windows.
        label_->SetBounds(kMargin, kLabelY, label_->GetWidth(), label_->GetHeight());
        list_->SetBounds(kMargin, kListY, list_->GetWidth(), list_->GetHeight());
        for (size_t i = 0; i < kButtonCount; ++i)
            buttons_[i]->SetBounds(kButtonSpecs[i].x, kButtonSpecs[i].y, buttons_[i]->GetWidth(),
                                   buttons_[i]->GetHeight());
    }
    HostDialogFrame::Layout();
}

void BufferSizeBase::GetFocusChain(std::vector<Window*>& chain)
{
    for (PushButton* button : buttons_)
        chain.push_back(button);
    chain.push_back(list_);
}

void BufferSizeBase::SetRunning(bool running)
{
    // Changes only what the dialog shows; callers set or read the plug-in's capture flag
    // themselves.
    running_ = running;
    buttons_[0]->SetCaption(running ? "Stop" : "Start");
}

void BufferSizeBase::OnStartStop()
{
    const bool start = !running_;
    GetPlugin()->SetBlockSizeCapture(start);
    SetRunning(start);
}

void BufferSizeBase::OnClear()
{
    GetPlugin()->ClearBlockSizeLog();
    // The list is emptied together with the log instead of waiting for the next Refresh to notice
    // the new count.
    list_->Clear();
}

void BufferSizeBase::OnCopy()
{
    // Returning here leaves the clipboard as it was when there is nothing to copy.
    if (list_->GetItemCount() == 0)
        return;
    String text;
    // Items 512 and 256 become "512\r\n256\r\n", so the last line is terminated as well.
    for (uint32_t i = 0; i < list_->GetItemCount(); ++i)
        text += list_->GetItemText(i) + "\r\n";
    Util::SetClipboard(GetFrameNativeHandle(), std::nullopt, {}, text);
}

void BufferSizeBase::OnClosed()
{
    GetPlugin()->SetBlockSizeCapture(false);
    SetRunning(false);
}

void BufferSizeBase::Refresh()
{
    // The caption is touched only when the flag differs from what is shown, as this runs on every
    // tick.
    if (const bool capturing = GetPlugin()->IsBlockSizeCaptureOn(); capturing != running_)
        SetRunning(capturing);
    // A local copy, so the count and the inserted values come from the same snapshot even if the
    // processing thread records more meanwhile.
    const std::array<int32_t, OptionsPlugin::kBlockSizeSlots> log = GetPlugin()->GetBlockSizeLog();
    const size_t count = CountValues(log);
    if (count == list_->GetItemCount())
        return;
    // Read before Clear, which removes the items the selection refers to.
    const std::optional<uint32_t> selection = list_->GetSelection();
    list_->Clear();
    for (size_t i = 0; i < count; ++i)
        list_->InsertItem(String::Number(static_cast<uint32_t>(log[i])));
    if (selection)
        list_->SelectItem(*selection, true);
}

BufferSize::BufferSize(Frame* frame, OptionsPlugin* plugin) : BufferSizeBase(frame, plugin)
{
    // Build comes first because OnPaletteChanged colours the label and the list that it creates.
    Build();
    ConnectCloseHandler();
    OnPaletteChanged();
}

void BufferSize::OnPaletteChanged()
{
    const uint32_t text = ApplyHostDialogColors({GetListLabel()});
    // Over the layout's greys: the sizes read on the background, the selected one on its fill.
    if (ListBox* list = GetListBox()) {
        list->SetUIntProperty(PelluxListBox::kTextColor, text);
        list->SetUIntProperty(PelluxListBox::kSelectedTextColor, text);
    }
}

ListBox* BufferSize::CreateListBox(Frame* frame, Window* parent, const String& name)
{
    auto* list = new PelluxListBox(frame, parent, name);
    list->SetFontProperty(0);
    // Only the product's control creators make the bar a product one.
    ScrollView* view = list->GetScrollView();
    // A missing scroll view or a bar of another class gives null here, and the bar then keeps its
    // own colours.
    if (auto* bar = dynamic_cast<CorvelProperScrollBar*>(view != nullptr ? view->GetVerticalScrollBar() : nullptr)) {
        bar->SetTrackColorOverride(kTrackColor);
        bar->SetOutlineColorOverride(kHandleColor);
        bar->SetFillColorOverride(kHandleColor);
    }
    return list;
}

PushButton* BufferSize::CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption)
{
    return new PelluxPushButton(frame, parent, name, caption, PelluxPushButton::kNone);
}

}  // namespace Dialog
}  // namespace UI
