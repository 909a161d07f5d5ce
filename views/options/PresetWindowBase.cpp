#include "views/options/PresetWindowBase.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "QxBase/Util/FilePath.h"
#include "dsp/chain/PresetDSPInterfaceBase.h"
#include "ui/fileview/FileExplorerView.h"
#include "ui/controls/Edit.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/FileDialogs.h"

namespace UI {

namespace {

std::shared_ptr<Preset::Preset> BuiltInPreset()
{
    auto preset = std::make_shared<Preset::Preset>();
    preset->isFactory = true;
    return preset;
}

}  // namespace

PresetWindowBase::PresetWindowBase(Frame* frame, Window* parent, const String& name,
                                   std::unique_ptr<Preset::PresetManager> manager,
                                   Preset::PresetDSPInterfaceBase* bridge)
    : Window(frame, parent, name), view_(new FileExplorerView(frame, this, kFileViewName)),
      manager_(manager ? std::move(manager) : std::make_unique<Preset::PresetManager>()), bridge_(bridge),
      workingSettings_(BuiltInPreset()), default_(BuiltInPreset())
{
}

PresetWindowBase::~PresetWindowBase() = default;

std::shared_ptr<Preset::Preset> PresetWindowBase::FindPreset(const String& path)
{
    if (path == String(kWorkingSettingsPath))
        return workingSettings_;
    if (path == String(kDefaultPath))
        return default_;
    return manager_->LoadPreset(path);
}

std::shared_ptr<Preset::Preset> PresetWindowBase::GetSelectedPreset()
{
    const std::optional<String> selected = view_->GetSelectedPath();
    return selected ? FindPreset(*selected) : nullptr;
}

void PresetWindowBase::EnableControl(const char* name, bool enabled)
{
    if (Window* control = FindChild(name))
        control->SetEnabled(enabled);
}

void PresetWindowBase::ShowComment(const String& text)
{
    commentText_ = text;
    if (auto* edit = dynamic_cast<Edit*>(FindChild(kCommentEdit)))
        edit->SetText(text);
}

void PresetWindowBase::UpdateCommentAndButtons(const std::shared_ptr<Preset::Preset>& preset, bool clearComment)
{
    if (preset) {
        const bool editable = !preset->isFactory && !preset->IsReadOnly();
        EnableControl(kDeleteButton, editable && preset->isDeletable);
        EnableControl(kUpdateButton, editable && preset->isUpdatable && modified_);
        EnableControl(kCommentEdit, editable && (preset->isUpdatable || preset->isDeletable));
        const String comments = preset->GetProperty("Comments");
        hasComment_ = !comments.IsEmpty();
        ShowComment(hasComment_ ? comments : String(kNoCommentText));
        return;
    }
    const auto& builtIns = view_->GetTreeContext().builtInEntries;
    const auto isBuiltIn = [&builtIns](const String& path) {
        return std::any_of(builtIns.begin(), builtIns.end(), [&path](const auto& entry) { return entry.text == path; });
    };
    const auto& selection = view_->GetSelectedPaths();
    const bool deletable = !view_->GetMarkedPaths().empty() ||
                           std::any_of(selection.begin(), selection.end(),
                                       [&](const String& path) { return !path.IsEmpty() && !isBuiltIn(path); });
    EnableControl(kDeleteButton, deletable);
    EnableControl(kUpdateButton, false);
    EnableControl(kCommentEdit, false);
    hasComment_ = false;
    if (clearComment)
        ShowComment(String(""));
    else if (manager_->GetLastError())
        ShowComment(*manager_->GetLastError());
    else
        ShowComment(GetNoSelectionText());
}

void PresetWindowBase::SetModified(bool modified)
{
    if (manager_->IsBusy() || modified_ == modified)
        return;
    modified_ = modified;
    const std::optional<String> before = view_->GetModifiedEntry();
    const std::shared_ptr<Preset::Preset> selected = GetSelectedPreset();
    if (selected && !selected->isFactory && selected->isUpdatable) {
        view_->SetModifiedEntry(modified ? view_->GetSelectedPath() : std::nullopt);
        EnableControl(kUpdateButton, modified);
    } else {
        view_->SetModifiedEntry(std::nullopt);
    }
    if (view_->GetModifiedEntry() != before) {
        view_->Invalidate();
        bool changed = true;
        ModifiedChanged.Emit(changed);
    }
    if (!modified) {
        bool unchanged = false;
        ModifiedChanged.Emit(unchanged);
    }
}

void PresetWindowBase::SyncWithCurrentPreset()
{
    const String currentPath = GetCurrentPresetPath();
    const std::shared_ptr<Preset::Preset> preset = FindPreset(currentPath);
    UpdateCommentAndButtons(preset, !view_->GetMarkedPaths().empty());
    view_->ClearSelection();
    view_->ClearMarked();
    if (preset) {
        view_->AddSelectedPath(currentPath);
        if (bridge_ != nullptr) {
            Preset::PresetDSPValues current;
            bridge_->Capture(current);
            SetModified(!bridge_->Equals(preset->settings, current));
        }
    }
    view_->Invalidate();
    std::vector<String> folders;
    FilePath::ListDirectories(view_->GetRootFolder(), folders);
    EnableControl(kNewFolderButton, folders.size() < kMaxFolders);
}

void PresetWindowBase::PrepareToShow()
{
    if (!view_->IsScanned())
        view_->Refresh();
    if (QueryDisplayState()) {
        if (bridge_ != nullptr)
            bridge_->Capture(workingSettings_->settings);
    } else {
        ShowWindow();
        LayoutWindow();
        AfterShow();
    }
    view_->UpdateScrollBar();
    view_->AddSelectedPath(GetCurrentPresetPath());
    view_->RevealSelection();
    // The view is this window's child: its frame is this one's.
    if (GetFrame() != nullptr)
        view_->RequestFocus();
    SyncWithCurrentPreset();
}

void PresetWindowBase::ChoosePresetFolder()
{
    Win::HWND owner = nullptr;
    if (const Native::HostWindow* const host = GetFrameHostWindow())
        owner = host->GetNativeHandle();
    const FilePath start(FilePath::AsDirectory(view_->GetRootFolder().Text()));
    const FilePath chosen = Native::ChooseFolder(start, kChooseFolderTitle, owner);
    if (chosen.IsEmpty())
        return;
    // The native separator stays: the Windows one would break a path here.
    const String folder = FilePath::AsDirectory(chosen.LexicallyNormal());
    StorePresetFolder(folder);
    view_->SetScanned(false);
    view_->SetRootFolderText(FileExplorerView::StripTrailingBackslash(folder));
    view_->Refresh();
    view_->ClearSelection();
    view_->ClearMarked();
}

}  // namespace UI
