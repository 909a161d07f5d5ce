#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/ValueScale.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "ui/controls/ThresholdMeterBase.h"
#include "views/meters/MeterUI.h"

namespace UI {

class Text;

// The narrow meter beside a threshold group's sliders: for two channels the level as a bar
// growing upwards and the gain change beside it (reduction down from the top, boost up from the
// bottom), a centre line and a dB readout under the bars. Three named streams feed it: "Level",
// "Gain Reduction" and "Readout". 150 pixels high and as wide as its bars, both fixed.
// [ui-thread] throughout.
class ThresholdMeter : public ThresholdMeterBase, public MeterUI<DSP::Meter::SingleValueResult> {
public:
    using Provider = DSP::Meter::MeterResultProvider<DSP::Meter::SingleValueResult>;
    static constexpr int32_t kHeight = 150;
    static constexpr const char* kReadoutFontTypeName = "Readout Font";

    ThresholdMeter(Frame* frame, Window* parent, const String& name, Provider* level, Provider* gainReduction,
                   Provider* readout, bool narrow);
    ~ThresholdMeter() override;

    String GetTypeName() const override { return "ThresholdMeter"; }
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnNewResults(Batch& batch, MeterResultTag tag) override;

    void ProcessResults(const Batch& batch);
    void Reset();
    void UpdateWidth();

    Text* GetReadoutText() const { return readout_; }
    int32_t GetBarHeight() const { return barHeight_; }
    const std::vector<int32_t>& GetLevelPositions() const { return levelPositions_; }
    const std::vector<int32_t>& GetGainPositions() const { return gainPositions_; }
    // 1 reduction, 0 boost, per channel.
    const std::vector<int32_t>& GetGainModes() const { return gainModes_; }
    const String& GetCurrentReadout() const { return readoutText_; }

private:
    void RegisterProperties(bool narrow);
    bool UpdateLevel(float value, int channels);
    bool UpdateGainChange(float value, int channels);
    bool UpdateReadout(float value);
    void UpdateLevelChannel(int channel, float value, bool& changed);
    void CentreReadout();
    void PlaceReadoutVertically();
    SliderScaleType ScaleType() const;
    // The provider's name for a role; empty for none.
    String RoleName(const char* role) const;

    uint32_t centerLineColor_ = 0xFF262626u;
    uint32_t levelColor_ = 0x59FFFFFFu;
    uint32_t reductionColor_ = 0xFF800000u;
    uint32_t boostColor_ = 0xFF00FF64u;
    uint32_t readoutColor_ = 0xFFCC0000u;
    uint32_t readoutBoostColor_ = 0xFF00FF64u;
    checked_value<unsigned int> backgroundColor_;
    bool drawCenterLine_ = true;
    bool drawSecondMeters_ = true;
    int32_t barHeight_ = 0;
    std::vector<int32_t> gainPositions_ = std::vector<int32_t>(2, 0);
    std::vector<int32_t> levelPositions_ = std::vector<int32_t>(2, 0);
    uint32_t levelMeterWidth_ = 7;
    uint32_t reductionMeterWidth_ = 7;
    uint32_t levelSpacing_ = 2;
    uint32_t reductionSpacing_ = 2;
    uint32_t footerMargin_ = 0;
    int32_t readoutYOffset_ = 2;
    Text* readout_ = nullptr;
    uint32_t decimals_ = 2;
    std::vector<int32_t> gainModes_ = std::vector<int32_t>(2, 0);
    std::vector<int32_t> lastLevelPositions_ = std::vector<int32_t>(2, 0);
    String readoutText_;
};

// [ui-thread] The meter windows' registration: makes threshold groups built afterwards carry this
// meter instead of the plain one. Call it before the editor's windows are built; calling it again
// changes nothing.
void RegisterMeterTypes();

}  // namespace UI
