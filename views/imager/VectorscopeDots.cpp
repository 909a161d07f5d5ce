#include "views/imager/VectorscopeDots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <cairo.h>

namespace UI {

namespace {

// Device coordinates in cairo's 24.8 fixed point, rounded as cairo rounds them (to nearest, ties
// to even).
constexpr int32_t kOne = 256;
int32_t ToFixed(double value)
{
    return static_cast<int32_t>(std::nearbyint(value * kOne));
}

bool IsWhole(double value)
{
    return value == std::floor(value);
}

// A pixel's four 8-bit channels spread over the four 16-bit lanes of a word (blue, red, green,
// alpha from the bottom), so that one multiply weighs them all, as the compositor's pairs do.
constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
constexpr uint64_t kLaneOnes = 0x0001000100010001ull;

[[gnu::always_inline]] inline uint64_t Spread(uint32_t pixel)
{
    return (pixel & 0x00FF00FFu) | static_cast<uint64_t>((pixel >> 8) & 0x00FF00FFu) << 32;
}

[[gnu::always_inline]] inline uint32_t Gather(uint64_t lanes)
{
    return static_cast<uint32_t>(lanes & 0x00FF00FFu) | static_cast<uint32_t>((lanes >> 32) & 0x00FF00FFu) << 8;
}

// x * a / 255 per channel, rounded as the compositor rounds it: to nearest (`half` 0x80) for a
// blend over the destination, a shade below that (0x7F) for the mix of an opaque colour with it.
[[gnu::always_inline]] inline uint64_t MulLanes(uint64_t lanes, uint32_t a, uint32_t half)
{
    const uint64_t t = lanes * a + half * kLaneOnes;
    return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
}

// The sum of two pixels, each channel saturated at 255.
[[gnu::always_inline]] inline uint64_t AddLanes(uint64_t x, uint64_t y)
{
    uint64_t t = x + y;
    t |= (kLaneOnes << 8) - ((t >> 8) & kLaneOnes);
    return t & kLanes;
}

// `source` over the pixel at a coverage of area / 65536, as the compositor blends it: the source
// in the coverage, then over the pixel, the pixel weighed by what the covered source leaves of it.
// An opaque source mixes with the pixel (source x c + pixel x (255 - c), both rounded a shade
// down), which is the same steps with the other rounding. A coverage of 0 and a full one fall out
// of the same sums.
[[gnu::always_inline]] inline uint64_t BlendLanes(uint32_t source, int32_t area, uint64_t pixel)
{
    if ((source >> 24) == 0)
        return pixel;
    const auto coverage = static_cast<uint32_t>(std::min(area >> 8, 255));
    const uint32_t half = (source >> 24) == 255 ? 0x7Fu : 0x80u;
    // Shortcuts of the sums below: a whole pixel's coverage keeps the source, nothing under it
    // leaves the covered source (most of a layer is clear before the dots).
    const uint64_t covered = coverage == 255 ? Spread(source) : MulLanes(Spread(source), coverage, half);
    if (pixel == 0)
        return covered;
    return AddLanes(covered, MulLanes(pixel, 255u - static_cast<uint32_t>(covered >> 48), half));
}

// The overlap of [a, a + length) with the pixel [p, p + 1), in fixed units.
int32_t Overlap(int32_t a, int32_t length, int32_t pixel)
{
    const int32_t start = std::max(a, pixel * kOne);
    const int32_t end = std::min(a + length, (pixel + 1) * kOne);
    return std::max(end - start, 0);
}

int32_t FloorDiv(int32_t value)
{
    return value >= 0 ? value / kOne : -((-value + kOne - 1) / kOne);
}

// Where a row or column of squares starts on the device: the square's corner goes through the
// matrix in double and is rounded; its side is added in fixed point, as cairo_rectangle does.
struct Axis {
    Axis(float origin_, double scale_, double offset_) : origin(origin_), scale(scale_), offset(offset_)
    {
        side = ToFixed(scale);
        // With a whole scale and origin and offset on the fixed-point grid nothing is rounded: the
        // squares follow each other at the side's distance.
        const auto onGrid = [](double value) { return IsWhole(value * kOne) && std::fabs(value) < (1 << 20); };
        whole = IsWhole(scale) && scale <= kMaxWholeScale && onGrid(origin) && onGrid(offset);
        first = Exact(0);
    }
    int32_t Exact(int32_t index) const
    {
        const float centre = origin + static_cast<float>(index);
        return ToFixed((static_cast<double>(centre) - 0.5) * scale + offset);
    }
    int32_t Start(int32_t index) const { return whole ? first + index * side : Exact(index); }

