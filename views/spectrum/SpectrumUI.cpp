/*
 * Turns analyser results into the curves and the column mapping that the painting code draws from.
 * A new result is copied into the curves, normalised on request and, in mode 5, merged into a
 * maximum; a change of band count or spectrum type rebuilds the mapping before the repaint. Size,
 * sample rate and scale changes rebuild it too, and each rebuild that gets as far as the mapping
 * also restarts the peak holds. Properties supply colours, alphas and key paths to parameters,
 * which take precedence over the controllers in the setup. The setup's callbacks are told which
 * channels are needed and released.
 */
#include "views/spectrum/SpectrumUI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/FreqScale.h"
#include "ui/controls/MagScale.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/palette/Palette.h"

namespace UI {

namespace {

// The smoother of the normalisation peak: 0.1 s at 30 updates per second.
const float kPeakCoefficient = 1.0f - std::exp(-1.0f / (0.1f * 30.0f));
// Only the length at the start: OnNewResults resizes the first two curves to each result's bin
// count and lets the maximum curve grow when it is too short.
constexpr uint32_t kCurveCapacity = 4097;

constexpr const char* kFillLightly = "Draw Band Fill Lightly";
constexpr const char* kFillSolid = "Draw Band Fill Solid";
// SpectrumRendering.cpp looks up this property and the next by its own copies of the names, so the
// spellings must change together.
constexpr const char* kFillColor = "Spectrum Fill Color";
constexpr const char* kPeakColor = "Peak Hold Color";
constexpr const char* kFillBehavior = "Spectrum Fill Behavior";
constexpr const char* kActiveAlpha = "Active Alpha";
constexpr const char* kBackgroundAlpha = "Background Alpha";
constexpr const char* kTrueFillMultiplier = "True Fill Alpha Multiplier [0.0, 1.0]";
constexpr const char* kFillMultiplier = "Fill Alpha Multiplier [0.0, 1.0]";
constexpr const char* kLinearOverlap = "Draw linear overlap on fillLinear()";
constexpr const char* kNormalize = "Normalize Spectrum";

// Edges in Hz, not centres: each bar reaches from one entry to the next, so 26 entries make 25
// bars. BuildColumnMapping uses this table for band types other than 1 and 3.
const float kCritical[26] = {20,   100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480,  1720,
                             2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 20000};
// 20 x 2^(k/3) Hz and 20 x 2^k Hz.
std::array<float, 32> ThirdOctaveBands()
{
    std::array<float, 32> bands{};
    for (size_t k = 0; k < bands.size(); ++k)
        bands[k] = 20.0f * std::pow(2.0f, static_cast<float>(k) / 3.0f);
    return bands;
}
// The last edge, 20 x 2^(31/3), is about 25.8 kHz and so lies above the 20 kHz end of the axis set
// in the constructor.
const std::array<float, 32> kThirdOctave = ThirdOctaveBands();
const float kFullOctave[11] = {20, 40, 80, 160, 320, 640, 1280, 2560, 5120, 10240, 20480};

// Points into the result, so it is valid only as long as the result is. An unknown channel gives
// null, and the caller then leaves its curve's values alone.
const std::vector<float>* ChannelValues(const SpectrumUI::Result& result, int channel)
{
    switch (channel) {
    case 0:
        return &result.fMidResults;
    case 1:
        return &result.fSideResults;
    case 2:
        return &result.fLeftResults;
    case 3:
        return &result.fRightResults;
    default:
        return nullptr;
    }
}

// The first n values of the array, zeros where it is shorter.
void CopyValues(const std::vector<float>& from, std::vector<float>& to, size_t n)
{
    // The target must already hold n values, as nothing is resized here. With 3 source values and
    // n 5, three are copied and two set to zero, so no values of an earlier result remain.
    const size_t have = std::min(from.size(), n);
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(have), to.begin());
    std::fill(to.begin() + static_cast<std::ptrdiff_t>(have), to.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
}

// A value equal to the threshold does not count, and an empty array gives false.
bool AnyAbove(const std::vector<float>& values, float threshold)
{
    return std::any_of(values.begin(), values.end(), [threshold](float v) { return v > threshold; });
}

}  // namespace

// The order matters: properties exist before OnPaletteChanged reads them, and both scales exist
// before Resize and before the first channel is requested.
SpectrumUI::SpectrumUI(Frame* frame, Window* parent, const String& name, const Setup& setup, float sampleRate)
    : Window(frame, parent, name), MeterUI<Result>(this, setup.defaultDelegate, kResultName), m_setup(setup),
      m_sampleRate(sampleRate)
{
    SetDesignerMode(4);
    m_curvePainter = std::make_unique<AGGPainter>(String("Spectrum renderer"), nullptr);
    m_bandsPainter = std::make_unique<AGGPainter>(String("MiniSpectrum Bands Curve"), nullptr);
    RegisterProperties();
    m_freqScale = std::make_unique<FreqScale>("Freq Scale", false);
    m_freqScale->step = 1;
    m_freqScale->SetFrequencyLimits(value_range<float>(20.0f, 20000.0f));
    m_freqScale->SetRange(20.0f, 20000.0f);
    m_freqScale->SetScaleType(3);
    m_magScale = std::make_unique<MagScale>("Mag Scale");
    m_magScale->SetRange(-120.0f, 0.0f);
    // A scale change moves the columns, so the mapping is rebuilt and the window repainted. It
    // also checks the display mode, which the other callers leave out. The handlers are connected
    // after the first ranges are set, so that setup does not trigger them.
    const auto rebuild = [this] {
        RebuildMapping(true);
        InvalidateWhole();
    };
    m_freqScale->Changed.Connect(*this, rebuild);
    m_magScale->Changed.Connect(*this, rebuild);
    m_curveA.assign(kCurveCapacity, 0.0f);
    m_curveB.assign(kCurveCapacity, 0.0f);
    m_curveMax.assign(kCurveCapacity, 0.0f);
    // The flag makes the first measured peak replace the starting value of 1, so the display does
    // not have to creep towards it. The coefficient is about 0.283.
    m_peakSmoother = PeakSmoother{true, 1.0f, kPeakCoefficient};
    Resize(200, 75);
    SetChannel(0);
    OnPaletteChanged();
    SetDesignerMode(0);
}

// The subscriptions go before the setup, whose callbacks and controllers their handlers use.
SpectrumUI::~SpectrumUI()
{
    DropSubscriptions();
    m_setup = Setup();
}

// Declares each property with its default and attaches a handler that copies the value into a
// member or just repaints. The members are what painting reads, apart from the two checked
// colours.
void SpectrumUI::RegisterProperties()
{
    // Connects the effect only when the added property has a signal; without one the member keeps
    // the value it has.
    const auto on = [this](const PropertyHandle& added, auto effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, std::move(effect));
    };
    on(AddBoolProperty(kFillLightly, "Bool", false),
       [this] { m_drawBandFillLightly = GetBoolProperty(kFillLightly).value_or(false); });
    // Read once here, because the handler runs only on a later change.
    m_drawBandFillLightly = GetBoolProperty(kFillLightly).value_or(false);
    on(AddBoolProperty(kFillSolid, "Bool", false), [this] {
        m_drawBandFillSolid = GetBoolProperty(kFillSolid).value_or(false);
        InvalidateWhole();
    });
    // No member keeps this colour or the next: DrawSpectrum reads both from their properties while
    // painting, so a repaint is enough.
    on(AddTypedProperty(kFillColor, "Checked Color", checked_value<unsigned int>()), [this] { InvalidateWhole(); });
    on(AddTypedProperty(kPeakColor, "Checked Color", checked_value<unsigned int>()), [this] { InvalidateWhole(); });
    // The type has to be known to the canvas's registry before the property below refers to it by
    // name.
    if (Canvas* const canvas = GetCanvas())
        RegisterCaselessEnumType<SpectrumFillBehavior>(
            canvas->GetPropertyTypeRegistry(), kFillBehaviorTypeName,
            {"Always fill spectrum", "Never fill spectrum", "Use spectrum fill controller"});
    on(AddTypedProperty(kFillBehavior, kFillBehaviorTypeName, kUseFillController), [this] {
        m_fillBehavior = GetTypedProperty<SpectrumFillBehavior>(kFillBehavior).value_or(kAlwaysFill);
        InvalidateWhole();
    });
    // Pairs each property name with the member it sets, so that one loop can register a colour and
    // its palette counterpart.
    const std::pair<const char*, uint32_t SpectrumUI::*> colours[] = {
        {"Linear Color", &SpectrumUI::m_linearColor},
        {"Linear Peak Color", &SpectrumUI::m_linearPeakColor},
        {"Third Octive Outline Color", &SpectrumUI::m_thirdOctaveOutlineColor},
        {"Third Octave Fill Color", &SpectrumUI::m_thirdOctaveFillColor},
        {"Third Octave Peak Color", &SpectrumUI::m_thirdOctavePeakColor},
        {"Critical Outline Color", &SpectrumUI::m_criticalOutlineColor},
        {"Critical Fill Color", &SpectrumUI::m_criticalFillColor},
        {"Critical Peak Color", &SpectrumUI::m_criticalPeakColor},
        {"Hybrid Color", &SpectrumUI::m_hybridColor},
        {"Guide Line Color", &SpectrumUI::m_guideLineColor},
    };
    // Colours are read at the next paint; their handlers do not repaint.
    for (const auto& [name, member] : colours) {
        // Made as a String of its own because the handlers outlive this local table and capture
        // the name by value.
        const String colourName(name);
        on(AddUIntProperty(colourName, "Color", 0), [this, colourName, member] {
            if (const std::optional<unsigned int> value = GetUIntProperty(colourName))
                this->*member = *value;
        });
        const String paletteName = colourName + " Palette ID";
        // Sets the same member as the plain colour property, so whichever changed last decides.
        // The palette is asked only when the ID changes; an unknown ID, or a missing canvas or
        // palette, leaves the colour as it was.
        on(AddStringProperty(paletteName, "String", String("")), [this, paletteName, member] {
            const std::optional<String> id = GetStringProperty(paletteName);
            Canvas* const canvas = GetCanvas();
            if (!id || canvas == nullptr || canvas->GetPalette() == nullptr)
                return;
            if (const std::optional<uint32_t> colour = canvas->GetPalette()->GetColor(*id))
                this->*member = *colour;
        });
    }
    on(AddUIntProperty(kActiveAlpha, "UInt", 200), [this] {
        m_activeAlpha = GetUIntProperty(kActiveAlpha).value_or(200);
        InvalidateWhole();
    });
    on(AddUIntProperty(kBackgroundAlpha, "UInt", 80), [this] {
        m_backgroundAlpha = GetUIntProperty(kBackgroundAlpha).value_or(80);
        InvalidateWhole();
    });
    on(AddFloatProperty(kTrueFillMultiplier, "Float", 0.25f), [this] {
        // The clamp keeps the product in Times within a byte, which the painting code relies on
        // when it casts alphas to eight bits.
        m_trueFillAlphaMultiplier = std::clamp(GetFloatProperty(kTrueFillMultiplier).value_or(0.0f), 0.0f, 1.0f);
        InvalidateWhole();
    });
    on(AddFloatProperty(kFillMultiplier, "Float", 0.125f), [this] {
        m_fillAlphaMultiplier = std::clamp(GetFloatProperty(kFillMultiplier).value_or(0.0f), 0.0f, 1.0f);
        InvalidateWhole();
    });
    on(AddBoolProperty(kLinearOverlap, "Bool", true), [this] {
        m_drawLinearOverlap = GetBoolProperty(kLinearOverlap).value_or(true);
        InvalidateWhole();
    });
    // Needs no repaint: the flag is applied to the values of the next result, not to the curves
    // already stored.
    on(AddBoolProperty(kNormalize, "Bool", false),
       [this] { m_normalize = GetBoolProperty(kNormalize).value_or(false); });
    // Looks up a parameter by the key path in a property; the member's type decides which kind is
    // searched for. The member is cleared first, so an empty path or a missing canvas leaves it
    // null and the getters below return the setup's controller.
    const auto resolve = [this](const char* property, auto& member) {
        using Param = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = nullptr;
        const std::optional<String> path = GetStringProperty(property);
        Canvas* const canvas = GetCanvas();
        if (path && !path->IsEmpty() && canvas != nullptr)
            member = Controller::KeyValueCoding::FindByKeyPath<Param>(canvas->GetKeyValueRoot(), *path);
    };
    // The lookup is captured by copy, since the local one is gone once this method returns. The
    // same holds for the four handlers after it.
    on(AddStringProperty("Fill Spectrum Controller", "KeyPath", String("")),
       [this, resolve] { resolve("Fill Spectrum Controller", m_fillSpectrumParam); });
    on(AddStringProperty("Spectrum Type Controller", "KeyPath", String("")),
       [this, resolve] { resolve("Spectrum Type Controller", m_spectrumTypeParam); });
    on(AddStringProperty("Display Mode Controller", "KeyPath", String("")),
       [this, resolve] { resolve("Display Mode Controller", m_displayModeParam); });
    on(AddStringProperty("Show Peak Hold Controller", "KeyPath", String("")),
       [this, resolve] { resolve("Show Peak Hold Controller", m_showPeakHoldParam); });
    on(AddStringProperty("Peak Hold Time Controller", "KeyPath", String("")),
       [this, resolve] { resolve("Peak Hold Time Controller", m_peakHoldTimeParam); });
}

