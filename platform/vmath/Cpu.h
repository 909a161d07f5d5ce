#pragma once

namespace VMath {

// [any-thread] What the processor offers, asked once per process (the processor does not change
// under a running process), so that every vectorised path picks its lanes from the same answer.
// AVX2 together with FMA: eight float or four double lanes.
bool HasAVX2();
// AVX-512F with VL on top of AVX2: sixteen float or eight double lanes.
bool HasAVX512();

}  // namespace VMath
