#include "platform/vmath/FFTSupport.h"

#include <cmath>

#include <fftw3.h>

#include "platform/vmath/RealFFTSetup.h"

namespace VMath {

namespace {

// FFTW's planner, made thread-safe before the first plan of either precision: another library in
// the host's process (another plug-in) may plan with a shared FFTW while we do, and knows nothing
// of our lock; FFTW's own planner lock covers that. Where FFTW is linked into this library the
// planner and its recorded answers are ours alone, and they go when the library unloads or the
// process exits, so that a host that loads and unloads the library keeps none of its memory. That
// comes after every plan of ours is destroyed: the plan caches are made after this owner, under
// its lock, and so are destroyed before it. A shared planner stays, since others may hold plans.
class PlannerOwner {
public:
    PlannerOwner()
    {
        fftw_make_planner_thread_safe();
        fftwf_make_planner_thread_safe();
    }
    PlannerOwner(const PlannerOwner&) = delete;
    PlannerOwner& operator=(const PlannerOwner&) = delete;
    ~PlannerOwner()
    {
        if constexpr (QX_FFTW_LINKED_IN != 0) {
            fftw_cleanup();
            fftwf_cleanup();
        }
    }
};

}  // namespace

std::mutex& PlannerMutex()
{
    static PlannerOwner owner;
    static std::mutex mutex;
    return mutex;
}

bool CheckSetupRequest(int order, int maxOrder, int flag, double* forward, double* inverse, Status* status)
{
    if (order < 0 || order > maxOrder) {
        ReportStatus(status, Status::kFFTOrderError);
        return false;
    }
    const double length = static_cast<double>(int64_t{1} << order);
    double forwardScale = 1.0;
    double inverseScale = 1.0;
    switch (flag) {
    case kFFTDivForwardByN:
        forwardScale = 1.0 / length;
        break;
    case kFFTDivInverseByN:
        inverseScale = 1.0 / length;
        break;
    case kFFTDivBySqrtN:
        forwardScale = inverseScale = 1.0 / std::sqrt(length);
        break;
    case kFFTNoDivByAny:
        break;
    default:
        ReportStatus(status, Status::kFFTFlagError);
        return false;
    }
    *forward = forwardScale;
    *inverse = inverseScale;
    return true;
}

void ReportStatus(Status* status, Status value)
{
    if (status != nullptr)
        *status = value;
}

uint8_t* AlignedWork(uint8_t* work)
{
    const auto address = reinterpret_cast<uintptr_t>(work);
    const uintptr_t aligned = (address + kWorkAlignment - 1) & ~(kWorkAlignment - 1);
    return work + (aligned - address);
}

}  // namespace VMath