// A parameter found through the key-path property wins over the one in the setup, and the result
// is null when neither exists. The four getters below follow the same rule.
Controller::BoolParam* SpectrumUI::FillController() const
{
    return m_fillSpectrumParam != nullptr ? m_fillSpectrumParam : m_setup.fillController;
}
Controller::EnumParam* SpectrumUI::TypeController() const
{
    return m_spectrumTypeParam != nullptr ? m_spectrumTypeParam : m_setup.typeController;
}
Controller::EnumParam* SpectrumUI::DisplayModeController() const
{
    return m_displayModeParam != nullptr ? m_displayModeParam : m_setup.displayModeController;
}
Controller::BoolParam* SpectrumUI::ShowPeakHoldController() const
{
    return m_showPeakHoldParam != nullptr ? m_showPeakHoldParam : m_setup.showPeakHoldController;
}
Controller::EnumParam* SpectrumUI::GetPeakHoldTimeController() const
{
    return m_peakHoldTimeParam != nullptr ? m_peakHoldTimeParam : m_setup.peakHoldTimeController;
}

// No controller is kept apart from mode 0: RebuildMapping leaves the channels untouched when there
// is no mode at all.
std::optional<uint32_t> SpectrumUI::DisplayMode() const
{
    if (Controller::EnumParam* const mode = DisplayModeController())
        return mode->GetValue();
    return std::nullopt;
}

