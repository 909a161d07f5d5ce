/*
 * Draws the meter from the pixel levels kept in positions_, where a level counts rows up from the
 * bottom and -1 means nothing is lit. Paint() chooses between channel bars and the loudness strip;
 * both go through Blit(), which copies rows out of pre-rendered strips, so a row keeps its colour
 * wherever the bar ends. The last entry of strips_ is the loudness strip, and the entries before
 * it belong to channels. Image rows count down from the top, so a level becomes a row as (hi - 1)
 * - level.
 */
#include <algorithm>

#include "controller/ParamTypes.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/meters/IOLevelMeter.h"
#include "ui/graphics/ShapeAlpha.h"

// Where the meter's bars stand (named placeholder children of its layout, with a computed
// fallback) and how they are copied from the colour strips.
namespace UI {

namespace {

constexpr uint32_t kBracketAbove = 0xFF00C800u;
constexpr uint32_t kBracketBelow = 0xFF000000u;

}  // namespace

Rect IOLevelMeter::GetBarRectByName(const String& base, uint32_t sub, uint32_t channel) const
{
    if (const Window* const child = FindChild(base + String(" ") + String::Number(sub)))
        return child->GetBounds();
    const int32_t bottom = GetHeight() - 1;
    // Rect takes x1, x2, y1, y2, inclusive, so a loudnessWidth_ of 12 gives columns 5 to 16.
    if (base == "LUFS")
        return Rect(5, loudnessWidth_ + 4, 0, bottom);
    // The computed fallback knows just one bar per channel. For sub 1, or a channel without a
    // stored position, the rect is empty, which DrawBars() takes as the end of that channel's
    // bars.
    if (sub != 0 || channel >= xPositions_.size() || channel >= widths_.size())
        return Rect(0, -1, 0, -1);
    return Rect(xPositions_[channel], xPositions_[channel] + widths_[channel] - 1, 0, bottom);
}

Rect IOLevelMeter::GetChannelBarRect(uint32_t channel, uint32_t sub) const
{
    if (IsMidSide())
        return GetBarRectByName(String(channel == 0 ? "Mid" : "Side"), sub, channel);
    const bool two = GetDisplayChannelCount() == 2;
    const bool loudness = IsLoudnessDisplay(displayType_);
    String base = two ? String(channel == 0 ? "Stereo Left" : "Stereo Right") : String("");
    if (loudness)
        base = base + String(" LUFS");
    // The test includes sub, so a layout with "Stereo Left 0" but no "Stereo Left 1" looks for
    // "Channel0 1" as the second bar and gets an empty rect if that child is absent too.
    if (!two || FindChild(base + String(" ") + String::Number(sub)) == nullptr)
        base = String("Channel%1").Arg(static_cast<int32_t>(channel)) + String(loudness ? " LUFS" : "");
    return GetBarRectByName(base, sub, channel);
}

// The rows from and to are inclusive and may lie outside the strip or be reversed. Clamping turns
// such a range into nothing drawn, which lets callers pass the row of level -1 unchecked.
void IOLevelMeter::Blit(DrawContext& dc, MemoryDrawContext& strip, int32_t x, int32_t width, int32_t from, int32_t to,
                        uint8_t alpha) const
{
    const Size size = strip.GetSize();
    from = std::max(from, 0);
    to = std::min(to, size.height - 1);
    if (from > to || width <= 0)
        return;
    const Rect source = Rect(0, width - 1, from, to).Intersect(Rect(0, size.width - 1, 0, size.height - 1));
    if (source.IsEmpty())
        return;
    // The strip stands on the meter's bottom edge: in a meter of 274 rows, row 0 of a 260-row
    // strip lands on y 14 and row 259 on y 273.
    dc.DrawContextContents(strip, source, Point(x, from + GetHeight() - size.height), false, alpha);
}

void IOLevelMeter::DrawBars(DrawContext& dc, bool loudness)
{
    if (strips_.empty() || strips_[0]->GetSize().height <= 0)
        return;
    const int32_t hi = strips_[0]->GetSize().height;
    const int32_t dy = GetHeight() - hi;
    const uint8_t alpha = GetEffectiveAlpha();
    const auto peakAlpha =
        static_cast<uint8_t>(std::min(255u, GetUIntProperty(PropertyName(kPeakBarAlpha)).value_or(127u)));
    const auto indicator = static_cast<int32_t>(GetUIntProperty(PropertyName(kPeakIndicatorHeight)).value_or(1u));
    const checked_value<unsigned int> border =
        GetCheckedUIntProperty(PropertyName(kSignalBorderColor)).value_or(checked_value<unsigned int>());
    const Controller::BoolParam* const showHold = FindBoolController(kShowPeakHoldController);
    const bool hold = showHold != nullptr && showHold->GetValue();
    // With hi at 260, level 0 is row 259, level 259 is row 0, and level -1 is row 260, just below
    // the strip.
    const auto row = [hi](int32_t level) { return (hi - 1) - level; };
    // The c + 1 keeps the loop off the last strip, which DrawLoudnessStrip() uses.
    for (uint32_t c = 0; c < GetDisplayChannelCount() && c + 1 < strips_.size(); ++c) {
        MemoryDrawContext& strip = *strips_[c];
        const Positions& p = positions_[c];
        for (uint32_t sub = 0; sub < 2; ++sub) {
            const Rect rect = GetChannelBarRect(c, sub);
            if (rect.IsEmpty())
                break;
            const auto w = static_cast<int32_t>(rect.Width());
            const int32_t x = border.IsValid() ? rect.x1 + 1 : rect.x1;
            const auto frame = [&](int32_t top, int32_t bottom) {
                if (border.IsValid() && top <= bottom)
                    dc.DrawRect(Rect(x - 1, x + w, top + dy, bottom + dy), DrawContext::kFrame, border.Get(), 255);
            };
            // The topmost image row drawn so far, hi while nothing is.
            int32_t top = hi;
            if (!loudness) {
                const int32_t barTop = std::max(0, row(p.bar));
                Blit(dc, strip, x, w, barTop, hi - 1, alpha);
                if (barTop <= hi - 1) {
                    frame(barTop, hi - 1);
                    top = barTop;
                }
            }
            const bool peakPart = p.peak != p.bar || loudness;
            if (peakPart) {
                const int32_t peakTop = std::max(0, row(p.peak));
                // With hi at 260, a bar of 100 and a peak of 120, the bar starts at row 159 and
                // the peak part fills rows 139 to 158, without overlap. In loudness mode no bar
                // was drawn, so the peak runs down to the bottom row.
                const int32_t peakBottom = loudness ? hi - 1 : std::min(hi - 1, row(p.bar) - 1);
                if (peakTop <= peakBottom) {
                    Blit(dc, strip, x, w, peakTop, peakBottom, peakAlpha);
                    top = std::min(top, peakTop);
                }
            }
            // A sixteenth of the alpha, 15 for 255, leaves the unlit rows faintly visible. If
            // nothing was drawn, top is still hi and the whole strip is covered.
            if (drawMeterBackground_)
                Blit(dc, strip, x, w, 0, top - 1, static_cast<uint8_t>(alpha >> 4));
            if (hold) {
                if (p.peak != p.bar)
                    Blit(dc, strip, x, w, row(p.peak), row(p.peak) + 1, static_cast<uint8_t>((3u * alpha) >> 3));
                if (drawMeterBackground_)
                    Blit(dc, strip, x, w, row(p.hold) + 2, top - 1, static_cast<uint8_t>(alpha >> 4));
                if (p.hold >= 0) {
                    // The mark is indicator + 1 rows high: with the default of 1 and a hold level
                    // of 120 on 260 rows it covers rows 139 and 140.
                    const int32_t from = row(p.hold) - indicator + 1;
                    const int32_t to = row(p.hold) + 1;
                    Blit(dc, strip, x, w, from, to, alpha);
                    frame(std::max(0, from), std::min(hi - 1, to) + 1);
                }
            }
            if (!loudness) {
                const uint32_t colour = Colour(clipLatch_[c] ? kRed : kInactiveClip);
                dc.DrawRect(Rect(x, x + w - 1, 0, clipLightHeight_ - 1), DrawContext::kFill, colour,
                            ScaleAlpha(colour >> 24, alpha));
            }
        }
    }
}

void IOLevelMeter::DrawLoudnessStrip(DrawContext& dc)
{
    if (strips_.empty())
        return;
    MemoryDrawContext& strip = *strips_.back();
    // A strip without height has not been rendered yet. The reference is read again afterwards, so
    // this relies on the strip object staying in place while it is rendered.
    if (strip.GetSize().height <= 0)
        RenderColourStrips();
    if (strip.GetSize().height <= 0)
        return;
    const int32_t hi = strips_[0]->GetSize().height;
    const Rect r = GetBarRectByName(String("LUFS"), 0, 0);
    const auto width = static_cast<int32_t>(r.Width());
    const uint8_t alpha = GetEffectiveAlpha();
    const int32_t level = positions_[0].bar;
    const int32_t peak = positions_[0].peak;
    const int32_t t = std::max(0, (hi - 1) - level);
    Blit(dc, strip, r.x1, width, t, hi - 1, alpha);
    Blit(dc, strip, r.x1, width, 0, t - 1, static_cast<uint8_t>(alpha >> 4));
    if (drawPeaksInLUFS_ && peak != level)
        Blit(dc, strip, r.x1, width, (hi - 1) - peak, (hi - 1) - peak + 1, alpha);
    DrawLoudnessRange(dc, r.x1, Rect(0, width - 1, 0, hi - 1), level);
}

void IOLevelMeter::DrawLoudnessRange(DrawContext& dc, int32_t x, const Rect& source, int32_t loudness)
{
    if (displayType_ != 7 && displayType_ != 8)
        return;
    const int32_t low = positions_[0].rangeLow;
    const int32_t high = positions_[0].rangeHigh;
    const int32_t bottom = GetHeight() - 1;
    const auto sourceWidth = static_cast<int32_t>(source.Width());
    const int32_t middle = x + (sourceWidth + 1) / 2;
    const int32_t hi = strips_.empty() ? 0 : strips_[0]->GetSize().height;
    const uint32_t colour = Colour(kLRAIndicator);
    const uint8_t alpha = GetEffectiveAlpha();
    switch (lraBarType_) {
    case LRABarType::Bracket: {
        for (int32_t y = low; y <= high; ++y) {
            const bool above = y > loudness;
            // Every second pixel is drawn, and the parity flips above the loudness level. With
            // loudness at 100, level 99 is drawn in the lower colour and 102 is the next one, in
            // the upper colour.
            if ((y + (above ? 1 : 0)) % 2 != 0)
                dc.DrawPixel(Point(middle, bottom - y), above ? kBracketAbove : kBracketBelow, alpha);
        }
        const auto cap = [&](int32_t level, int32_t step) {
            const bool above = level > loudness;
            const int32_t k = level + (above ? 1 : 0);
            for (int32_t j = -2; j <= 2; ++j) {
                // Pixels with an even sum move one row outwards, down for the low cap and up for
                // the high one. For low at 40, below the loudness, offsets -2, 0 and 2 move and -1
                // and 1 stay, which continues the dotted pattern of the line.
                const int32_t shift = (k + j) % 2 == 0 ? step : 0;
                dc.DrawPixel(Point(middle + j, bottom - level + shift), above ? kBracketAbove : kBracketBelow, alpha);
            }
        };
        if (low > 0)
            cap(low, 1);
        if (high > 0 && high < hi)
            cap(high, -1);
        break;
    }
    case LRABarType::Bars:
        if (high > 0 && high <= bottom)
            dc.DrawLine(Point(x + 2, bottom - high), Point(x + sourceWidth - 2, bottom - high), colour, true, alpha,
                        1.0f);
        if (low > 0)
            dc.DrawLine(Point(x + 2, bottom - low), Point(x + sourceWidth - 2, bottom - low), colour, true, alpha,
                        1.0f);
        break;
    case LRABarType::VerticalLine:
        // Three columns to the left of the strip. The fallback strip starts at column 5, which
        // puts the line in columns 0 to 2.
        dc.DrawRoundRect(Rect(x - 5, x - 3, bottom - high, bottom - low - 1), 1, DrawContext::kFill, colour, alpha);
        break;
    }
}

void IOLevelMeter::DrawReferenceLines(DrawContext& dc)
{
    const int32_t h = GetHeight();
    const float target = Target();
    const auto line = [&](float decibels, int32_t from, int32_t to) {
        const int32_t y = h - 1 - DecibelsToPixel(decibels);
        dc.DrawLine(Point(from, y), Point(to, y), 0xFFFFFFFFu, false, 128, 1.0f);
    };
    if (IsLoudnessDisplay(displayType_)) {
        const Rect clip = strips_.back()->GetClipRect();
        line(target, clip.x1, clip.x2);
        const float tolerance = Tolerance();
        if (showLoudnessTolerance_ && tolerance > 0.0f) {
            line(target + tolerance, clip.x1, clip.x2);
            line(target - tolerance, clip.x1, clip.x2);
        }
    } else if (target != 0.0f) {
        // A peak target of 0 gets no line, unlike the loudness branch, where 0 is also the value
        // of a target that is not absolute.
        for (uint32_t c = 0; c < GetDisplayChannelCount() && c < strips_.size(); ++c) {
            const Rect clip = strips_[c]->GetClipRect();
            line(target, xPositions_[c] + clip.x1, xPositions_[c] + clip.x2);
        }
    }
}

void IOLevelMeter::Paint(DrawContext& dc)
{
    const Controller::BoolParam* const enable = FindBoolController(kEnableController);
    // Without the enable parameter nothing is painted, not even what the base class draws.
    if (enable == nullptr || !enable->GetValue() || GetHeight() < 10)
        return;
    if (IsLoudnessDisplay(displayType_)) {
        if (drawSignalsInLUFS_)
            DrawBars(dc, true);
        DrawLoudnessStrip(dc);
    } else {
        DrawBars(dc, false);
    }
    if (referenceLine_ && !strips_.empty())
        DrawReferenceLines(dc);
    Window::Paint(dc);
}

}  // namespace UI
