#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/spectrum/SpectrumMeterResult.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "views/meters/MeterUI.h"

namespace Controller {
class BoolParam;
class EnumParam;
}  // namespace Controller

namespace UI {

class AGGPainter;
class DrawContext;
class FreqScale;
class MagScale;

// The spectrum analyser's picture: the delivered spectrum as a curve over a frequency axis
// (optionally filled, with min-max strokes where bins share a column and a per-column peak hold),
// or as one bar per band in the band types, the louder of two channels in "Stereo Maximum" and a
// band around the mid curve in "Hybrid Stereo Width". Five element parameters, reached by key
// path or given in the set-up block, choose what is shown. Bound by "Spectral Data Result
// Delegate" or the block's default delegate. [ui-thread] throughout.
class SpectrumUI : public Window, public MeterUI<DSP::Meter::SpectrumMeter::SpectrumMeterResult> {
public:
    using Result = DSP::Meter::SpectrumMeter::SpectrumMeterResult;

    enum SpectrumFillBehavior : uint32_t { kAlwaysFill = 0, kNeverFill = 1, kUseFillController = 2 };
    static constexpr const char* kFillBehaviorTypeName = "Spectrum Fill Behavior";
    static constexpr const char* kResultName = "Spectral Data";

    // What an owner hands the display; the layout factory passes an empty one.
    struct Setup {
        Controller::BoolParam* fillController = nullptr;
        Controller::EnumParam* typeController = nullptr;
        Controller::EnumParam* displayModeController = nullptr;
        Controller::BoolParam* showPeakHoldController = nullptr;
        Controller::EnumParam* peakHoldTimeController = nullptr;
        DSP::Meter::MeterResultDelegate<Result>* defaultDelegate = nullptr;
        std::function<void(int)> onChannelNeeded;
        std::function<void(int)> onChannelReleased;
    };

    // The points of one walked curve, pixel centres, in drawing order.
    struct CurvePoints {
        std::vector<float> x;
        std::vector<float> y;
        unsigned count() const { return static_cast<unsigned>(x.size()); }
    };

    SpectrumUI(Frame* frame, Window* parent, const String& name, const Setup& setup, float sampleRate);
    ~SpectrumUI() override;

    String GetTypeName() const override { return "Spectrum"; }
    void Paint(DrawContext& dc) override;
    void Layout() override;
    void OnPaletteChanged() override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    virtual void ClearSpectrum();
    virtual void DrawSpectrumCurve(DrawContext& dc, uint32_t elapsed, const std::vector<float>& curve,
                                   uint32_t binCount, std::optional<uint32_t> lineColor = std::nullopt,
                                   std::optional<uint32_t> peakColor = std::nullopt);

    void OnResultDelegatesChanged(std::vector<Provider*> providers) override;
    void OnNewResults(Batch& batch, MeterResultTag tag) override;

    void SetChannel(int channel);
    void RebuildMapping(bool checkDisplayMode);
    void ResetPeakHold();

    // Walks one curve, moves the peak hold and, unless suppressLines, strokes the curve and the
    // peak-hold line. The returned points stay valid until the next walk.
    const CurvePoints& RenderSpectrum(DrawContext& dc, uint32_t elapsed, const std::vector<float>& curve,
                                      uint32_t binCount, std::optional<uint32_t> lineColor,
                                      std::optional<uint32_t> peakColor, bool suppressLines, bool drawOverlap);

    Signal<Point&, unsigned int>& GetMouseMovedSignal() { return m_mouseMoved; }
    Signal<>& GetResultsProcessedSignal() { return m_resultsProcessed; }

    FreqScale& GetFreqScale() const { return *m_freqScale; }
    MagScale& GetMagScale() const { return *m_magScale; }
    const std::vector<int>& GetColumnOfBin() const { return m_columnOfBin; }
    const std::vector<uint32_t>& GetBinsPerColumn() const { return m_binsPerColumn; }
    const std::vector<float>& GetCurveA() const { return m_curveA; }
    const std::vector<float>& GetCurveB() const { return m_curveB; }
    const std::vector<float>& GetCurveMax() const { return m_curveMax; }
    const std::vector<int>& GetPeakHoldY() const { return m_peakHoldY; }
    const std::vector<uint32_t>& GetPeakHoldAge() const { return m_peakHoldAge; }
    uint32_t GetBinCount() const { return m_binCount; }
    float GetSampleRate() const { return m_sampleRate; }
    int GetMappedType() const { return m_mappedType; }
    int GetPeakHoldMs() const { return m_peakHoldMs; }
    int GetChannel() const { return m_channel; }
    float GetFillAlphaMultiplier() const { return m_fillAlphaMultiplier; }
    float GetTrueFillAlphaMultiplier() const { return m_trueFillAlphaMultiplier; }
    float GetNormalizationDivisor() const { return m_peakSmoother.value; }
    bool IsHybridActive() const { return m_hybridActive; }
    bool IsMaximumActive() const { return m_maximumActive; }
    Controller::EnumParam* GetPeakHoldTimeController() const;
    // The points of the last walked curve.
    const CurvePoints& GetLinePoints() const { return m_linePoints; }
    const CurvePoints& GetPeakPoints() const { return m_peakPoints; }

