#include "views/imager/SmoothVectorscope.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cairo.h>

#include "ui/graphics/MemoryDrawContext.h"
#include "views/imager/VectorscopeDots.h"

namespace UI {

namespace {

using Calculator = DSP::SmoothVectorscopeCalculator;
constexpr int kBins = Calculator::kBins;
// The alpha levels a dot can take, plus the clip markers after them.
constexpr size_t kClipBucket = 256;

// A cell at the calculator's dark level or below shows no dot, so that the rows it clears at that
// level look as they did.
constexpr float kDark = Calculator::kDarkLevel;

// DotAlpha: 0 at most 1e-4; else 0.7 v, or 0.29 v + 0.7 above 0.98, or v above 0.99, shown as
// 255 - round(200 - 200 x shown), rounded half away from zero. Every choice is a select and the
// fade is held inside [0, 200] (NaN to 0) before it is rounded, so that a picture's pass over all
// its cells runs without a branch to mispredict; at or below zero fade the dot is opaque anyway.
[[gnu::always_inline]] inline uint32_t FadedAlpha(float v)
{
    const float late = v > 0.98f ? 0.29f * v + 0.7f : 0.7f * v;
    const float shown = v > 0.99f ? v : late;
    float fade = 200.0f - 200.0f * shown;
    fade = fade > 0.0f ? fade : 0.0f;
    fade = fade < 200.0f ? fade : 200.0f;
    const auto whole = static_cast<int32_t>(fade);
    const int32_t faded = whole + (fade - static_cast<float>(whole) >= 0.5f ? 1 : 0);
    return v > kDark ? static_cast<uint32_t>(255 - faded) : 0u;
}

void SetColor(cairo_t* canvas, uint32_t argb, uint32_t alpha)
{
    cairo_set_source_rgba(canvas, ((argb >> 16) & 0xFFu) / 255.0, ((argb >> 8) & 0xFFu) / 255.0, (argb & 0xFFu) / 255.0,
                          alpha / 255.0);
}

void StrokeLine(cairo_t* canvas, float x1, float y1, float x2, float y2)
{
    cairo_move_to(canvas, x1, y1);
    cairo_line_to(canvas, x2, y2);
    cairo_stroke(canvas);
}

}  // namespace

// The pictures' state: one calculator, colour and ray table per stream, and the geometry of the
// last layout.
class SmoothVectorscopeRenderer {
public:
    SmoothVectorscopeRenderer(float sampleRate, uint8_t channels, const std::vector<String>& names) : streamNames(names)
    {
        const Calculator prototype(sampleRate, channels);
        for (size_t i = 0; i < names.size(); ++i) {
            drawOrder.push_back(static_cast<int>(i));
            calculators.push_back(prototype);
            meterColors.push_back(SmoothVectorscope::kDefaultMeterColor);
        }
        rays.resize(names.size());
    }

    struct RayTable {
        std::array<float, kBins> scratch{};
        std::array<float, kBins> x{};
        std::array<float, kBins> y{};
        // The rays and the peak hold as the layer shows them (ShownLength).
        std::array<int32_t, kBins> shownRays{};
        std::array<int32_t, kBins> shownHold{};
    };

