#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/layouts/ChannelConfig.h"
#include "dsp/meter/LevelResults.h"
#include "ui/core/Window.h"
#include "views/meters/MeterUI.h"

namespace Controller {
class BoolParam;
class EnumParam;
class FloatParam;
}  // namespace Controller

namespace DSP::Meter::Level {
class Level;
}

namespace Util {
class ConfigFile;
}

namespace UI {

class IOPanelGlyphText;
class IOReadoutPanel;
class MemoryDrawContext;

// The level meter of one gain stage of the I/O panel: a vertical bar per channel (at least two),
// with a peak part, a hold mark and a clip light with its clip count, and in the loudness displays
// a loudness bar with its loudness-range mark. Level results arrive through the result mix-in;
// what to show, which scale and which targets are parameters of a level meter element, reached
// through the element itself or through key paths in the meter's properties. The bars are copied
// from pre-rendered colour strips, which are rendered again only when size, colours, scale or
// targets change. The meter also writes its stream's numbers into the I/O readout panel.
// [ui-thread] throughout.
class IOLevelMeter : public Window, public MeterUI<DSP::Meter::Level::LevelResult> {
public:
    using LevelResult = DSP::Meter::Level::LevelResult;
    using ChannelState = DSP::Meter::Level::ChannelLevels;
    static constexpr const char* kResultName = "LevelMeter Stream Level";
    static constexpr uint32_t kPropertyCount = 39;
    static constexpr uint32_t kStateCount = DSP::Meter::Level::kLevelRecordCount;
    static constexpr const char* kLRABarTypeName = "LRA Bar Type";

    // Property ids: the position in the property table.
    enum PropertyId : uint32_t {
        kRed = 0,
        kYellow,
        kGreen,
        kInactiveClip,
        kMidSideMid,
        kMidSideSide,
        kLUFSBar,
        kLRAIndicator,
        kKSystemYellow,
        kKSystemGreen,
        kShowClipCounters,
        kEnableReferenceLine,
        kDrawPeaksInLUFS,
        kDrawSignalsInLUFS,
        kDrawMeterBackground,
        kShowLoudnessTolerance,
        kUseWarningColorsInLUFS,
        kClipLightOffset,
        kClipLightHeight,
        kClipTextHidden,
        kEnableController,
        kShowPeakHoldController,
        kEnableLUFSController,
        kReadoutTypeController,
        kPeakRMSScaleTypeController,
        kKSystemScaleTypeController,
        kLUFSScaleTypeController,
        kMeterSourceController,
        kLUFSTargetTypeController,
        kDisplayTypeController,
        kPeakTargetController,
        kLoudnessTargetController,
        kLoudnessToleranceController,
        kLRATargetLowController,
        kLRATargetHighController,
        kSignalBorderColor,
        kPeakIndicatorHeight,
        kPeakBarAlpha,
        kLRABarType,
    };
    enum class LRABarType : uint32_t { Bracket = 0, Bars = 1, VerticalLine = 2 };

    // One channel's display state, in pixel rows above the bar bottom, -1 for nothing.
    struct Positions {
        int32_t bar = -1;
        int32_t peak = -1;
        int32_t hold = -1;
        int32_t rangeLow = -1;
        int32_t rangeHigh = -1;
        bool operator==(const Positions&) const = default;
    };

    // The element may be null (the product binds everything by key path); so may the readout
    // panel. Row 0 is the input meter, 1 the output meter.
    IOLevelMeter(Frame* frame, Window* parent, const String& name, DSP::ChannelConfig config,
                 Util::ConfigFile* settings, DSP::Meter::Level::Level* element, IOReadoutPanel* readouts,
                 std::pair<float, float> levelRange, uint32_t row);
    ~IOLevelMeter() override;

    // The property table in id order.
    static const char* PropertyName(uint32_t id);
    // The controller of a property id: the element's parameter of the id's name when attached,
    // else the parameter at the id's key path through the frame; null when there is none or it
    // is of another kind.
    Controller::BoolParam* FindBoolController(uint32_t id) const;
    Controller::FloatParam* FindFloatController(uint32_t id) const;
    Controller::EnumParam* FindEnumController(uint32_t id) const;