    static constexpr int32_t kMaxWholeScale = 8;
    float origin;
    double scale, offset;
    int32_t side = 0;
    int32_t first = 0;
    bool whole = false;
};

// The pixels of one square along an axis of whole scale, alike for every square: for each, the
// squares that reach it (-1, 0, +1: the one before, this one, the one after) in their order, and
// how much of it each covers.
struct Footprint {
    struct Pixel {
        int32_t reached = 1;
        std::array<int32_t, 2> square{};
        std::array<int32_t, 2> cover{kOne, 0};
    };
    explicit Footprint(const Axis& axis)
    {
        if (!axis.whole)
            return;
        const int32_t phase = ((axis.first % kOne) + kOne) % kOne;
        const int32_t whole = axis.side / kOne;
        count = phase == 0 ? whole : whole + 1;
        if (phase == 0)
            return;
        pixels.front() = Pixel{2, {-1, 0}, {phase, kOne - phase}};
        pixels[static_cast<size_t>(count - 1)] = Pixel{2, {0, 1}, {phase, kOne - phase}};
    }
    int32_t count = 0;
    std::array<Pixel, Axis::kMaxWholeScale + 1> pixels{};
};

// The squares along one axis that reach a pixel: -1, 0, +1 for the one before, this one, the one
// after, in that order, with how much of the pixel each covers.
struct Reach {
    int32_t count = 0;
    std::array<int32_t, 3> square{};
    std::array<int32_t, 3> cover{};
};

}  // namespace

bool OpenDotCanvas(cairo_t* canvas, DotCanvas& out)
{
    cairo_surface_t* surface = cairo_get_target(canvas);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(canvas, &matrix);
    // Device coordinates stay far inside what 24.8 fixed point holds in 32 bits.
    constexpr double kLimit = 1 << 20;
    if (matrix.xy != 0.0 || matrix.yx != 0.0 || !(matrix.xx >= 1.0 && matrix.xx <= 64.0) ||
        !(matrix.yy >= 1.0 && matrix.yy <= 64.0) || !(std::fabs(matrix.x0) < kLimit) ||
        !(std::fabs(matrix.y0) < kLimit))
        return false;
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(canvas);
    bool aligned = clips->status == CAIRO_STATUS_SUCCESS && clips->num_rectangles == 1;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    if (aligned) {
        const cairo_rectangle_t& clip = clips->rectangles[0];
        left = clip.x;
        top = clip.y;
        right = clip.x + clip.width;
        bottom = clip.y + clip.height;
        cairo_user_to_device(canvas, &left, &top);
        cairo_user_to_device(canvas, &right, &bottom);
        aligned = IsWhole(left) && IsWhole(top) && IsWhole(right) && IsWhole(bottom);
    }
    cairo_rectangle_list_destroy(clips);
    if (!aligned)
        return false;
    cairo_surface_flush(surface);
    const int32_t width = cairo_image_surface_get_width(surface);
    const int32_t height = cairo_image_surface_get_height(surface);
    out.pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    out.stride = cairo_image_surface_get_stride(surface) / 4;
    out.clipLeft = static_cast<int32_t>(std::clamp(left, 0.0, static_cast<double>(width)));
    out.clipTop = static_cast<int32_t>(std::clamp(top, 0.0, static_cast<double>(height)));
    out.clipRight = static_cast<int32_t>(std::clamp(right, 0.0, static_cast<double>(width)));
    out.clipBottom = static_cast<int32_t>(std::clamp(bottom, 0.0, static_cast<double>(height)));
    out.scaleX = matrix.xx;
    out.scaleY = matrix.yy;
    out.offsetX = matrix.x0;
    out.offsetY = matrix.y0;
    return out.pixels != nullptr;
}

uint32_t DotSource(uint32_t rgb, uint32_t alpha)
{
    // As cairo keeps the colour: premultiplied in 16 bits, of which the compositor takes the top 8.
    const double opacity = alpha / 255.0;
    const auto channel = [opacity](uint32_t value) {
        return static_cast<uint32_t>(static_cast<uint16_t>(value / 255.0 * opacity * 65535.0 + 0.5)) >> 8;
    };
    const uint32_t alphaShort = static_cast<uint16_t>(opacity * 65535.0 + 0.5);
    return (alphaShort >> 8) << 24 | channel((rgb >> 16) & 0xFFu) << 16 | channel((rgb >> 8) & 0xFFu) << 8 |
           channel(rgb & 0xFFu);
}

namespace {

// Adds a fill's coverage of a pixel to the fills that reach it, kept in the order of the fills.
template <size_t N>
void Merge(std::array<uint16_t, N>& fills, std::array<int32_t, N>& areas, int32_t& count, uint16_t fill, int32_t area)
{
    int32_t k = 0;
    while (k < count && fills[static_cast<size_t>(k)] < fill)
        ++k;
    if (k < count && fills[static_cast<size_t>(k)] == fill) {
        areas[static_cast<size_t>(k)] += area;
        return;
    }
    for (int32_t m = count; m > k; --m) {
        fills[static_cast<size_t>(m)] = fills[static_cast<size_t>(m - 1)];
        areas[static_cast<size_t>(m)] = areas[static_cast<size_t>(m - 1)];
    }
    fills[static_cast<size_t>(k)] = fill;
    areas[static_cast<size_t>(k)] = area;
    ++count;
}

// One pixel that the square at (0, 0), of fill `own`, reaches with others (`x` and `y` along the
// axes): the first lit square in the cells' order writes it, every fill that reaches it once with
// its squares' summed coverage, in the order of the fills, as one fill per alpha after the other
// would.
template <typename FillAt>
void CompositeShared(uint32_t& pixel, const Reach& x, const Reach& y, uint16_t own, const FillAt& fillAt,
                     const uint32_t* sources)
{
    std::array<uint16_t, 9> fills{};
    std::array<int32_t, 9> areas{};
    int32_t count = 0;
    for (int32_t b = 0; b < y.count; ++b) {
        const int32_t dr = y.square[static_cast<size_t>(b)];
        for (int32_t a = 0; a < x.count; ++a) {
            const int32_t dc = x.square[static_cast<size_t>(a)];
            const bool self = dr == 0 && dc == 0;
            const uint16_t fill = self ? own : fillAt(dc, dr);
            if (fill == 0)
                continue;
            if (count == 0 && !self)
                return;
            Merge(fills, areas, count, fill, x.cover[static_cast<size_t>(a)] * y.cover[static_cast<size_t>(b)]);
        }
    }
    uint64_t lanes = Spread(pixel);
    for (int32_t k = 0; k < count; ++k)
        lanes = BlendLanes(sources[fills[static_cast<size_t>(k)]], areas[static_cast<size_t>(k)], lanes);
    pixel = Gather(lanes);
}

Reach Measured(const Axis& axis, int32_t index, int32_t pixel)
{
    Reach out;
    for (int32_t d = -1; d <= 1; ++d) {
        const int32_t cover = Overlap(axis.Start(index + d), axis.side, pixel);
        if (cover > 0) {
            out.square[static_cast<size_t>(out.count)] = d;
            out.cover[static_cast<size_t>(out.count++)] = cover;
        }
    }
    return out;
}

}  // namespace

namespace {

// Four fills at once: zero when all four cells are dark.
uint64_t Four(const uint16_t* fills)
{
    uint64_t four = 0;
    std::memcpy(&four, fills, sizeof four);
    return four;
}

// The lit squares that reach one pixel, at most two along each axis, and how much of it each
// covers.
struct Reaching {
    std::array<uint32_t, 4> fill{};
    std::array<int32_t, 4> area{};
    int32_t count = 0;

