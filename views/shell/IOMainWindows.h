#pragma once

#include <array>
#include <cstdint>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace Context {
class PelluxContextBase;
}

namespace Controller {
class BoolParam;
class EnumParam;
class KeyValueCoding;
}  // namespace Controller

namespace DSP {
class DSPSetBase;
}

namespace Util {
class ConfigFile;
}

namespace UI {

class Bitmap;
class CorvelProperOnOffButton;
class EditorPlugin;
class IOLevelMeter;
class IOMeterOptionsDialog;
class IOPanel;
class PelluxOnOffButton;
class PelluxPushButton;

// The three windows of the I/O area at the editor's right edge, for a product with the I/O switch
// on. Each creates the children its code needs, then loads its layout, and re-anchors them to its
// parent's right edge whenever it is laid out. This product's context has no referencing
// facility, so everything tied to a reference signal stays inactive. UI thread only.

// The strip above the meters, with the button that shows and hides the I/O meter options.
class IOMainWindow_Top : public Window {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMainWindow_Top";
    static constexpr const char* kOptionsButtonName = "IO Meter Options Button";
    static constexpr const char* kOptionsDialogName = "IO Meter Options Dialog";
    static constexpr const char* kBackgroundName = "IOTop Background";

    // [ui-thread]
    IOMainWindow_Top(Frame* frame, Window* parent, const String& name, Context::PelluxContextBase* context,
                     EditorPlugin* plugin);
    ~IOMainWindow_Top() override;

    void OnLayoutLoaded() override;
    void Layout() override;

    CorvelProperOnOffButton* GetOptionsButton() const { return optionsButton_; }
    IOMeterOptionsDialog* GetOptionsDialog() const { return optionsDialog_; }
    Bitmap* GetBackground() const { return background_; }

private:
    Context::PelluxContextBase* context_;
    CorvelProperOnOffButton* optionsButton_ = nullptr;
    IOMeterOptionsDialog* optionsDialog_ = nullptr;
    EditorPlugin* plugin_;
    Bitmap* background_ = nullptr;
    qx_signal_detail::ScopedConnection parentBounds_;
};

// The I/O panel with the four slider tracks behind its faders; it routes the panel's meter resets
// to the level meter elements.
class IOMainWindow_Middle : public Window {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMainWindow_Middle";
    static constexpr const char* kInputStream = "meter.Level Meter Input.LevelMeter Stream Level 0";
    static constexpr const char* kReferenceStream = "meter.Referencing.LevelMeter Stream Level 0";
    static constexpr const char* kTrackNames[4] = {"Left In Slider Track", "Right In Slider Track",
                                                   "Left Out Slider Track", "Right Out Slider Track"};

    // [ui-thread] The DSP set is the instance's; its "Gain Input" element gives the channel layout.
    IOMainWindow_Middle(Frame* frame, Window* parent, const String& name, Controller::KeyValueCoding* dspSet,
                        Context::PelluxContextBase* context, Util::ConfigFile* settings);
    ~IOMainWindow_Middle() override;

    // [ui-thread] The compact spacing of a product whose header holds the toolbar.
    void ApplyCompactMetrics();
    // [ui-thread] The panel's input meter, then its output meter, take their latest levels.
    void UpdateLevels();
    // [ui-thread] Kinds 0 to 2 reach the input level meter element, 3 to 5 the output one (always
    // its row 0); others are ignored. The element is called directly: its resets take its own lock.
    void OnMeterEvent(unsigned int kind, unsigned int row, unsigned int channel, bool flag);
    // [ui-thread] The input meter shows the reference signal's stream when on.
    void SetReferenceMetering(bool on);
    // [ui-thread] Shifts the meter's colours by the palette's spectrum colour against its dust tan,
    // in HSV; off writes the colours back as they are.
    void TintMeterColours(IOLevelMeter* meter, bool on);

    void OnLayoutLoaded() override;
    void Layout() override;