// Without a controller the type is 0, the Linear curve.
uint32_t SpectrumUI::SpectrumType() const
{
    Controller::EnumParam* const type = TypeController();
    return type != nullptr ? type->GetValue() : 0;
}

bool SpectrumUI::ShowPeaks() const
{
    Controller::BoolParam* const show = ShowPeakHoldController();
    return show != nullptr && show->GetValue();
}

// Holds one main channel and tells the owner about changes: the old one is released before the new
// one is requested. The first call has nothing to release, and asking for the current channel
// again does nothing, so callers may repeat it freely.
void SpectrumUI::SetChannel(int channel)
{
    if (m_channelSet && m_channel == channel)
        return;
    if (m_channelSet && m_setup.onChannelReleased)
        m_setup.onChannelReleased(m_channel);
    m_channel = channel;
    m_channelSet = true;
    if (m_setup.onChannelNeeded)
        m_setup.onChannelNeeded(channel);
}

void SpectrumUI::ClearSpectrum()
{
    std::fill(m_curveA.begin(), m_curveA.end(), 0.0f);
    std::fill(m_curveB.begin(), m_curveB.end(), 0.0f);
    InvalidateWhole();
}

// Both scales must know the new size before the mapping is rebuilt, because it asks them for
// pixels. The guard covers a call without an area or before the scales exist.
void SpectrumUI::Layout()
{
    if (GetWidth() <= 0 || GetHeight() <= 0 || !m_freqScale || !m_magScale)
        return;
    m_freqScale->extent = GetWidth();
    m_magScale->pixelCount = GetHeight();
    m_magScale->UpdateRange();
    RebuildMapping(false);
}

