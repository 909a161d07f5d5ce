#pragma once

#include <cstddef>
#include <memory>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/chain/Preset.h"
#include "dsp/chain/PresetManager.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace Preset {
class PresetDSPInterfaceBase;
}

namespace UI {

class FileExplorerView;

// The operations of a product's preset window that the rest of the editor calls: choosing the
// preset folder, finding and loading presets, the comment field and the buttons, and following
// the current preset and whether the settings still match it. The concrete window lays out its
// buttons and comment field as children named as below and answers the few questions at the
// bottom; this base makes the file view. [ui-thread]
class PresetWindowBase : public Window {
public:
    static constexpr const char* kWorkingSettingsPath = "<Working Settings>";
    static constexpr const char* kDefaultPath = "<Default>";
    static constexpr const char* kFileViewName = "Preset FileExplorer";
    static constexpr const char* kNewFolderButton = "New Folder Button";
    static constexpr const char* kDeleteButton = "Delete Button";
    static constexpr const char* kUpdateButton = "Update Button";
    static constexpr const char* kCommentEdit = "Comment Edit";
    static constexpr const char* kNoCommentText = "[Click here to enter a comment]";
    static constexpr const char* kChooseFolderTitle = "Choose a preset folder";
    // A preset folder holds fewer sub-folders than this while new ones may be made.
    static constexpr size_t kMaxFolders = 20;

    // The bridge is not owned and may be null (nothing to compare then).
    PresetWindowBase(Frame* frame, Window* parent, const String& name, std::unique_ptr<Preset::PresetManager> manager,
                     Preset::PresetDSPInterfaceBase* bridge);
    ~PresetWindowBase() override;

    // The two built-in names give the built-in presets without touching the disk.
    std::shared_ptr<Preset::Preset> FindPreset(const String& path);
    std::shared_ptr<Preset::Preset> GetSelectedPreset();
    void UpdateCommentAndButtons(const std::shared_ptr<Preset::Preset>& preset, bool clearComment);
    void SetModified(bool modified);
    void SyncWithCurrentPreset();
    void PrepareToShow();
    // A cancelled choice changes nothing.
    void ChoosePresetFolder();

    FileExplorerView* GetFileView() const { return view_; }
    Preset::PresetManager& GetManager() const { return *manager_; }
    const std::shared_ptr<Preset::Preset>& GetWorkingSettingsPreset() const { return workingSettings_; }
    const std::shared_ptr<Preset::Preset>& GetDefaultPreset() const { return default_; }
    // What the comment field shows, and whether that is the preset's own comment.
    const String& GetCommentText() const { return commentText_; }
    bool HasComment() const { return hasComment_; }
    bool IsModified() const { return modified_; }

    // True after the settings left the current preset, false once they match it again (after a
    // true for the marker the view dropped).
    Signal<bool&> ModifiedChanged;

    // The concrete window's side.
    virtual String GetCurrentPresetPath() const = 0;
    virtual void StorePresetFolder(const String& folder) = 0;
    virtual Size GetPreferredSize() const = 0;
    virtual String GetNoSelectionText() const = 0;
    // True while the window shows itself in a way that needs no showing here (it then only keeps
    // the working settings).
    virtual bool QueryDisplayState() const = 0;
    virtual void ShowWindow() { Show(); }
    virtual void LayoutWindow() { Layout(); }
    virtual void AfterShow() {}

private:
    void EnableControl(const char* name, bool enabled);
    void ShowComment(const String& text);

    FileExplorerView* view_ = nullptr;
    std::unique_ptr<Preset::PresetManager> manager_;
    Preset::PresetDSPInterfaceBase* bridge_ = nullptr;
    std::shared_ptr<Preset::Preset> workingSettings_;
    std::shared_ptr<Preset::Preset> default_;
    String commentText_;
    bool hasComment_ = false;
    bool modified_ = false;
};

}  // namespace UI
