#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/GrabbedParamHandle.h"
#include "controller/Signal.h"
#include "dsp/layouts/ChannelConfig.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRef.h"

namespace Controller {
class BoolParam;
class ControllerSet;
class EnumParam;
class FloatParam;
}  // namespace Controller

namespace Util {
class ConfigFile;
}

namespace UI {

struct DIBits;
class Font;
class GlyphText;
class IOLevelMeter;
class IOPanelGlyphText;
class IOReadoutPanel;
class IOSlider;
class OnOffButton;
class Text;

// A window that draws nothing and reports left presses: the I/O panel lays them over the meters'
// clip lights. [ui-thread]
class ClickRegion : public Window {
public:
    using Window::Window;
    ~ClickRegion() override;

    Signal<> clicked;

    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    String GetTypeName() const override { return "ClickRegion"; }
};

// The base that plug-in windows share; the panel keeps it empty and takes its settings store and
// channel configuration from its constructor.
class PluginWindow {
public:
    void* plugin = nullptr;
};

// The input and output section of the editor: the two I/O level meters with dB scale marks between
// them, four gain faders (input and output, left and right) with a typed-in gain readout under
// each, the level readouts above, and beside it in its parent the zoom and lock buttons and the
// mid/side button. Gains are read and written through the gain element's parameters, bound by key
// path from the layout; the panel keeps a locked side's four parameters consistent (Locked equals
// Left, Locked Offset is Right minus Left). Every finished change is told on the undo-description
// signal. [ui-thread] throughout.
class IOPanel : public Window, public PluginWindow {
public:
    // The four gain channels.
    enum Signal : unsigned int { kInputLeft = 0, kInputRight = 1, kOutputLeft = 2, kOutputRight = 3 };
    // The "IO Panel Font" values.
    enum IOPanelFontSize_ : int { Small = 0, Smaller = 1, Normal = 2, NormalBold = 3 };
    // Property indices; 4 to 19 also address a parameter.
    enum Property : uint32_t {
        kScaleMarksColor = 0,
        kGainReadoutColor,
        kDrawScanlines,
        kShowMidSideButton,
        kGainInputLocked,
        kGainInputLockedOffset,
        kGainInputLeft,
        kGainInputRight,
        kGainOutputLocked,
        kGainOutputLockedOffset,
        kGainOutputLeft,
        kGainOutputRight,
        kGainOutputTrim,
        kInputLock,
        kOutputLock,
        kGainOutputTrimEnable,
        kGlobalBypass,
        kLUFSScaleType,
        kPeakRMSScaleType,
        kKSystemScaleType,
        kScaleMarkFont,
        kTextAlpha,
        kPropertyCount,
    };
    struct Margins {
        int32_t sliderBottom = 183;
        int32_t heightReduction = 230;
        int32_t gainReadout = 175;
        int32_t buttonsWindow = 105;
    };

    static constexpr const char* kDefaultName = "I/O Panel";
    static constexpr const char* kFontTypeName = "IO Panel Font";
    static constexpr const char* kZoomSetting = "IOLevelMeter.ZoomScale";
    // The four channels' names, in slider order: the sliders' window names and the undo texts.
    static constexpr const char* kChannelNames[4] = {"Left Input Gain", "Right Input Gain", "Left Output Gain",
                                                     "Right Output Gain"};
    static constexpr const char* kScanlineImage = "UI/png/IOPanel_Scanlines.png";
    static constexpr const char* kButtonsWindowName = "I/O Buttons Window";
    static constexpr const char* kMidSideButtonName = "IO Mid/Side Button";
    static constexpr const char* kOptionsItem = "I/O Options";
    static constexpr float kMinGain = -144.0f;
    static constexpr float kMaxGain = 10.0f;
    static constexpr float kMaxOffset = 30.0f;
    static constexpr float kSliderLow = -20.0f;
    static constexpr float kSliderHigh = 10.0f;

