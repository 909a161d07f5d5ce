#pragma once

#include <cstdint>

namespace DSP {

// The level followers with which a module element measures its signal before and after its own
// processing, and the gain that would bring the processed level back to the unprocessed one. A
// level is the smoothed sum of the channels' absolute values per frame (not of squares), so the
// ratio compares amplitudes. Both levels are 0 or at least 1e-9.
class AutoGain {
public:
    // Seconds; the followers' time constant.
    static constexpr float kTimeConstant = 1.0f;
    static constexpr float kLevelFloor = 1e-9f;
    static constexpr float kMinimumRatio = 0.03f;
    static constexpr float kMaximumRatio = 10.0f;

    // [ui-thread]
    AutoGain(uint32_t channelCount, float sampleRate);
    virtual ~AutoGain();

    // The one-pole coefficient 1 - exp(-1 / (fs * T)), T clamped to 0..4 s; 1 when T is not above 0.
    static float Coefficient(float sampleRate, float timeConstant);

    // [processing-thread] Advances one follower over a block of `channelCount` channels.
    static void Follow(unsigned frames, uint32_t channelCount, const float* const* channels, float coefficient,
                       float& level);

    // Frames that the followers take at once in their blocked form.
    static constexpr unsigned kGroup = 8;
    // What the blocked form needs of a coefficient: the weights of a group's frames, the decay over
    // a group and the least level from which a group cannot reach the floor.
    struct GroupWeights {
        explicit GroupWeights(float coefficient);
        float weights[kGroup];
        float decay;
        float guard;
    };
    // [processing-thread]
    void FollowInput(unsigned frames, const float* const* channels);
    void FollowOutput(unsigned frames, const float* const* channels);
    // [processing-thread] FollowInput and FollowOutput over the same frames, in one pass that runs
    // the two followers side by side.
    void FollowBoth(unsigned frames, const float* const* input, const float* const* output);

    // [processing-thread] Input level over output level, within 0.03..10; 1 until both followers
    // have heard something.
    float GetRatio() const;

    // [processing-thread] Both levels back to 0.
    void Reset();

    uint32_t GetChannelCount() const { return channelCount_; }
    float GetSampleRate() const { return sampleRate_; }
    float GetCoefficient() const { return coefficient_; }
    float GetOutputLevel() const { return outputLevel_; }
    float GetInputLevel() const { return inputLevel_; }

private:
    // `group`: the coefficient's weights when known, else made for the block that needs them.
    static void Follow(unsigned frames, uint32_t channelCount, const float* const* channels, float coefficient,
                       const GroupWeights* group, float& level);

    uint32_t channelCount_;
    float sampleRate_;
    float coefficient_;
    // Made once: every block would otherwise work them out again.
    GroupWeights group_;
    float outputLevel_ = 0.0f;
    float inputLevel_ = 0.0f;
};

}  // namespace DSP
