/*
 * Maps a channel layout to one role per channel and roles to groups, then uses both to add
 * per-channel powers into one loudness value. The float and double overloads share one template,
 * so they follow the same rules. The histogram functions stand apart: they total bin counts and
 * find a percentile position in them. Nothing here keeps state between calls.
 */
#include "dsp/meter/LoudnessChannels.h"

#include <array>
#include <cstddef>

namespace DSP {

namespace {

// Shorter lists are padded with 0 by aggregate initialisation, and WeightedSum takes a 0 within
// the channel count as a missing role.
struct RoleList {
    ChannelConfig config;
    std::array<uint8_t, 10> roles;
};

// Layouts 15 to 36 are discrete: every channel plays the plain role.
constexpr ChannelConfig kFirstDiscrete = 15;
constexpr ChannelConfig kLastDiscrete = 36;
// The span length comes from GetChannelCount, so a layout in this range must not exceed these 24
// entries.
constexpr std::array<uint8_t, 24> kDiscreteRoles = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

constexpr RoleList kRoleLists[] = {
    {0, {1}},
    {1, {4, 5}},
    {2, {2, 3}},
    {3, {4, 5, 6}},
    {4, {4, 5, 3}},
    {5, {4, 5, 6, 3}},
    {6, {4, 5, 10, 11}},
    {7, {4, 5, 6, 8, 9}},
    {8, {4, 5, 6, 7, 8, 9}},
    {9, {4, 5, 6, 8, 9, 10, 11}},
    {10, {4, 12, 6, 13, 5, 8, 9}},
    {11, {4, 5, 6, 8, 9, 10, 11, 14, 15}},
    {12, {4, 5, 6, 7, 8, 9, 10, 11}},
    {13, {4, 12, 6, 13, 5, 8, 9, 7}},
    {14, {4, 5, 6, 7, 8, 9, 10, 11, 14, 15}},
    {38, {4, 6, 5}},
    {39, {4, 6, 5, 8, 9}},
    {40, {4, 6, 5, 7, 8, 9}},
    {41, {4, 5, 8, 9, 6, 7}},
    {42, {4, 6, 5, 8, 9, 7}},
    {43, {4, 6, 5, 8, 9, 10, 11}},
    {44, {4, 6, 5, 8, 9, 10, 11, 7}},
    {45, {4, 6, 5, 8, 9, 10, 11, 7, 14, 15}},
    {46, {4, 6, 5, 8, 9, 10, 11, 14, 15}},
};

// 10^(-0.691 / 10): the offset that puts a full-scale 1 kHz sine in one front channel at -3.01.
constexpr double kLoudnessOffset = 0.8529037;
constexpr double kSurroundWeight = 1.41;
constexpr int kLowFrequencyRole = 7;

// Six channels with roles 4 to 9 and power 1 each give others 3 and surrounds 2: (1.41 * 2 + 3) *
// 0.8529037, about 4.964.
template <typename T>
T WeightedSum(ChannelConfig config, const T* values)
{
    const unsigned channels = GetChannelCount(config);
    const std::span<const uint8_t> roles = GetChannelRoles(config);
    if (channels == 0 || roles.size() < channels)
        return T(0);
    // Only group 2 goes into surrounds; roles 10, 11, 14 and 15 are added to others with weight 1.
    T surrounds = 0;
    T others = 0;
    for (unsigned c = 0; c < channels; ++c) {
        const int role = roles[c];
        if (role == 0)
            return T(0);
        if (role == kLowFrequencyRole)
            continue;
        (GetRoleGroup(role) == 2 ? surrounds : others) += values[c];
    }
    return static_cast<T>((kSurroundWeight * surrounds + others) * kLoudnessOffset);
}

}  // namespace

std::span<const uint8_t> GetChannelRoles(ChannelConfig config)
{
    const unsigned channels = GetChannelCount(config);
    if (config >= kFirstDiscrete && config <= kLastDiscrete)
        return std::span<const uint8_t>(kDiscreteRoles.data(), channels);
    for (const RoleList& list : kRoleLists) {
        if (list.config == config)
            return std::span<const uint8_t>(list.roles.data(), channels);
    }
    return {};
}

int GetRoleGroup(int role)
{
    switch (role) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 12:
    case 13:
        return 1;
    case 3:
    case 8:
    case 9:
        return 2;
    case 10:
    case 11:
        return 3;
    case 7:
        return 4;
    case 14:
    case 15:
        return 5;
    default:
        return 0;
    }
}

namespace Meter {
namespace Level {

float WeightedChannelSum(ChannelConfig config, const float* values)
{
    return WeightedSum(config, values);
}

double WeightedChannelSum(ChannelConfig config, const double* values)
{
    return WeightedSum(config, values);
}

uint64_t HistogramTotal(const uint64_t* counts, uint32_t n)
{
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i)
        total += counts[i];
    return total;
}

float HistogramPercentile(const uint64_t* counts, uint32_t n, float percent, uint64_t total)
{
    if (total == 0)
        total = HistogramTotal(counts, n);
    // Counts {2, 6, 2} at 50 percent give bound 5; bin 1 brings running from 2 to 8, so the result
    // is 1 + (5 - 2) / 6 = 1.5.
    const double bound = static_cast<double>(percent) * 0.01 * static_cast<double>(total);
    uint64_t running = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t v = counts[i];
        running += v;
        // With percent at 0 or above, the strict comparison never picks an empty bin, so v is not
        // 0 in the division.
        if (static_cast<double>(running) > bound) {
            const double below = static_cast<double>(running - v);
            return static_cast<float>(i + (bound - below) / static_cast<double>(v));
        }
    }
    // With the counts' own total, 100 percent ends here because running can equal bound but not
    // exceed it.
    return n > 0 ? static_cast<float>(n - 1) : 0.0f;
}

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
