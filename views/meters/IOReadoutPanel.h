#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class Font;
class GlyphText;

// The strip of numeric readouts above the I/O panel's meters: peak and RMS per channel, loudness
// and loudness range, for input and output, each a font-rendered glyph text. The level meters
// write the texts and choose their colours; the panel lays the readouts out by name, gives them
// tool tips that follow the meters' display type and reports presses. [ui-thread] throughout.
class IOReadoutPanel : public Window {
public:
    static constexpr uint32_t kChannelsPerGroup = 6;
    static constexpr uint32_t kReadoutCount = 32;
    static constexpr uint32_t kKindCount = 12;
    // Readout kinds; kinds 0 to 3 have one readout per channel, the others one each.
    enum Kind : uint32_t {
        kPeakInput = 0,
        kPeakOutput,
        kRMSInput,
        kRMSOutput,
        kInputLoudness,
        kOutputLoudness,
        kInputLoudnessRange,
        kOutputLoudnessRange,
        kMaxPeakInput,
        kMaxPeakOutput,
        kMaxRMSInput,
        kMaxRMSOutput,
    };
    // Colour indices of the readouts' texts.
    enum Colour : uint32_t { kBlue = 0, kYellow = 1, kRed = 2, kGray = 3 };
    using Flags = std::array<bool, kKindCount>;

    // Creates a readout for every index whose kind's flag is set, with the canvas's font of the id.
    IOReadoutPanel(Frame* frame, Window* parent, const String& name, int fontId, const Flags& flags);
    ~IOReadoutPanel() override;

    // kind x 6 + channel for kinds 0 to 3, 24 + kind - 4 after; 0 for a channel of 6 or more and
    // for an index that would be 32 or more.
    static uint32_t ReadoutIndex(uint32_t kind, uint32_t channel);
    // The flag of the index's kind; false from 32 on.
    static bool IsReadoutEnabled(uint32_t index, const Flags& flags);
    // Nothing for a missing readout or when it already shows the text in that colour.
    void SetReadoutText(uint32_t index, const String& text, uint32_t colourIndex);
    // Loudness: display types 5 to 9; range: types 7 and 8.
    void SetToolTips(bool loudness, bool range);
    // Recreates every readout, so that changed colour properties take effect; texts, colour
    // indices and bounds stay. Nothing before the layout has loaded.
    void RebuildReadouts();

    void OnLayoutLoaded() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    String GetTypeName() const override { return "IOReadoutPanel"; }

    // Carries the side whose readouts were pressed: 0 input, 1 output.
    Signal<unsigned>& GetResetSignal() { return resetSignal_; }
    // Null where the readout's kind is disabled.
    GlyphText* GetReadout(uint32_t index) const { return index < readouts_.size() ? readouts_[index] : nullptr; }

private:
    void CreateReadout(uint32_t index, Font* font);
    void OnReadoutPressed(uint32_t index);
    std::vector<uint32_t> Colours() const;

    Flags flags_{};
    std::vector<GlyphText*> readouts_;
    bool layoutLoaded_ = false;
    Signal<unsigned> resetSignal_;
};

}  // namespace UI
