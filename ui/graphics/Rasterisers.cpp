#include "ui/graphics/Rasterisers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/graphics/PixelOps.h"

namespace UI {

namespace {

Rect Intersect(const Rect& a, const Rect& b)
{
    return Rect(std::max(a.x1, b.x1), std::min(a.x2, b.x2), std::max(a.y1, b.y1), std::min(a.y2, b.y2));
}

bool Inside(const Rect& clip, int32_t x, int32_t y)
{
    return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
}

uint32_t* At(uint32_t* pixels, int32_t stride, int32_t x, int32_t y)
{
    return pixels + int64_t{y} * stride + x;
}

// One anti-aliased pixel of a corner, when it lies inside the clip.
void Cover(uint32_t* pixels, int32_t stride, const Rect& clip, int32_t x, int32_t y, uint32_t color, float coverage)
{
    if (coverage > 0.0f && Inside(clip, x, y)) {
        uint32_t* p = At(pixels, stride, x, y);
        *p = CompositePixelCoverage(*p, color, coverage);
    }
}

// The four corners' directions away from the centre lines: x grows right, y grows down.
constexpr int32_t kCornerSigns[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};

// The corners' centres in the order of kCornerSigns: top right, top left, bottom right, bottom
// left.
struct CornerCentres {
    CornerCentres(const Rect& rect, int32_t radius)
        : x{rect.x2 - radius, rect.x1 + radius, rect.x2 - radius, rect.x1 + radius}, y{rect.y1 + radius,
                                                                                       rect.y1 + radius,
                                                                                       rect.y2 - radius,
                                                                                       rect.y2 - radius}
    {
    }
    int32_t x[4];
    int32_t y[4];
};

// The straight parts between the corners: left and right `width` columns wide over the rows
// top + r to bottom - r, top and bottom `width` rows high over the columns left + r to right - r.
void FillStraightEdges(uint32_t* pixels, int32_t stride, const Rect& clip, const Rect& rect, int32_t r, int32_t width,
                       uint32_t color, uint8_t alpha)
{
    FillRect(pixels, stride, clip, Rect(rect.x1, rect.x1 + width - 1, rect.y1 + r, rect.y2 - r), color, alpha);
    FillRect(pixels, stride, clip, Rect(rect.x2 - width + 1, rect.x2, rect.y1 + r, rect.y2 - r), color, alpha);
    FillRect(pixels, stride, clip, Rect(rect.x1 + r, rect.x2 - r, rect.y1, rect.y1 + width - 1), color, alpha);
    FillRect(pixels, stride, clip, Rect(rect.x1 + r, rect.x2 - r, rect.y2 - width + 1, rect.y2), color, alpha);
}

}  // namespace

void FrameRect(uint32_t* pixels, int32_t stride, const Rect& clip, const Rect& rect, uint32_t color, uint8_t alpha)
{
    const Rect visible = Intersect(rect, clip);
    if (visible.IsEmpty() || alpha == 0 || pixels == nullptr)
        return;
    const auto put = [&](int32_t x, int32_t y) {
        uint32_t* p = At(pixels, stride, x, y);
        *p = alpha == 255 ? color : BlendPixelWeighted(*p, color, alpha, 256 - alpha);
    };
    const auto row = [&](int32_t y) {
        for (int32_t x = visible.x1; x <= visible.x2; ++x)
            put(x, y);
    };
    const bool top = rect.y1 >= clip.y1;
    const bool bottom = rect.y2 <= clip.y2 && !(top && rect.y2 == rect.y1);
    const bool left = rect.x1 >= clip.x1;
    const bool right = rect.x2 <= clip.x2 && !(left && rect.x2 == rect.x1);
    if (top)
        row(rect.y1);
    if (bottom)
        row(rect.y2);
    // The columns leave out the rows already drawn, so that no corner changes twice.
    const int32_t firstRow = visible.y1 + (top ? 1 : 0);
    const int32_t lastRow = visible.y2 - (bottom ? 1 : 0);
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        if (left)
            put(rect.x1, y);
        if (right)
            put(rect.x2, y);
    }
}

void FillRoundRectBand(uint32_t* pixels, int32_t stride, const Rect& clip, const Rect& rect, int32_t radius,
                       uint32_t color, uint8_t alpha)
{
    if (radius <= 0 || Intersect(rect, clip).IsEmpty() || pixels == nullptr)
        return;
    const int32_t r = radius;
    const auto fill = [&](const Rect& part) { FillRect(pixels, stride, clip, part, color, alpha); };
    FillStraightEdges(pixels, stride, clip, rect, r, r, color, alpha);

    // Each quarter disc is centred on the inner corner of its r x r square, between two pixels:
    // column and row k count outward from there from 1, so column 1 of a right corner is
    // centreX + 1 and of a left corner centreX - 1 (rows alike).
    const CornerCentres centres(rect, r);
    const auto xOf = [&](int corner, int32_t k) { return centres.x[corner] + kCornerSigns[corner][0] * k; };
    const auto yOf = [&](int corner, int32_t k) { return centres.y[corner] + kCornerSigns[corner][1] * k; };
    const uint32_t coloured = MakeColorWithAlpha(color, alpha);
    const auto n = static_cast<int32_t>(std::ceil(0.75f * static_cast<float>(r)));
    for (int32_t k = 1; k <= n; ++k) {
        const float offset = static_cast<float>(k) - 0.5f;
        const float edge = std::sqrt(static_cast<float>(r) * static_cast<float>(r) - offset * offset);
        const auto whole = static_cast<int32_t>(edge);
        const float coverage = edge - static_cast<float>(whole);
        for (int corner = 0; corner < 4; ++corner) {
            const int32_t y = yOf(corner, k);
            if (whole >= 1) {
                const int32_t a = xOf(corner, 1);
                const int32_t b = xOf(corner, whole);
                fill(Rect(std::min(a, b), std::max(a, b), y, y));
            }
            Cover(pixels, stride, clip, xOf(corner, whole + 1), y, coloured, coverage);
            if (whole >= n) {
                const int32_t x = xOf(corner, k);
                if (whole >= n + 1) {
                    const int32_t a = yOf(corner, n + 1);
                    const int32_t b = yOf(corner, whole);
                    fill(Rect(x, x, std::min(a, b), std::max(a, b)));
                }
                Cover(pixels, stride, clip, x, yOf(corner, whole + 1), coloured, coverage);
            }
        }
    }
}

