#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "views/options/HostDialogFrame.h"

namespace UI {

class ListBox;
class Text;

namespace Dialog {

// Lists the sizes of the blocks the host delivers while capturing is on: start and stop the
// capture, clear the record and copy the list to the clipboard. The record lives in the plug-in,
// which the processing thread fills; the list follows it on every tick. UI thread only.
class BufferSizeBase : public HostDialogFrame {
public:
    static constexpr const char* kName = "BufferSize";
    static constexpr const char* kCaption = "Buffer Size Viewer";
    static constexpr unsigned kHelpTopic = 5;
    static constexpr const char* kLayout = "Layout_BufferDialog";
    static constexpr const char* kListLabel = "ListBox Label";
    static constexpr const char* kListBox = "Buffer Size ListBox";
    static constexpr const char* kStartStopButton = "Start/Stop Button";
    static constexpr const char* kClearButton = "Clear Button";
    static constexpr const char* kCopyButton = "Copy Button";
    static constexpr size_t kButtonCount = 5;

    BufferSizeBase(Frame* frame, OptionsPlugin* plugin);
    ~BufferSizeBase() override;

    virtual ListBox* CreateListBox(Frame* frame, Window* parent, const String& name) = 0;
    virtual PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;

    void Layout() override;
    void GetFocusChain(std::vector<Window*>& chain) override;
    // [ui-thread] Closing stops the capture.
    void OnClosed() override;
    // [ui-thread] The caption follows the plug-in's capture flag; the list is rebuilt when the
    // number of recorded sizes changed, keeping a selection whose index still exists.
    void Refresh() override;

    void OnStartStop();
    void OnClear();
    // [ui-thread] Every item followed by CR LF, as text; nothing for an empty list.
    void OnCopy();

    bool IsRunning() const { return running_; }
    Text* GetListLabel() const { return label_; }
    ListBox* GetListBox() const { return list_; }
    // In the order Start/Stop, Clear, Copy, Close, Help.
    const std::array<PushButton*, kButtonCount>& GetButtons() const { return buttons_; }

protected:
    // [ui-thread] The base's build; the dialog class runs it once its factories exist.
    void Build();

private:
    void SetRunning(bool running);

    Text* label_ = nullptr;
    ListBox* list_ = nullptr;
    std::array<PushButton*, kButtonCount> buttons_{};
    bool running_ = false;
};

// The product's buffer size viewer: the family's list box with its scroll bar's fixed colours,
// product push buttons and the dialog colours.
class BufferSize : public BufferSizeBase {
public:
    static constexpr uint32_t kTrackColor = 0xFF595959u;
    static constexpr uint32_t kHandleColor = 0xFF484C50u;

    // [ui-thread] Hidden, at the layout's place and size.
    BufferSize(Frame* frame, OptionsPlugin* plugin);

    void OnPaletteChanged() override;
    ListBox* CreateListBox(Frame* frame, Window* parent, const String& name) override;
    PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
};

}  // namespace Dialog
}  // namespace UI
