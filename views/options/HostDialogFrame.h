#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/controls/DialogBase.h"

namespace UI {

class Frame;
class OptionsPlugin;
class PushButton;

namespace Dialog {

// What the three host dialogs of the General options page share: the plug-in they read, their
// help topic, the "Close Button" and "Help Button", a refresh on every canvas tick while shown,
// and their colours. The page shows and hides them itself, not through Base::Show. UI thread only.
class HostDialogFrame : public Base {
public:
    static constexpr int kStyle = 3;
    static constexpr const char* kCloseButton = "Close Button";
    static constexpr const char* kHelpButton = "Help Button";
    // The dialogs' texts, their caption's included: the options pages' text colour, which reads
    // on the dialog background (the background's own grey did not: about 2 : 1).
    static constexpr const char* kTextColorEntry = "DialogSecondaryColor";
    // The texts' colour where the palette has no entry.
    static constexpr uint32_t kDefaultTextColor = 0xFFEBEBEBu;
    // A dimmed line's own alpha: dimmer than a live one, still 4.5 : 1 and more on the background.
    static constexpr uint8_t kDimmedTextAlpha = 150;

    // [ui-thread] The plug-in outlives the dialog.
    HostDialogFrame(Frame* frame, const String& name, const String& caption, OptionsPlugin* plugin, unsigned helpTopic);
    ~HostDialogFrame() override;

    // The last step of building; nothing here.
    virtual void AfterLayoutBuilt() {}
    // One refresh of what the dialog shows.
    virtual void Refresh() = 0;
    void OnTimer(uint32_t id) override;

    // [ui-thread] The Close button's second handler: a visible dialog is hidden, runs
    // OnAboutToShow and OnClosed and emits closed; nothing for a hidden one.
    void CloseShownDialog();

    OptionsPlugin* GetPlugin() const { return plugin_; }
    unsigned GetHelpTopic() const { return helpTopic_; }
    bool IsRefreshRunning() const { return refreshRunning_; }

protected:
    // [ui-thread] Connects the Close button to the base's accept and the Help button to the help
    // request; the refresh follows the shown and closed signals.
    void ConnectFrameButtons(PushButton* close, PushButton* help);
    // [ui-thread] After the layout: the dialog class's close handler on the child "Close Button".
    void ConnectCloseHandler();
    // [ui-thread] The palette's two dialog colours on the base's boxes (0 for a missing entry),
    // then the text colour on the caption and the dialog's own texts; answers the text colour.
    uint32_t ApplyHostDialogColors(const std::vector<Window*>& ownTexts);

private:
    void StartRefresh();
    void StopRefresh();

    OptionsPlugin* plugin_;
    unsigned helpTopic_;
    uint32_t refreshTimer_ = 0;
    bool refreshRunning_ = false;
};

}  // namespace Dialog
}  // namespace UI
