#pragma once

#include <vector>

namespace DSP {

// The raised-cosine ramp that fades an element between its processed and its dry signal when it
// turns inactive or active again.
class CrossfadeRamp {
public:
    // [ui-thread] A length below 1 becomes 1.
    CrossfadeRamp(unsigned channels, int length);

    // [ui-thread] table[i] = 0.5 - 0.5 cos(i pi / L).
    void SetLength(int length);

    unsigned GetNumChannels() const { return channels_; }
    unsigned GetLength() const { return static_cast<unsigned>(table_.size()); }
    const std::vector<float>& GetTable() const { return table_; }

private:
    unsigned channels_;
    std::vector<float> table_;
};

}  // namespace DSP