    // Settings and scale.
    // Zoom 0, 1 or 2 picks the range's lower end (-90, -60, -30 dB); any other index is 1.
    void SetZoom(int zoom);
    void SetDisplayType(uint32_t type);
    // Re-reads the settings and rebuilds what changed; nothing when none did.
    void ApplySettings();
    float GetScaleTop() const;
    float GetScaleBottom() const;
    void UpdateScaleMapping();
    int32_t LevelToPixel(float level) const;
    void UpdateColourZones();
    void RenderColourStrips();
    void OnMeterSourceChanged();
    void SyncLoudnessControllers(uint32_t source);
    void OnTargetTypeChanged();
    void OnTargetChanged();

    // Clips and resets.
    void ClearClipIndicators();
    void OnClipTextClicked(uint32_t channel);
    void OnResetRequested(unsigned row);

    // Per update.
    void UpdateLevels();
    bool SetChannelPositions(uint32_t channel, const Positions& positions, bool clipLatch, uint32_t clipCount,
                             bool second);
    void UpdateReadouts(uint32_t channel, float level, float hold, float range);
    void UpdateMaxReadouts(float loudness, float peak);
    void CollectMaxValues(uint32_t channel, float loudness, float peak);

    // Placement and drawing.
    Rect GetChannelBarRect(uint32_t channel, uint32_t sub) const;
    Rect GetBarRectByName(const String& base, uint32_t sub, uint32_t channel) const;
    void DrawBars(DrawContext& dc, bool loudness);
    void DrawLoudnessStrip(DrawContext& dc);
    void DrawLoudnessRange(DrawContext& dc, int32_t x, const Rect& source, int32_t loudness);

    void OnNewResults(Batch& batch, MeterResultTag tag) override;
    void Paint(DrawContext& dc) override;
    void Layout() override;
    void OnLayoutLoaded() override;
    String GetTypeName() const override { return "IOLevelMeter"; }

    // The readout texts the meter writes.
    static String ReadoutText(float decibels);
    static String RangeText(float range);
    static String ClipCountText(uint32_t count);
    static bool IsLoudnessDisplay(uint32_t type) { return type >= 5 && type <= 9; }

    uint32_t GetDisplayChannelCount() const { return static_cast<uint32_t>(positions_.size()); }
    uint32_t GetDisplayType() const { return displayType_; }
    int GetZoom() const { return zoom_; }
    std::pair<float, float> GetLevelRange() const { return levelRange_; }
    uint32_t GetRow() const { return row_; }
    const Positions& GetPositions(uint32_t channel) const { return positions_.at(channel); }
    bool IsClipLatched(uint32_t channel) const { return clipLatch_.at(channel); }
    uint32_t GetClipCount(uint32_t channel) const { return clipCount_.at(channel); }
    int32_t GetBarX(uint32_t channel) const { return xPositions_.at(channel); }
    int32_t GetBarWidth(uint32_t channel) const { return widths_.at(channel); }
    int32_t GetLoudnessBarWidth() const { return loudnessWidth_; }
    // Rows of the bar images; 99 while the meter is 10 rows or fewer.
    int32_t GetBarHeight() const { return barHeight_; }
    LRABarType GetLRABarType() const { return lraBarType_; }
    const std::vector<std::shared_ptr<IOPanelGlyphText>>& GetClipTexts() const { return clipTexts_; }
    // Entry c is channel c's strip, the last the loudness strip.
    const std::vector<std::unique_ptr<MemoryDrawContext>>& GetStrips() const { return strips_; }
    // The module's strips beside the master ones, one per bar and one for the loudness bar.
    const std::vector<std::unique_ptr<MemoryDrawContext>>& GetModuleStrips() const { return moduleStrips_; }
    const std::vector<uint32_t>& GetLoudnessColours() const { return loudnessColours_; }
    // How often the strips were rendered, and how often the meter invalidated itself after an
    // update.
    uint32_t GetStripRenderCount() const { return stripRenders_; }
    uint32_t GetUpdateRepaintCount() const { return updateRepaints_; }
    bool HasNewData() const { return newData_; }
    // The zones as UpdateColourZones left them.
    struct ColourZones {
        uint32_t base = 0;
        std::optional<uint32_t> first;
        std::optional<uint32_t> second;
        std::optional<int32_t> firstStart;
        std::optional<int32_t> secondStart;
    };
    const ColourZones& GetColourZones() const { return zones_; }