    std::vector<String> streamNames;
    std::vector<int> drawOrder;
    std::vector<Calculator> calculators;
    std::vector<RayTable> rays;
    uint32_t borderColor = SmoothVectorscope::kDefaultBorderColor;
    uint32_t clipColor = SmoothVectorscope::kDefaultClipColor;
    std::vector<uint32_t> meterColors;
    float size = 1.0f;
    float x0 = 0.0f;
    float y0 = 0.0f;
    // The layer holds a picture of a state that is gone (another mode's frame, dots a press
    // cleared): the next draw without samples starts from an empty layer.
    bool pictureStale = false;
    // The lit cells of one grid sorted by alpha: counting sort into a buffer sized at layout, so
    // that each alpha is one fill.
    std::vector<uint32_t> sortedCells;
    // Every cell's fill (its alpha bucket, 0 when dark) and each fill's pixel, for the dots
    // written straight into the layer.
    std::vector<uint16_t> cellFills;
    // What the layer shows, to tell a picture that the samples left as it was: every
    // calculator's fills one grid after the other (or its rays), and the colours drawn with.
    std::vector<uint16_t> shownFills;
    // Per calculator and grid row: its shown fills are all 0. Such a row of a calculator that
    // knows its own row clear is the same without a look at its cells.
    std::vector<uint8_t> shownClearRows;
    std::vector<uint32_t> shownMeterColors;
    uint32_t shownBorderColor = 0;
    uint32_t shownClipColor = 0;
    int shownMode = -1;
    bool shownValid = false;
    std::array<uint32_t, kClipBucket + 1> dotSources{};
    std::array<uint32_t, kClipBucket + 2> bucketStart{};
};

SmoothVectorscope::SmoothVectorscope(Frame* frame, Window* parent, const String& name, float sampleRate,
                                     uint8_t channels, const std::vector<String>& streamNames)
    : SmoothMeterWindow(frame, parent, name, StreamConfig{sampleRate, streamNames}),
      renderer_(std::make_unique<SmoothVectorscopeRenderer>(sampleRate, channels, streamNames))
{
    RegisterProperties();
}

SmoothVectorscope::~SmoothVectorscope() = default;

void SmoothVectorscope::RegisterProperties()
{
    const auto on = [this](const PropertyHandle& added, auto effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, std::move(effect));
    };
    on(AddUIntProperty("Mode", "UInt", SmoothVectorscopeConstants::PolarSample), [this] {
        if (const std::optional<unsigned int> mode = GetUIntProperty("Mode"))
            SetMode(*mode);
    });
    on(AddUIntProperty("Border Color", "Color", kDefaultBorderColor), [this] {
        renderer_->borderColor = GetUIntProperty("Border Color").value_or(kDefaultBorderColor);
        Invalidate();
    });
    for (size_t i = 0; i < renderer_->streamNames.size(); ++i) {
        const String property = String("Meter Color %1").Arg(static_cast<uint32_t>(i));
        on(AddUIntProperty(property, "Color", kDefaultMeterColor), [this, i, property] {
            renderer_->meterColors[i] = GetUIntProperty(property).value_or(kDefaultMeterColor);
            Invalidate();
        });
    }
    on(AddUIntProperty("Clip Color", "Color", kDefaultClipColor), [this] {
        renderer_->clipColor = GetUIntProperty("Clip Color").value_or(kDefaultClipColor);
        Invalidate();
    });
    // A style sheet's values arrive with the properties; the state takes them now.
    if (const std::optional<unsigned int> mode = GetUIntProperty("Mode"))
        SetMode(*mode);
    renderer_->borderColor = GetUIntProperty("Border Color").value_or(kDefaultBorderColor);
    renderer_->clipColor = GetUIntProperty("Clip Color").value_or(kDefaultClipColor);
    for (size_t i = 0; i < renderer_->streamNames.size(); ++i)
        renderer_->meterColors[i] =
            GetUIntProperty(String("Meter Color %1").Arg(static_cast<uint32_t>(i))).value_or(kDefaultMeterColor);
}

float SmoothVectorscope::PictureSizeFor(int32_t width, int32_t height)
{
    const int64_t size = std::min<int64_t>(2 * int64_t{height}, width) - 4;
    return static_cast<float>(std::max<int64_t>(size, 1));
}

void SmoothVectorscope::Layout()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    SmoothVectorscopeRenderer& r = *renderer_;
    r.size = PictureSizeFor(w, h);
    r.x0 = (static_cast<float>(w) - r.size) * 0.5f;
    r.y0 = (static_cast<float>(h) - r.size * 0.5f) * 0.5f;
    const int width = static_cast<int>(r.size);
    for (Calculator& calculator : r.calculators)
        calculator.SetGridWidth(width);
    r.sortedCells.resize(static_cast<size_t>(width) * static_cast<size_t>(width / 2));
    r.cellFills.resize(r.sortedCells.size());
    r.shownFills.resize(r.cellFills.size() * r.calculators.size());
    r.shownClearRows.assign(static_cast<size_t>(width / 2) * r.calculators.size(), 0);
    r.shownValid = false;
    const float radius = r.size / 2.0f;
    for (SmoothVectorscopeRenderer::RayTable& table : r.rays) {
        for (int k = 0; k < kBins; ++k) {
            const double a = k * std::numbers::pi / 508.0 - std::numbers::pi / 2.0;
            table.x[static_cast<size_t>(k)] = static_cast<float>(std::sin(a)) * radius;
            table.y[static_cast<size_t>(k)] = -static_cast<float>(std::cos(a)) * radius;
        }
    }
    SmoothMeterWindow::Layout();
}