    [[gnu::always_inline]] void Add(uint32_t f, int32_t a)
    {
        fill[static_cast<size_t>(count)] = f;
        area[static_cast<size_t>(count)] = a;
        count += f != 0 ? 1 : 0;
    }
};

// The pixel after every fill that reaches it, each once with its squares' summed coverage, in the
// order of the fills.
[[gnu::always_inline]] inline uint32_t Resolve(uint32_t pixel, Reaching& r, const uint32_t* sources)
{
    if (r.count == 1)
        return Gather(BlendLanes(sources[r.fill[0]], r.area[0], Spread(pixel)));
    if (r.count == 2) {
        if (r.fill[0] == r.fill[1])
            return Gather(BlendLanes(sources[r.fill[0]], r.area[0] + r.area[1], Spread(pixel)));
        const size_t low = r.fill[0] < r.fill[1] ? 0 : 1;
        const uint64_t under = BlendLanes(sources[r.fill[low]], r.area[low], Spread(pixel));
        return Gather(BlendLanes(sources[r.fill[1 - low]], r.area[1 - low], under));
    }
    // Three or four: sorted by fill, those of one fill taken together.
    int32_t distinct = 0;
    for (int32_t k = 0; k < r.count; ++k) {
        const uint32_t f = r.fill[static_cast<size_t>(k)];
        const int32_t a = r.area[static_cast<size_t>(k)];
        int32_t m = 0;
        while (m < distinct && r.fill[static_cast<size_t>(m)] < f)
            ++m;
        if (m < distinct && r.fill[static_cast<size_t>(m)] == f) {
            r.area[static_cast<size_t>(m)] += a;
            continue;
        }
        for (int32_t n = distinct; n > m; --n) {
            r.fill[static_cast<size_t>(n)] = r.fill[static_cast<size_t>(n - 1)];
            r.area[static_cast<size_t>(n)] = r.area[static_cast<size_t>(n - 1)];
        }
        r.fill[static_cast<size_t>(m)] = f;
        r.area[static_cast<size_t>(m)] = a;
        ++distinct;
    }
    uint64_t lanes = Spread(pixel);
    for (int32_t k = 0; k < distinct; ++k)
        lanes = BlendLanes(sources[r.fill[static_cast<size_t>(k)]], r.area[static_cast<size_t>(k)], lanes);
    return Gather(lanes);
}

// One row of pixels on a whole scale: the grid rows `near` (and `far` when `kTwoRows`) reach it,
// covering `nearCover` and `farCover` of its height. Along the row every pixel is done once, by
// the square its left edge lies in; where the squares straddle pixels that pixel is shared with
// the next square, so a square is visited when it or the next is lit.
template <bool kTwoRows>
class PixelRow {
public:
    PixelRow(uint32_t* line, const uint16_t* near, const uint16_t* far, int32_t nearCover, int32_t farCover,
             const Footprint& across, const Axis& columns, int32_t width, int32_t clipLeft, int32_t clipRight,
             const uint32_t* sources)
        : line_(line), near_(near), far_(far), nearCover_(nearCover), farCover_(farCover), across_(across),
          first_(columns.first), side_(columns.side), straddle_(across.count > columns.side / kOne ? 1 : 0),
          width_(width), clipLeft_(clipLeft), clipRight_(clipRight), sources_(sources)
    {
    }

