#pragma once

// Marks a function to be compiled once per listed instruction set and picked by the loader from
// the processor's features. The loader runs the picking code before the thread sanitizer's
// runtime is up, and instrumented picking code crashes there, so a thread-sanitizer build keeps
// the plain version only.
//
// V4 adds the 512-bit vectors of x86-64-v4. A loop whose every value goes through the same
// operations in the same order gives the same bits under V3 and V4: both contract a multiply and
// an add into one fused operation, and a fused operation rounds alike at every width.
#if defined(__SANITIZE_THREAD__)
#define QX_TARGET_CLONES_V3
#define QX_TARGET_CLONES_V4
#else
#define QX_TARGET_CLONES_V3 __attribute__((target_clones("arch=x86-64-v3", "default")))
#define QX_TARGET_CLONES_V4 __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
