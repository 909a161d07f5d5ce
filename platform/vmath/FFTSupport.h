#pragma once

#include <cstdint>
#include <mutex>

#include "platform/vmath/VMath.h"

// What the stand-in's transform set-ups share, single precision and double alike.
namespace VMath {

// [any-thread, not the processing one] FFTW's planners and plan destruction share global state
// and are not thread-safe (the execution of a finished plan is). Every set-up of the stand-in
// plans and destroys under this one process-wide lock.
std::mutex& PlannerMutex();

// Checks a set-up request: an order of 0 to maxOrder and a known scaling flag (FFTFlag). True
// with the scale factors of both directions for 2^order points; false with the reason in
// *status when given (kFFTOrderError, kFFTFlagError).
bool CheckSetupRequest(int order, int maxOrder, int flag, double* forward, double* inverse, Status* status);

// *status = value when the caller asked for a status.
void ReportStatus(Status* status, Status value);

// The copies a transform makes in the caller's work buffer start at this boundary, so that they
// always suit the plans made on the planner's own aligned arrays; a work buffer holds this many
// bytes more than the copy.
constexpr uintptr_t kWorkAlignment = 64;
uint8_t* AlignedWork(uint8_t* work);

}  // namespace VMath
