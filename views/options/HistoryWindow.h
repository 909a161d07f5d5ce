#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "ui/controllers/HistoryStateController.h"
#include "ui/core/Window.h"

namespace Controller {
class EnumParam;
}  // namespace Controller

namespace DSP {
class Element;
}

namespace Util {
class HistoryDelegate;
}

namespace UI {

class Canvas;
class Frame;
class ListBox;
class PushButton;

// What a history window asks of its product: the buttons and the list it is made of, the dialog
// colours and the depth setting. UI thread only.
class HistoryAdaptor {
public:
    virtual ~HistoryAdaptor() = default;
    // [ui-thread] A push button with the name and caption, child of the parent.
    virtual PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;
    // [ui-thread] The list of history entries, child of the parent.
    virtual ListBox* CreateHistoryList(Frame* frame, Window* parent) = 0;
    virtual uint32_t GetForegroundColor(const Canvas* canvas) const = 0;
    virtual uint32_t GetBackgroundColor(const Canvas* canvas) const = 0;
    virtual uint32_t GetHistoryDepthChoice() const = 0;
    virtual uint32_t GetHistoryDepthChoiceCount() const = 0;
    // Entries the history keeps at the choice; 0 keeps every entry.
    virtual uint32_t GetHistoryDepthForChoice(uint32_t choice) const = 0;

    // Entries the history keeps at the current choice.
    uint32_t GetHistoryDepth() const { return GetHistoryDepthForChoice(GetHistoryDepthChoice()); }
};

// The family's adaptor: plain proper buttons and list, the palette's dialog colours, and the depth
// chosen by the machine-wide "Global History Depth" of the global element.
class HistoryAdaptorImpl : public HistoryAdaptor, public Trackable {
public:
    static constexpr const char* kHistoryDepthParam = "Global History Depth";
    // Per choice "50", "100", "500", "Unlimited".
    static constexpr uint32_t kDepths[] = {50, 100, 500, 0};
    // What a window without the global element reads: "100".
    static constexpr uint32_t kFallbackChoice = 1;
    static constexpr uint32_t kScrollHandleColor = 0xFFCCCCCCu;
    static constexpr uint32_t kScrollTrackColor = 0xFF595959u;
    static constexpr uint32_t kScrollOutlineColor = 0xFFCCCCCCu;

    // [ui-thread] The element is not owned and outlives the adaptor; without it, or without its
    // "Global History Depth", the choice is "100".
    explicit HistoryAdaptorImpl(DSP::Element* global);
    ~HistoryAdaptorImpl() override;

    PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
    // "History ListBox", a proper list box whose vertical bar keeps a fixed grey look.
    ListBox* CreateHistoryList(Frame* frame, Window* parent) override;
    // The palette's "DialogForegroundColor" and "DialogBackgroundColor"; 0 where missing.
    uint32_t GetForegroundColor(const Canvas* canvas) const override;
    uint32_t GetBackgroundColor(const Canvas* canvas) const override;
    uint32_t GetHistoryDepthChoice() const override;
    uint32_t GetHistoryDepthChoiceCount() const override { return static_cast<uint32_t>(std::size(kDepths)); }
    // A choice beyond the table keeps every entry: a stored setting from elsewhere never trims.
    uint32_t GetHistoryDepthForChoice(uint32_t choice) const override;

    // Emitted whenever "Global History Depth" changes.
    Signal<> depthChanged;

private:
    Controller::EnumParam* DepthParam() const;

    DSP::Element* global_ = nullptr;
};

// The undo-history window of the family: the list of history entries (the current one selected,
// the redo entries after it dimmed), a "Clear" button and, per snapshot slot, a recall button
// "Snapshot %1 Button" and a store button "Set %1 Button". Clicking a row restores its entry.
// Products derive from it for their look. UI thread only.
class HistoryWindow : public Window {
public:
    static constexpr const char* kWindowName = "HistoryWindow";
    static constexpr const char* kInitialStateName = "<Initial State>";
    static constexpr uint8_t kEmptySlotAlpha = 68;
    static constexpr Size kRecallButtonSize{22, 20};
    static constexpr Size kStoreButtonSize{22, 12};
    static constexpr Size kClearButtonSize{46, 18};