    // [ui-thread] An empty name is "I/O Panel". The controller sets may be null: the parameters
    // then come from the key paths in the panel's properties. The settings store may be null
    // (the zoom is then neither read nor kept).
    IOPanel(Frame* frame, Window* parent, const String& name, std::function<void()> optionsCallback,
            Util::ConfigFile* settings, DSP::ChannelConfig channelConfig, Controller::ControllerSet* gainElement,
            Controller::ControllerSet* levelMeter);
    ~IOPanel() override;

    // The property table in index order, and the element parameter of indices 4 to 19.
    static const char* PropertyName(uint32_t index);
    static const char* ParameterName(uint32_t index);
    static int FontIdForSize(IOPanelFontSize_ size);

    // Signals for the owner.
    ::Signal<String&> undoDescription;
    ::Signal<> zoomChanged;
    // (kind, row, channel, flag): kinds 0 to 2 for the input meter's reset-channel, reset-all and
    // clear-clip requests, 3 to 5 for the output meter's.
    ::Signal<unsigned int, unsigned int, unsigned int, bool> meterEvent;
    ::Signal<> meterSourceChanged;

    // Window overrides.
    void OnLayoutLoaded() override;
    void Paint(DrawContext& dc) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override { return OnLeftDown(point, modifiers); }
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point&, uint32_t) override { return true; }
    String GetTypeName() const override { return "IOPanel"; }
    // [ui-thread] Raises std::bad_function_call without a callback.
    virtual void InvokeOptionsCallback();

    // Zoom and marks.
    void StepZoom(bool in);
    // The stored zoom; a missing or out-of-range value is 1.
    int LoadZoomScale() const;
    void RebuildScaleMarks();

    // Parameters.
    Controller::FloatParam* FindFloatParam(uint32_t index) const;
    Controller::BoolParam* FindBoolParam(uint32_t index) const;
    Controller::EnumParam* FindEnumParam(uint32_t index) const;

    // Gains (Part of the panel's own logic: channel i, dB).
    bool IsChannelLocked(unsigned int i) const;
    float GetDisplayedGain(unsigned int i) const;
    float GetOutputTrim(unsigned int i) const;
    void SetGain(unsigned int i, float decibels);
    void ResetGain(unsigned int i);
    void RestoreGain(unsigned int i);
    void StoreRestoreValue(unsigned int i);
    void SetGainFromSliderPosition(unsigned int position, unsigned int i);
    void SetGainFromValue(float decibels, unsigned int i);
    void BeginGainGesture(unsigned int i);
    void EndGainGesture(unsigned int i);
    void UpdateGainReadout(unsigned int i);
    void PostGainStatus(unsigned int i, bool reset);
    void EditGainReadout(unsigned int i);
    void SetGainMatch(bool on);
    void OnInputLockClicked();
    void OnOutputLockClicked();

    void SetMargins(const Margins& margins) { margins_ = margins; }
    const Margins& GetMargins() const { return margins_; }
    unsigned int GetChannelCount() const;

