// What the spectrum display paints: the Linear curve, its fill, min-max strokes and peak hold,
// the band bars, and the two two-channel modes.
#include <algorithm>
#include <cmath>
#include <utility>

#include "controller/ParamTypes.h"
#include "platform/system/TickCount.h"
#include "ui/controls/FreqScale.h"
#include "ui/controls/MagScale.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/spectrum/SpectrumUI.h"

namespace UI {

namespace {

// Built on the first call and kept, so each paint reuses one String instead of making a new key
// for the property lookup in DrawSpectrum.
const String& FillColorName()
{
    static const String name("Spectrum Fill Color");
    return name;
}
const String& PeakColorName()
{
    static const String name("Peak Hold Color");
    return name;
}

// The painter, given the helper of this paint's context: a memory context's, else none.
AGGPainter& Attach(AGGPainter& painter, DrawContext& dc)
{
    painter.renderHelper.reset();
    if (auto* memory = dynamic_cast<BaseMemoryDrawContext*>(&dc))
        painter.AttachToDrawContext(*memory);
    return painter;
}

// Replaces the top byte and keeps the lower 24 bits: 0xFF102030 with alpha 0x80 gives 0x80102030.
// Only the low byte of the alpha counts.
uint32_t WithAlpha(uint32_t color, uint32_t alpha)
{
    return (color & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// Scales an alpha byte and cuts off the fraction: 200 at 0.125 gives 25. There is no upper clamp,
// so the result stays within a byte only for multipliers up to 1; the property handlers in
// SpectrumUI.cpp clamp theirs to 0..1.
uint32_t Times(uint32_t alpha, float multiplier)
{
    return static_cast<uint32_t>(static_cast<float>(alpha & 0xFFu) * multiplier);
}

// The half pixel moves a whole column or row number to the middle of its pixel, where the
// anti-aliased painter puts the line. Code that reads the points back, such as the fill polygon,
// gets the shifted values.
void Append(SpectrumUI::CurvePoints& points, double x, double y)
{
    points.x.push_back(static_cast<float>(x + 0.5));
    points.y.push_back(static_cast<float>(y + 0.5));
}

// Empties the buffers as well as making room. The vectors are members, so their memory is reused
// from paint to paint.
void Reserve(SpectrumUI::CurvePoints& points, size_t count)
{
    points.x.clear();
    points.y.clear();
    points.x.reserve(count);
    points.y.reserve(count);
}

}  // namespace

// The spectrum goes down first, so whatever the base class paints lies on top of it.
void SpectrumUI::Paint(DrawContext& dc)
{
    DrawSpectrum(dc);
    Window::Paint(dc);
}

// Rows grow downwards, so a held row at or below the new one means the level has caught up: the
// hold jumps to it and its age restarts. With held 40 and row 30.7 it becomes 30. Otherwise it
// waits until the age passes the hold time, then sinks one row per call, since the age is not
// reset while it sinks. A hold time of 0 never lets it sink.
void SpectrumUI::UpdateHold(int& held, uint32_t& age, double row, uint32_t elapsed) const
{
    if (static_cast<double>(held) >= row) {
        age = 0;
        held = static_cast<int>(row);
    } else if (m_peakHoldMs != 0 && age > static_cast<uint32_t>(m_peakHoldMs)) {
        held += 1;
    } else {
        age += elapsed;
    }
}

void SpectrumUI::ResetPeakHold()
{
    // The bottom row counts as no peak: a curve inside the window lies at or above it, so the next
    // UpdateHold takes the curve's row.
    std::fill(m_peakHoldY.begin(), m_peakHoldY.end(), GetHeight());
    std::fill(m_peakHoldAge.begin(), m_peakHoldAge.end(), 0u);
    m_startPeakAge = 0;
    m_endPeakAge = 0;
    InvalidateWhole();
}

// A given colour is used with its own alpha. Otherwise the curve gets the active alpha, halved
// while peaks are shown so that the peak line stands out: 200 becomes 100.
uint32_t SpectrumUI::LineColor(std::optional<uint32_t> given, bool showPeaks) const
{
    if (given)
        return *given;
    const uint32_t alpha = m_activeAlpha & 0xFFu;
    return WithAlpha(m_linearColor, showPeaks ? alpha / 2 : alpha);
}

uint32_t SpectrumUI::PeakColor(std::optional<uint32_t> given) const
{
    return given ? *given : WithAlpha(m_linearPeakColor, m_activeAlpha);
}

// Runs once per paint and does the timing before it picks a drawing mode, because the modes age
// the peak holds by the elapsed time passed to them.
void SpectrumUI::DrawSpectrum(DrawContext& dc)
{
    if (Controller::EnumParam* const time = GetPeakHoldTimeController()) {
        // A value beyond the table has no hold time of its own: the last one stays.
        const uint32_t index = time->GetValue();
        // Compared with the current time so that the holds are cleared only on a real change, not
        // on every paint.
        if (index < std::size(kPeakHoldTimes) && kPeakHoldTimes[index] != m_peakHoldMs) {
            m_peakHoldMs = kPeakHoldTimes[index];
            ResetPeakHold();
        }
    }
    const uint32_t now = Win::GetTickCount();
    // The tick count wraps round to a small number; such a paint counts as no time passed instead
    // of a huge unsigned difference.
    const uint32_t elapsed = now < m_lastTick ? 0 : now - m_lastTick;
    // Stored before the early return below, so time spent without a mapping is not added to the
    // holds later.
    m_lastTick = now;
    if (m_columnOfBin.empty())
        return;
    bool fill = true;
    if (m_fillBehavior == kNeverFill)
        fill = false;
    else if (m_fillBehavior == kUseFillController)
        fill = FillController() == nullptr || FillController()->GetValue();
    // Band types ignore both the fill choice and the display mode. Type 1 takes the third-octave
    // colours, the other band types take the critical ones.
    if (m_mappedType != 0) {
        DrawBandSpectrum(dc, m_mappedType != 1, elapsed);
        return;
    }
    // An empty mode equals neither 5 nor 6, so without a controller the plain curve of m_curveA is
    // drawn.
    const std::optional<uint32_t> mode = DisplayMode();
    if (mode == 6u) {
        DrawHybridSpectrum(dc, elapsed, m_binCount);
        return;
    }
    const std::vector<float>& curve = mode == 5u ? m_curveMax : m_curveA;
    if (fill) {
        // These stay empty unless the property holds a valid colour; LineColor and PeakColor then
        // fall back to the members.
        std::optional<uint32_t> line;
        std::optional<uint32_t> peak;
        if (const auto set = GetCheckedUIntProperty(FillColorName()); set && set->IsValid())
            line = set->Get();
        if (const auto set = GetCheckedUIntProperty(PeakColorName()); set && set->IsValid())
            peak = set->Get();
        DrawFilledSpectrum(dc, elapsed, curve, m_binCount, line, peak);
    } else {
        DrawSpectrumCurve(dc, elapsed, curve, m_binCount);
    }
}

void SpectrumUI::DrawSpectrumCurve(DrawContext& dc, uint32_t elapsed, const std::vector<float>& curve,
                                   uint32_t binCount, std::optional<uint32_t> lineColor,
                                   std::optional<uint32_t> peakColor)
{
    RenderSpectrum(dc, elapsed, curve, binCount, lineColor, peakColor, false, true);
}

// Walks the bins from left to right in two stages. While a column holds at most one bin, each bin
// gives a point; from the first crowded column on, each column gives its highest value as a point
// and a vertical stroke down to its lowest. Points are appended one step late, because a stroke
// needs the previous column. The result refers to m_linePoints, so the next call overwrites it; it
// is filled even when the lines are suppressed.
const SpectrumUI::CurvePoints& SpectrumUI::RenderSpectrum(DrawContext& dc, uint32_t elapsed,
                                                          const std::vector<float>& curve, uint32_t binCount,
                                                          std::optional<uint32_t> lineColor,
                                                          std::optional<uint32_t> peakColor, bool suppressLines,
                                                          bool drawOverlap)
{
    const int32_t W = GetWidth();
    const size_t room = 2 * (static_cast<size_t>(std::max(W, 0)) + 2);
    Reserve(m_linePoints, room);
    Reserve(m_peakPoints, room);
    // A curve longer than the mapping belongs to a size not mapped yet, so nothing is drawn until
    // the mapping has caught up.
    if (m_columnOfBin.empty() || m_binsPerColumn.empty() || m_columnOfBin.size() < m_curveA.size())
        return m_linePoints;
    AGGPainter& painter = Attach(*m_curvePainter, dc);
    const bool showPeaks = ShowPeaks();
    const uint32_t line = LineColor(lineColor, showPeaks);
    const uint32_t peak = PeakColor(peakColor);
    // Taken from the final line alpha, so the strokes dim with the line: at a multiplier of 0.25
    // an alpha of 200 gives 50, and 100 gives 25.
    const uint32_t strokeAlpha = Times(line >> 24, m_trueFillAlphaMultiplier);

    const double nyquist = static_cast<double>(m_sampleRate) * 0.5;
    const double entries = static_cast<double>(m_columnOfBin.size());
    // Must stay the same formula as in BuildColumnMapping, or the points at the two ends would not
    // fit the columns between them.
    const auto frequency = [&](size_t k) { return static_cast<double>(k) / entries * nyquist; };
    const auto row = [&](float v) { return m_magScale->DecibelsToPixel(AmplitudeToDecibels(v), false); };
    const auto x = [&](double f) { return m_freqScale->FrequencyToPosition(f); };
    const size_t bins = std::min<size_t>({binCount, curve.size(), m_columnOfBin.size()});
    const auto columnCount = static_cast<int32_t>(m_binsPerColumn.size());
    const auto held = [&](int32_t column) {
        return column >= 0 && column < columnCount ? m_peakHoldY[static_cast<size_t>(column)] : GetHeight();
    };

    double prevX = 0.0;
    double prevY = 0.0;
    double prevBottom = 0.0;
    double prevPeakX = 0.0;
    double prevPeakY = 0.0;
    int32_t lastColumn = -1;
    bool started = false;
    bool lastSkipped = false;
    size_t k = 0;
    int32_t c = 0;
    for (; k < bins; ++k) {
        c = m_columnOfBin[k];
        // Column -1 marks a bin below the axis. It gives no point, but the last such bin still
        // serves as the start of the curve.
        if (c == -1) {
            lastSkipped = true;
            continue;
        }
        lastSkipped = false;
        // Stops at the first column with two or more bins, or at the marker past the right edge.
        // Here k is the first bin of column c, which is where the second stage takes over.
        if (c < 0 || c >= W + 20 || c >= columnCount || m_binsPerColumn[static_cast<size_t>(c)] >= 2)
            break;
        // Column W belongs to the first bin at or above the upper limit. Its point goes to its
        // true position rather than to a whole column, so the last segment leaves the window at
        // the right slope.
        const bool endBin = c == W;
        const double y = row(curve[k]);
        double endX = 0.0;
        if (endBin)
            endX = x(frequency(k));
        UpdateHold(m_peakHoldY[static_cast<size_t>(c)], m_peakHoldAge[static_cast<size_t>(c)], y, elapsed);
        if (!started) {
            // With an axis from 0 Hz the first bin has nothing before it: the curve starts at the
            // bin's own value.
            const double before = k > 0 ? frequency(k - 1) : frequency(k);
            // Starting from the bin before the first visible one lets the line enter from the left
            // edge. The floor keeps the frequency above zero when that bin is bin 0.
            prevX = x(std::max(before, 0.000001));
            prevY = k > 0 ? row(curve[k - 1]) : y;
            // This point lies before the first column and has no entry in m_peakHoldY, hence a
            // hold of its own. The end point has one as well.
            UpdateHold(m_startPeakY, m_startPeakAge, prevY, elapsed);
            prevPeakX = prevX;
            prevPeakY = m_startPeakY;
            started = true;
        }
        if (showPeaks)
            Append(m_peakPoints, prevPeakX, prevPeakY);
        Append(m_linePoints, prevX, prevY);
        if (endBin) {
            UpdateHold(m_endPeakY, m_endPeakAge, y, elapsed);
            if (showPeaks)
                Append(m_peakPoints, endX, m_endPeakY);
            Append(m_linePoints, endX, y);
        }
        prevX = c;
        prevY = y;
        prevPeakX = c;
        prevPeakY = m_peakHoldY[static_cast<size_t>(c)];
        lastColumn = c;
    }
    // Either the bins all lie below the axis or there were none. Callers take an empty result as
    // nothing to fill.
    if (lastSkipped || (!started && k >= bins)) {
        m_linePoints.x.clear();
        m_linePoints.y.clear();
        return m_linePoints;
    }

    // The last single point has no height of its own, so the first stroke after it has length
    // zero.
    prevBottom = prevY;
    // A one-pixel vertical line, not anti-aliased: filled as a one-column rectangle, which costs
    // no rasterisation at any display scale.
    const auto stroke = [&](double column, double from, double to) {
        if (drawOverlap && std::fabs(to - from) >= 1.0) {
            const int32_t at = static_cast<int32_t>(column);
            const auto a = static_cast<int32_t>(from);
            const auto b = static_cast<int32_t>(to);
            dc.DrawRect(Rect(at, at, std::min(a, b), std::max(a, b)), DrawContext::kFill, line,
                        static_cast<uint8_t>(strokeAlpha));
        }
    };
    bool anyColumn = false;
    size_t next = k;
    for (; c >= 0 && c < W + 2 && c < columnCount && next < bins; ++c) {
        const uint32_t n = m_binsPerColumn[static_cast<size_t>(c)];
        // A column without bins ends the walk; column W is such a one, because bins from the upper
        // limit on are not counted.
        if (n == 0)
            break;
        const size_t end = std::min(bins, next + n);
        // The columns rise with the bins, so each column's bins are the next n in a row. The cut
        // at bins keeps a short curve from being read past its end.
        const auto [low, high] = std::minmax_element(curve.begin() + static_cast<std::ptrdiff_t>(next),
                                                     curve.begin() + static_cast<std::ptrdiff_t>(end));
        next = end;
        const double yTop = row(*high);
        const double yBottom = row(*low);
        UpdateHold(m_peakHoldY[static_cast<size_t>(c)], m_peakHoldAge[static_cast<size_t>(c)], yTop, elapsed);
        // The very first visible column is already crowded. It becomes its own predecessor, so its
        // point is appended twice and its first stroke is empty.
        if (!started) {
            prevX = c;
            prevY = yTop;
            prevBottom = yTop;
            prevPeakX = c;
            prevPeakY = m_peakHoldY[static_cast<size_t>(c)];
            started = true;
        }
        if (showPeaks)
            Append(m_peakPoints, prevPeakX, prevPeakY);
        Append(m_linePoints, prevX, prevY);
        stroke(prevX, prevBottom, prevY);
        prevX = c;
        prevY = yTop;
        prevBottom = yBottom;
        prevPeakX = c;
        prevPeakY = m_peakHoldY[static_cast<size_t>(c)];
        lastColumn = c;
        anyColumn = true;
    }
    if (anyColumn) {
        // The late append leaves the last column pending; its point and its stroke are added here.
        Append(m_peakPoints, prevPeakX, prevPeakY);
        Append(m_linePoints, prevX, prevY);
        stroke(prevX, prevBottom, prevY);
    }
    // Carries both lines level past the right edge, so the curve and the fill made from it leave
    // no gap there.
    Append(m_peakPoints, W + 1, held(lastColumn));
    Append(m_linePoints, W + 1, prevY);

    if (!suppressLines) {
        if (m_linePoints.count() >= 2)
            painter.DrawPolyline(m_linePoints.x.data(), m_linePoints.y.data(), m_linePoints.count(), 1.05f, line,
                                 0.75f);
        if (showPeaks && m_peakPoints.count() >= 2)
            painter.DrawPolyline(m_peakPoints.x.data(), m_peakPoints.y.data(), m_peakPoints.count(), 1.05f, peak,
                                 0.75f);
    }
    return m_linePoints;
}

// RenderSpectrum draws the lines and hands back their points; closed along the bottom edge, these
// make the fill. The colours are resolved first so that line and fill share one. The fill uses a
// painter of its own, since RenderSpectrum attaches the curve painter.
void SpectrumUI::DrawFilledSpectrum(DrawContext& dc, uint32_t elapsed, const std::vector<float>& curve,
                                    uint32_t binCount, std::optional<uint32_t> lineColor,
                                    std::optional<uint32_t> peakColor)
{
    AGGPainter& painter = Attach(*m_bandsPainter, dc);
    if (m_columnOfBin.empty() || m_binsPerColumn.empty())
        return;
    const uint32_t line = LineColor(lineColor, ShowPeaks());
    const uint32_t peak = PeakColor(peakColor);
    const CurvePoints& points = RenderSpectrum(dc, elapsed, curve, binCount, line, peak, false, m_drawLinearOverlap);
    // Only a memory context provides a render helper; without one the fill is left out.
    if (points.count() == 0 || !painter.renderHelper)
        return;
    // Copied because the two bottom corners are added, which must not end up in the line points.
    m_polygonX.assign(points.x.begin(), points.x.end());
    m_polygonY.assign(points.y.begin(), points.y.end());
    m_polygonX.push_back(static_cast<float>(GetWidth()));
    m_polygonY.push_back(static_cast<float>(GetHeight()));
    m_polygonX.push_back(0.0f);
    m_polygonY.push_back(static_cast<float>(GetHeight()));
    const uint32_t alpha = m_drawBandFillSolid ? 255u : Times(m_activeAlpha, m_fillAlphaMultiplier);
    painter.renderHelper->AddPolygon(m_polygonX.data(), m_polygonY.data(), static_cast<unsigned>(m_polygonX.size()));
    painter.renderHelper->RenderCoverage(AGGColor(WithAlpha(line, alpha)));
}

// Draws the mid curve with a band around it whose width follows the side level. Both walks use the
// same mapping, so points with the same index share an x.
void SpectrumUI::DrawHybridSpectrum(DrawContext& dc, uint32_t elapsed, uint32_t binCount)
{
    AGGPainter& painter = Attach(*m_bandsPainter, dc);
    if (m_columnOfBin.empty() || m_binsPerColumn.empty())
        return;
    RenderSpectrum(dc, elapsed, m_curveA, binCount, std::nullopt, std::nullopt, false, false);
    // The mid walk's points move aside; the side walk reuses the other buffers.
    std::swap(m_linePoints, m_sidePoints);
    RenderSpectrum(dc, elapsed, m_curveB, binCount, std::nullopt, std::nullopt, true, false);
    CurvePoints& mid = m_sidePoints;
    CurvePoints& side = m_linePoints;
    const unsigned n = std::min(side.count(), mid.count());
    const auto H = static_cast<float>(GetHeight());
    for (unsigned i = 0; i < n; ++i) {
        // Half the side's height above the bottom is laid below the mid line and mirrored above
        // it. With H 100, mid 40 and side 80, d is 20: the lower edge is 50 and the upper edge 30.
        // A side at or below the bottom gives no width.
        const float d = H - side.y[i];
        side.y[i] = d > 0.0f ? mid.y[i] + 0.5f * d : mid.y[i];
    }
    if (n > 1 && painter.renderHelper) {
        m_polygonX.resize(2 * static_cast<size_t>(n));
        m_polygonY.resize(2 * static_cast<size_t>(n));
        for (unsigned i = 0; i < n; ++i) {
            m_polygonX[i] = side.x[i];
            m_polygonY[i] = side.y[i];
            // The upper edge is stored backwards from the end of the array, so lower and upper
            // edge form one closed ring instead of crossing.
            m_polygonX[2 * n - 1 - i] = side.x[i];
            m_polygonY[2 * n - 1 - i] = mid.y[i] - (side.y[i] - mid.y[i]);
        }
        painter.renderHelper->AddPolygon(m_polygonX.data(), m_polygonY.data(), 2 * n);
        painter.renderHelper->RenderCoverage(AGGColor(WithAlpha(m_hybridColor, 25)));
        painter.DrawPolyline(m_polygonX.data(), m_polygonY.data(), 2 * n, 1.05f,
                             WithAlpha(m_hybridColor, m_backgroundAlpha), 0.8f);
        painter.DrawPolyline(mid.x.data(), mid.y.data(), n, 2.0f, WithAlpha(m_hybridColor, m_activeAlpha), 0.9f);
    }
    // Puts the mid points back into m_linePoints, where RenderSpectrum leaves the points of a
    // single curve.
    std::swap(m_linePoints, m_sidePoints);
}

// Here m_columnOfBin holds band edges instead of bin columns, and the peak holds are indexed by
// band. N edges give N - 1 bars, so a single edge draws nothing.
void SpectrumUI::DrawBandSpectrum(DrawContext& dc, bool criticalColours, uint32_t elapsed)
{
    if (m_columnOfBin.empty() || m_binsPerColumn.empty() || m_peakHoldY.size() < m_columnOfBin.size() ||
        m_peakHoldAge.size() < m_columnOfBin.size() || m_columnOfBin.size() == 1)
        return;
    const int32_t W = GetWidth();
    const int32_t H = GetHeight();
    const bool showPeaks = ShowPeaks();
    const uint32_t fillColour = criticalColours ? m_criticalFillColor : m_thirdOctaveFillColor;
    const uint32_t outlineColour = criticalColours ? m_criticalOutlineColor : m_thirdOctaveOutlineColor;
    const uint32_t peakColour = criticalColours ? m_criticalPeakColor : m_thirdOctavePeakColor;
    uint32_t fillAlpha = m_backgroundAlpha & 0xFFu;
    if (m_drawBandFillSolid)
        fillAlpha = 255;
    else if (m_drawBandFillLightly)
        fillAlpha = Times(m_activeAlpha, m_fillAlphaMultiplier);
    for (size_t i = 0; i + 1 < m_columnOfBin.size(); ++i) {
        const float value = i < m_curveA.size() ? m_curveA[i] : 0.0f;
        // The test keeps zero away from the logarithm and puts such a band at -120 dB. A value of
        // 0.1 gives -20 dB.
        const double level = value > 1e-7f ? 20.0 * std::log10(static_cast<double>(value)) : -120.0;
        const double pixel = m_magScale->DecibelsToPixel(level, true);
        const auto y = static_cast<int32_t>(std::round(pixel));
        // Comes before the skip below, so bands beyond the right edge keep their holds up to date.
        UpdateHold(m_peakHoldY[i], m_peakHoldAge[i], y, elapsed);
        const int32_t x0 = m_columnOfBin[i];
        if (x0 >= W - 1)
            continue;
        // A bar ends one pixel before the next edge, so neighbours do not overlap: edges 40 and 52
        // give columns 40 to 51. An edge past the window is cut to its last column.
        const int32_t x1 = m_columnOfBin[i + 1] <= W ? m_columnOfBin[i + 1] - 1 : W - 1;
        const int32_t h = m_peakHoldY[i];
        // The peak block fills the space between the held row and the top of the bar, so it is
        // drawn only while the hold is higher.
        if (showPeaks && h < y)
            dc.DrawRect(Rect(x0, x1, h, y - 1), DrawContext::kFill, peakColour,
                        static_cast<uint8_t>(Times(m_activeAlpha, m_fillAlphaMultiplier)));
        dc.DrawRect(Rect(x0, x1, y, H), DrawContext::kFill, fillColour, static_cast<uint8_t>(fillAlpha));
        // The frame follows the fill, which would otherwise cover it.
        dc.DrawRect(Rect(x0, x1, y, H), DrawContext::kFrame, outlineColour,
                    static_cast<uint8_t>(m_activeAlpha & 0xFFu));
    }
}

}  // namespace UI
