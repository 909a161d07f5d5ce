#pragma once

namespace DSP {

// Per-band parameters are stored band-interleaved after the global ones: slot s of band b sits
// at first + (s - first) x bandCount + b.
struct MultibandParamMapper {
    unsigned bandCount = 1;
    unsigned firstBandSlot = 0;
    // Kept with the record; the index rule does not read it.
    unsigned third = 0;

    unsigned BandParamIndex(unsigned slot, unsigned band) const
    {
        return firstBandSlot + (slot - firstBandSlot) * bandCount + band;
    }
};

}  // namespace DSP
