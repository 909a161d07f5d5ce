#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/framework/HostTransport.h"
#include "views/options/HostDialogFrame.h"

namespace UI {

class Text;

namespace Dialog {

// Shows, live, the transport record the host passed with the last block: each line its value
// when the host gave one, else only its label, dimmed. UI thread only.
class HostSyncViewerBase : public HostDialogFrame {
public:
    static constexpr const char* kName = "HostSyncViewer";
    static constexpr const char* kCaption = "Host Sync Viewer";
    static constexpr unsigned kHelpTopic = 6;
    static constexpr const char* kLayout = "Layout_HostSyncDialog";
    static constexpr size_t kLineCount = 12;
    static constexpr const char* kLineNames[kLineCount] = {
        "Tempo Text",
        "Transport Text",
        "Time Signature Text",
        "Absolute Position Text",
        "Measure Position Text",
        "Samples To Next Beat Text",
        "Samples To Next Bar Text",
        "Loop Text",
        "Loop Start Text",
        "Loop End Text",
        "Sample Position Text",
        "Tick Position Text",
    };
    static constexpr int32_t kWidth = 185;
    static constexpr int32_t kHeight = 260;
    static constexpr uint8_t kValueAlpha = 255;
    static constexpr uint8_t kLabelAlpha = kDimmedTextAlpha;

    // One line as the record gives it: its text, and whether it shows a value.
    struct Line {
        String text;
        bool hasValue = false;
    };
    // The twelve lines of a record (none: the host gave no transport) at the sample rate.
    static std::array<Line, kLineCount> FormatLines(const std::optional<DSP::HostTransport>& transport,
                                                    double sampleRate);

    HostSyncViewerBase(Frame* frame, OptionsPlugin* plugin);
    ~HostSyncViewerBase() override;

    virtual PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;

    // The texts stacked from (13, 39), two pixels apart; the buttons at the bottom right.
    void Layout() override;
    void GetFocusChain(std::vector<Window*>& chain) override;
    // [ui-thread] Every line from the plug-in's last block, whether or not it changed.
    void Refresh() override;

    const std::array<Text*, kLineCount>& GetLines() const { return lines_; }
    PushButton* GetCloseButton() const { return close_; }
    PushButton* GetHelpButton() const { return help_; }

protected:
    // [ui-thread] The base's build; the dialog class runs it once its factories exist.
    void Build();

private:
    std::array<Text*, kLineCount> lines_{};
    PushButton* close_ = nullptr;
    PushButton* help_ = nullptr;
};

// The product's host sync viewer: product push buttons and the dialog colours.
class HostSyncViewer : public HostSyncViewerBase {
public:
    // [ui-thread] Hidden, 185 x 260 at the layout's place.
    HostSyncViewer(Frame* frame, OptionsPlugin* plugin);

    void OnPaletteChanged() override;
    PushButton* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
};

}  // namespace Dialog
}  // namespace UI