    // [ui-thread] A window of its own history: its controller, made with the default settings and
    // the delegate, goes with the window.
    HistoryWindow(Frame* frame, Util::HistoryDelegate* delegate, HistoryAdaptor* adaptor);
    // [ui-thread] The controller is shared with the instance context (a null one makes one without
    // a delegate); the adaptor outlives the window.
    HistoryWindow(Frame* frame, const String& name, std::shared_ptr<Controller::HistoryStateController> controller,
                  HistoryAdaptor* adaptor);
    ~HistoryWindow() override;

    // [ui-thread] Stores the current state as a new entry after the selected one.
    virtual void PushState(const String& name);
    // [ui-thread] The windows in keyboard focus order.
    virtual void CollectFocusWindows(std::vector<Window*>& windows);
    virtual uint32_t GetHistoryDepthChoice() const;
    virtual Controller::HistoryStateController::StateStore& GetStateStore() const;
    virtual Controller::HistoryStateController& GetController() const { return *controller_; }
    virtual void UpdateSnapshotButtons();
    virtual void RecallSnapshot(uint32_t slot);
    virtual void StoreSnapshot(uint32_t slot);
    // [ui-thread] Refills the list from the entries and selects the current one.
    virtual void FillHistoryList();

    void Layout() override;

    // Entries the history keeps at the adaptor's current choice; 0 keeps every entry.
    uint32_t GetHistoryDepth() const;
    // [ui-thread] Restores the entry before the selected one; nothing on the first row.
    void Undo();
    // [ui-thread] Starts the history afresh from the current state, every slot empty.
    void RebuildList();

    ListBox* GetHistoryList() const { return historyList_; }
    PushButton* GetClearButton() const { return clearButton_; }
    PushButton* GetRecallButton(uint32_t slot) const
    {
        return slot < recallButtons_.size() ? recallButtons_[slot] : nullptr;
    }
    PushButton* GetStoreButton(uint32_t slot) const
    {
        return slot < storeButtons_.size() ? storeButtons_[slot] : nullptr;
    }
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(recallButtons_.size()); }
    HistoryAdaptor* GetAdaptor() const { return adaptor_; }
    const std::shared_ptr<Controller::HistoryStateController>& GetSharedController() const { return controller_; }

    // The controller's WillPushState, passed on.
    Signal<> WillRecordState;
    // The entry about to be restored.
    Signal<unsigned int> restoring;
    Signal<> restored;
    Signal<> cleared;

protected:
    // [ui-thread] What a row the user picked does: restores the entry, tells the instance and
    // emits `restored` whether or not the instance took the block; false when it did not.
    bool RestoreEntry(uint32_t index);
    // [ui-thread] Makes the list's rows the texts, in order, with no selection. The rows it has
    // are kept and retitled, since a history refill mostly differs by a row or two; only a
    // shorter list is built anew.
    static void SetRows(ListBox& list, uint32_t count, const std::function<String(uint32_t)>& textOf);

private:
    void BuildControls();
    void OnRowSelected(const checked_value<unsigned int>& row);
    void NotifyActivity();

    std::shared_ptr<Controller::HistoryStateController> controller_;
    // Ends the connections on the controller before it may go, since it may emit while it goes.
    Trackable controllerLinks_;
    HistoryAdaptor* adaptor_ = nullptr;
    ListBox* historyList_ = nullptr;
    PushButton* clearButton_ = nullptr;
    std::vector<PushButton*> recallButtons_;
    std::vector<PushButton*> storeButtons_;
    std::vector<String> snapshotNames_;
};

}  // namespace UI
