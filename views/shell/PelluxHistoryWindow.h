#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "views/options/HistoryWindow.h"

namespace Command {
class CommandManager;
}

namespace Controller {
class KeyValueCoding;
}

namespace Util {
class HistoryDelegate;
}

namespace UI {

class Box;
class CorvelDivider;
class PelluxListBox;
class StretchableBitmap;
namespace Native {
struct HostWindowOptions;
}

// The product's history adaptor: its own push buttons and list box.
class PelluxHistoryAdaptor : public HistoryAdaptorImpl {
public:
    using HistoryAdaptorImpl::HistoryAdaptorImpl;

    PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
    ListBox* CreateHistoryList(Frame* frame, Window* parent) override;
};

// The product's undo-history window: the family's window with a narrow list beside the history
// that shows the letter of each snapshot slot on its entry's row, a background picture, a
// divider, a close button and an overlay while disabled. It opens in a tool window of its own
// beside the editor, registers "Edit.Undo", "Edit.Redo" and "File.History", and writes a new
// "Global Dirty Flag" for every stored entry so that the host sees the state as changed. UI
// thread only.
class PelluxHistoryWindow : public HistoryWindow {
public:
    static constexpr const char* kLayoutKey = "Layout_HistoryWindow";
    static constexpr const char* kBackgroundImage = "UI/png/Dialog/History/history_window_bg.png";
    static constexpr const char* kDirtyFlagParam = "Global Dirty Flag";
    static constexpr const char* kUndoCommand = "Edit.Undo";
    static constexpr const char* kRedoCommand = "Edit.Redo";
    static constexpr const char* kHistoryCommand = "File.History";
    static constexpr int32_t kToolWidth = 370;
    static constexpr int32_t kToolHeight = 460;
    static constexpr uint8_t kEmptySlotAlpha = 96;

    struct DirtyMarkSettings {
        bool markHostDirty = false;
        // The "Global" element's parameters; not owned.
        Controller::KeyValueCoding* global = nullptr;
        // The first value of the sequence; none takes the time in seconds.
        std::optional<uint32_t> seed;
    };

    // [ui-thread] Built in the editor's root frame; the owner moves it into its tool window's
    // frame. A null controller makes one of the window's own.
    PelluxHistoryWindow(Frame* frame, Util::HistoryDelegate* delegate, PelluxHistoryAdaptor* adaptor,
                        std::shared_ptr<Controller::HistoryStateController> controller, DirtyMarkSettings dirtyMark);
    ~PelluxHistoryWindow() override;

    Signal<> toolWindowOpening;
    Signal<> toolWindowClosing;

    void OnEnabledChanged(bool enabled) override;
    void OnLayoutLoaded() override;
    void Layout() override { LayoutControls(); }
    void PushState(const String& name) override;
    void CollectFocusWindows(std::vector<Window*>& windows) override;
    void UpdateSnapshotButtons() override;
    void RecallSnapshot(uint32_t slot) override;
    void StoreSnapshot(uint32_t slot) override;
    void FillHistoryList() override;
    virtual void OnClearPressed();

    // [ui-thread] Restores the entry after the selected one; nothing on the last row.
    void Redo();
    void ToggleToolWindow();
    // [ui-thread] Opens the tool window at the editor's top-left corner; its frame's host window
    // must exist (the owner's tool host window).
    void ShowToolWindow();
    void CloseToolWindow();
    bool IsToolWindowOpen() const;
    void LayoutControls();

    // [ui-thread] The host's executable name that decides how keys are forwarded; unset, the
    // process's own.
    void SetHostExecutableName(std::optional<String> name) { hostExecutableName_ = std::move(name); }
    // The next dirty-mark value; advances the sequence.
    float NextDirtyMark();
    std::optional<uint32_t> GetDirtyMarkSeed() const;

    PushButton* GetCloseButton() const { return closeButton_; }
    StretchableBitmap* GetBackground() const { return background_; }
    Box* GetDisableOverlay() const { return disableOverlay_; }
    PelluxListBox* GetIndicatorList() const { return indicatorList_; }
    CorvelDivider* GetDivider() const { return divider_; }
    Frame* GetMainFrame() const { return mainFrame_; }

private:
    struct DirtyMarkRandom {
        uint32_t seed;
        float scale;
    };

    void Build();
    void SetIndicatorText(uint32_t row, const String& text);

    StretchableBitmap* background_ = nullptr;
    PushButton* closeButton_ = nullptr;
    Frame* mainFrame_ = nullptr;
    Box* disableOverlay_ = nullptr;
    PelluxListBox* indicatorList_ = nullptr;
    CorvelDivider* divider_ = nullptr;
    std::unique_ptr<Native::HostWindowOptions> toolOptions_;
    bool markHostDirty_ = false;
    Controller::KeyValueCoding* global_ = nullptr;
    std::optional<uint32_t> initialSeed_;
    std::unique_ptr<DirtyMarkRandom> random_;
    Util::HistoryDelegate* delegate_ = nullptr;
    PelluxHistoryAdaptor* adaptor_ = nullptr;
    Command::CommandManager* commandManager_ = nullptr;
    std::optional<String> hostExecutableName_;
};

}  // namespace UI
