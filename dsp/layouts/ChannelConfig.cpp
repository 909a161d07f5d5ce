/*
 * Both lookups first test for the discrete range, where the count and the name are computed from
 * the code itself. Other codes are used as an index into one of two constant tables, and a code
 * outside both finds no entry, which each caller turns into its own fallback. Nothing here is
 * mutable, so calls do not affect one another.
 */
#include "dsp/layouts/ChannelConfig.h"

#include <array>

namespace DSP {
namespace {

struct Layout {
    const char* name;
    unsigned channels;
};

// Codes 0 to 14, then 37 to 46; the discrete codes 15 to 36 follow a rule instead.
constexpr std::array<Layout, 15> kNamedLow = {{
    {"Mono", 1},
    {"Stereo", 2},
    {"Mid-Side", 2},
    {"LRC", 3},
    {"LRS", 3},
    {"LCRS", 4},
    {"Quad", 4},
    {"5.0", 5},
    {"5.1", 6},
    {"7.0", 7},
    {"7.0 SDDS", 7},
    {"7.0.2", 9},
    {"7.1", 8},
    {"7.1 SDDS", 8},
    {"7.1.2", 10},
}};
// Entry 0 is code 37, so code 40 is entry 3, "5.1". The position is the mapping: a row inserted in
// the middle would shift every later code.
constexpr std::array<Layout, 10> kNamedHigh = {{
    {"?", 0},
    {"LCR", 3},
    {"5.0 FILM", 5},
    {"5.1", 6},
    {"5.1 DTS", 6},
    {"5.1 FILM", 6},
    {"7.0 FILM", 7},
    {"7.1 FILM", 8},
    {"7.1.2 FILM", 10},
    {"7.0.2 FILM", 9},
}};
constexpr ChannelConfig kFirstDiscrete = 15;
constexpr ChannelConfig kLastDiscrete = 36;
// Code 15 gives 15 - 12 = 3 channels and code 36 gives 24.
constexpr ChannelConfig kDiscreteOffset = 12;

const Layout* FindNamed(ChannelConfig config)
{
    // Without the sign test, -1 would pass the upper bound and index far outside the table.
    if (config >= 0 && config < static_cast<ChannelConfig>(kNamedLow.size()))
        return &kNamedLow[static_cast<size_t>(config)];
    // Compared before subtracting: any int may come from the host.
    if (config > kLastDiscrete && config <= kLastDiscrete + static_cast<ChannelConfig>(kNamedHigh.size()))
        return &kNamedHigh[static_cast<size_t>(config - (kLastDiscrete + 1))];
    return nullptr;
}

bool IsDiscrete(ChannelConfig config)
{
    return config >= kFirstDiscrete && config <= kLastDiscrete;
}

}  // namespace

unsigned GetChannelCount(ChannelConfig config)
{
    if (IsDiscrete(config))
        return static_cast<unsigned>(config - kDiscreteOffset);
    const Layout* layout = FindNamed(config);
    return layout != nullptr ? layout->channels : 0;
}

String GetChannelConfigName(ChannelConfig config)
{
    if (IsDiscrete(config)) {
        const String count = String::Number(static_cast<uint32_t>(config - kDiscreteOffset));
        return count + String("->") + count;
    }
    const Layout* layout = FindNamed(config);
    return String(layout != nullptr ? layout->name : "?");
}

}  // namespace DSP