    void Composite() const
    {
        if (width_ <= 0)
            return;
        // The square before the grid's first shares its last pixel with it; the grid's last has no
        // next.
        if (straddle_ != 0) {
            const int32_t last = width_ - 1;
            Square(-1, 0, near_[0], 0, kTwoRows ? far_[0] : 0u);
            Square(last, near_[last], 0, kTwoRows ? far_[last] : 0u, 0);
        }
        const int32_t end = width_ - straddle_;
        for (int32_t column = 0; column < end; ++column) {
            const uint32_t n0 = near_[column], n1 = near_[column + straddle_];
            const uint32_t f0 = kTwoRows ? far_[column] : 0u, f1 = kTwoRows ? far_[column + straddle_] : 0u;
            if ((n0 | n1 | f0 | f1) != 0) {
                Square(column, n0, n1, f0, f1);
                continue;
            }
            // A dark square: the run of dark ones after it, most of a picture, is passed four at a
            // time.
            while (column + 5 <= end &&
                   (Four(near_ + column + 1) | Four(near_ + column + 1 + straddle_) |
                    (kTwoRows ? Four(far_ + column + 1) | Four(far_ + column + 1 + straddle_) : 0)) == 0)
                column += 4;
        }
    }

private:
    // The pixels of the square at `column` on this row, with the fills of it and of the next
    // square in the near and the far grid row.
    [[gnu::always_inline]] void Square(int32_t column, uint32_t n0, uint32_t n1, uint32_t f0, uint32_t f1) const
    {
        if ((n0 | n1 | f0 | f1) == 0)
            return;
        // Whole scales keep the origin and the offset on the fixed-point grid: the squares follow
        // each other at the side's distance, and a shift is the floor.
        const int32_t left = (first_ + column * side_) >> 8;
        const int32_t firstI = std::max(straddle_, clipLeft_ - left);
        const int32_t endI = std::min(across_.count, clipRight_ - left);
        for (int32_t i = firstI; i < endI; ++i) {
            const Footprint::Pixel& x = across_.pixels[static_cast<size_t>(i)];
            Reaching reaching;
            reaching.Add(n0, x.cover[0] * nearCover_);
            if (kTwoRows)
                reaching.Add(f0, x.cover[0] * farCover_);
            if (x.reached == 2) {
                reaching.Add(n1, x.cover[1] * nearCover_);
                if (kTwoRows)
                    reaching.Add(f1, x.cover[1] * farCover_);
            }
            if (reaching.count != 0)
                line_[left + i] = Resolve(line_[left + i], reaching, sources_);
        }
    }

