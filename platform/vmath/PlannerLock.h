#pragma once

#include <mutex>

namespace VMath {

// [any-thread, not the processing one] FFTW's planners and plan destruction share global state
// and are not thread-safe (the execution of a finished plan is). Every set-up of the stand-in,
// single or double precision, plans and destroys under this one process-wide lock.
std::mutex& PlannerMutex();

}  // namespace VMath
