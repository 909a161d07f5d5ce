#pragma once

// Marks a function to be compiled once per listed instruction set and picked by the loader from
// the processor's features. The loader runs the picking code before the thread sanitizer's
// runtime is up, and instrumented picking code crashes there, so a thread-sanitizer build keeps
// the plain version only.
#if defined(__SANITIZE_THREAD__)
#define QX_TARGET_CLONES_V3
#else
#define QX_TARGET_CLONES_V3 __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
