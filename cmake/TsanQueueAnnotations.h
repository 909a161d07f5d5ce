// Force-included in ThreadSanitizer builds. The single-producer queue orders its slots with
// standalone fences, which the sanitizer does not model; the queue carries happens-before
// annotations for them, but enables them only where the compiler offers __has_feature. Defining
// them here makes every acquire and release fence of the queue visible to the sanitizer.
#pragma once

extern "C" void AnnotateHappensBefore(const char* file, int line, void* address);
extern "C" void AnnotateHappensAfter(const char* file, int line, void* address);

namespace QxTsan {
inline int queueFenceToken;
}

#define AE_TSAN_ANNOTATE_RELEASE() AnnotateHappensBefore(__FILE__, __LINE__, &::QxTsan::queueFenceToken)
#define AE_TSAN_ANNOTATE_ACQUIRE() AnnotateHappensAfter(__FILE__, __LINE__, &::QxTsan::queueFenceToken)