bool SmoothVectorscope::OnLeftDown(const Point&, uint32_t)
{
    for (Calculator& calculator : renderer_->calculators)
        calculator.Reset();
    // No sample may come to draw the cleared picture: the next step draws it anyway.
    renderer_->pictureStale = true;
    RequestFullRedraw();
    return false;
}

void SmoothVectorscope::SetMode(uint32_t mode)
{
    if (mode > SmoothVectorscopeConstants::PolarPeak)
        return;
    bool changed = false;
    for (Calculator& calculator : renderer_->calculators) {
        changed = changed || calculator.GetMode() != static_cast<int>(mode);
        calculator.SetMode(static_cast<int>(mode));
    }
    // The new mode's frame shows at the next step, whether or not samples arrive.
    if (changed) {
        renderer_->pictureStale = true;
        RequestFullRedraw();
    }
}

int SmoothVectorscope::GetMode() const
{
    return renderer_->calculators.empty() ? int{SmoothVectorscopeConstants::PolarSample}
                                          : renderer_->calculators.front().GetMode();
}

float SmoothVectorscope::GetPictureSize() const
{
    return renderer_->size;
}
float SmoothVectorscope::GetPictureX() const
{
    return renderer_->x0;
}
float SmoothVectorscope::GetPictureY() const
{
    return renderer_->y0;
}
size_t SmoothVectorscope::GetStreamCount() const
{
    return renderer_->calculators.size();
}
const DSP::SmoothVectorscopeCalculator& SmoothVectorscope::GetCalculator(size_t stream) const
{
    return renderer_->calculators.at(stream);
}
DSP::SmoothVectorscopeCalculator& SmoothVectorscope::GetCalculator(size_t stream)
{
    return renderer_->calculators.at(stream);
}
uint32_t SmoothVectorscope::GetMeterColor(size_t stream) const
{
    return renderer_->meterColors.at(stream);
}
uint32_t SmoothVectorscope::GetBorderColor() const
{
    return renderer_->borderColor;
}
uint32_t SmoothVectorscope::GetClipColor() const
{
    return renderer_->clipColor;
}

uint8_t SmoothVectorscope::DotAlpha(float v)
{
    // A single cell: the dark ones, most of a grid, need none of the sums.
    if (!(v > kDark))
        return 0;
    return static_cast<uint8_t>(FadedAlpha(v));
}

void SmoothVectorscope::DotFills(const float* values, uint16_t* fills, int32_t count)
{
    int32_t k = 0;
#if defined(__SSE2__)
    // FadedAlpha four cells at a time: the same single-precision steps in the same order, so
    // every fill is the scalar one.
    const __m128 zero = _mm_setzero_ps();
    const __m128 fadeRange = _mm_set1_ps(200.0f);
    for (; k + 4 <= count; k += 4) {
        const __m128 v = _mm_loadu_ps(values + k);
        const __m128 late = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.29f), v), _mm_set1_ps(0.7f));
        const __m128 early = _mm_mul_ps(_mm_set1_ps(0.7f), v);
        const __m128 above98 = _mm_cmpgt_ps(v, _mm_set1_ps(0.98f));
        const __m128 above99 = _mm_cmpgt_ps(v, _mm_set1_ps(0.99f));
        __m128 shown = _mm_or_ps(_mm_and_ps(above98, late), _mm_andnot_ps(above98, early));
        shown = _mm_or_ps(_mm_and_ps(above99, v), _mm_andnot_ps(above99, shown));
        __m128 fade = _mm_sub_ps(fadeRange, _mm_mul_ps(fadeRange, shown));
        fade = _mm_and_ps(_mm_cmpgt_ps(fade, zero), fade);
        fade = _mm_min_ps(fade, fadeRange);
        const __m128i whole = _mm_cvttps_epi32(fade);
        const __m128 fraction = _mm_sub_ps(fade, _mm_cvtepi32_ps(whole));
        // The comparison's all-ones is -1: subtracting it rounds up.
        const __m128i faded = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f))));
        __m128i fill = _mm_sub_epi32(_mm_set1_epi32(255), faded);
        fill = _mm_and_si128(fill, _mm_castps_si128(_mm_cmpgt_ps(v, _mm_set1_ps(kDark))));
        const __m128i clip = _mm_castps_si128(_mm_cmplt_ps(v, zero));
        fill = _mm_or_si128(_mm_andnot_si128(clip, fill),
                            _mm_and_si128(clip, _mm_set1_epi32(static_cast<int32_t>(kClipBucket))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(fills + k), _mm_packs_epi32(fill, fill));
    }