    // The hold times by the peak-hold time controller's value; 0 holds forever.
    static constexpr int kPeakHoldTimes[6] = {5, 250, 500, 1000, 5000, 0};

private:
    struct PeakSmoother {
        bool first = true;
        float value = 1.0f;
        float coefficient = 0.0f;
    };

    void RegisterProperties();
    void BuildColumnMapping();
    void DrawSpectrum(DrawContext& dc);
    void DrawFilledSpectrum(DrawContext& dc, uint32_t elapsed, const std::vector<float>& curve, uint32_t binCount,
                            std::optional<uint32_t> lineColor, std::optional<uint32_t> peakColor);
    void DrawHybridSpectrum(DrawContext& dc, uint32_t elapsed, uint32_t binCount);
    void DrawBandSpectrum(DrawContext& dc, bool criticalColours, uint32_t elapsed);
    void UpdateHold(int& held, uint32_t& age, double row, uint32_t elapsed) const;
    bool ShowPeaks() const;
    std::optional<uint32_t> DisplayMode() const;
    uint32_t SpectrumType() const;
    // The line colour of the Linear curve with its alpha in the top byte.
    uint32_t LineColor(std::optional<uint32_t> given, bool showPeaks) const;
    uint32_t PeakColor(std::optional<uint32_t> given) const;
    Controller::BoolParam* FillController() const;
    Controller::EnumParam* TypeController() const;
    Controller::EnumParam* DisplayModeController() const;
    Controller::BoolParam* ShowPeakHoldController() const;

    Signal<Point&, unsigned int> m_mouseMoved;
    Signal<> m_resultsProcessed;
    Setup m_setup;
    uint32_t m_lastTick = 0;
    uint32_t m_binCount = 0;
    float m_sampleRate;
    bool m_hybridActive = false;
    bool m_maximumActive = false;
    float m_trueFillAlphaMultiplier = 0.25f;
    float m_fillAlphaMultiplier = 0.125f;
    bool m_drawLinearOverlap = true;
    uint32_t m_activeAlpha = 200;
    uint32_t m_backgroundAlpha = 80;
    bool m_normalize = false;
    PeakSmoother m_peakSmoother;
    bool m_hadSignal = false;
    uint32_t m_linearColor = 0xFFBBBBBBu;
    uint32_t m_linearPeakColor = 0xFFBBBBBBu;
    uint32_t m_thirdOctaveOutlineColor = 0xFFBBBBBBu;
    uint32_t m_thirdOctaveFillColor = 0xFFBBBBBBu;
    uint32_t m_thirdOctavePeakColor = 0xFFBBBBBBu;
    uint32_t m_criticalOutlineColor = 0xFFBBBBBBu;
    uint32_t m_criticalFillColor = 0xFFBBBBBBu;
    uint32_t m_criticalPeakColor = 0xFFBBBBBBu;
    uint32_t m_hybridColor = 0xFFBBBBBBu;
    uint32_t m_guideLineColor = 0xFFBBBBBBu;
    std::unique_ptr<FreqScale> m_freqScale;
    std::unique_ptr<MagScale> m_magScale;
    std::vector<int> m_columnOfBin;
    std::vector<uint32_t> m_binsPerColumn;
    std::vector<float> m_curveA;
    std::vector<float> m_curveB;
    std::vector<float> m_curveMax;
    std::vector<int> m_peakHoldY;
    std::vector<uint32_t> m_peakHoldAge;
    int m_mappedType = 0;
    int m_peakHoldMs = 0;
    int m_channel = 0;
    bool m_channelSet = false;
    bool m_drawBandFillLightly = false;
    bool m_drawBandFillSolid = false;
    SpectrumFillBehavior m_fillBehavior = kUseFillController;
    Controller::BoolParam* m_fillSpectrumParam = nullptr;
    Controller::EnumParam* m_spectrumTypeParam = nullptr;
    Controller::EnumParam* m_displayModeParam = nullptr;
    Controller::BoolParam* m_showPeakHoldParam = nullptr;
    Controller::EnumParam* m_peakHoldTimeParam = nullptr;
    // The drawing's own: the two curve points outside the pixel columns and their holds.
    int m_startPeakY = 0;
    int m_endPeakY = 0;
    uint32_t m_startPeakAge = 0;
    uint32_t m_endPeakAge = 0;
    // Reused by every walk, so that a paint allocates nothing once the width has been seen.
    CurvePoints m_linePoints;
    CurvePoints m_sidePoints;
    CurvePoints m_peakPoints;
    std::vector<float> m_polygonX;
    std::vector<float> m_polygonY;
    // Named once; each paint only hands them the draw context's helper.
    std::unique_ptr<AGGPainter> m_curvePainter;
    std::unique_ptr<AGGPainter> m_bandsPainter;
};

}  // namespace UI