// Also called by the constructor, to bring the two alphas in line with their properties. Either
// one falls back to its default when it can't be read.
void SpectrumUI::OnPaletteChanged()
{
    m_activeAlpha = GetUIntProperty(kActiveAlpha).value_or(200);
    m_backgroundAlpha = GetUIntProperty(kBackgroundAlpha).value_or(80);
}

bool SpectrumUI::OnMouseMove(const Point& point, uint32_t modifiers)
{
    Point at = point;
    m_mouseMoved.Emit(at, modifiers);
    return false;
}

void SpectrumUI::OnResultDelegatesChanged(std::vector<Provider*> providers)
{
    if (!providers.empty() && providers.front() != nullptr) {
        // The first provider's rate stands for all of them. A bin's frequency depends on it, so a
        // new rate moves the bins to other columns; an empty list or a null first entry keeps the
        // old rate.
        const float rate = providers.front()->GetSampleRate();
        if (rate != m_sampleRate) {
            m_sampleRate = rate;
            RebuildMapping(false);
        }
    }
    SetChannel(0);
}

// Takes only the newest result of the batch and skips the older ones. The steps build on each
// other: copy, test for signal, normalise, merge, then remap and repaint.
void SpectrumUI::OnNewResults(Batch& batch, MeterResultTag)
{
    if (!IsVisibleOnScreen() || !m_channelSet || GetCanvas() == nullptr || batch.empty() || batch.back() == nullptr)
        return;
    const Result& result = *batch.back();
    // A real transform of this size has half as many bins plus one: 2048 gives 1025.
    const size_t n = result.uFFTSize / 2 + 1;
    const auto type = static_cast<int>(SpectrumType());
    const std::optional<uint32_t> mode = DisplayMode();
    const bool twoCurves = mode == 5u || mode == 6u;
    m_curveA.resize(n);
    m_curveB.resize(n);
    if (const std::vector<float>* values = ChannelValues(result, m_channel))
        CopyValues(*values, m_curveA, n);
    // The second curve holds the side channel in mode 6 and the right channel in mode 5.
    // RebuildMapping picks the matching channel, mid or left, for the first curve.
    if (mode == 6u)
        CopyValues(result.fSideResults, m_curveB, n);
    else if (mode == 5u)
        CopyValues(result.fRightResults, m_curveB, n);
    // Tested on the raw values, before normalising could lift faint noise above the threshold. The
    // second curve counts only in the modes that fill it.
    const bool signal =
        AnyAbove(m_curveA, Result::kSilenceThreshold) || (twoCurves && AnyAbove(m_curveB, Result::kSilenceThreshold));
    // Silence is left out so that it neither pulls the smoothed peak down nor gets blown up by the
    // division.
    if (signal && m_normalize) {
        float peak = m_curveA.empty() ? 0.0f : *std::max_element(m_curveA.begin(), m_curveA.end());
        // One peak for both curves keeps their relative levels when they are divided.
        if (twoCurves && !m_curveB.empty())
            peak = std::max(peak, *std::max_element(m_curveB.begin(), m_curveB.end()));
        if (m_peakSmoother.first) {
            m_peakSmoother.value = peak;
            m_peakSmoother.first = false;
        }
        // Moves the stored peak part of the way to the new one: from 1.0 with a new peak of 0.5 it
        // goes to about 0.858. After a sudden rise the divisor is therefore still too small, and
        // values can briefly exceed 1.
        m_peakSmoother.value += (peak - m_peakSmoother.value) * m_peakSmoother.coefficient;
        if (m_peakSmoother.value > 0.0f) {
            const float divisor = m_peakSmoother.value;
            for (float& v : m_curveA)
                v /= divisor;
            if (twoCurves) {
                for (float& v : m_curveB)
                    v /= divisor;
            }
        }
    }
    // Comes after normalising, so the maximum is made of the same values the two curves now hold.
    if (mode == 5u) {
        if (m_curveMax.size() < n)
            m_curveMax.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_curveMax[i] = m_curveB[i] > m_curveA[i] ? m_curveB[i] : m_curveA[i];
    }
    // A band count of 0 means the result doesn't state one, and the known count stays. The rebuild
    // comes before the repaint, so the next paint finds a mapping that fits the new curve.
    if ((result.uBands != 0 && result.uBands != m_binCount) || type != m_mappedType) {
        if (result.uBands != 0)
            m_binCount = result.uBands;
        m_mappedType = type;
        RebuildMapping(false);
    }
    // The stored flag allows one more repaint after the signal ends, which draws the silent curve;
    // after that, silence causes no further painting here.
    if (signal || m_hadSignal)
        InvalidateWhole();
    m_hadSignal = signal;
    m_resultsProcessed.Emit();
}