#endif
    for (; k < count; ++k)
        fills[k] = static_cast<uint16_t>(values[k] < 0.0f ? kClipBucket : FadedAlpha(values[k]));
}

void SmoothVectorscope::ConsumeData(const StreamViews& streams)
{
    SmoothVectorscopeRenderer& r = *renderer_;
    for (size_t i = 0; i < r.calculators.size(); ++i) {
        const auto found = streams.find(r.streamNames[i]);
        if (found == streams.end())
            continue;
        r.calculators[i].Process(DSP::MultichannelBufferView<const float>(found->second));
    }
}

namespace {

// The whole picture at no scroll offset: the renderer sends it as one whole image, which is
// what a layer without a picture yet needs.
AnimationRenderResult WholePicture(const SmoothAnimationWindow& window)
{
    AnimationRenderResult result = window.GetFullUpdateRegion();
    result.position = Point(0, 0);
    return result;
}

}  // namespace

namespace {

// A ray's length where the layer can show its change: the polygons' vertices lie within the radius
// of the centre, and a change of less than 1/1024 pixel there is finer than the rasteriser's
// coordinates.
int32_t ShownLength(float v, float radius)
{
    return static_cast<int32_t>(std::lround(std::min(v, 1.0f) * radius * 1024.0f));
}

}  // namespace

bool SmoothVectorscope::ShowsPicture(bool note)
{
    SmoothVectorscopeRenderer& r = *renderer_;
    const int mode = r.calculators.empty() ? -1 : r.calculators.front().GetMode();
    bool same = r.shownValid && r.shownMode == mode && r.shownBorderColor == r.borderColor &&
                r.shownClipColor == r.clipColor && r.shownMeterColors == r.meterColors;
    if (note) {
        r.shownMode = mode;
        r.shownBorderColor = r.borderColor;
        r.shownClipColor = r.clipColor;
        if (r.shownMeterColors.size() != r.meterColors.size())
            r.shownMeterColors.resize(r.meterColors.size());
        std::copy(r.meterColors.begin(), r.meterColors.end(), r.shownMeterColors.begin());
        r.shownValid = true;
    }
    const float radius = r.size / 2.0f;
    for (size_t i = 0; i < r.calculators.size() && (same || note); ++i) {
        const Calculator& calculator = r.calculators[i];
        if (calculator.GetMode() == Calculator::kPolarLevel) {
            SmoothVectorscopeRenderer::RayTable& table = r.rays[i];
            for (const auto& [values, shown] : {std::pair{&calculator.GetRayLengths(), &table.shownRays},
                                                std::pair{&calculator.GetPeakHold(), &table.shownHold}}) {
                for (size_t k = 0; k < static_cast<size_t>(kBins); ++k) {
                    const int32_t length = ShownLength((*values)[k], radius);
                    same = same && length == (*shown)[k];
                    if (note)
                        (*shown)[k] = length;
                }
            }
            continue;
        }
        const int gridWidth = calculator.GetGridWidth();
        const int gridHeight = calculator.GetGridHeight();
        const size_t cells = static_cast<size_t>(gridWidth) * static_cast<size_t>(std::max(gridHeight, 0));
        const auto rows = static_cast<size_t>(gridHeight);
        if (cells == 0 || r.cellFills.size() < cells || r.shownFills.size() < (i + 1) * r.cellFills.size() ||
            r.shownClearRows.size() < (i + 1) * rows)
            continue;
        uint16_t* const shown = r.shownFills.data() + i * r.cellFills.size();
        uint8_t* const shownClear = r.shownClearRows.data() + i * rows;
        const auto width = static_cast<size_t>(gridWidth);
        for (size_t row = 0; row < rows && (same || note); ++row) {
            uint16_t* const shownRow = shown + row * width;
            if (calculator.IsRowClear(static_cast<int>(row))) {
                // Every fill of the row is 0.
                if (shownClear[row] != 0)
                    continue;
                same = same && std::all_of(shownRow, shownRow + width, [](uint16_t fill) { return fill == 0; });
                if (note) {
                    std::fill_n(shownRow, width, uint16_t{0});
                    shownClear[row] = 1;
                }
                continue;
            }
            uint16_t* const fills = r.cellFills.data() + row * width;
            DotFills(calculator.GetGridRow(static_cast<int>(row)), fills, gridWidth);
            same = same && std::equal(fills, fills + width, shownRow);
            if (note) {
                std::copy_n(fills, width, shownRow);
                shownClear[row] = 0;
            }
        }
    }
    return same;
}

