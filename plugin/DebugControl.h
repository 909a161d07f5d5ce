#pragma once

#include <cstdint>

namespace Atomic {
class CriticalSection;
}

namespace DSP {
class TransformBase;
}

namespace HostProtocol {
struct DebugControlBlock;
}

// [ui-thread or processing-thread] The developer's debug selector over an instance's transform
// (none for null): its elements listed one at a time, the transform's per-element reset callback
// installed under the instance's processing lock (the only lock the selector takes), and the
// editor's debug drawing switched. The answer is the selector's.
int32_t AnswerDebugControl(HostProtocol::DebugControlBlock& block, DSP::TransformBase* transform,
                           Atomic::CriticalSection& processingLock);
