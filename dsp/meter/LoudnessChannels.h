#pragma once

#include <cstdint>
#include <span>

#include "dsp/layouts/ChannelConfig.h"

namespace DSP {

// [any-thread] One role code per channel of the layout (4 left, 5 right, 6 centre, 7 the
// low-frequency channel, 8 and 9 the surrounds, 1 a plain channel, ...), read for the layout's
// channel count; a 0 ends the list early. Empty for a layout without roles.
std::span<const uint8_t> GetChannelRoles(ChannelConfig config);
// [any-thread] The group of a role: 1 front and plain channels, 2 surrounds, 3 rear surrounds,
// 4 the low-frequency channel, 5 heights, 0 anything else.
int GetRoleGroup(int role);

namespace Meter {
namespace Level {

// [any-thread] The loudness of a channel set from per-channel powers: the low-frequency channel
// left out, the surrounds weighed 1.41, and the -0.691 dB offset of the loudness scale applied.
// 0 for a layout without channels or whose role list ends before its channel count.
float WeightedChannelSum(ChannelConfig config, const float* values);
double WeightedChannelSum(ChannelConfig config, const double* values);

// [any-thread] The sum of n histogram counts.
uint64_t HistogramTotal(const uint64_t* counts, uint32_t n);
// [any-thread] A fractional bin index at which `percent` of the total lies below, interpolated
// within the bin; total 0 takes the counts' own total. n - 1 when no bin gets there.
float HistogramPercentile(const uint64_t* counts, uint32_t n, float percent, uint64_t total);

}  // namespace Level
}  // namespace Meter
}  // namespace DSP
