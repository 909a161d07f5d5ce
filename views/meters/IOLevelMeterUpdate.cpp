/*
 * Turns measured amplitudes into the pixel levels, clip state and readout texts that the painting
 * code and the readout panel show. OnNewResults() copies the newest result into states_ and sets
 * newData_; UpdateLevels() later converts those states according to displayType_ and clears the
 * flag. SetChannelPositions() stores the outcome and reports whether anything differs, which
 * decides on the repaint. Readout rows come in pairs, and row_ selects this meter's row within a
 * pair, so two meters can share one panel.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "controller/ParamTypes.h"
#include "ui/controls/MagScale.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOReadoutPanel.h"

// The meter's moving parts: the newest level result turned into bar rows, clip lights and
// readouts once per update.
namespace UI {

namespace {

float Decibels(float amplitude)
{
    return static_cast<float>(AmplitudeToDecibels(amplitude));
}

String Fixed(float value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    // A value that rounds to zero reads without a sign.
    if (text[0] == '-' && std::strtod(text, nullptr) == 0.0)
        return String(text + 1);
    return String(text);
}

}  // namespace

String IOLevelMeter::ReadoutText(float decibels)
{
    if (decibels < -120.0f)
        return String("-Inf");
    // From 99.95 on, one decimal would round up to "100.0", so the decimals are dropped: 99.9
    // reads "+99.9" and 99.96 reads "+100".
    const String number = Fixed(decibels, std::fabs(decibels) < 99.95f ? 1 : 0);
    return decibels > 0.0f ? String("+") + number : number;
}

String IOLevelMeter::RangeText(float range)
{
    return Fixed(range, range < 99.95f ? 1 : 0);
}

String IOLevelMeter::ClipCountText(uint32_t count)
{
    if (count == 0)
        return String("");
    if (count >= 100)
        return String("...");
    return String::Number(count);
}

int32_t IOLevelMeter::LevelPixel(float level) const
{
    // The threshold keeps silence apart from level 0, which still lights the bottom row; -1 lights
    // none.
    return level < 0.0000001f ? -1 : LevelToPixel(level);
}

int32_t IOLevelMeter::DecibelsToPixel(float decibels) const
{
    if (decibels < -400.0f)
        return -1;
    // Equals 10 to the power of decibels / 20: -20 gives 0.1, and -150 gives about 0.00000003,
    // which falls under the threshold and returns -1.
    const float level = std::exp(decibels * 0.115129255f);
    return level < 0.0000001f ? -1 : LevelToPixel(level);
}

float IOLevelMeter::Target() const
{
    if (IsLoudnessDisplay(displayType_)) {
        // A target that is not absolute reads as 0 here, whatever the target parameter holds, so
        // IsOver() and the reference line then work against 0 dB.
        if (!IsAbsoluteTarget())
            return 0.0f;
        const Controller::FloatParam* const target = FindFloatController(kLoudnessTargetController);
        return target != nullptr ? target->GetValue() : 0.0f;
    }
    const Controller::FloatParam* const target = FindFloatController(kPeakTargetController);
    return target != nullptr ? target->GetValue() : 0.0f;
}

float IOLevelMeter::Tolerance() const
{
    const Controller::FloatParam* const tolerance = FindFloatController(kLoudnessToleranceController);
    return tolerance != nullptr ? tolerance->GetValue() : 0.0f;
}

bool IOLevelMeter::IsOver(float loudness) const
{
    const float target = Target();
    const float tolerance = showLoudnessTolerance_ ? Tolerance() : 0.0f;
    // A tolerance makes the check two-sided: with a target of -23 and a tolerance of 1, both -24.5
    // and -21.5 count, while -22.5 does not. Without one, just values above the target count.
    if (tolerance > 0.0f)
        return loudness > target + tolerance || loudness < target - tolerance;
    return loudness > target;
}

void IOLevelMeter::OnNewResults(Batch& batch, MeterResultTag)
{
    if (GetFrame() == nullptr || batch.empty())
        return;
    // Earlier results in the batch are skipped, since the newest replaces them. The states are
    // copied, so UpdateLevels() does not depend on the batch still existing.
    const LevelResult& last = *batch.back();
    for (uint32_t i = 0; i < kStateCount; ++i) {
        // Slots beyond the channel map read record 0, and a record the result does not have gives
        // a default state instead of an out-of-range read.
        const uint32_t record = i < channelMap_.size() ? channelMap_[i] : 0u;
        states_[i] = record < last.records.size() ? last.records[record] : ChannelState();
    }
    newData_ = true;
    InvalidateWhole();
}

void IOLevelMeter::UpdateLevels()
{
    const Controller::EnumParam* const readout = FindEnumController(kReadoutTypeController);
    const bool r = readout != nullptr && readout->GetValue() == 0;
    bool changed = false;
    for (uint32_t i = 0; i < GetDisplayChannelCount(); ++i) {
        Positions p = positions_[i];
        bool latch = clipLatch_[i];
        bool second = second_[i];
        uint32_t count = clipCount_[i];
        if (newData_) {
            const ChannelState& s = states_[i];
            // Here count still holds the value stored by the previous update, so the latch carries
            // over just while that count is not zero. This line must stay ahead of the one that
            // overwrites count.
            latch = (count != 0 && latch) || s.clip;
            second = s.over;
            count = static_cast<uint32_t>(std::max(0, s.clipCount));
            const float f = s.targetGain;
            const auto pick = [r](float whenMax, float otherwise) { return r ? whenMax : otherwise; };
            switch (displayType_) {
            case 0:
                UpdateReadouts(i, Decibels(pick(s.heldRMS, s.rms)), Decibels(pick(s.largestRMS, s.heldRMS)), -1.0f);
                // Equal bar and peak levels tell DrawBars() that there is no separate peak part.
                p.bar = p.peak = LevelPixel(s.rms);
                p.hold = LevelPixel(s.heldRMS);
                break;
            case 1:
            case 4:
                UpdateReadouts(i, Decibels(pick(s.heldPeak, s.peak)), Decibels(pick(s.largestPeak, s.heldPeak)), -1.0f);
                p.bar = p.peak = LevelPixel(s.peak);
                p.hold = displayType_ == 1 ? LevelPixel(s.heldPeak) : p.bar;
                break;
            case 2:
                UpdateReadouts(i, Decibels(pick(s.heldRMS, s.rms)), Decibels(pick(s.largestPeak, s.heldPeak)), -1.0f);
                p.bar = LevelPixel(s.rms);
                p.peak = LevelPixel(s.peak);
                p.hold = LevelPixel(s.heldPeak);
                break;
            case 3:
                UpdateReadouts(i, Decibels(s.kRMS), Decibels(pick(s.kLargestPeak, s.kHeldPeak)),
                               s.rangeHigh - s.rangeLow);
                p.bar = LevelPixel(s.kRMS);
                p.peak = LevelPixel(s.kPeak);
                p.hold = LevelPixel(s.kHeldPeak);
                break;
            case 5:
            case 6:
            case 7:
            case 8: {
                const float shown = displayType_ == 5   ? s.largestMomentary
                                    : displayType_ == 6 ? s.shortTerm
                                    : displayType_ == 7 ? s.integrated
                                                        : s.dialogueIntegrated;
                // Type 5 prints the largest momentary value while its bar follows the current one;
                // the other three types print and draw the same value.
                const float bar = displayType_ == 5 ? s.momentary : shown;
                const bool dialogue = displayType_ == 8;
                const float low = dialogue ? s.dialogueRangeLow : s.rangeLow;
                const float high = dialogue ? s.dialogueRangeHigh : s.rangeHigh;
                UpdateReadouts(i, Decibels(f * shown), Decibels(f * pick(s.largestPeak, s.heldPeak)), high - low);
                p.bar = LevelPixel(f * bar);
                p.peak = LevelPixel(s.peak);
                p.hold = LevelPixel(f * s.heldPeak);
                if (displayType_ == 7 || displayType_ == 8) {
                    // The range limits are in decibels, so the gain is added rather than
                    // multiplied: an f of 2 moves both by about 6 dB. The printed range, high -
                    // low, is unaffected by it.
                    p.rangeLow = DecibelsToPixel(Decibels(f) + low);
                    p.rangeHigh = DecibelsToPixel(Decibels(f) + high);
                }
                break;
            }
            case 9: {
                CollectMaxValues(i, Decibels(f * pick(s.largestShortTerm, s.shortTerm)), Decibels(f * s.heldPeak));
                maxHold_[i] = LevelPixel(f * s.heldPeak);
                p.bar = LevelPixel(f * s.shortTerm);
                // The peak and hold marks take the highest entry across maxHold_, not this
                // channel's own.
                p.peak = p.hold = *std::max_element(maxHold_.begin(), maxHold_.end());
                break;
            }
            default:
                break;
            }
        }
        // The call stands before the || so that it still runs for later channels once changed is
        // true.
        changed = SetChannelPositions(i, p, latch, count, second) || changed;
    }
    newData_ = false;
    if (changed) {
        ++updateRepaints_;
        InvalidateWhole();
    }
}

bool IOLevelMeter::SetChannelPositions(uint32_t channel, const Positions& given, bool clipLatch, uint32_t clipCount,
                                       bool second)
{
    Positions p = given;
    if (!IsLoudnessDisplay(displayType_)) {
        // Outside loudness displays the peak and hold may not lie below the bar, because
        // DrawBars() stacks them on top of it. The clamp precedes the comparison so that like is
        // compared with like.
        p.peak = std::max(p.peak, p.bar);
        p.hold = std::max(p.hold, p.bar);
    }
    const bool changed = p != positions_[channel] || clipLatch != clipLatch_[channel] ||
                         clipCount != clipCount_[channel] || second != second_[channel];
    positions_[channel] = p;
    clipLatch_[channel] = clipLatch;
    second_[channel] = second;
    clipCount_[channel] = showClipCounters_ ? clipCount : 0u;
    if (channel < clipTexts_.size())
        clipTexts_[channel]->SetText(ClipCountText(clipCount_[channel]));
    return changed;
}

void IOLevelMeter::UpdateReadouts(uint32_t channel, float level, float hold, float range)
{
    if (readouts_ == nullptr)
        return;
    const bool loudness = IsLoudnessDisplay(displayType_);
    // The loudness slot does not depend on the channel, so channels overwrite one another there
    // and the last one written stays. The level slot is per channel. The display type fills one of
    // the two and blanks the other, which removes text left over from the previous type.
    const uint32_t loudnessSlot = IOReadoutPanel::ReadoutIndex(4 + row_, 0);
    const uint32_t levelSlot = IOReadoutPanel::ReadoutIndex(2 + row_, channel);
    if (loudness) {
        readouts_->SetReadoutText(loudnessSlot, ReadoutText(level),
                                  IsOver(level) ? IOReadoutPanel::kYellow : IOReadoutPanel::kBlue);
        readouts_->SetReadoutText(levelSlot, String(""), IOReadoutPanel::kGray);
    } else {
        readouts_->SetReadoutText(levelSlot, ReadoutText(level), IOReadoutPanel::kGray);
        readouts_->SetReadoutText(loudnessSlot, String(""), IOReadoutPanel::kGray);
    }
    const Controller::FloatParam* const low = FindFloatController(kLRATargetLowController);
    const Controller::FloatParam* const high = FindFloatController(kLRATargetHighController);
    const bool outside = low != nullptr && high != nullptr && (low->GetValue() > range || range > high->GetValue());
    const bool shown = displayType_ == 7 || displayType_ == 8;
    readouts_->SetReadoutText(IOReadoutPanel::ReadoutIndex(6 + row_, 0), shown ? RangeText(range) : String(""),
                              outside ? IOReadoutPanel::kRed : IOReadoutPanel::kBlue);
    const float target = Target();
    // The tiny margin keeps a hold lying exactly on the target yellow. Type 3 allows 4 dB above
    // the target, and loudness displays turn red on reaching it.
    const float limit = loudness ? target : displayType_ == 3 ? target + 4.0f : target + 0.00000868f;
    readouts_->SetReadoutText(IOReadoutPanel::ReadoutIndex(row_, channel), ReadoutText(hold),
                              hold >= limit ? IOReadoutPanel::kRed : IOReadoutPanel::kYellow);
}

void IOLevelMeter::UpdateMaxReadouts(float loudness, float peak)
{
    if (readouts_ == nullptr)
        return;
    readouts_->SetReadoutText(IOReadoutPanel::ReadoutIndex(4 + row_, 0), ReadoutText(loudness),
                              IsOver(loudness) ? IOReadoutPanel::kYellow : IOReadoutPanel::kBlue);
    // Read directly, because Target() returns the loudness target in loudness displays.
    const Controller::FloatParam* const target = FindFloatController(kPeakTargetController);
    const float limit = (target != nullptr ? target->GetValue() : 0.0f) + 0.00000868f;
    readouts_->SetReadoutText(IOReadoutPanel::ReadoutIndex(8 + row_, 0), ReadoutText(peak),
                              peak >= limit ? IOReadoutPanel::kRed : IOReadoutPanel::kYellow);
}

void IOLevelMeter::CollectMaxValues(uint32_t channel, float loudness, float peak)
{
    if (channel >= maxLoudness_.size())
        return;
    maxLoudness_[channel] = loudness;
    maxPeak_[channel] = peak;
    // Publishing waits for the last mapped channel, so the maxima cover values from the same pass.
    // With six mapped channels it happens on channel 5, which relies on UpdateLevels() going
    // through them in rising order.
    if (!channelMap_.empty() && channel == channelMap_.size() - 1)
        UpdateMaxReadouts(*std::max_element(maxLoudness_.begin(), maxLoudness_.end()),
                          *std::max_element(maxPeak_.begin(), maxPeak_.end()));
}

}  // namespace UI