// Rebuilds the mapping and restarts the peak holds. With the flag set it first brings the
// requested channels in line with the display mode, and this happens even when no bins are known
// yet.
void SpectrumUI::RebuildMapping(bool checkDisplayMode)
{
    // The bounds include both ends: x from 10 to 209 is 200 pixels wide.
    const int32_t width = GetBounds().x2 - GetBounds().x1 + 1;
    if (width <= 0)
        return;
    if (checkDisplayMode) {
        if (const std::optional<uint32_t> mode = DisplayMode()) {
            // Mode 6 needs mid and side, mode 5 needs left and right. SetChannel tracks just one
            // channel, so the second is requested directly, and a flag remembers it for release
            // once the mode is neither 5 nor 6.
            if (*mode == 6) {
                SetChannel(0);
                if (m_setup.onChannelNeeded)
                    m_setup.onChannelNeeded(1);
                m_hybridActive = true;
            } else if (*mode == 5) {
                SetChannel(2);
                if (m_setup.onChannelNeeded)
                    m_setup.onChannelNeeded(3);
                m_maximumActive = true;
            } else if (m_hybridActive) {
                m_hybridActive = false;
                if (m_setup.onChannelReleased)
                    m_setup.onChannelReleased(1);
            } else if (m_maximumActive) {
                m_maximumActive = false;
                if (m_setup.onChannelReleased)
                    m_setup.onChannelReleased(3);
            }
        }
    }
    if (m_binCount == 0)
        return;
    BuildColumnMapping();
    // Twice the height lies well below the visible area, so the first curve drawn catches the
    // holds at once and no old peaks show in the new columns.
    const int32_t below = 2 * GetHeight();
    // The 20 spare entries match those of m_binsPerColumn, because RenderSpectrum indexes both
    // arrays with the same column.
    m_peakHoldY.assign(static_cast<size_t>(width) + 20, below);
    m_peakHoldAge.assign(static_cast<size_t>(width) + 20, 0);
    m_startPeakY = below;
    m_endPeakY = below;
    m_lastTick = 0;
}

