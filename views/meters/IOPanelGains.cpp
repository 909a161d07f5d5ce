// The gain side of the I/O panel: locks, displayed gains, writes that keep a locked pair
// consistent, resets, restores, slider drags, typed gains and the undo texts.
#include <algorithm>
#include <cmath>

#include "controller/ParamTypes.h"
#include "ui/controls/OnOffButton.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOPanel.h"
#include "views/meters/IOSlider.h"

namespace UI {

namespace {

// The order has to match the panel's channel numbers, inputs below 2 and outputs from 2 on,
// because StoreRestoreValue indexes this table with the channel.
constexpr uint32_t kOwnParam[4] = {IOPanel::kGainInputLeft, IOPanel::kGainInputRight, IOPanel::kGainOutputLeft,
                                   IOPanel::kGainOutputRight};

bool IsLeft(unsigned int i)
{
    return i == IOPanel::kInputLeft || i == IOPanel::kOutputLeft;
}

String OneDecimal(float value)
{
    // No "-0.0" for a gain that rounds to zero from below.
    const bool zero = std::round(static_cast<double>(value) * 10.0) == 0.0;
    // A value of -0.04 rounds to zero and is replaced, giving "0.0", while -0.06 passes through
    // and gives "-0.1".
    return String("%1").Arg(zero ? 0.0f : value, 1);
}

}  // namespace

bool IOPanel::IsChannelLocked(unsigned int i) const
{
    // With any channel count but two, the pair counts as locked whatever the lock parameter says.
    // With two, a missing lock parameter means unlocked.
    if (GetChannelCount() != 2)
        return true;
    const Controller::BoolParam* const lock = FindBoolParam(i < 2 ? kInputLock : kOutputLock);
    return lock != nullptr && lock->GetValue();
}

// The other methods index the result by position: 0 locked gain, 1 offset (right minus left), 2
// left gain, 3 right gain. An entry is null when its parameter is not found, so callers test
// before use.
std::array<Controller::FloatParam*, 4> IOPanel::SideParams(unsigned int i) const
{
    const size_t side = i < 2 ? 0 : 1;
    // During a gesture the pointers cached by BeginGainGesture are used. Testing the first slot is
    // enough, because the cache is filled with four found parameters or cleared as a whole.
    if (dragParams_[side][0] != nullptr)
        return dragParams_[side];
    const uint32_t first = side == 0 ? kGainInputLocked : kGainOutputLocked;
    // Relies on the four ids of a side being consecutive, starting at the locked gain.
    return {FindFloatParam(first), FindFloatParam(first + 1), FindFloatParam(first + 2), FindFloatParam(first + 3)};
}

float IOPanel::GetDisplayedGain(unsigned int i) const
{
    const std::array<Controller::FloatParam*, 4> p = SideParams(i);
    const bool locked = IsChannelLocked(i);
    if (IsLeft(i)) {
        const Controller::FloatParam* const source = locked ? p[0] : p[2];
        return source != nullptr ? source->GetValue() : 0.0f;
    }
    // The right gain of a locked pair is derived: a locked gain of -3.0 with an offset of 1.5
    // shows -1.5. A missing parameter counts as 0.
    if (locked)
        return (p[0] != nullptr ? p[0]->GetValue() : 0.0f) + (p[1] != nullptr ? p[1]->GetValue() : 0.0f);
    return p[3] != nullptr ? p[3]->GetValue() : 0.0f;
}

float IOPanel::GetOutputTrim(unsigned int i) const
{
    if (!gainMatch_ || i < kOutputLeft)
        return 0.0f;
    const Controller::BoolParam* const bypass = FindBoolParam(kGlobalBypass);
    const Controller::BoolParam* const enable = FindBoolParam(kGainOutputTrimEnable);
    if (bypass == nullptr || bypass->GetValue() || enable == nullptr || !enable->GetValue())
        return 0.0f;
    const Controller::FloatParam* const trim = FindFloatParam(kGainOutputTrim);
    return trim != nullptr ? trim->GetValue() : 0.0f;
}

// Keeps two relations, before clamping: the locked gain equals the left gain, and the offset is
// right minus left. A locked partner moves along and the offset stays; an unlocked partner stays
// and the offset is recomputed.
void IOPanel::SetGain(unsigned int i, float x)
{
    if (i > 3 || RefusesOutput(i) || x == GetDisplayedGain(i))
        return;
    const std::array<Controller::FloatParam*, 4> p = SideParams(i);
    // Writing a partial set would leave the locked gain and the channel gains disagreeing, so one
    // missing parameter stops the whole write.
    if (p[0] == nullptr || p[1] == nullptr || p[2] == nullptr || p[3] == nullptr)
        return;
    const bool locked = IsChannelLocked(i);
    std::optional<float> newLocked;
    std::optional<float> newOffset;
    std::optional<float> newLeft;
    std::optional<float> newRight;
    if (IsLeft(i)) {
        newLocked = x;
        newLeft = x;
        // Locked with an offset of 2.0, setting left to 1.0 puts right at 3.0. Unlocked with right
        // at 3.0, setting left to -1.0 leaves right alone and makes the offset 4.0.
        if (locked)
            newRight = x + p[1]->GetValue();
        else
            newOffset = p[3]->GetValue() - x;
    } else {
        newRight = x;
        // Locked with an offset of 2.0, setting right to 5.0 puts the locked and left gains at
        // 3.0. Unlocked, the left gain does not move, so the locked gain needs no write.
        if (locked) {
            newLocked = x - p[1]->GetValue();
            newLeft = newLocked;
        } else {
            newOffset = x - p[2]->GetValue();
        }
    }
    // Written in this order so that the element sees the locked gain before the channel gains.
    if (newLocked)
        p[0]->SetValue(std::clamp(*newLocked, kMinGain, kMaxGain));
    if (newOffset)
        p[1]->SetValue(std::clamp(*newOffset, -kMaxOffset, kMaxOffset));
    if (newLeft)
        p[2]->SetValue(std::clamp(*newLeft, kMinGain, kMaxGain));
    if (newRight)
        p[3]->SetValue(std::clamp(*newRight, kMinGain, kMaxGain));
}

void IOPanel::ResetGain(unsigned int i)
{
    if (i > 3 || RefusesOutput(i))
        return;
    const std::array<Controller::FloatParam*, 4> p = SideParams(i);
    if (p[0] == nullptr || p[1] == nullptr || p[2] == nullptr || p[3] == nullptr)
        return;
    // Has to precede the writes, since it records the gain that RestoreGain is to bring back.
    StoreRestoreValue(i);
    const bool locked = IsChannelLocked(i);
    float lockedGain = p[0]->GetValue();
    float offset = p[1]->GetValue();
    float left = p[2]->GetValue();
    float right = p[3]->GetValue();
    if (IsLeft(i)) {
        lockedGain = 0.0f;
        left = 0.0f;
        if (locked) {
            right = 0.0f;
            offset = 0.0f;
        } else {
            // Left is now 0, so the offset equals the right gain: 2.0 when right stands at 2.0.
            offset = right;
        }
    } else if (locked) {
        lockedGain = offset = left = right = 0.0f;
    } else {
        right = 0.0f;
        // Zero minus left: with left at -4.0 the offset becomes 4.0. The locked gain follows the
        // left channel and keeps its value.
        offset = -left;
    }
    p[0]->SetValue(std::clamp(lockedGain, kMinGain, kMaxGain));
    p[1]->SetValue(std::clamp(offset, -kMaxOffset, kMaxOffset));
    p[2]->SetValue(std::clamp(left, kMinGain, kMaxGain));
    p[3]->SetValue(std::clamp(right, kMinGain, kMaxGain));
    PostGainStatus(i, true);
}

void IOPanel::StoreRestoreValue(unsigned int i)
{
    if (i > 3)
        return;
    if (const Controller::FloatParam* const own = FindFloatParam(kOwnParam[i]))
        restoreValues_[i] = {own->GetValue(), true};
}

void IOPanel::RestoreGain(unsigned int i)
{
    if (i > 3 || RefusesOutput(i))
        return;
    if (restoreValues_[i].second) {
        // Copied out first, because StoreRestoreValue overwrites the slot with the current gain.
        // With 3.0 stored and 0.0 current, the gain becomes 3.0 and 0.0 is stored, so a second
        // restore switches back.
        const float value = restoreValues_[i].first;
        StoreRestoreValue(i);
        SetGain(i, value);
        PostGainStatus(i, false);
    }
    InvalidateWhole();
}

// Opens a change on all four parameters of the side, since moving one channel can also write its
// partner, the locked gain and the offset.
void IOPanel::BeginGainGesture(unsigned int i)
{
    if (i > 3 || RefusesOutput(i))
        return;
    const size_t side = i < 2 ? 0 : 1;
    const uint32_t first = side == 0 ? kGainInputLocked : kGainOutputLocked;
    // Looked up by id rather than through SideParams, which would return pointers still cached
    // from an earlier gesture.
    std::array<Controller::FloatParam*, 4> found{};
    for (uint32_t k = 0; k < 4; ++k)
        found[k] = FindFloatParam(first + k);
    gestures_[side].clear();
    if (std::find(found.begin(), found.end(), nullptr) == found.end()) {
        dragParams_[side] = found;
        for (Controller::FloatParam* param : found)
            gestures_[side].push_back(param->BeginChange());
    }
    // Keeps the gain from before the drag for RestoreGain.
    StoreRestoreValue(i);
}

void IOPanel::EndGainGesture(unsigned int i)
{
    // Also in gain match: a drag that gain match interrupted ends its gesture at the release, or
    // the host would see the parameters held until the next drag.
    if (i > 3)
        return;
    const size_t side = i < 2 ? 0 : 1;
    // With the cache empty, SideParams goes back to looking the parameters up by id.
    dragParams_[side] = {};
    gestures_[side].clear();
}

void IOPanel::SetGainFromSliderPosition(unsigned int position, unsigned int i)
{
    if (i > 3)
        return;
    const unsigned int n = sliders_[i]->GetRange();
    const unsigned int p = std::min(position, n);
    // A slider without travel yields the low end, which also avoids dividing by zero.
    float v = kSliderLow;
    if (n != 0)
        v = kSliderLow + static_cast<float>(p) / static_cast<float>(n) * (kSliderHigh - kSliderLow);
    v = static_cast<float>(std::round(static_cast<double>(v) * 10.0) / 10.0);
    // The handle stands for gain plus trim, so the trim comes off before the write: a handle at
    // -2.0 with a trim of -3.0 sets a gain of 1.0.
    SetGain(i, v - GetOutputTrim(i));
}

void IOPanel::SetGainFromValue(float decibels, unsigned int i)
{
    if (i > 3 || RefusesOutput(i))
        return;
    SetGain(i, std::clamp(decibels - GetOutputTrim(i), kSliderLow, kSliderHigh));
}

// The handle and the change test use gain plus trim, but the text shows the gain alone. A change
// of trim therefore moves the handle and leaves the number as it is.
void IOPanel::UpdateGainReadout(unsigned int i)
{
    if (i > 3 || sliders_[i] == nullptr)
        return;
    const std::array<Controller::FloatParam*, 4> p = SideParams(i);
    if (p[0] == nullptr || p[1] == nullptr || p[2] == nullptr || p[3] == nullptr)
        return;
    const float g = GetDisplayedGain(i);
    const float s = g + GetOutputTrim(i);
    if (s == lastShown_[i])
        return;
    lastShown_[i] = s;
    IOSlider* const slider = sliders_[i];
    const double n = slider->GetRange();
    const double position = std::round((static_cast<double>(s) - kSliderLow) / (kSliderHigh - kSliderLow) * n);
    // Clamped while still a double: gain plus trim may lie outside the slider's span, and
    // converting a negative double to unsigned is undefined.
    slider->SetPosition(static_cast<unsigned int>(std::clamp(position, 0.0, n)));
    if (GlyphText* const readout = gainReadouts_[i])
        readout->SetText(String(g > 0.0f ? "+" : "") + OneDecimal(g));
}

// Reads the gains back from the parameters, so callers write first and the text shows the clamped
// result.
void IOPanel::PostGainStatus(unsigned int i, bool reset)
{
    if (i > 3)
        return;
    const bool locked = IsChannelLocked(i);
    const String name = locked ? String(i < 2 ? "Input Gain" : "Output Gain") : String(kChannelNames[i]);
    String description;
    if (reset) {
        description = String("%1 Reset").Arg(name);
    } else {
        String value;
        if (locked) {
            const unsigned int left = i < 2 ? kInputLeft : kOutputLeft;
            const float l = GetDisplayedGain(left);
            const float r = GetDisplayedGain(left + 1);
            // Compared as rounded texts: 1.02 and 1.04 give a single "1.0 dB", while 1.0 and 2.5
            // give "1.0 dB / 2.5 dB".
            value = OneDecimal(l) != OneDecimal(r) ? String("%1 dB / %2 dB").Arg(OneDecimal(l)).Arg(OneDecimal(r))
                                                   : String("%1 dB").Arg(OneDecimal(l));
        } else {
            value = String("%1 dB").Arg(OneDecimal(GetDisplayedGain(i)));
        }
        description = String("%1: %2").Arg(name).Arg(value);
    }
    undoDescription.Emit(description);
}

void IOPanel::EditGainReadout(unsigned int i)
{
    if (i > 3)
        return;
    GlyphText* const readout = gainReadouts_[i];
    if (readout == nullptr)
        return;
    Point centre;
    int32_t width = 0;
    if (IsChannelLocked(i)) {
        const unsigned int left = i < 2 ? kInputLeft : kOutputLeft;
        const Rect l = gainReadouts_[left]->GetFrameRect();
        const Rect r = gainReadouts_[left + 1]->GetFrameRect();
        const Rect own = readout->GetFrameRect();
        // A locked pair gets one entry field centred across both readouts: with edges at 10 and
        // 109 the centre is 60 and the width 85.
        centre = Point((l.x1 + r.x2 + 1) / 2, own.y1 + readout->GetHeight() / 2);
        width = r.x2 - l.x1 - 14;
    } else {
        const Rect own = readout->GetFrameRect();
        centre = Point(own.x1 + readout->GetWidth() / 2, own.y1 + readout->GetHeight() / 2);
        width = readout->GetWidth() + 10;
    }
    if (RefusesOutput(i))
        return;
    String text = readout->GetText();
    const WindowRef self(this);
    const bool accepted = EditTextInline(centre, text, width, {}, 1);
    // The entry ran a message loop: the panel may be gone.
    if (!self || !accepted)
        return;
    const std::optional<float> value = text.ToFloat();
    // NaN compares unequal to the displayed gain and passes through the clamps, so SetGain would
    // not stop it.
    if (!value || std::isnan(*value))
        return;
    SetGain(i, *value);
    PostGainStatus(i, false);
}

void IOPanel::SetGainMatch(bool on)
{
    // Set before the refresh at the end, because GetOutputTrim reads it.
    gainMatch_ = on;
    for (const unsigned int i : {kOutputLeft, kOutputRight}) {
        sliders_[i]->SetEnabled(!on);
        sliders_[i]->SetHandleImage(String(on ? IOSlider::kGainMatchHandleImage : IOSlider::kHandleImage));
    }
    if (OnOffButton* const lock = GetOutputLockButton())
        lock->SetEnabled(!on && GetChannelCount() >= 2);
    for (const unsigned int i : {kOutputLeft, kOutputRight}) {
        // Replaces the remembered value so that UpdateGainReadout gets past its equality test and
        // sets the handle again.
        lastShown_[i] = 1000.0f;
        UpdateGainReadout(i);
    }
}

void IOPanel::OnInputLockClicked()
{
    const Controller::BoolParam* const lock = FindBoolParam(kInputLock);
    // Names the state the parameter has at the time of the call; a missing parameter reads as
    // "Unlock".
    String text = String("Input Gain %1").Arg(lock != nullptr && lock->GetValue() ? "Lock" : "Unlock");
    undoDescription.Emit(text);
}

void IOPanel::OnOutputLockClicked()
{
    const Controller::BoolParam* const lock = FindBoolParam(kOutputLock);
    String text = String("Output Gain %1").Arg(lock != nullptr && lock->GetValue() ? "Lock" : "Unlock");
    undoDescription.Emit(text);
}

}  // namespace UI
