#include "views/shell/PelluxHistoryWindow.h"

#include <ctime>

#include "QxBase/Util/RuntimeRandom.h"
#include "controller/HistoryDelegate.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controllers/HistoryStateController.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Box.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/CommandManager.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/KeyForwarding.h"
#include "ui/proper/CorvelDivider.h"
#include "ui/styled/PelluxListBox.h"
#include "ui/styled/PelluxPushButton.h"
#include "views/options/AssistantDisable.h"
#include "views/shell/EditorPlugin.h"

namespace UI {
namespace {

constexpr const char* kSlotLetters[] = {"A", "B", "C", "D"};

String SlotLetter(uint32_t slot)
{
    return slot < std::size(kSlotLetters) ? String(kSlotLetters[slot]) : String::Number(slot + 1);
}

}  // namespace

PushButton* PelluxHistoryAdaptor::CreatePushButton(Frame* frame, Window* parent, const String& name,
                                                   const String& caption)
{
    return new PelluxPushButton(frame, parent, name, caption, PelluxPushButton::kNone);
}

ListBox* PelluxHistoryAdaptor::CreateHistoryList(Frame* frame, Window* parent)
{
    return new PelluxListBox(frame, parent, String("History ListBox"));
}

PelluxHistoryWindow::PelluxHistoryWindow(Frame* frame, Util::HistoryDelegate* delegate, PelluxHistoryAdaptor* adaptor,
                                         std::shared_ptr<Controller::HistoryStateController> controller,
                                         DirtyMarkSettings dirtyMark)
    : HistoryWindow(frame, String("History Window"), std::move(controller), adaptor), mainFrame_(frame),
      markHostDirty_(dirtyMark.markHostDirty), global_(dirtyMark.global), initialSeed_(dirtyMark.seed),
      delegate_(delegate), adaptor_(adaptor)
{
    if (delegate_ != nullptr && GetController().GetHistoryDelegate() == nullptr)
        GetController().SetHistoryDelegate(delegate_);
    Build();
}

PelluxHistoryWindow::~PelluxHistoryWindow()
{
    if (commandManager_ != nullptr) {
        commandManager_->RemoveCommand(String(kUndoCommand));
        commandManager_->RemoveCommand(String(kRedoCommand));
        commandManager_->RemoveCommand(String(kHistoryCommand));
    }
}

void PelluxHistoryWindow::Build()
{
    Frame* frame = GetFrame();
    Controller::HistoryStateController& controller = GetController();
    controller.SetHistoryDepth(adaptor_->GetHistoryDepth());
    adaptor_->depthChanged.Connect(*this, [this] { GetController().SetHistoryDepth(adaptor_->GetHistoryDepth()); });

    GetClearButton()->GetClickedSignal().Connect(*this, [this] { OnClearPressed(); });

    toolOptions_ = std::make_unique<Native::HostWindowOptions>();
    toolOptions_->toolWindow = true;
    toolOptions_->resizable = true;
    toolOptions_->minimizeBox = false;
    toolOptions_->maximizeBox = false;

    background_ = new StretchableBitmap(frame, this, String("History Background Bitmap"), String(kBackgroundImage), 10,
                                        10, 20, 60);
    background_->SetDesignerMode(4);

    closeButton_ = adaptor_->CreatePushButton(frame, this, String("Close Button"), String("Close"));
    closeButton_->Resize(GetClearButton()->GetWidth(), GetClearButton()->GetHeight());
    closeButton_->GetClickedSignal().Connect(*this, [this] { CloseToolWindow(); });
    closeButton_->SetPosition(GetWidth() - closeButton_->GetWidth() - 5, GetHeight() - closeButton_->GetHeight() - 5);

    divider_ = new CorvelDivider(frame, this, String("History List Divider"));
    indicatorList_ = new PelluxListBox(frame, this, String("Preset Indicator ListBox"));
    indicatorList_->focusOnClick = false;
    if (ScrollView* view = indicatorList_->GetScrollView())
        view->SetVerticalPolicy(ScrollView::kNever);
    ListBox* history = GetHistoryList();
    indicatorList_->SetPosition(history->GetBounds().x1, indicatorList_->GetBounds().y1);
    history->SetPosition(indicatorList_->GetBounds().x2 + 1, history->GetBounds().y1);

    // The two lists move as one: the indicator's rows only mirror the history's.
    indicatorList_->selectionChanged.Connect(*this, [this](checked_value<unsigned int>& row) {
        if (row.IsValid())
            GetHistoryList()->SelectItem(row.Get(), true);
    });
    history->selectionChanged.Connect(*this, [this](checked_value<unsigned int>& row) {
        if (row.IsValid())
            indicatorList_->SelectItem(row.Get(), false);
    });
    if (ScrollView* view = history->GetScrollView())
        view->GetScrolledSignal().Connect(*this, [this](Point offset) {
            if (ScrollView* indicator = indicatorList_->GetScrollView())
                indicator->ScrollTo(0, offset.y);
        });

    if (markHostDirty_) {
        const uint32_t seed = initialSeed_ ? *initialSeed_ : static_cast<uint32_t>(std::time(nullptr));
        random_ = std::make_unique<DirtyMarkRandom>(DirtyMarkRandom{seed, 1.0f / 32767.0f});
        if (controller.GetEntries().empty())
            controller.AppendState(String(kInitialStateName));
    }

    disableOverlay_ = new Box(frame, this, String("Disable Overlay"));
    disableOverlay_->SetDesignerMode(0);
    disableOverlay_->SetVisible(!IsEnabled());

    BindAssistantDisable(FrameSurface::KeysOf(mainFrame_), this);

    FillHistoryList();
    UpdateSnapshotButtons();
    for (Window* window : std::vector<Window*>{indicatorList_, history, GetClearButton()})
        PlaceAbove(window, nullptr);
    for (uint32_t slot = 0; slot < GetSlotCount(); ++slot) {
        PlaceAbove(GetRecallButton(slot), nullptr);
        PlaceAbove(GetStoreButton(slot), nullptr);
    }
    LayoutControls();

    if (frame != nullptr) {
        std::vector<Window*> focus;
        CollectFocusWindows(focus);
        FrameFocus::Of(frame)->SetFocusChain(focus);
    }

    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
    // The layout file's store buttons stand at y 442, 20 high: their last rows would lie below the
    // window's 460. Laid out again from the window's size, they stand at 440, as the other
    // controls stand where the file has them.
    LayoutControls();

    if (Canvas* canvas = frame != nullptr ? FrameSurface::Of(frame)->GetCanvas() : nullptr) {
        commandManager_ = &canvas->GetCommandManager();
        const std::pair<const char*, const char*> commands[] = {
            {kUndoCommand, "Undo"}, {kRedoCommand, "Redo"}, {kHistoryCommand, "History"}};
        for (const auto& [name, label] : commands) {
            Command::CommandRegistration registration{String(label), true};
            const String command(name);
            ConnectAdaptedSlot(commandManager_->AddCommand(command, registration), *this,
                               [this, command](Command::CommandInvocation&) {
                                   if (command == kUndoCommand)
                                       Undo();
                                   else if (command == kRedoCommand)
                                       Redo();
                                   else
                                       ToggleToolWindow();
                                   return true;
                               });
        }
    }
}

float PelluxHistoryWindow::NextDirtyMark()
{
    if (!random_)
        return 0.0f;
    return static_cast<float>(Util::NextRuntimeRandom(random_->seed)) * random_->scale;
}

std::optional<uint32_t> PelluxHistoryWindow::GetDirtyMarkSeed() const
{
    return random_ ? std::optional<uint32_t>(random_->seed) : std::nullopt;
}

void PelluxHistoryWindow::PushState(const String& name)
{
    if (delegate_ != nullptr)
        delegate_->NotifyHistoryActivity();
    GetController().PushState(name, GetHistoryList()->GetSelection());
    FillHistoryList();
    UpdateSnapshotButtons();
    if (markHostDirty_ && global_ != nullptr) {
        // Element holders hand their float parameters out as FloatParam.
        Controller::Param<float>* flag =
            Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(global_, String(kDirtyFlagParam));
        if (flag == nullptr)
            flag =
                Controller::KeyValueCoding::FindByKeyPath<Controller::Param<float>>(global_, String(kDirtyFlagParam));
        if (flag != nullptr)
            flag->SetValue(NextDirtyMark());
    }
}

void PelluxHistoryWindow::CollectFocusWindows(std::vector<Window*>& windows)
{
    HistoryWindow::CollectFocusWindows(windows);
    if (closeButton_ != nullptr)
        windows.push_back(closeButton_);
}

void PelluxHistoryWindow::SetIndicatorText(uint32_t row, const String& text)
{
    if (ListBoxItem* item = indicatorList_ != nullptr ? indicatorList_->GetItem(row) : nullptr)
        item->SetText(text);
}

void PelluxHistoryWindow::UpdateSnapshotButtons()
{
    const auto& slots = GetController().GetSnapshots();
    for (uint32_t slot = 0; slot < slots.size() && slot < GetSlotCount(); ++slot) {
        const bool set = slots[slot].has_value();
        if (set)
            SetIndicatorText(*slots[slot], SlotLetter(slot));
        PushButton* recall = GetRecallButton(slot);
        if (recall->IsEnabled() != set) {
            recall->SetEnabled(set);
            recall->InvalidateWhole();
        }
        recall->SetAlpha(set ? 255 : kEmptySlotAlpha);
        // 96 is the whole look of an empty slot's button. The disabled button's own dimming on
        // top of it (alphas combine by adding) would leave nothing to see.
        if (!set)
            recall->SetSubtreeAlpha(255);
    }
}

void PelluxHistoryWindow::RecallSnapshot(uint32_t slot)
{
    Controller::HistoryStateController& controller = GetController();
    if (slot >= controller.GetSnapshotCount())
        return;
    const std::optional<uint32_t> index = controller.GetSnapshots()[slot];
    if (index) {
        restoring.Emit(*index);
        if (controller.RestoreState(*index)) {
            GetHistoryList()->SelectItem(*index, true);
            restored.Emit();
        }
        InvalidateWhole();
        indicatorList_->SelectItem(*index, true);
    }
    FillHistoryList();
    InvalidateWhole();
}

void PelluxHistoryWindow::StoreSnapshot(uint32_t slot)
{
    Controller::HistoryStateController& controller = GetController();
    if (slot >= controller.GetSnapshotCount())
        return;
    const std::optional<uint32_t> selection = GetHistoryList()->GetSelection();
    if (const std::optional<uint32_t> previous = controller.GetSnapshots()[slot])
        SetIndicatorText(*previous, String(""));
    if (!selection || *selection < controller.GetEntries().size()) {
        controller.SetSnapshot(slot, selection);
        GetRecallButton(slot)->SetEnabled(true);
        GetRecallButton(slot)->SetAlpha(255);
    }
    UpdateSnapshotButtons();
    if (selection)
        SetIndicatorText(*selection, SlotLetter(slot));
}

void PelluxHistoryWindow::FillHistoryList()
{
    ListBox* history = GetHistoryList();
    const auto& entries = GetController().GetEntries();
    const auto count = static_cast<uint32_t>(entries.size());
    SetRows(*history, count, [&entries](uint32_t row) { return entries[row].name; });
    if (indicatorList_ == nullptr)
        return;
    SetRows(*indicatorList_, count, [](uint32_t) { return String(""); });
    UpdateSnapshotButtons();
    if (count == 0)
        return;
    const std::optional<uint32_t> current = GetController().GetCurrentEntry();
    const uint32_t row = current && *current < count ? *current : count - 1;
    history->SelectItem(row, false);
    indicatorList_->SelectItem(row, false);
    if (IsVisibleOnScreen()) {
        history->ScrollToItem(row);
        indicatorList_->ScrollToItem(row);
    }
}

void PelluxHistoryWindow::OnClearPressed()
{
    GetController().SetCurrentEntry(std::nullopt);
    GetController().changed.Emit();
    RebuildList();
}

void PelluxHistoryWindow::Redo()
{
    ListBox* history = GetHistoryList();
    const uint32_t count = history->GetItemCount();
    std::optional<uint32_t> selection = history->GetSelection();
    if (count > 0 && selection && *selection + 1 < count)
        history->SelectItem(*selection + 1, true);
    else
        return;
    selection = history->GetSelection();
    if (selection && *selection < GetController().GetEntries().size())
        RestoreEntry(*selection);
}

void PelluxHistoryWindow::OnLayoutLoaded()
{
    // The file places the children of a 370 x 460 window; the window's own rule places them for
    // the size it has, so both agree at that size and the rule wins at any other.
    LayoutControls();
}

void PelluxHistoryWindow::OnEnabledChanged(bool enabled)
{
    HistoryWindow::OnEnabledChanged(enabled);
    if (disableOverlay_ == nullptr)
        return;
    disableOverlay_->SetVisible(!enabled);
    PlaceAbove(disableOverlay_, nullptr);
}

void PelluxHistoryWindow::LayoutControls()
{
    if (background_ == nullptr || closeButton_ == nullptr || indicatorList_ == nullptr || disableOverlay_ == nullptr)
        return;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    background_->Resize(width, height);
    ListBox* history = GetHistoryList();
    indicatorList_->ResizeHeight(height - 81);
    history->Resize(width - indicatorList_->GetWidth() - 20, indicatorList_->GetHeight());
    divider_->ResizeHeight(history->GetHeight());
    closeButton_->SetPosition(width - closeButton_->GetWidth() - 10, height - closeButton_->GetHeight() - 10);
    PushButton* clear = GetClearButton();
    clear->SetPosition(closeButton_->GetBounds().x1 - clear->GetWidth() - 10, height - clear->GetHeight() - 10);
    for (uint32_t slot = 0; slot < GetSlotCount(); ++slot) {
        PushButton* recall = GetRecallButton(slot);
        PushButton* store = GetStoreButton(slot);
        const int32_t x = (recall->GetWidth() + 10) * static_cast<int32_t>(slot) + 10;
        recall->SetPosition(x, clear->GetBounds().y1);
        store->SetPosition(x + recall->GetWidth() / 2 - store->GetWidth() / 2, recall->GetBounds().y2 + 1);
    }
    disableOverlay_->SetBounds(GetBounds());
}

bool PelluxHistoryWindow::IsToolWindowOpen() const
{
    Native::HostWindow* host = GetFrameHostWindow();
    return host != nullptr && host->GetNativeHandle() != nullptr && !host->IsClosePending();
}

void PelluxHistoryWindow::ToggleToolWindow()
{
    if (IsToolWindowOpen())
        CloseToolWindow();
    else
        ShowToolWindow();
}

void PelluxHistoryWindow::ShowToolWindow()
{
    Frame* frame = GetFrame();
    Native::HostWindow* host = frame != nullptr ? FrameSurface::Of(frame)->GetHostWindow() : nullptr;
    if (host == nullptr)
        return;
    std::vector<Window*> focus;
    CollectFocusWindows(focus);
    FrameFocus::Of(frame)->SetFocusChain(focus);
    toolWindowOpening.Emit();

    Native::HostWindow* editor = mainFrame_ != nullptr ? FrameSurface::Of(mainFrame_)->GetHostWindow() : nullptr;
    Win::HWND editorWindow = editor != nullptr ? editor->GetNativeHandle() : nullptr;

    String title = String("Pellux %1 History").Arg(static_cast<int32_t>(9));
    if (auto* plugin = dynamic_cast<EditorPlugin*>(delegate_)) {
        const String& name = plugin->GetEditorProductDefinition().displayName;
        if (!name.IsEmpty())
            title = name + " History";
    }

    // The window's size in the display's pixels: the editor's display scale is the window's.
    const Rect client = Rect::FromPointAndSize(Point(0, 0), host->PixelSize(Size(kToolWidth, kToolHeight)));
    const Rect rect = Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, false, *toolOptions_,
                                                                                   String("HistoryToolWindow"));
    // Where the user left it; the first time beside the editor, which it must not cover.
    host->Open(nullptr, title, Native::PlaceBesideOwner(editorWindow, rect), true, *toolOptions_, false, editorWindow);
    FrameSurface::Of(frame)->SetPaintEnabled(true);

    if (auto* native = dynamic_cast<Native::HostWindowWindows*>(host)) {
        const bool post = Native::PostsForwardedKeys(hostExecutableName_);
        native->SetUnhandledKeyForwarding(0, post);
        native->SetUnhandledKeyTarget(editorWindow);
    }
    host->RaiseToTop(true, true);
    // Activated, it takes the keyboard, as an activated window does on the target platform: the
    // keys typed right after it opens are its own (and the editor's commands through it).
    if (host->GetNativeHandle() != nullptr)
        Win::SetFocus(host->GetNativeHandle());
}

void PelluxHistoryWindow::CloseToolWindow()
{
    toolWindowClosing.Emit();
    Native::HostWindow* host = GetFrameHostWindow();
    if (host != nullptr && host->GetNativeHandle() != nullptr)
        host->RequestClose();
}

}  // namespace UI