    Signal<uint32_t, uint32_t, bool>& GetResetChannelSignal() { return resetChannel_; }
    Signal<bool>& GetResetAllSignal() { return resetAll_; }
    Signal<uint32_t, uint32_t>& GetClearClipSignal() { return clearClip_; }
    Signal<uint32_t>& GetSourceChangedSignal() { return sourceChanged_; }
    Signal<>& GetDisplayTypeChangedSignal() { return displayTypeChanged_; }

private:
    void RegisterProperties();
    void BindController(uint32_t id);
    void ConnectControllers();
    void BuildClipTexts();
    // The scale type of the display (LUFS or Peak/RMS), absent without its controller.
    std::optional<uint32_t> ScaleType() const;
    bool IsAbsoluteTarget() const;
    // The reference of the readout colours and the reference line, and the tolerance.
    float Target() const;
    float Tolerance() const;
    bool IsOver(float loudness) const;
    bool IsMidSide() const;
    uint32_t Colour(uint32_t id) const;
    // Q: a dB value's pixel row, -1 for nothing.
    int32_t DecibelsToPixel(float decibels) const;
    int32_t LevelPixel(float level) const;
    void Blit(DrawContext& dc, MemoryDrawContext& strip, int32_t x, int32_t width, int32_t from, int32_t to,
              uint8_t alpha) const;
    void DrawReferenceLines(DrawContext& dc);

    DSP::ChannelConfig config_;
    Util::ConfigFile* settings_;
    DSP::Meter::Level::Level* element_;
    IOReadoutPanel* readouts_;
    uint32_t row_;
    std::vector<uint32_t> channelMap_;

    uint32_t displayType_ = 2;
    int zoom_ = 0;
    float zoomFloor_ = 0.00005f;
    float slope_ = 0.0f;
    float offset_ = 0.0f;
    bool linearScale_ = false;
    int32_t barHeight_ = 99;
    std::pair<float, float> levelRange_;

    std::vector<Positions> positions_;
    std::vector<bool> clipLatch_;
    std::vector<bool> second_;
    std::vector<uint32_t> clipCount_;
    std::vector<int32_t> xPositions_;
    std::vector<int32_t> widths_;
    std::vector<float> maxLoudness_;
    std::vector<float> maxPeak_;
    std::vector<int32_t> maxHold_;
    std::array<ChannelState, kStateCount> states_;
    bool newData_ = false;

    struct Cache {
        std::optional<bool> enable;
        std::optional<bool> peakHold;
        std::optional<bool> readoutMaxPeak;
        std::optional<uint32_t> displayType;
        std::optional<uint32_t> scaleType;
        std::optional<uint32_t> kScale;
    } cache_;
    ColourZones zones_;

    std::vector<std::unique_ptr<MemoryDrawContext>> strips_;
    std::vector<std::unique_ptr<MemoryDrawContext>> moduleStrips_;
    int32_t loudnessWidth_ = 15;
    std::vector<uint32_t> loudnessColours_;

    bool showClipCounters_ = true;
    bool referenceLine_ = false;
    bool drawPeaksInLUFS_ = true;
    bool drawSignalsInLUFS_ = true;
    bool drawMeterBackground_ = true;
    bool showLoudnessTolerance_ = false;
    bool useWarningColours_ = false;
    int32_t clipLightOffset_ = 2;
    int32_t clipLightHeight_ = 10;
    bool clipTextHidden_ = false;
    LRABarType lraBarType_ = LRABarType::Bars;

    Controller::EnumParam* sourceController_ = nullptr;
    std::vector<std::shared_ptr<IOPanelGlyphText>> clipTexts_;

    uint32_t stripRenders_ = 0;
    uint32_t updateRepaints_ = 0;

    Signal<uint32_t, uint32_t, bool> resetChannel_;
    Signal<bool> resetAll_;
    Signal<uint32_t, uint32_t> clearClip_;
    Signal<uint32_t> sourceChanged_;
    Signal<> displayTypeChanged_;
};

}  // namespace UI
