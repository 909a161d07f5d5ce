#pragma once

#include <cstdint>

// [any-thread] Adds +1e-10 to each of `count` samples while bit 7 of the running counter is clear
// and -1e-10 while it is set, advancing the counter by one (modulo 256) per sample: a square wave
// of 256 samples' period far below the signal, which keeps silent input out of the denormal range
// without a DC offset. The counter is stored back only when `keep` is set. Nothing happens for a
// count of 0 or less or a null pointer.
void AddAntiDenormalOffset(int count, float* samples, uint8_t* counter, bool keep);