void SmoothVectorscope::DrawWithData(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc,
                                     const StreamViews& streams)
{
    ConsumeData(streams);
    // Samples that change nothing the layer shows (silence over a dark grid, a steady dot) give
    // the renderer nothing to present.
    if (!renderer_->pictureStale && !IsRedrawDue() && ShowsPicture(false))
        return;
    ShowsPicture(true);
    dc.Clear();
    dc.SetClipRect(Rect(0, 9999, 0, 99999));
    DrawPicture(dc);
    renderer_->pictureStale = false;
    result = WholePicture(*this);
}

void SmoothVectorscope::DrawWithoutData(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc)
{
    // Otherwise the layer is empty or holds the picture drawn again here.
    if (renderer_->pictureStale)
        dc.Clear();
    ShowsPicture(true);
    DrawPicture(dc);
    renderer_->pictureStale = false;
    result = WholePicture(*this);
}

void SmoothVectorscope::DrawPicture(DrawContext& dc)
{
    const Quendle::SkiaDrawTarget target(dc);
    cairo_t* const canvas = target.Canvas();
    if (canvas == nullptr || renderer_->calculators.empty())
        return;
    SmoothVectorscopeRenderer& r = *renderer_;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const auto cx = static_cast<float>(w / 2);
    const auto cy = static_cast<float>(h / 2);
    const float s = r.size;
    const int mode = r.calculators.front().GetMode();

    cairo_save(canvas);
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(canvas, 1.0);
    cairo_set_line_cap(canvas, CAIRO_LINE_CAP_BUTT);
    SetColor(canvas, r.borderColor, r.borderColor >> 24);
    if (mode == Calculator::kLissajous) {
        const float c = s / 4.0f;
        StrokeLine(canvas, cx, cy - c, cx + c, cy);
        StrokeLine(canvas, cx + c, cy, cx, cy + c);
        StrokeLine(canvas, cx, cy + c, cx - c, cy);
        StrokeLine(canvas, cx - c, cy, cx, cy - c);
        const float d = s / 8.0f;
        StrokeLine(canvas, cx - d, cy - d, cx + d, cy + d);
        StrokeLine(canvas, cx + d, cy - d, cx - d, cy + d);
    } else {
        const float radius = s / 2.0f;
        const float e = radius / std::numbers::sqrt2_v<float>;
        const float b = cy + radius / 2.0f;
        cairo_move_to(canvas, cx - e, b - e);
        cairo_line_to(canvas, cx, b);
        cairo_line_to(canvas, cx + e, b - e);
        cairo_stroke(canvas);
        cairo_new_sub_path(canvas);
        cairo_arc(canvas, cx, b, radius, std::numbers::pi, 2.0 * std::numbers::pi);
        cairo_stroke(canvas);
        StrokeLine(canvas, cx - radius, b, cx + radius, b);
    }

    for (const int index : r.drawOrder) {
        const auto i = static_cast<size_t>(index);
        const Calculator& calculator = r.calculators[i];
        if (mode == Calculator::kPolarLevel) {
            const float base = static_cast<float>(h) - r.y0;
            SmoothVectorscopeRenderer::RayTable& table = r.rays[i];
            const auto polygon = [&](const std::array<float, kBins>& values) {
                std::transform(values.begin(), values.end(), table.scratch.begin(),
                               [](float v) { return std::min(v, 1.0f); });
                cairo_new_path(canvas);
                cairo_move_to(canvas, cx, base);
                for (size_t k = 0; k < static_cast<size_t>(kBins); ++k)
                    cairo_line_to(canvas, cx + table.scratch[k] * table.x[k], base + table.scratch[k] * table.y[k]);
                cairo_line_to(canvas, cx, base);
            };
            SetColor(canvas, r.meterColors[i], 255);
            polygon(calculator.GetRayLengths());
            cairo_fill_preserve(canvas);
            cairo_stroke(canvas);
            polygon(calculator.GetPeakHold());
            cairo_stroke(canvas);
            continue;
        }
        // Dots: one square of a pixel centred on each lit cell, a fill per alpha.
        const int gridWidth = calculator.GetGridWidth();
        const int gridHeight = calculator.GetGridHeight();
        const size_t cells = static_cast<size_t>(gridWidth) * static_cast<size_t>(std::max(gridHeight, 0));
        if (cells == 0 || r.sortedCells.size() < cells)
            continue;
        for (int row = 0; row < gridHeight; ++row)
            DotFills(calculator.GetGridRow(row),
                     r.cellFills.data() + static_cast<size_t>(row) * static_cast<size_t>(gridWidth), gridWidth);
        // Straight into the pixels where they are at hand, exactly as the fills below draw them: a
        // path of thousands of squares costs cairo several times the pixels they cover.
        if (DotCanvas pixels; OpenDotCanvas(canvas, pixels)) {
            for (size_t bucket = 1; bucket < kClipBucket; ++bucket)
                r.dotSources[bucket] = DotSource(r.meterColors[i] & 0xFFFFFFu, static_cast<uint32_t>(bucket));
            r.dotSources[kClipBucket] = DotSource(r.clipColor & 0xFFFFFFu, 255u);
            const bool written = CompositeDots(pixels, DotGrid{r.x0, r.y0, gridWidth, gridHeight, r.cellFills.data()},
                                               r.dotSources.data());
            cairo_surface_mark_dirty(cairo_get_target(canvas));
            if (written)
                continue;
        }
        r.bucketStart.fill(0);
        for (uint32_t cell = 0; cell < cells; ++cell) {
            if (const uint16_t fill = r.cellFills[cell]; fill != 0)
                ++r.bucketStart[fill + 1u];
        }
        for (size_t k = 1; k < r.bucketStart.size(); ++k)
            r.bucketStart[k] += r.bucketStart[k - 1];
        std::array<uint32_t, kClipBucket + 1> next{};
        std::copy_n(r.bucketStart.begin(), next.size(), next.begin());
        for (uint32_t cell = 0; cell < cells; ++cell) {
            if (const uint16_t fill = r.cellFills[cell]; fill != 0)
                r.sortedCells[next[fill]++] = cell;
        }
        for (size_t bucket = 1; bucket <= kClipBucket; ++bucket) {
            const uint32_t first = r.bucketStart[bucket];
            const uint32_t last = r.bucketStart[bucket + 1];
            if (first == last)
                continue;
            cairo_new_path(canvas);
            for (uint32_t k = first; k < last; ++k) {
                const uint32_t cell = r.sortedCells[k];
                const auto column = static_cast<float>(cell % static_cast<uint32_t>(gridWidth));
                const auto row = static_cast<float>(cell / static_cast<uint32_t>(gridWidth));
                cairo_rectangle(canvas, r.x0 + column - 0.5, r.y0 + row - 0.5, 1.0, 1.0);
            }
            if (bucket == kClipBucket)
                SetColor(canvas, r.clipColor, 255);
            else
                SetColor(canvas, r.meterColors[i], static_cast<uint32_t>(bucket));
            cairo_fill(canvas);
        }
    }
    cairo_restore(canvas);
}

}  // namespace UI
