#pragma once

// Vector helpers of the FFT and meter code. None of them locks or allocates, so all may run on
// the processing thread.

// [any-thread] output[i] = sqrt(re_i^2 + im_i^2) for i < count, from interleaved (re, im) pairs.
// Buffers need no particular alignment; output must not overlap input.
void ComplexMagnitudes(unsigned count, const float* input, float* output);

// [any-thread] sqrt of the sum of the squares of the first count values; 0 when the vector
// library refuses the call, as it does for a count of 0.
float NormL2(unsigned count, const float* data);

namespace DSP {

// [any-thread] Sets the first count doubles to value, handed to the vector library in pieces of
// at most 1024 values in ascending order. A count of 0 makes no call.
void FillDouble(unsigned count, double* data, double value);

}  // namespace DSP
