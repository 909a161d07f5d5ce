/*
 * Turns level parameters in dB into linear factors and multiplies one or two channels by them in
 * place. Parameter hooks do the conversion and leave the result as a target; the processing call
 * picks the targets of the one stage this element was built for and hands them to a common
 * routine. That routine remembers the gains it last applied and ramps from them when a target has
 * moved, so a parameter change does not step the signal. A reset forgets the remembered gains but
 * keeps the targets.
 */
#include "dsp/imager/Gain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "dsp/framework/DispatchTable.h"
#include "dsp/framework/ParamChangeFlags.h"
#include "platform/vmath/VMath.h"

namespace DSP {
namespace Gain {

namespace {

// Parameter-information code of the level parameters that the panels show as faders.
constexpr int kFaderCode = 7;

// ln 10 / 20 in single precision: dB to natural-log units.
constexpr float kNepersPerDecibel = 0.115129255f;

// In place; a factor of exactly 1 leaves the block as it is, so it is not touched at all.
void Scale(float* samples, unsigned n, float factor)
{
    // The null test lets a mono block pass its absent right channel through the same calls as a
    // stereo one.
    if (samples == nullptr || n == 0 || factor == 1.0f)
        return;
    VMath::MulC32fInPlace(factor, samples, static_cast<int>(n));
}

}  // namespace

// Levels below -400 dB become an exact 0, so such a channel is truly silent; -400 itself still
// gives about 1e-20. For ordinary values, 20 dB gives 10 and -6 dB about 0.501.
float DecibelsToFactor(float decibels)
{
    if (decibels < -400.0f)
        return 0.0f;
    return std::exp(decibels * kNepersPerDecibel);
}

// Starts exactly at the old factor and stops one step short of the new one, which the following
// sample is expected to take: from 1 to 0 over four samples the factors are 1, 0.75, 0.5 and 0.25.
void ApplyLinearRamp(float* samples, unsigned n, float from, float to)
{
    if (samples == nullptr || n == 0)
        return;
    const float span = to - from;
    const float length = static_cast<float>(n);
    for (size_t i = 0; i < n; ++i)
        samples[i] *= from + static_cast<float>(i) * span / length;
}

// The shape must hold at least n values; each one is the fraction of the way from the old factor
// to the new.
void ApplyShapedRamp(float* samples, unsigned n, float from, float to, const float* shape)
{
    if (samples == nullptr || n == 0)
        return;
    const float span = to - from;
    for (size_t i = 0; i < n; ++i)
        samples[i] *= from + span * shape[i];
}

// The table is built once, on the first call, and shared by all instances; later calls only return
// it. Its first value is about 0.0006 and its last about 0.9994.
const Gain::RampShape& Gain::GetRampShape()
{
    // Half a raised cosine sampled at the centres of its 32 steps: it starts just above 0 and
    // ends just below 1, so neither end of a ramp repeats the old or the new factor.
    static const RampShape shape = [] {
        RampShape values{};
        for (unsigned i = 0; i < kRampLength; ++i) {
            const double phase = std::numbers::pi * (static_cast<double>(i) + 0.5) / kRampLength;
            values[i] = static_cast<float>(0.5 * (1.0 - std::cos(phase)));
        }
        return values;
    }();
    return shape;
}

Gain::Gain(ElementHost* host, float sampleRate, ChannelConfig config, const String& namePrefix,
           std::optional<value_range<float>> levelRange, int stage, ElementImpl::Settings settings)
    : ElementDispatcher(host, String("%1Gain").Arg(namePrefix), sampleRate, config, settings), stage_(stage)
{
    // Made before the first block can ask for it.
    static_cast<void>(GetRampShape());
    // The caller's range replaces only the limits of the level parameters; the offsets and the
    // bypass gain keep their own.
    const value_range<float> level = levelRange.value_or(value_range<float>(-144.0f, 10.0f));
    const value_range<float> offset(-30.0f, 30.0f);
    struct LevelRow {
        unsigned index;
        const char* name;
        value_range<float> range;
        float* variable;
        bool fader;
    };
    const LevelRow rows[] = {
        {kGainInputLocked, "Gain Input Locked", level, &inputLocked_, true},
        {kGainInputLockedOffset, "Gain Input Locked Offset", offset, &inputLockedOffset_, false},
        {kGainInputLeft, "Gain Input Left", level, &inputLeft_, false},
        {kGainInputRight, "Gain Input Right", level, &inputRight_, true},
        {kGainOutputLocked, "Gain Output Locked", level, &outputLocked_, true},
        {kGainOutputLockedOffset, "Gain Output Locked Offset", offset, &outputLockedOffset_, false},
        {kGainOutputLeft, "Gain Output Left", level, &outputLeft_, true},
        {kGainOutputRight, "Gain Output Right", level, &outputRight_, true},
        {kGainOutputTrim, "Gain Output Trim", level, &outputTrim_, true},
    };
    for (const LevelRow& row : rows) {
        const unsigned index = row.index;
        // The index is captured by value because the handler outlives both the loop and the table
        // of rows.
        ParamHandle handle = AddFloatParamWithHandler(index, row.name, row.range, 0.0f, row.variable,
                                                      [this, index](float) { OnGainParamChanged(index); });
        handle.SetName2("dB");
        if (row.fader)
            handle.SetAttribute2(kFaderCode);
    }
    // Has no handler: the switch is read whenever the target is asked for, so flipping it moves
    // the target between 1 and the trim factor, and the next block ramps there like after any
    // other change.
    AddBoolParam(kGainOutputTrimEnable, "Gain Output Trim Enable", false, &outputTrimEnable_);
    AddFloatParamWithHandler(kBypassGain, "Bypass Gain", value_range<float>(-20.0f, 10.0f), 0.0f, &bypassGain_,
                             [this](float) { OnGainParamChanged(kBypassGain); })
        .SetName2("dB");
    AddBoolParamWithHandler(kInputLock, "Input Lock", true, &inputLock_,
                            [this](bool) { OnLockParamChanged(kInputLock); });
    AddBoolParamWithHandler(kOutputLock, "Output Lock", true, &outputLock_,
                            [this](bool) { OnLockParamChanged(kOutputLock); });
    // Kept with the element for the panels; nothing reads it, and it is never saved.
    AddBoolParam(kAutoBypassGain, "Auto Bypass Gain", false, &autoBypassGain_).SetAttribute(2);
    AddBoolParam(kBypass, "Bypass", false, &bypass_);
    FinishParamRegistration();
}

Gain::~Gain() = default;

// Answers for the side asked about, since the two sides can hold different values for a while. The
// processing side reads the member variable directly; another side reads its dispatch table entry,
// but only once registration has finished, and falls back to the variable when there is no slot or
// the slot holds no bool.
bool Gain::IsActive(int side)
{
    if (side == static_cast<int>(kDSPSide) || !IsParamRegistrationFinished())
        return !bypass_;
    const DispatchTable::Slot* slot = GetDispatchTable().GetSlot(kBypass);
    if (slot == nullptr)
        return !bypass_;
    const ElementParamValue value = ReadDispatchInfoValue(*slot, static_cast<unsigned>(side));
    return !(value.Holds<bool>() ? value.Get<bool>() : bypass_);
}

// Both the locked and the free pair are kept converted at all times, so changing the lock only
// selects between them.
void Gain::ChooseTargets(SideGains& side, bool locked)
{
    side.targetLeft = locked ? side.lockedLeft : side.freeLeft;
    side.targetRight = locked ? side.lockedRight : side.freeRight;
}

// The hooks read the stored values rather than the one handed over: a pair is always made from
// both of its parameters.
void Gain::OnGainParamChanged(unsigned index)
{
    switch (index) {
    case kGainInputLocked:
    case kGainInputLockedOffset:
        // The offset is added in dB, before the conversion; nothing here limits the sum.
        input_.lockedLeft = DecibelsToFactor(inputLocked_);
        // Only the right channel takes the offset: -6 dB locked with an offset of 2 gives about
        // 0.501 on the left and, at -4 dB, 0.631 on the right.
        input_.lockedRight = DecibelsToFactor(inputLocked_ + inputLockedOffset_);
        ChooseTargets(input_, inputLock_);
        break;
    case kGainInputLeft:
    case kGainInputRight:
        // Converted even while the lock is on; the values then wait unheard until it is released.
        input_.freeLeft = DecibelsToFactor(inputLeft_);
        input_.freeRight = DecibelsToFactor(inputRight_);
        ChooseTargets(input_, inputLock_);
        break;
    case kGainOutputLocked:
    case kGainOutputLockedOffset:
        output_.lockedLeft = DecibelsToFactor(outputLocked_);
        output_.lockedRight = DecibelsToFactor(outputLocked_ + outputLockedOffset_);
        ChooseTargets(output_, outputLock_);
        break;
    case kGainOutputLeft:
    case kGainOutputRight:
        output_.freeLeft = DecibelsToFactor(outputLeft_);
        output_.freeRight = DecibelsToFactor(outputRight_);
        ChooseTargets(output_, outputLock_);
        break;
    case kBypassGain:
        bypassCompensation_.factor = DecibelsToFactor(bypassGain_);
        // A single factor serves both channels and no lock chooses between pairs, so the target
        // simply follows it.
        bypassCompensation_.target = bypassCompensation_.factor;
        break;
    case kGainOutputTrim:
        trim_.factor = DecibelsToFactor(outputTrim_);
        trim_.target = trim_.factor;
        break;
    default:
        break;
    }
}

// Reuses the level hook, which ends by choosing targets with the new lock value. Refreshing the
// locked pair alone is enough, because the free pair was converted when its own parameters last
// changed.
void Gain::OnLockParamChanged(unsigned index)
{
    if (index == kInputLock)
        OnGainParamChanged(kGainInputLocked);
    else if (index == kOutputLock)
        OnGainParamChanged(kGainOutputLocked);
}

// Reports where the gain is heading, not the factor a ramp has reached. A stage value outside the
// four known ones counts as unity, matching the processing call, which leaves the audio alone for
// it.
float Gain::GetTargetLeft() const
{
    switch (stage_) {
    case Input:
        return input_.targetLeft;
    case Output:
        return output_.targetLeft;
    case BypassGain:
        return bypassCompensation_.target;
    case OutputTrim:
        return outputTrimEnable_ ? trim_.target : 1.0f;
    default:
        return 1.0f;
    }
}

float Gain::GetTargetRight() const
{
    switch (stage_) {
    case Input:
        return input_.targetRight;
    case Output:
        return output_.targetRight;
    default:
        return GetTargetLeft();
    }
}

// The next block then starts directly at its target instead of ramping from a gain that belonged
// to the signal before the reset.
void Gain::OnReset()
{
    input_.appliedKnown = false;
    output_.appliedKnown = false;
    trim_.appliedKnown = false;
    bypassCompensation_.appliedKnown = false;
}

void Gain::ProcessInPlace(unsigned frames, float* const* channels)
{
    const unsigned count = GetNumChannels();
    // Other channel counts pass through unchanged, and the remembered gains are not updated
    // either.
    if (channels == nullptr || (count != 1 && count != 2))
        return;
    float* left = channels[0];
    float* right = count == 2 ? channels[1] : nullptr;
    switch (stage_) {
    case Input:
        ApplyGains(frames, left, right, input_.targetLeft, input_.targetRight, input_.appliedLeft, input_.appliedRight,
                   input_.appliedKnown);
        break;
    case Output:
        ApplyGains(frames, left, right, output_.targetLeft, output_.targetRight, output_.appliedLeft,
                   output_.appliedRight, output_.appliedKnown);
        break;
    case BypassGain:
        ApplyGains(frames, left, right, bypassCompensation_.target, bypassCompensation_.target,
                   bypassCompensation_.applied, bypassCompensation_.applied, bypassCompensation_.appliedKnown);
        break;
    case OutputTrim: {
        const float target = outputTrimEnable_ ? trim_.target : 1.0f;
        ApplyGains(frames, left, right, target, target, trim_.applied, trim_.applied, trim_.appliedKnown);
        break;
    }
    default:
        break;
    }
}

void Gain::ApplyGains(unsigned frames, float* left, float* right, float targetLeft, float targetRight,
                      float& appliedLeft, float& appliedRight, bool& appliedKnown)
{
    // Taken before the stage remembers its new gains; a stage with one factor passes the same
    // variable twice.
    const float fromLeft = appliedLeft;
    const float fromRight = appliedRight;
    const bool known = appliedKnown;
    appliedLeft = targetLeft;
    appliedRight = targetRight;
    appliedKnown = true;

    // Written as "not equal" so that a NaN on either side counts as a change.
    const bool changed = !(targetLeft == fromLeft) || !(targetRight == fromRight);
    // Without a remembered gain there is nothing to ramp from, so the target applies from the
    // first sample. A steady gain takes the same path, and at exactly 1 it costs no work.
    if (!known || !changed) {
        Scale(left, frames, targetLeft);
        Scale(right, frames, targetRight);
        return;
    }
    // A ramp never spans two blocks. A change in a 512-frame block ramps over 32 samples and
    // scales the other 480 at the target.
    const unsigned n = std::min(frames, kRampLength);
    if (n == kRampLength) {
        const float* shape = GetRampShape().data();
        ApplyShapedRamp(left, n, fromLeft, targetLeft, shape);
        ApplyShapedRamp(right, n, fromRight, targetRight, shape);
    } else {
        // The shape table only fits a full-length ramp; a shorter block would cut it off midway
        // and leave a jump. A 16-frame block therefore goes linearly to 15/16 of the way, and the
        // next block begins at the target.
        ApplyLinearRamp(left, n, fromLeft, targetLeft);
        ApplyLinearRamp(right, n, fromRight, targetRight);
    }
    if (n < frames) {
        // The null check comes before the offset is added, since a null pointer moved by n would
        // no longer be caught inside Scale.
        Scale(left != nullptr ? left + n : nullptr, frames - n, targetLeft);
        Scale(right != nullptr ? right + n : nullptr, frames - n, targetRight);
    }
}

}  // namespace Gain
}  // namespace DSP
