#pragma once

#include <cstdint>

#include "QxBase/OperationChain/TypeErasedFixedSizeContainer.h"

// Failures of queued work are reported here instead of escaping a drain: a drain runs on the host's
// processing thread or in a timer hook, and no exception may cross back into the host.
namespace OperationChain {

// Receives a description of the failure; called on the thread that ran (or posted) the work, the
// processing thread included, so it must neither block nor allocate.
using WorkErrorHandler = void (*)(const char* description);

// [any-thread] Installs the handler and returns the previous one; null restores the default, which
// writes the description to stderr.
WorkErrorHandler SetWorkErrorHandler(WorkErrorHandler handler);

// [any-thread] How many failures have been reported since the library was loaded.
uint64_t WorkErrorCount();

// [any-thread] Counts the failure and hands its description to the installed handler.
void ReportWorkError(const char* description) noexcept;

namespace detail {
// Invokes a non-empty item and reports whatever it throws (the system's own exceptions, standard
// ones and anything else); the caller's drain goes on with the next item.
void InvokeReportingErrors(WorkItem& item) noexcept;
}  // namespace detail

}  // namespace OperationChain