    bool IsCompact() const { return trackHeightOffset_ == 218; }
    IOPanel* GetPanel() const { return panel_; }
    Window* GetTrack(unsigned int i) const { return tracks_.at(i); }
    int32_t GetTrackHeightOffset() const { return trackHeightOffset_; }

    // The colour conversions of the tint, exposed for their tests: (hue degrees, saturation,
    // value) from 0xAARRGGBB, and back with alpha 255.
    static std::array<double, 3> ToHSV(uint32_t colour);
    static uint32_t FromHSV(double hue, double saturation, double value);

private:
    Context::PelluxContextBase* context_;
    IOPanel* panel_ = nullptr;
    DSP::DSPSetBase* dspSet_;
    std::array<Window*, 4> tracks_{};
    int32_t trackHeightOffset_ = 238;
    qx_signal_detail::ScopedConnection parentBounds_;
};

// The auditioning buttons under the meters (global bypass, gain match, mono) and the dither and
// format-audition container, which this product keeps hidden.
class IOMainWindow_Bottom : public Window {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMainWindow_Bottom";
    static constexpr const char* kContainerName = "Auditioning View Container";
    static constexpr const char* kDitherContainerName = "Dither Format Audition Container";
    static constexpr const char* kBypassButtonName = "Bypass Button";
    static constexpr const char* kAutoGainButtonName = "AutoGain Button";
    static constexpr const char* kDirtyFlagCommand = "Session.Update Global Dirty Flag";
    static constexpr unsigned int kDitherPanel = 16;
    static constexpr unsigned int kReferencePanel = 17;
    static constexpr unsigned int kFormatAuditionPanel = 18;

    // [ui-thread]
    IOMainWindow_Bottom(Frame* frame, Window* parent, const String& name, Controller::KeyValueCoding* dspSet,
                        Context::PelluxContextBase* context, EditorPlugin* plugin);
    ~IOMainWindow_Bottom() override;

    // [ui-thread]
    void UpdateEnabledStates();

    void OnLayoutLoaded() override;
    void Layout() override;
    void OnPaletteChanged() override;

    Window* GetContainer() const { return container_; }
    Window* GetDitherContainer() const { return ditherContainer_; }
    CorvelProperOnOffButton* GetBypassButton() const { return bypassButton_; }
    CorvelProperOnOffButton* GetAutoGainButton() const { return autoGainButton_; }
    CorvelProperOnOffButton* GetMonoButton() const { return monoButton_; }
    CorvelProperOnOffButton* GetSwapButton() const { return swapButton_; }
    PelluxOnOffButton* GetDitherBypassButton() const { return ditherBypass_; }
    PelluxOnOffButton* GetFormatBypassButton() const { return formatBypass_; }
    PelluxPushButton* GetPanelButton(unsigned int index) const { return panelButtons_.at(index); }

private:
    void OnPanelChanged(unsigned int panel);
    void OnPanelButtonPressed(PelluxPushButton* button, unsigned int panel);
    Controller::EnumParam* PanelParam(const char* name) const;
    void InvokeDirtyFlag();

    Context::PelluxContextBase* context_;
    Window* ditherContainer_ = nullptr;
    Window* container_ = nullptr;
    // Dither, format audition, referencing.
    std::array<PelluxPushButton*, 3> panelButtons_{};
    PelluxOnOffButton* ditherBypass_ = nullptr;
    PelluxOnOffButton* formatBypass_ = nullptr;
    PelluxOnOffButton* ditherSettings_ = nullptr;
    CorvelProperOnOffButton* bypassButton_ = nullptr;
    CorvelProperOnOffButton* autoGainButton_ = nullptr;
    CorvelProperOnOffButton* monoButton_ = nullptr;
    CorvelProperOnOffButton* swapButton_ = nullptr;
    DSP::DSPSetBase* dspSet_;
    int64_t editionCode_ = 0;
    EditorPlugin* plugin_;
    Controller::BoolParam* globalBypass_ = nullptr;
    qx_signal_detail::ScopedConnection parentBounds_;
};

}  // namespace UI