    uint32_t* line_;
    const uint16_t* near_;
    const uint16_t* far_;
    int32_t nearCover_, farCover_;
    const Footprint& across_;
    int32_t first_, side_, straddle_, width_, clipLeft_, clipRight_;
    const uint32_t* sources_;
};

// A whole scale: every pixel is done once, row by row, by the squares' row its top edge lies in;
// where the squares straddle pixel rows, that row is shared with the squares' row below.
void CompositeOnWholeScale(const DotCanvas& canvas, const DotGrid& grid, const uint32_t* sources, const Axis& columns,
                           const Axis& rows)
{
    const Footprint across(columns), down(rows);
    const int32_t straddleY = down.count > rows.side / kOne ? 1 : 0;
    const auto rowOf = [&](int32_t row) -> const uint16_t* {
        return row >= 0 && row < grid.height ? grid.fills + static_cast<size_t>(row) * static_cast<size_t>(grid.width)
                                             : nullptr;
    };
    for (int32_t row = -straddleY; row < grid.height; ++row) {
        const int32_t top = FloorDiv(rows.Start(row));
        const int32_t firstJ = std::max(straddleY, canvas.clipTop - top);
        const int32_t endJ = std::min(down.count, canvas.clipBottom - top);
        const uint16_t* near = rowOf(row);
        const uint16_t* far = rowOf(row + 1);
        for (int32_t j = firstJ; j < endJ; ++j) {
            const Footprint::Pixel& y = down.pixels[static_cast<size_t>(j)];
            uint32_t* line = canvas.pixels + static_cast<size_t>(top + j) * static_cast<size_t>(canvas.stride);
            // Either grid row may be outside the grid: the other one alone reaches the pixels.
            if (y.reached == 2 && near != nullptr && far != nullptr)
                PixelRow<true>(line, near, far, y.cover[0], y.cover[1], across, columns, grid.width, canvas.clipLeft,
                               canvas.clipRight, sources)
                    .Composite();
            else if (y.reached == 2 && far != nullptr)
                PixelRow<false>(line, far, nullptr, y.cover[1], 0, across, columns, grid.width, canvas.clipLeft,
                                canvas.clipRight, sources)
                    .Composite();
            else if (near != nullptr)
                PixelRow<false>(line, near, nullptr, y.cover[0], 0, across, columns, grid.width, canvas.clipLeft,
                                canvas.clipRight, sources)
                    .Composite();
        }
    }
}

}  // namespace

bool CompositeDots(const DotCanvas& canvas, const DotGrid& grid, const uint32_t* sources)
{
    constexpr float kLimit = 1 << 16;
    if (!(std::fabs(grid.x0) < kLimit && std::fabs(grid.y0) < kLimit) || grid.width < 0 || grid.height < 0 ||
        grid.width > kLimit || grid.height > kLimit)
        return false;
    const Axis columns(grid.x0, canvas.scaleX, canvas.offsetX);
    const Axis rows(grid.y0, canvas.scaleY, canvas.offsetY);
    if (columns.whole && rows.whole) {
        CompositeOnWholeScale(canvas, grid, sources, columns, rows);
        return true;
    }
    // Any other scale: each lit square's pixels, the first lit square of a pixel writing it.
    const auto width = static_cast<size_t>(grid.width);
    const size_t stride = static_cast<size_t>(canvas.stride);
    for (int32_t row = 0; row < grid.height; ++row) {
        const uint16_t* fills = grid.fills + static_cast<size_t>(row) * width;
        const int32_t topFixed = rows.Start(row);
        const int32_t firstY = std::max(FloorDiv(topFixed), canvas.clipTop);
        const int32_t endY = std::min(FloorDiv(topFixed + rows.side - 1) + 1, canvas.clipBottom);
        for (int32_t column = 0; column < grid.width && firstY < endY; ++column) {
            const uint16_t own = fills[column];
            if (own == 0)
                continue;
            const auto fillAt = [&](int32_t dc, int32_t dr) -> uint16_t {
                const int32_t c = column + dc;
                const int32_t r = row + dr;
                if (c < 0 || r < 0 || c >= grid.width || r >= grid.height)
                    return 0;
                return fills[static_cast<ptrdiff_t>(dr) * static_cast<ptrdiff_t>(width) + c];
            };
            const int32_t leftFixed = columns.Start(column);
            const int32_t firstX = std::max(FloorDiv(leftFixed), canvas.clipLeft);
            const int32_t endX = std::min(FloorDiv(leftFixed + columns.side - 1) + 1, canvas.clipRight);
            for (int32_t py = firstY; py < endY; ++py) {
                uint32_t* line = canvas.pixels + static_cast<size_t>(py) * stride;
                const Reach y = Measured(rows, row, py);
                for (int32_t px = firstX; px < endX; ++px)
                    CompositeShared(line[px], Measured(columns, column, px), y, own, fillAt, sources);
            }
        }
    }
    return true;
}

}  // namespace UI