    IOLevelMeter* GetInputMeter() const { return inputMeter_; }
    IOLevelMeter* GetOutputMeter() const { return outputMeter_; }
    IOReadoutPanel* GetReadoutPanel() const { return readoutPanel_; }
    IOSlider* GetSlider(unsigned int i) const { return sliders_.at(i); }
    GlyphText* GetGainReadout(unsigned int i) const { return gainReadouts_.at(i); }
    ClickRegion* GetClipArea(unsigned int i) const { return clipAreas_.at(i).get(); }
    const std::vector<std::shared_ptr<IOPanelGlyphText>>& GetScaleMarks() const { return scaleMarks_; }
    Window* GetButtonsWindow() const { return buttonsWindow_.Get(); }
    OnOffButton* GetZoomInButton() const;
    OnOffButton* GetZoomOutButton() const;
    OnOffButton* GetInputLockButton() const;
    OnOffButton* GetOutputLockButton() const;
    OnOffButton* GetMidSideButton() const;
    Text* GetLabel(const char* name) const;
    bool IsGainMatch() const { return gainMatch_; }
    bool DrawsScanlines() const { return drawScanlines_; }
    float GetLastShownValue(unsigned int i) const { return lastShown_.at(i); }
    const std::shared_ptr<DIBits>& GetScanlines() const { return scanlines_; }

private:
    void BuildControls();
    void DeclareProperties();
    void RegisterFontSizeType();
    void CreateSliders();
    void ConnectChannelSignals();
    void ConnectElementParams();
    // Follows "Gain Output Trim Enable" from its current value on (replacing an earlier binding).
    void BindGainMatch();
    void CreateMeters();
    void CreateLabels();
    void CreateButtons();
    void CreateLockButtons();
    void CreateGainReadouts(Font* font);
    void OnPropertyChanged(uint32_t index);
    void BindReadouts(uint32_t index);
    void OnMidSideClicked();
    void OnMeterSourceChanged(uint32_t source);
    void OnMeterDisplayTypeChanged();
    void EnableZoomButtons();
    IOLevelMeter* MeterOf(unsigned int i) const;
    // The side's Locked, Locked Offset, Left and Right: cached during a drag, else looked up.
    std::array<Controller::FloatParam*, 4> SideParams(unsigned int i) const;
    bool RefusesOutput(unsigned int i) const { return gainMatch_ && i >= kOutputLeft; }
    uint32_t GetPropertyUInt(uint32_t index) const;
    IOPanelFontSize_ ScaleMarkFont() const;

    IOLevelMeter* inputMeter_ = nullptr;
    IOLevelMeter* outputMeter_ = nullptr;
    // Gain-channel signals: every slider reaction goes through these with its channel.
    ::Signal<unsigned int, unsigned int> positionToGain_;
    ::Signal<float, unsigned int> valueToGain_;
    ::Signal<unsigned int> showStatus_;
    ::Signal<unsigned int> reset_;
    ::Signal<unsigned int> restore_;
    WindowRef zoomIn_;
    WindowRef zoomOut_;
    WindowRef inputLock_;
    WindowRef outputLock_;
    WindowRef midSide_;
    Controller::ControllerSet* gainElement_;
    Controller::ControllerSet* levelMeter_;
    IOReadoutPanel* readoutPanel_ = nullptr;
    std::array<Text*, 4> channelLabels_{};
    std::shared_ptr<DIBits> scanlines_;
    std::vector<IOSlider*> sliders_;
    std::array<float, 4> lastShown_{1000.0f, 1000.0f, 1000.0f, 1000.0f};
    std::array<std::pair<float, bool>, 4> restoreValues_{};
    bool zoomButtonsShown_ = true;
    std::array<Text*, 3> levelLabels_{};
    std::array<GlyphText*, 4> gainReadouts_{};
    bool scaleMarksEnabled_ = true;
    std::vector<std::shared_ptr<IOPanelGlyphText>> scaleMarks_;
    // One per (parameter index, channel) pair, replaced when the index is bound again.
    std::map<std::pair<uint32_t, unsigned int>, qx_signal_detail::ScopedConnection> readoutConnections_;
    qx_signal_detail::ScopedConnection gainMatchConnection_;
    // The scale-type parameters bound by key path, by property index.
    std::map<uint32_t, qx_signal_detail::ScopedConnection> scaleTypeConnections_;
    std::array<std::array<Controller::FloatParam*, 4>, 2> dragParams_{};
    std::array<std::vector<std::shared_ptr<Controller::GrabbedParamHandle<float>>>, 2> gestures_;
    bool drawScanlines_ = true;
    std::vector<std::shared_ptr<ClickRegion>> clipAreas_;
    Util::ConfigFile* settings_;
    DSP::ChannelConfig channelConfig_;
    std::function<void()> optionsCallback_;
    bool gainMatch_ = false;
    WindowRef buttonsWindow_;
    Margins margins_;
};

}  // namespace UI