// Fills m_columnOfBin in one of two ways: for type 0 with a column for each bin, for the band
// types with the pixel of each band edge. The painting code tells them apart by m_mappedType, so
// the type must be set before this is called.
void SpectrumUI::BuildColumnMapping()
{
    const int32_t width = GetWidth();
    if (width <= 0)
        return;
    m_columnOfBin.assign(m_binCount, 0);
    // Band types leave these counts at zero, but the array must still not be empty, since
    // DrawBandSpectrum draws nothing without it.
    m_binsPerColumn.assign(static_cast<size_t>(width) + 20, 0);
    if (m_mappedType == 0) {
        // A lower limit above the upper one means an empty axis: without the scale's parameters,
        // no bin lands on a column inside the window.
        float lo = 1.0f;
        float hi = 0.0f;
        if (m_freqScale->GetLowerParam() && m_freqScale->GetUpperParam()) {
            lo = m_freqScale->GetRange().first;
            hi = m_freqScale->GetRange().second;
        }
        bool reachedTop = false;
        for (uint32_t i = 0; i < m_binCount; ++i) {
            // Spreads the bins evenly from 0 Hz up to half the sample rate: with 1024 bins at
            // 48000 Hz, bin 512 lies at 12000 Hz.
            const float f = static_cast<float>(i) / static_cast<float>(m_binCount) * (m_sampleRate * 0.5f);
            int column = 0;
            if (f < lo) {
                column = -1;
            } else if (f >= hi) {
                // The first bin at or above the limit gets column width and closes the curve
                // there. Later ones get width + 21, beyond the width + 20 that RenderSpectrum
                // accepts, which ends its walk.
                column = reachedTop ? width + 21 : width;
                reachedTop = true;
            } else {
                column = m_freqScale->FrequencyToPixel(f, true).first;
            }
            m_columnOfBin[i] = column;
            // Bins from the upper limit on are not counted, so column width stays at 0 and ends
            // the column walk. The other counts tell RenderSpectrum how many bins to take for each
            // column.
            if (column >= 0 && column < width + 1 && !reachedTop)
                ++m_binsPerColumn[static_cast<size_t>(column)];
        }
        return;
    }
    const float* table = kCritical;
    size_t count = std::size(kCritical);
    if (m_mappedType == 1) {
        table = kThirdOctave.data();
        count = kThirdOctave.size();
    } else if (m_mappedType == 3) {
        table = kFullOctave;
        count = std::size(kFullOctave);
    }
    // The length changes from the bin count to the number of edges, and DrawBandSpectrum derives
    // its number of bars from it.
    m_columnOfBin.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_columnOfBin[i] = m_freqScale->FrequencyToPixel(table[i], true).first;
}

}  // namespace UI