void FrameRoundRect(uint32_t* pixels, int32_t stride, const Rect& clip, const Rect& rect, int32_t radius,
                    int32_t thickness, uint32_t color, uint8_t alpha)
{
    if (radius <= 0 || Intersect(rect, clip).IsEmpty() || pixels == nullptr)
        return;
    const int32_t r = radius;
    FillStraightEdges(pixels, stride, clip, rect, r, thickness, color, alpha);

    // Wu's circle: one square root per step, mirrored into both octants of the four corners.
    const CornerCentres centres(rect, r);
    const uint32_t coloured = MakeColorWithAlpha(color, alpha);
    const auto plot = [&](int32_t major, int32_t minor, float coverage) {
        for (int corner = 0; corner < 4; ++corner) {
            const int32_t sx = kCornerSigns[corner][0];
            const int32_t sy = kCornerSigns[corner][1];
            Cover(pixels, stride, clip, centres.x[corner] + sx * major, centres.y[corner] + sy * minor, coloured,
                  coverage);
            Cover(pixels, stride, clip, centres.x[corner] + sx * minor, centres.y[corner] + sy * major, coloured,
                  coverage);
        }
    };
    const float rr = static_cast<float>(r) * static_cast<float>(r);
    int32_t i = r;
    float previous = 0.0f;
    for (int32_t j = 0;; ++j) {
        const float y = std::sqrt(rr - static_cast<float>(j) * static_cast<float>(j));
        const float intensity = std::floor((std::ceil(y) - y) * 255.0f + 0.5f);
        if (intensity < previous)
            --i;
        previous = intensity;
        plot(i, j, (255.0f - intensity) / 255.0f);
        plot(i - 1, j, intensity / 255.0f);
        if (j + 1 >= i)
            break;
    }
}

void PixelLine::Draw() const
{
    if (pixels == nullptr)
        return;
    const Rect clipRect(clip.left, clip.right, clip.top, clip.bottom);
    if (y0 == y1) {
        FillRect(pixels, stride, clipRect, Rect(std::min(x0, x1), std::max(x0, x1), y0, y0), colour, alpha);
        return;
    }
    if (x0 == x1) {
        FillRect(pixels, stride, clipRect, Rect(x0, x0, std::min(y0, y1), std::max(y0, y1)), colour, alpha);
        return;
    }
    const int64_t dx = std::abs(int64_t{x1} - x0);
    const int64_t dy = std::abs(int64_t{y1} - y0);
    const int64_t n = std::max(dx, dy);
    const int32_t stepX = x1 > x0 ? 1 : -1;
    const int32_t stepY = y1 > y0 ? 1 : -1;
    const int64_t half = n / 2;
    // Step i of the walk stands at x0 + stepX * floor((half + i * dx) / n), y alike, since each
    // error term gains its delta per step and gives back n per move. The steps inside the clip are
    // therefore one range of i, found without walking the line up to it; products of two 32-bit
    // spans need more than 64 bits.
    using Wide = __int128;
    Wide first = 0;
    Wide last = n;
    const auto narrow = [&](int32_t start, int32_t step, int64_t delta, int32_t low, int32_t high) {
        // The offsets from the start along this axis that lie inside the clip.
        int64_t from = step > 0 ? int64_t{low} - start : int64_t{start} - high;
        int64_t to = step > 0 ? int64_t{high} - start : int64_t{start} - low;
        from = std::max<int64_t>(from, 0);
        to = std::min(to, delta);
        if (from > to) {
            last = -1;
            return;
        }
        if (from > 0)
            first = std::max(first, (Wide{from} * n - half + delta - 1) / delta);
        last = std::min(last, (Wide{to + 1} * n - half - 1) / delta);
    };
    narrow(x0, stepX, dx, clip.left, clip.right);
    narrow(y0, stepY, dy, clip.top, clip.bottom);
    if (first > last)
        return;
    const Wide movedX = half + first * dx;
    const Wide movedY = half + first * dy;
    int64_t ex = static_cast<int64_t>(movedX % n);
    int64_t ey = static_cast<int64_t>(movedY % n);
    auto x = static_cast<int32_t>(x0 + stepX * static_cast<int64_t>(movedX / n));
    auto y = static_cast<int32_t>(y0 + stepY * static_cast<int64_t>(movedY / n));
    // The last step moves no further: past an end at the edge of the 32-bit range there is none.
    for (auto i = static_cast<int64_t>(first);; ++i) {
        if (Inside(clipRect, x, y)) {
            uint32_t* p = At(pixels, stride, x, y);
            *p = alpha == 0 ? colour : BlendPixel(*p, colour, alpha);
        }
        if (i == last)
            break;
        ey += dy;
        ex += dx;
        if (ey >= n) {
            y += stepY;
            ey -= n;
        }
        if (ex >= n) {
            x += stepX;
            ex -= n;
        }
    }
}

}  // namespace UI
