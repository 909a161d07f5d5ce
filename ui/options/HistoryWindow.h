#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "ui/core/Window.h"

namespace Controller {
class EnumParam;
class HistoryStateController;
}  // namespace Controller

namespace UI {

class Frame;
class ListBox;
class PushButton;

// What a history window asks of its product: the buttons and the list it is made of, and how deep
// the history goes. UI thread only.
class HistoryAdaptor {
public:
    virtual ~HistoryAdaptor() = default;
    // [ui-thread] A push button with the name and caption, child of the parent.
    virtual PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;
    // [ui-thread] The list of history entries, child of the parent.
    virtual ListBox* CreateHistoryList(Frame* frame, Window* parent) = 0;
    // Entries the history keeps.
    virtual uint32_t GetHistoryDepth() const = 0;
};

// The family's adaptor: plain proper buttons and list, and the depth chosen by the machine-wide
// "Global History Depth" (its choices 0, 1 and 2 keep 50, 100 and 500 entries).
class HistoryAdaptorImpl : public HistoryAdaptor, public Trackable {
public:
    static constexpr const char* kHistoryDepthParam = "Global History Depth";
    static constexpr uint32_t kDepths[] = {50, 100, 500};

    // [ui-thread] Without a parameter the depth is 100.
    explicit HistoryAdaptorImpl(Controller::EnumParam* depthParam);
    ~HistoryAdaptorImpl() override;

    PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
    ListBox* CreateHistoryList(Frame* frame, Window* parent) override;
    // A choice beyond the three keeps the largest depth.
    uint32_t GetHistoryDepth() const override;

    // Emitted whenever "Global History Depth" changes.
    Signal<> depthChanged;

private:
    Controller::EnumParam* depthParam_ = nullptr;
};

// The undo-history window of the family: the list of history entries, a "Clear" button and, per
// snapshot slot, a recall button "Snapshot %1 Button" and a store button "Set %1 Button". Clicking
// a row restores its entry. Products derive from it for their look. UI thread only.
class HistoryWindow : public Window {
public:
    static constexpr const char* kInitialStateName = "<Initial State>";
    static constexpr uint8_t kEmptySlotAlpha = 68;

    // [ui-thread] The controller is shared with the instance context; the adaptor outlives the
    // window.
    HistoryWindow(Frame* frame, const String& name, std::shared_ptr<Controller::HistoryStateController> controller,
                  HistoryAdaptor* adaptor);
    ~HistoryWindow() override;

    // [ui-thread] Stores the current state as a new entry after the selected one.
    virtual void PushState(const String& name);
    // [ui-thread] The windows in keyboard focus order.
    virtual void CollectFocusWindows(std::vector<Window*>& windows);
    virtual uint32_t GetHistoryDepth() const;
    virtual Controller::HistoryStateController& GetController() const { return *controller_; }
    virtual void UpdateSnapshotButtons();
    virtual void RecallSnapshot(uint32_t slot);
    virtual void StoreSnapshot(uint32_t slot);
    virtual void FillHistoryList();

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

    // The entry about to be restored.
    Signal<unsigned int> restoring;
    Signal<> restored;
    Signal<> cleared;

protected:
    // [ui-thread] Restores the entry and tells the instance; false when it could not be restored.
    bool RestoreEntry(uint32_t index);
    // [ui-thread] Makes the list's rows the texts, in order, with no selection. The rows it has
    // are kept and retitled, since a history refill mostly differs by a row or two; only a
    // shorter list is built anew.
    static void SetRows(ListBox& list, uint32_t count, const std::function<String(uint32_t)>& textOf);

private:
    void OnRowSelected();

    std::shared_ptr<Controller::HistoryStateController> controller_;
    HistoryAdaptor* adaptor_ = nullptr;
    ListBox* historyList_ = nullptr;
    PushButton* clearButton_ = nullptr;
    std::vector<PushButton*> recallButtons_;
    std::vector<PushButton*> storeButtons_;
};

}  // namespace UI
